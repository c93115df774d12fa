#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace twinbane {

// The list of type groups for "same type": one line of file name masks per group. The
// settings keep the groups as one text, joined by "|". The dialog is made once and
// keeps its lines between uses; "cancel" brings back the lines it was shown with.
class TfrmSameType : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmSameType(QWidget* parent = nullptr);

  // Replaces the lines by the groups of a stored text, up to its first empty group.
  void SetSameTypeText(const QString& stored);
  // The lines in stored form (tidied first): joined by "|", none at either end.
  QString GetSameTypeText();
  // Trims every line and removes the empty ones.
  Q_INVOKABLE void Simplify();

  QPlainTextEdit* Memo() const { return memo_; }

  void accept() override;
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLabel* label_ = nullptr;
  QPlainTextEdit* memo_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  // The stored form of the lines when the dialog was last shown.
  QString shown_text_;
};

}  // namespace twinbane
