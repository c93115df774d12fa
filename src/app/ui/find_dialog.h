#pragma once

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace twinbane {

class TDupList;
class TZuCheckBox;

// The find question of the list: the text (with the history of earlier ones, newest
// first), the comparison options, the direction and whether missing files are
// skipped. The history and the options live in the list's search state; the dialog
// only shows and edits them.
class TfrmFind : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmFind(TDupList& list, QWidget* parent = nullptr);

  // Puts the search state into the fields and shows the dialog modally. On OK the text
  // has gone on top of the history and the search state has taken the dialog's text
  // and options; true then. An empty text counts as cancelled.
  bool Execute();

  // What Execute does before its modal loop.
  void Prepare();

  QLabel* lblFind = nullptr;
  QComboBox* cbxText = nullptr;
  QGroupBox* grbOptions = nullptr;
  TZuCheckBox* chbCase = nullptr;
  TZuCheckBox* chbIgnoreSpaces = nullptr;
  TZuCheckBox* chbWholeWords = nullptr;
  QGroupBox* rdgDirection = nullptr;
  QRadioButton* rdbForward = nullptr;
  QRadioButton* rdbBackward = nullptr;
  TZuCheckBox* chbIgnoreMissingFiles = nullptr;
  QPushButton* btnOk = nullptr;
  QPushButton* btnCancel = nullptr;

 private:
  void OkClick();
  void FillHistory(const QString& text);

  TDupList& list_;
};

}  // namespace twinbane
