#pragma once

#include <QDialog>
#include <QPointer>

#include "list/autoselect.h"

class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTimeEdit;
class QTimer;

namespace twinbane {

class TDupList;
class TPathListWidget;
class TZuCheckBox;
class TZuSpacedEdit;

// The autoselect dialog: checks files by folder, by size or by date. Its controls show
// a TAutoselect, which holds the mask lists, the bounds and the rules; the page open
// when the user confirms decides the rule.
class TfrmAutoselect : public QDialog {
  Q_OBJECT
 public:
  // list: the duplicate list the dialog reads the current group from; boxes: the main
  // window's message boxes; main_window: the window that owns the dialog and is
  // disabled while the dialog is prepared.
  TfrmAutoselect(TDupList& list, TMessageBoxHost& boxes, QWidget* main_window);

  // Fills the dialog from the current group (a progress window shows the reading) and
  // shows it modally. Returns mr::kOk or mr::kCancel (also when the reading was
  // broken off; no dialog is shown then).
  int ShowAutoselect();

  // The rule of the open page.
  TAutoselect::TPage Page() const;
  // What the dialog holds; the controls are written into it when OK is accepted.
  const TAutoselect& Autoselect() const { return autoselect_; }

  // OK: the options go into the autoselect; the dialog closes when the open page has
  // something to do (else a box says what is missing and the dialog stays).
  void btnOkClick();
  // The name page's buttons: a path mask through the exclusion dialog's mask question.
  void btnAddClick();
  void btnEditClick();
  void btnRemoveClick();
  // Edit and Remove need a selected mask (every 100 ms while the dialog is shown).
  void UpdateButtons();

  QTabWidget* pgcAutoselect = nullptr;
  QWidget* tbsByName = nullptr;
  QWidget* tbsBySize = nullptr;
  QWidget* tbsByDate = nullptr;
  QGroupBox* grbPathsToExist = nullptr;
  TPathListWidget* clbPathsToExist = nullptr;
  QPushButton* btnAdd = nullptr;
  QPushButton* btnEdit = nullptr;
  QPushButton* btnRemove = nullptr;
  QGroupBox* grbPathsToSelect = nullptr;
  TPathListWidget* clbPathsToSelect = nullptr;
  TZuCheckBox* chbGreaterThan = nullptr;
  TZuSpacedEdit* edtGreaterThan = nullptr;
  QLabel* lblGreaterThan = nullptr;
  TZuCheckBox* chbLessThan = nullptr;
  TZuSpacedEdit* edtLessThan = nullptr;
  QLabel* lblLessThan = nullptr;
  TZuCheckBox* chbAfter = nullptr;
  QDateEdit* dtpDateAfter = nullptr;
  QTimeEdit* dtpTimeAfter = nullptr;
  TZuCheckBox* chbBefore = nullptr;
  QDateEdit* dtpDateBefore = nullptr;
  QTimeEdit* dtpTimeBefore = nullptr;
  QPushButton* btnOk = nullptr;
  QPushButton* btnCancel = nullptr;

 public Q_SLOTS:
  // Cancel, Escape and the close button: mr::kCancel.
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QWidget* BuildNamePage();
  QWidget* BuildSizePage();
  QWidget* BuildDatePage();
  // The mask lists from the autoselect into the two check lists, and back.
  void ShowLists();
  void ShowSelectList();
  void TakeList(const TPathListWidget& widget, TPathItemList& list) const;
  // A check mark of the upper list changed (by the user or the check pop-up menu).
  void PathsToExistChanged();
  void PathsToSelectChanged();
  // The size and date options between the controls and the autoselect.
  void ShowOptions();
  void TakeOptions();
  // The check boxes enable their edits and pickers.
  void OptionClicked();
  // The mask question of the exclusion dialog; true and the typed mask when confirmed.
  bool AskMask(const QString& text, QString* mask);

  TDupList& list_;
  TMessageBoxHost& boxes_;
  QPointer<QWidget> main_window_;
  TAutoselect autoselect_;
  QTimer* tmr_buttons_ = nullptr;
  // Set while the lists are filled from the autoselect: those changes are not the user's.
  bool showing_lists_ = false;
};

}  // namespace twinbane
