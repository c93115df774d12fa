#include "app/ui/page_statistics.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QVBoxLayout>

#include "app/ui/main_window.h"
#include "app/ui/own_controls.h"
#include "text/message_box.h"
#include "text/number_texts.h"

namespace twinbane {

TPageStatistics::TPageStatistics(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("tbsStatistics"));

  memLog = new QPlainTextEdit(this);
  memLog->setObjectName(QStringLiteral("memLog"));
  memLog->setAccessibleName(QStringLiteral("Activity log"));
  memLog->setReadOnly(true);
  memLog->setLineWrapMode(QPlainTextEdit::NoWrap);
  memLog->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  // The rules and the time stamps line up only in a fixed-width font.
  QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  fixed.setStyleHint(QFont::TypeWriter);
  fixed.setFixedPitch(true);
  memLog->setFont(fixed);

  btnViewLog = new QPushButton(QStringLiteral("View Entire Log"), this);
  btnViewLog->setObjectName(QStringLiteral("btnViewLog"));
  btnClearLog = new QPushButton(QStringLiteral("Clear Log"), this);
  btnClearLog->setObjectName(QStringLiteral("btnClearLog"));

  lblMaxLogSize = new QLabel(QStringLiteral("max log size"), this);
  lblMaxLogSize->setObjectName(QStringLiteral("lblMaxLogSize"));
  // The log's limit in kilobytes: 1 to 1024; an unreadable text counts as 100.
  edtAppend = new TNumberEdit(TNumberKind::kBytes, this);
  edtAppend->setObjectName(QStringLiteral("edtAppend"));
  edtAppend->SetRange(1, 1024);
  edtAppend->SetFocusDefault(100);
  edtAppend->SetBytes(100);
  edtAppend->setMaximumWidth(edtAppend->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) +
                             edtAppend->fontMetrics().height());
  lblMaxLogSize->setBuddy(edtAppend);
  lblAppend = new QLabel(QStringLiteral("KB"), this);
  lblAppend->setObjectName(QStringLiteral("lblAppend"));

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnViewLog);
  buttons->addWidget(btnClearLog);
  buttons->addStretch(1);
  buttons->addWidget(lblMaxLogSize);
  buttons->addWidget(edtAppend);
  buttons->addWidget(lblAppend);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(memLog, 1);
  layout->addLayout(buttons);

  SetActivityLog(nullptr);
  connect(btnViewLog, &QPushButton::clicked, this, &TPageStatistics::ViewLogClicked);
  connect(btnClearLog, &QPushButton::clicked, this, &TPageStatistics::ClearLogClicked);
}

void TPageStatistics::SetActivityLog(TActivityLog* log) {
  disconnect(line_added_);
  disconnect(lines_reset_);
  log_ = log != nullptr ? log : &own_log_;
  line_added_ = connect(&LogLines(), &TLogLines::LineAdded, this, &TPageStatistics::ShowAddedLine);
  lines_reset_ = connect(&LogLines(), &TLogLines::LinesReset, this, &TPageStatistics::ShowAllLines);
  ShowAllLines();
  UpdateControlStates();
}

int64_t TPageStatistics::AppendKb() const { return ParseSize(edtAppend->text(), 0); }

void TPageStatistics::UpdateControlStates() { btnViewLog->setEnabled(log_->CanViewEntireLog()); }

void TPageStatistics::ShowAllLines() {
  const QStringList& lines = LogLines().Lines();
  memLog->setPlainText(lines.join(QLatin1Char('\n')));
  shown_lines_ = lines.size();
  memLog->verticalScrollBar()->setValue(memLog->verticalScrollBar()->maximum());
}

void TPageStatistics::ShowAddedLine(const QString& line) {
  QScrollBar* bar = memLog->verticalScrollBar();
  const bool at_end = bar->value() == bar->maximum();
  QTextCursor cursor(memLog->document());
  cursor.movePosition(QTextCursor::End);
  // An empty first line still counts as a line: the next one goes below it.
  if (shown_lines_ > 0) cursor.insertBlock();
  cursor.insertText(line);
  ++shown_lines_;
  // Keep the newest line in view unless the user scrolled back to read.
  if (at_end) bar->setValue(bar->maximum());
}

void TPageStatistics::ViewLogClicked() {
  btnViewLog->setEnabled(false);
  log_->ViewEntireLog();
}

void TPageStatistics::ClearLogClicked() {
  const TResult result = log_->ClearLog();
  if (result.Ok()) return;
  if (TMessageBoxHost* boxes = Boxes()) ShowFailures(*boxes, result);
}

TMessageBoxHost* TPageStatistics::Boxes() {
  if (boxes_ != nullptr) return boxes_;
  if (auto* main = qobject_cast<TfrmTwinbaneMain*>(window())) return &main->Boxes();
  return nullptr;
}

}  // namespace twinbane
