/*
 * Lets the user type one list entry, either a mask or a folder with a subfolder choice, and hands
 * it back as a single string. EditListEntry runs Prepare, the modal loop and Confirmed in that
 * order. For a folder, Prepare splits the entry between the edit and the check box, and OkClick
 * joins them again in the edit's text before closing, so Confirmed needs to read only the edit.
 * The dialog ends with mr::kYes or mr::kNo.
 */
#include "app/ui/edit_list_dialog.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/ui/own_controls.h"
#include "i18n/string_table.h"
#include "text/message_box.h"
#include "text/path_items.h"

namespace twinbane {

TfrmEditList::TfrmEditList(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmEditList"));
  setModal(true);
  lblCaption = new QLabel(this);
  lblCaption->setObjectName(QStringLiteral("lblCaption"));
  edtValue = new QLineEdit(this);
  edtValue->setObjectName(QStringLiteral("edtValue"));
  lblCaption->setBuddy(edtValue);
  btnBrowse = new QPushButton(QStringLiteral("Browse..."), this);
  btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
  // An auto-default button takes Enter while it has the focus; with this off, Enter keeps meaning
  // OK.
  btnBrowse->setAutoDefault(false);
  chbSubfolders = new TZuCheckBox(QStringLiteral("with subfolders"), this);
  chbSubfolders->setObjectName(QStringLiteral("chbSubfolders"));
  btnOk = new QPushButton(QStringLiteral("OK"), this);
  btnOk->setObjectName(QStringLiteral("btnOk"));
  btnOk->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  btnCancel->setAutoDefault(false);

  // The edit's design width: room for a long folder path.
  edtValue->setMinimumWidth(fontMetrics().averageCharWidth() * 48);

  auto* value_row = new QHBoxLayout;
  value_row->addWidget(edtValue, 1);
  value_row->addWidget(btnBrowse);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btnOk);
  buttons->addWidget(btnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblCaption);
  layout->addLayout(value_row);
  layout->addWidget(chbSubfolders);
  layout->addSpacing(fontMetrics().height() / 2);
  layout->addLayout(buttons);
  // The dialog follows its layout's size hint, so it shrinks when Prepare hides the folder
  // controls.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // The default folder question; SetFolderBrowser can replace it, and BrowseClick relies on an
  // empty string meaning cancelled.
  browse_folder_ = [](QWidget* parent_widget, const QString& title, const QString& start) {
    return QFileDialog::getExistingDirectory(parent_widget, title, start);
  };
  connect(btnBrowse, &QPushButton::clicked, this, &TfrmEditList::BrowseClick);
  connect(btnOk, &QPushButton::clicked, this, &TfrmEditList::OkClick);
  connect(btnCancel, &QPushButton::clicked, this, [this] { done(mr::kNo); });
}

void TfrmEditList::Prepare(int caption, int label, bool is_add, bool is_folder,
                           const QString& initial) {
  setWindowIcon(is_add ? QIcon::fromTheme(QStringLiteral("list-add"))
                       : QIcon::fromTheme(QStringLiteral("document-edit")));
  setWindowTitle(Text(caption));
  lblCaption->setText(Text(label));
  btnBrowse->setVisible(is_folder);
  chbSubfolders->setVisible(is_folder);
  // The subfolder marker shows as the check mark and not as text, so the edit gets the bare path.
  // A mask goes in unchanged.
  if (is_folder) {
    chbSubfolders->SetChecked(HasSubfolders(initial));
    edtValue->setText(ItemPath(initial));
  } else {
    edtValue->setText(initial);
  }
  edtValue->setFocus();
}

// Writes the trimmed text to result even when it returns false, so the caller must test the return
// value before using it.
bool TfrmEditList::Confirmed(int modal_result, QString* result) const {
  *result = edtValue->text().trimmed();
  return modal_result == mr::kYes && !result->isEmpty();
}

bool TfrmEditList::EditListEntry(int caption, int label, QString* result, bool is_add,
                                 bool is_folder, const QString& initial) {
  Prepare(caption, label, is_add, is_folder, initial);
  return Confirmed(exec(), result);
}

// QDialog sends Escape and the close button here; they end with the same code as the Cancel
// button.
void TfrmEditList::reject() { done(mr::kNo); }

void TfrmEditList::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  edtValue->setFocus();
}

void TfrmEditList::BrowseClick() {
  const QString folder = browse_folder_(this, lblCaption->text(), edtValue->text());
  // An empty answer keeps what was typed.
  if (folder.isEmpty()) return;
  edtValue->setText(folder);
  focusNextChild();
}

void TfrmEditList::OkClick() {
  // isHidden tells whether Prepare hid the box for a mask, whatever the state of the dialog
  // itself. An unchecked box turns /data into /data, a "|" and kNoSubfolders; a checked one adds
  // nothing.
  if (!chbSubfolders->isHidden() && !chbSubfolders->isChecked()) {
    edtValue->setText(edtValue->text() + QLatin1Char('|') + kNoSubfolders);
  }
  done(mr::kYes);
}

// Finds the dialog by the object name its constructor sets. A new one becomes a child of the
// window, which therefore owns it and yields it on the next call.
TfrmEditList* EditListDialogOf(QWidget* anchor) {
  QWidget* window = anchor->window();
  if (auto* dialog = window->findChild<TfrmEditList*>(QStringLiteral("frmEditList"))) {
    return dialog;
  }
  return new TfrmEditList(window);
}

}  // namespace twinbane
