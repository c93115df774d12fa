#include "app/ui/rtf_document.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QTextTableFormat>

namespace twinbane {

namespace {

QTextCharFormat CharFormat(const TRtfRun& run) {
  QTextCharFormat format;
  format.setFontWeight(run.bold ? QFont::Bold : QFont::Normal);
  format.setFontItalic(run.italic);
  format.setFontUnderline(run.underline);
  format.setFontPointSize(run.font_size / 2.0);
  if (run.color) {
    format.setForeground(QBrush(QColor(run.color->red, run.color->green, run.color->blue)));
  }
  return format;
}

Qt::Alignment Alignment(TRtfAlignment alignment) {
  switch (alignment) {
    case TRtfAlignment::kCenter:
      return Qt::AlignHCenter;
    case TRtfAlignment::kRight:
      return Qt::AlignRight;
    case TRtfAlignment::kJustify:
      return Qt::AlignJustify;
    case TRtfAlignment::kLeft:
      break;
  }
  return Qt::AlignLeft;
}

// Writes paragraphs at a cursor that stands in an empty block (a fresh document's, a
// fresh table cell's or the one after a table), which the first paragraph takes.
class TWriter {
 public:
  explicit TWriter(QTextCursor cursor) : cursor_(std::move(cursor)) {}

  void Paragraph(const TRtfParagraph& paragraph) {
    QTextBlockFormat block_format;
    block_format.setAlignment(Alignment(paragraph.alignment));
    // An empty paragraph is as high as the text it would have had.
    const QTextCharFormat block_char_format =
        paragraph.runs.empty() ? CharFormat(TRtfRun{}) : CharFormat(paragraph.runs.front());
    if (fresh_block_) {
      cursor_.setBlockFormat(block_format);
      cursor_.setBlockCharFormat(block_char_format);
      fresh_block_ = false;
    } else {
      cursor_.insertBlock(block_format, block_char_format);
    }
    for (const TRtfRun& run : paragraph.runs) cursor_.insertText(run.text, CharFormat(run));
  }

  void Table(const TRtfTable& table) {
    const int columns = table.ColumnCount();
    if (columns == 0) return;
    if (!fresh_block_) cursor_.insertBlock();
    QTextTableFormat format;
    format.setCellPadding(2);
    format.setCellSpacing(0);
    format.setBorder(1);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    QTextTable* text_table =
        cursor_.insertTable(static_cast<int>(table.rows.size()), columns, format);
    for (int row = 0; row < static_cast<int>(table.rows.size()); ++row) {
      const std::vector<TRtfCell>& cells = table.rows[static_cast<size_t>(row)].cells;
      for (int column = 0; column < static_cast<int>(cells.size()); ++column) {
        TWriter cell(text_table->cellAt(row, column).firstCursorPosition());
        for (const TRtfParagraph& paragraph : cells[static_cast<size_t>(column)].paragraphs) {
          cell.Paragraph(paragraph);
        }
      }
    }
    // The block the document keeps after every table.
    cursor_ = text_table->lastCursorPosition();
    cursor_.movePosition(QTextCursor::NextBlock);
    fresh_block_ = true;
  }

 private:
  QTextCursor cursor_;
  bool fresh_block_ = true;
};

}  // namespace

void FillRtfTextDocument(const TRtfDocument& rtf, QTextDocument* document) {
  // Loading a file is not an edit to undo, and the steps of a long file would only
  // hold memory.
  const bool undo = document->isUndoRedoEnabled();
  document->setUndoRedoEnabled(false);
  document->clear();
  TWriter writer{QTextCursor(document)};
  for (const TRtfBlock& block : rtf.blocks) {
    if (const auto* paragraph = std::get_if<TRtfParagraph>(&block)) {
      writer.Paragraph(*paragraph);
    } else {
      writer.Table(std::get<TRtfTable>(block));
    }
  }
  // A text document keeps a block in front of a table at its very start; the file has
  // no line there, so the block takes no room.
  if (!rtf.blocks.empty() && std::holds_alternative<TRtfTable>(rtf.blocks.front())) {
    QTextCursor first(document->firstBlock());
    QTextBlockFormat format;
    format.setLineHeight(0, QTextBlockFormat::FixedHeight);
    format.setTopMargin(0);
    format.setBottomMargin(0);
    first.setBlockFormat(format);
  }
  document->setUndoRedoEnabled(undo);
  document->setModified(false);
}

bool LoadRtfFileInto(const QString& path, QTextDocument* document) {
  const std::optional<TRtfDocument> rtf = LoadRtfFile(path);
  if (!rtf) return false;
  FillRtfTextDocument(*rtf, document);
  return true;
}

}  // namespace twinbane
