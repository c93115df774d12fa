/*
 * Asks three different questions with one modal dialog: exclude a folder, exclude a file type, or
 * enter a path mask. Each Ask method calls Prepare, which sets the mode, texts and visible
 * controls, and then runs the modal loop. The caller gets a result code and reads the answer from
 * Text() and the check boxes afterwards. The text is tidied when prepared, shown and hidden, so it
 * is already in its final form when the loop returns. The history is kept in every mode but listed
 * and extended only for masks.
 */
#include "app/ui/exclude_dialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "app/ui/own_controls.h"
#include "i18n/string_table.h"
#include "i18n/text_ids.h"
#include "text/message_box.h"
#include "text/path_items.h"

namespace twinbane {

TfrmExclude::TfrmExclude(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmExclude"));
  setModal(true);
  lblExclude = new QLabel(this);
  lblExclude->setObjectName(QStringLiteral("lblExclude"));
  lblExclude->setAlignment(Qt::AlignCenter);
  lblExclude->setWordWrap(true);
  cbxExclude = new QComboBox(this);
  cbxExclude->setObjectName(QStringLiteral("cbxExclude"));
  cbxExclude->setEditable(true);
  // Keeps the combo box from adding typed text on Enter; its list is filled from history_ alone.
  cbxExclude->setInsertPolicy(QComboBox::NoInsert);
  cbxExclude->setMinimumWidth(fontMetrics().averageCharWidth() * 48);
  lblExclude->setBuddy(cbxExclude);
  btnUp = new QPushButton(this);
  btnUp->setObjectName(QStringLiteral("btnUp"));
  // The style's arrow stands in when the icon theme has no "go-up".
  btnUp->setIcon(
      QIcon::fromTheme(QStringLiteral("go-up"), style()->standardIcon(QStyle::SP_ArrowUp)));
  btnUp->setToolTip(QStringLiteral("up"));
  btnUp->setAccessibleName(QStringLiteral("up"));
  btnUp->setAutoDefault(false);
  btnMask = new QPushButton(QStringLiteral("*.*"), this);
  btnMask->setObjectName(QStringLiteral("btnMask"));
  btnMask->setAutoDefault(false);
  chbSubfolders = new TZuCheckBox(QStringLiteral("including subfolders"), this);
  chbSubfolders->setObjectName(QStringLiteral("chbSubfolders"));
  // Checked only here: Prepare changes the visibility of the check boxes but not their marks, so a
  // mark carries over to the next question unless the caller sets it.
  chbSubfolders->setChecked(true);
  chbExcludeFromFuture = new TZuCheckBox(this);
  chbExcludeFromFuture->setObjectName(QStringLiteral("chbExcludeFromFuture"));
  btnYes = new QPushButton(QStringLiteral("Yes"), this);
  btnYes->setObjectName(QStringLiteral("btnYes"));
  btnYes->setDefault(true);
  btnNo = new QPushButton(QStringLiteral("No"), this);
  btnNo->setObjectName(QStringLiteral("btnNo"));
  btnNo->setAutoDefault(false);

  // The combo box ends a little left of "up"; without the buttons it takes the row.
  auto* text_row = new QHBoxLayout;
  text_row->addWidget(cbxExclude, 1);
  text_row->addSpacing(8);
  text_row->addWidget(btnUp);
  text_row->addWidget(btnMask);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btnYes);
  buttons->addWidget(btnNo);
  buttons->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblExclude);
  layout->addLayout(text_row);
  layout->addWidget(chbSubfolders);
  layout->addWidget(chbExcludeFromFuture);
  layout->addSpacing(fontMetrics().height() / 2);
  layout->addLayout(buttons);
  // Lets the dialog shrink and grow with the controls that Prepare hides and shows.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // Both buttons rewrite the text in place, so they can be pressed repeatedly; "up" climbs from
  // the folder currently in the edit, not from the one first passed in.
  connect(btnUp, &QPushButton::clicked, this, [this] { SetText(FolderUp(Text())); });
  connect(btnMask, &QPushButton::clicked, this, [this] { SetText(WithAllFilesMask(Text())); });
  connect(btnYes, &QPushButton::clicked, this, &TfrmExclude::YesClick);
  connect(btnNo, &QPushButton::clicked, this, [this] { done(mr::kNo); });
}

QString TfrmExclude::Text() const { return cbxExclude->currentText(); }

void TfrmExclude::SetText(const QString& text) { cbxExclude->setEditText(text); }

// In the two exclusion modes the history is just stored, and a later Prepare for a mask lists it.
void TfrmExclude::SetHistory(const QStringList& history) {
  history_ = history;
  if (mode_ == TMode::kMask) {
    // Clearing and refilling the list also changes the edit's text, so what the user has typed is
    // saved first and put back last.
    const QString text = Text();
    cbxExclude->clear();
    cbxExclude->addItems(history_);
    SetText(text);
  }
}

void TfrmExclude::Prepare(TMode mode, const QString& text) {
  mode_ = mode;
  // Drops the history a previous mask question may have left in the list.
  cbxExclude->clear();
  QString icon;
  int caption = 0;
  int label = 0;
  switch (mode) {
    case TMode::kExcludeFolder:
      icon = QStringLiteral("list-remove");
      caption = tid::kExcludeFolderCaption;
      label = tid::kExcludeFolderQuestion;
      // The qualified name is needed because the member Text() hides the function that looks up a
      // text by number.
      chbExcludeFromFuture->setText(twinbane::Text(tid::kExcludeFolderFuture));
      break;
    case TMode::kExcludeFileType:
      icon = QStringLiteral("list-remove");
      caption = tid::kExcludeTypeCaption;
      label = tid::kExcludeTypeQuestion;
      chbExcludeFromFuture->setText(twinbane::Text(tid::kExcludeTypeFuture));
      break;
    case TMode::kMask:
      icon = QStringLiteral("edit-select");
      caption = tid::kPathMaskCaption;
      label = tid::kPathMaskLabel;
      // Only this mode shows the history.
      cbxExclude->addItems(history_);
      break;
  }
  setWindowIcon(QIcon::fromTheme(icon));
  setWindowTitle(twinbane::Text(caption));
  lblExclude->setText(twinbane::Text(label));
  // A folder question shows "up" and both check boxes, a file type only the second check box, and
  // a mask "up" and the mask button.
  btnUp->setVisible(mode != TMode::kExcludeFileType);
  btnMask->setVisible(mode == TMode::kMask);
  chbSubfolders->setVisible(mode == TMode::kExcludeFolder);
  chbExcludeFromFuture->setVisible(mode != TMode::kMask);
  // Must come after the list is filled, since adding entries to an empty combo box selects the
  // first and would overwrite the text.
  SetText(text);
  TidyText();
}

int TfrmExclude::AskExcludeFolder(const QString& folder) {
  Prepare(TMode::kExcludeFolder, folder);
  return exec();
}

int TfrmExclude::AskExcludeFileType(const QString& mask) {
  Prepare(TMode::kExcludeFileType, mask);
  return exec();
}

int TfrmExclude::AskMask(const QString& text) {
  Prepare(TMode::kMask, text);
  return exec();
}

// Trimming comes first: in "/data/ " the separator is the last character only once the blank is
// gone.
void TfrmExclude::TidyText() {
  cbxExclude->setFocus();
  SetText(StripTrailingSeparator(Text().trimmed()));
}

void TfrmExclude::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  TidyText();
}

// done() hides the dialog, so this runs before exec() returns and the caller reads the tidied
// text.
void TfrmExclude::hideEvent(QHideEvent* event) {
  TidyText();
  QDialog::hideEvent(event);
}

void TfrmExclude::YesClick() {
  // The exclusion questions accept the text without checking or remembering it.
  if (mode_ != TMode::kMask) {
    done(mr::kYes);
    return;
  }
  // The text as the caller will read it once the dialog is hidden.
  const QString text = StripTrailingSeparator(Text().trimmed());
  // A blank mask ends with mr::kCancel, not mr::kNo, and leaves the history untouched.
  if (text.isEmpty()) {
    done(mr::kCancel);
    return;
  }
  // The history is updated before the list is rebuilt from it, so the new mask is already offered
  // in the list; the text is then set again because the rebuild disturbs it.
  PushHistory(history_, text);
  cbxExclude->clear();
  cbxExclude->addItems(history_);
  SetText(text);
  done(mr::kYes);
}

// Escape and the close button arrive here and count as "No".
void TfrmExclude::reject() { done(mr::kNo); }

// One dialog per window, found by its object name, so its history and check marks last from one
// question to the next. The window owns it as its parent.
TfrmExclude* ExcludeDialogOf(QWidget* anchor) {
  QWidget* window = anchor->window();
  if (auto* dialog = window->findChild<TfrmExclude*>(QStringLiteral("frmExclude"))) {
    return dialog;
  }
  return new TfrmExclude(window);
}

}  // namespace twinbane
