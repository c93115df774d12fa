#pragma once

// The viewer's reader of rich text (RTF) files. It turns the bytes of a file into a small
// document of paragraphs and tables that the viewer then lays out; it links only QtCore.
//
// What it keeps: text, bold, italic, underline, font size, the foreground colour from the
// colour table, paragraph alignment, line breaks and tabs, and tables as rows of cells.
// Everything else (pictures, objects, headers and footers, style sheets, document
// information, field instructions, every "\*" destination) is read past.
//
// The input is outside data: any bytes give a document, a damaged file gives what could
// be read, and the work is linear in the input's size. Groups nested deeper than
// kRtfMaxDepth are skipped whole, numeric parameters are clamped, a row keeps at most
// kRtfMaxCellsPerRow cells (the text of further cells goes into the last one), and a
// paragraph at most kRtfMaxRunsPerParagraph runs (further text takes the format of the
// last one): laying out a paragraph takes time that grows with the square of its runs.

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <optional>
#include <variant>
#include <vector>

namespace twinbane {

// The most the viewer reads of a file; the rest of a longer file is left out.
inline constexpr qint64 kRtfMaxInputBytes = qint64{1} << 20;
inline constexpr int kRtfMaxDepth = 1024;
inline constexpr int kRtfMaxCellsPerRow = 64;
inline constexpr int kRtfMaxRunsPerParagraph = 2048;
// Font sizes in half-points: the default (12 pt) and the range kept.
inline constexpr int kRtfDefaultFontSize = 24;
inline constexpr int kRtfMinFontSize = 2;
inline constexpr int kRtfMaxFontSize = 3276;

struct TRtfColor {
  int red = 0;
  int green = 0;
  int blue = 0;
  friend bool operator==(const TRtfColor&, const TRtfColor&) = default;
};

struct TRtfRun {
  QString text;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  int font_size = kRtfDefaultFontSize;  // half-points
  std::optional<TRtfColor> color;       // none: the automatic (default) text colour

  // Same formatting, so that the text of both can be one run.
  bool SameFormat(const TRtfRun& other) const {
    return bold == other.bold && italic == other.italic && underline == other.underline &&
           font_size == other.font_size && color == other.color;
  }
};

enum class TRtfAlignment { kLeft, kCenter, kRight, kJustify };

struct TRtfParagraph {
  TRtfAlignment alignment = TRtfAlignment::kLeft;
  std::vector<TRtfRun> runs;  // a line break inside is U+2028, a tab "\t"; never empty texts

  QString Text() const;
};

struct TRtfCell {
  std::vector<TRtfParagraph> paragraphs;  // at least one
};

struct TRtfRow {
  std::vector<TRtfCell> cells;  // at least one, at most kRtfMaxCellsPerRow
};

struct TRtfTable {
  std::vector<TRtfRow> rows;  // at least one; rows may differ in their number of cells

  int ColumnCount() const;
};

using TRtfBlock = std::variant<TRtfParagraph, TRtfTable>;

struct TRtfDocument {
  std::vector<TRtfBlock> blocks;

  // The text alone: paragraphs end in "\n", a table's cells are separated by "\t" and
  // its rows end in "\n" (the paragraphs of one cell joined by " ").
  QString PlainText() const;
};

// Reads a document from the bytes of an RTF file. Bytes that do not begin with "{\rtf"
// (after blanks) are shown the way a rich text control shows a plain file: as text
// (UTF-8, or Windows-1252 when it is not valid UTF-8), one paragraph per line.
TRtfDocument ReadRtf(const QByteArray& bytes);

// Reads at most kRtfMaxInputBytes of the file; nothing when the file cannot be read.
std::optional<TRtfDocument> LoadRtfFile(const QString& path);

}  // namespace twinbane
