/*
 * Builds the find dialog and carries the list's search settings into it and back. Execute loads
 * the fields from the shared search state through Prepare, runs the modal loop and, after OK,
 * writes the fields back. The history is the one part changed earlier, by OkClick while the dialog
 * is still open. Cancelling leaves the search state as it was.
 */
#include "app/ui/find_dialog.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/ui/accessible_names.h"
#include "app/ui/own_controls.h"
#include "list/dup_list.h"
#include "list/list_find.h"

namespace twinbane {

TfrmFind::TfrmFind(TDupList& list, QWidget* parent) : QDialog(parent), list_(list) {
  setObjectName(QStringLiteral("frmFind"));
  setWindowTitle(QStringLiteral("Find"));
  setWindowIcon(QIcon::fromTheme(QStringLiteral("edit-find")));
  setModal(true);

  lblFind = Named(new QLabel(QStringLiteral("Find what:"), this), "lblFind");
  cbxText = Named(new QComboBox(this), "cbxText");
  cbxText->setEditable(true);
  // The history is ordered by the search state, not by the combo box.
  cbxText->setInsertPolicy(QComboBox::NoInsert);
  cbxText->setMinimumWidth(fontMetrics().averageCharWidth() * 40);
  lblFind->setBuddy(cbxText);
  NameAfter(cbxText, lblFind);

  grbOptions = Named(new QGroupBox(QStringLiteral("Options"), this), "grbOptions");
  chbCase = Named(new TZuCheckBox(QStringLiteral("Match case"), grbOptions), "chbCase");
  chbIgnoreSpaces =
      Named(new TZuCheckBox(QStringLiteral("Ignore spaces"), grbOptions), "chbIgnoreSpaces");
  chbWholeWords =
      Named(new TZuCheckBox(QStringLiteral("Whole words only"), grbOptions), "chbWholeWords");
  auto* options = new QVBoxLayout(grbOptions);
  options->addWidget(chbCase);
  options->addWidget(chbIgnoreSpaces);
  options->addWidget(chbWholeWords);
  options->addStretch(1);

  // The buttons in item order: the language texts name them by position.
  rdgDirection = Named(new QGroupBox(QStringLiteral("Direction"), this), "rdgDirection");
  rdbForward = Named(new QRadioButton(QStringLiteral("Forward"), rdgDirection), "rdbForward");
  rdbBackward = Named(new QRadioButton(QStringLiteral("Backward"), rdgDirection), "rdbBackward");
  // Radio buttons with the same parent exclude each other, so checking one clears the other and
  // Execute needs to read just rdbBackward.
  rdbForward->setChecked(true);
  auto* direction = new QVBoxLayout(rdgDirection);
  direction->addWidget(rdbForward);
  direction->addWidget(rdbBackward);
  direction->addStretch(1);

  chbIgnoreMissingFiles =
      Named(new TZuCheckBox(QStringLiteral("Skip missing files"), this), "chbIgnoreMissingFiles");
  chbIgnoreMissingFiles->setToolTip(QStringLiteral("Do not stop at files that no longer exist"));

  btnOk = Named(new QPushButton(QStringLiteral("OK"), this), "btnOk");
  btnOk->setDefault(true);
  btnCancel = Named(new QPushButton(QStringLiteral("Cancel"), this), "btnCancel");
  btnCancel->setAutoDefault(false);

  auto* groups = new QHBoxLayout;
  groups->addWidget(grbOptions, 1);
  groups->addWidget(rdgDirection, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btnOk);
  buttons->addWidget(btnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblFind);
  layout->addWidget(cbxText);
  layout->addLayout(groups);
  layout->addWidget(chbIgnoreMissingFiles);
  layout->addSpacing(fontMetrics().height() / 2);
  layout->addLayout(buttons);
  // The dialog follows the size its layout asks for, so longer captions set later widen it, and
  // the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  connect(btnOk, &QPushButton::clicked, this, &TfrmFind::OkClick);
  connect(btnCancel, &QPushButton::clicked, this, &TfrmFind::reject);
}

// Rebuilds the list from the search state. Adding items to an empty combo box selects the first
// one and puts it into the edit field, so the wanted text has to be set last.
void TfrmFind::FillHistory(const QString& text) {
  cbxText->clear();
  cbxText->addItems(list_.Search().history);
  cbxText->setEditText(text);
}

void TfrmFind::Prepare() {
  const TSearchState& search = list_.Search();
  FillHistory(search.text);
  chbCase->SetChecked(search.case_sensitive);
  chbIgnoreSpaces->SetChecked(search.ignore_spaces);
  chbWholeWords->SetChecked(search.whole_words);
  (search.backward ? rdbBackward : rdbForward)->setChecked(true);
  chbIgnoreMissingFiles->SetChecked(search.ignore_missing_files);
  cbxText->setFocus();
  // The earlier text is selected whole, so that typing replaces it.
  cbxText->lineEdit()->selectAll();
}

bool TfrmFind::Execute() {
  Prepare();
  if (exec() != QDialog::Accepted) return false;
  TSearchState& search = list_.Search();
  search.text = cbxText->currentText();
  search.case_sensitive = chbCase->isChecked();
  search.ignore_spaces = chbIgnoreSpaces->isChecked();
  search.whole_words = chbWholeWords->isChecked();
  search.backward = rdbBackward->isChecked();
  search.ignore_missing_files = chbIgnoreMissingFiles->isChecked();
  return true;
}

// An empty text ends the dialog as rejected, so Execute returns false and the earlier search text
// stays.
void TfrmFind::OkClick() {
  // Taken as a copy before the history changes, because FillHistory empties the combo box.
  const QString text = cbxText->currentText();
  if (text.isEmpty()) {
    reject();
    return;
  }
  AddSearchHistory(list_, text);
  // Execute reads the combo box after the loop has ended, so the text has to be back in the field
  // before accept.
  FillHistory(text);
  accept();
}

}  // namespace twinbane
