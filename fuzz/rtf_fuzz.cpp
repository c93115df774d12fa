// Fuzzes the viewer's rich text reader: any bytes give a document whose tables, cells,
// sizes and colours stay within the reader's limits, whose text is sound UTF-16, and
// which holds no more text than the input had bytes.

#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "text/rtf_reader.h"

namespace {

using namespace twinbane;

// Checks the runs of one paragraph and returns their total length in UTF-16 code units. The entry
// point calls it for paragraphs between tables and for those inside cells, so both follow the same
// rules and count towards one sum.
qint64 CheckParagraph(const TRtfParagraph& paragraph) {
  qint64 length = 0;
  fuzz::Check(paragraph.runs.size() <= size_t{kRtfMaxRunsPerParagraph},
              "a paragraph has no more runs than the limit");
  for (const TRtfRun& run : paragraph.runs) {
    // With empty runs ruled out, each run adds at least 1 to the length, so the final check on the
    // sum also bounds the number of runs.
    fuzz::Check(!run.text.isEmpty(), "a run holds text");
    fuzz::Check(run.text.isValidUtf16(), "text is sound UTF-16");
    fuzz::Check(!run.text.contains(QChar(0)), "text holds no zero character");
    fuzz::Check(run.font_size >= kRtfMinFontSize && run.font_size <= kRtfMaxFontSize,
                "font sizes stay within the limits");
    // The colour is optional; a run without one skips the range check.
    if (run.color) {
      for (int part : {run.color->red, run.color->green, run.color->blue}) {
        fuzz::Check(part >= 0 && part <= 255, "colours are bytes");
      }
    }
    length += run.text.size();
  }
  return length;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
  const TRtfDocument document = ReadRtf(bytes);
  qint64 length = 0;
  for (const TRtfBlock& block : document.blocks) {
    if (const auto* paragraph = std::get_if<TRtfParagraph>(&block)) {
      length += CheckParagraph(*paragraph);
      continue;
    }
    // std::get throws if the block is not a table, so a further kind of block would stop the run
    // instead of passing unchecked.
    const TRtfTable& table = std::get<TRtfTable>(block);
    fuzz::Check(!table.rows.empty(), "a table has rows");
    for (const TRtfRow& row : table.rows) {
      fuzz::Check(!row.cells.empty() && row.cells.size() <= size_t{kRtfMaxCellsPerRow},
                  "a row has cells, no more than the limit");
      for (const TRtfCell& cell : row.cells) {
        fuzz::Check(!cell.paragraphs.empty(), "a cell has paragraphs");
        for (const TRtfParagraph& paragraph : cell.paragraphs) {
          length += CheckParagraph(paragraph);
        }
      }
    }
  }
  // Code units are held against bytes: 10 bytes may give 10 units but not 11, and empty input may
  // give no runs.
  fuzz::Check(length <= static_cast<qint64>(size), "no more text than bytes");
  return 0;
}
