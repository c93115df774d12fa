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
#include <algorithm>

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

  // A text table has as many cells in every row as in its widest. Rows of very
  // different widths would make most of those cells empty padding, so such a table is
  // laid out as several tables, one under the other, each with little padding.
  void Table(const TRtfTable& table) {
    size_t first = 0;
    while (first < table.rows.size()) {
      size_t end = first;
      size_t columns = 0;
      size_t cells = 0;
      while (end < table.rows.size()) {
        const size_t row_cells = table.rows[end].cells.size();
        const size_t wider = std::max(columns, row_cells);
        const size_t area = (end - first + 1) * wider;
        if (end > first && area > 2 * (cells + row_cells) + kRtfMaxCellsPerRow) break;
        columns = wider;
        cells += row_cells;
        ++end;
      }
      TableRows(table, first, end, static_cast<int>(columns));
      first = end;
    }
  }

  // The text document keeps an empty block after a table that ends it.
  void Finish() {
    if (fresh_block_) CollapseBlock();
  }

 private:
  // An empty block the file has no line for takes no room.
  void CollapseBlock() {
    QTextBlockFormat collapsed;
    collapsed.setLineHeight(0, QTextBlockFormat::FixedHeight);
    collapsed.setTopMargin(0);
    collapsed.setBottomMargin(0);
    cursor_.setBlockFormat(collapsed);
  }

  void TableRows(const TRtfTable& table, size_t first, size_t end, int columns) {
    if (columns == 0) return;
    // The text document keeps this empty block in front of the table; the file has no
    // line there.
    if (fresh_block_) CollapseBlock();
    QTextTableFormat format;
    format.setCellPadding(2);
    format.setCellSpacing(0);
    format.setBorder(1);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    QTextTable* text_table = cursor_.insertTable(static_cast<int>(end - first), columns, format);
    for (size_t row = first; row < end; ++row) {
      const std::vector<TRtfCell>& cells = table.rows[row].cells;
      for (size_t column = 0; column < cells.size(); ++column) {
        TWriter cell(text_table->cellAt(static_cast<int>(row - first), static_cast<int>(column))
                         .firstCursorPosition());
        for (const TRtfParagraph& paragraph : cells[column].paragraphs) cell.Paragraph(paragraph);
      }
    }
    // The block the document keeps after every table.
    cursor_ = text_table->lastCursorPosition();
    cursor_.movePosition(QTextCursor::NextBlock);
    fresh_block_ = true;
  }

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
  // One edit: the layout hears of the new content once, not after every run.
  QTextCursor edit(document);
  edit.beginEditBlock();
  TWriter writer{QTextCursor(document)};
  for (const TRtfBlock& block : rtf.blocks) {
    if (const auto* paragraph = std::get_if<TRtfParagraph>(&block)) {
      writer.Paragraph(*paragraph);
    } else {
      writer.Table(std::get<TRtfTable>(block));
    }
  }
  writer.Finish();
  edit.endEditBlock();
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
