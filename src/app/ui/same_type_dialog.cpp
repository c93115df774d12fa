/*
 * Lets the user edit groups of file masks as lines of a memo and converts between those lines and
 * one text joined by "|". SetSameTypeText fills the memo and GetSameTypeText reads it back,
 * tidying it through Simplify first. Showing the dialog stores the current groups in shown_text_,
 * and reject writes them back, so the groups have to be set before the dialog is shown for a
 * cancel to return to them.
 */
#include "app/ui/same_type_dialog.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "text/path_items.h"

namespace twinbane {

TfrmSameType::TfrmSameType(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("frmSameType"));
  setWindowTitle(QStringLiteral("Same type groups"));
  setModal(true);

  label_ = new QLabel(QStringLiteral(
      "Each line is one group of file masks that count as the same type, for example: "
      "*.jpg *.jpeg *.png"));
  label_->setObjectName(QStringLiteral("lblSameType"));
  label_->setWordWrap(true);

  memo_ = new QPlainTextEdit;
  memo_->setObjectName(QStringLiteral("memSameType"));
  // A line is a group, so a long one scrolls sideways; wrapped, it would look like two groups.
  memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
  memo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  memo_->setTabChangesFocus(true);
  memo_->setAccessibleName(QStringLiteral("Same type groups"));
  label_->setBuddy(memo_);
  memo_->installEventFilter(this);

  ok_ = new QPushButton(QStringLiteral("ok"));
  ok_->setObjectName(QStringLiteral("btnOk"));
  cancel_ = new QPushButton(QStringLiteral("cancel"));
  cancel_->setObjectName(QStringLiteral("btnCancel"));
  // Enter in the memo starts a new line; the dialog has no default button.
  ok_->setAutoDefault(false);
  cancel_->setAutoDefault(false);
  auto* buttons = new QDialogButtonBox;
  buttons->setObjectName(QStringLiteral("pnlButtons"));
  buttons->addButton(ok_, QDialogButtonBox::AcceptRole);
  buttons->addButton(cancel_, QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &TfrmSameType::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &TfrmSameType::reject);

  // The label, memo and button box were made without a parent; adding them to this layout makes
  // the dialog their owner.
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label_);
  layout->addWidget(memo_, 1);
  layout->addWidget(buttons);

  const int line = fontMetrics().height();
  resize(line * 28, line * 20);
}

void TfrmSameType::Simplify() {
  QStringList lines = memo_->toPlainText().split(QLatin1Char('\n'));
  // Runs from the last line to the first, so removing one does not shift the lines still to be
  // visited.
  for (int i = lines.size() - 1; i >= 0; --i) {
    lines[i] = lines[i].trimmed();
    if (lines[i].isEmpty()) lines.removeAt(i);
  }
  const QString tidy = lines.join(QLatin1Char('\n'));
  // Rewriting an unchanged text would lose the user's undo history and cursor.
  if (tidy != memo_->toPlainText()) memo_->setPlainText(tidy);
}

void TfrmSameType::SetSameTypeText(const QString& stored) {
  QStringList lines;
  // The loop has no other end than an empty group, so it relies on FieldOf giving an empty text
  // past the last one.
  for (int n = 0;; ++n) {
    const QString group = FieldOf(stored, QLatin1Char('|'), n).trimmed();
    if (group.isEmpty()) break;
    lines << group;
  }
  memo_->setPlainText(lines.join(QLatin1Char('\n')));
}

QString TfrmSameType::GetSameTypeText() {
  Simplify();
  QString text;
  const QString memo = memo_->toPlainText();
  if (memo.isEmpty()) return text;
  // Lines "*.jpg" and "*.png" become "*.jpg|*.png|", and the chop below drops the last bar.
  for (const QString& line : memo.split(QLatin1Char('\n'))) text += line + QLatin1Char('|');
  if (text.startsWith(QLatin1Char('|'))) text.remove(0, 1);
  if (text.endsWith(QLatin1Char('|'))) text.chop(1);
  return text;
}

void TfrmSameType::showEvent(QShowEvent* event) {
  Simplify();
  shown_text_ = GetSameTypeText();
  QDialog::showEvent(event);
}

void TfrmSameType::accept() {
  Simplify();
  QDialog::accept();
}

void TfrmSameType::reject() {
  // Also the window's close button and Escape: the lines go back to what they were.
  SetSameTypeText(shown_text_);
  QDialog::reject();
}

// Escape is caught before the memo handles it, and returning true ends its delivery there, so
// reject runs once.
bool TfrmSameType::eventFilter(QObject* watched, QEvent* event) {
  if (watched == memo_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    reject();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace twinbane
