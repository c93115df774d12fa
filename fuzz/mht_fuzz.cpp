// Fuzzes the unpacking of saved web pages in one file (MHT): headers, boundaries,
// transfer encodings and character sets all come from the file.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "text/mht_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace twinbane;
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
  const TMhtDocument document = ReadMht(bytes);
  fuzz::Check(document.part_count <= kMhtMaxParts, "the number of parts read is bounded");
  fuzz::Check(document.resources.size() <= 2 * document.part_count,
              "a part is named at most by its location and its id");
  fuzz::Check(document.has_html || document.html.isEmpty(), "no HTML text without a root");
  int decoded = 0;
  for (const TMhtResource& resource : document.resources) {
    decoded = std::max(decoded, static_cast<int>(resource.bytes.size()));
  }
  // Undoing a transfer encoding never makes a part longer than the file.
  fuzz::Check(decoded <= bytes.size(), "no part is longer than the file");

  const TMhtDocument again = ReadMht(bytes);
  fuzz::Check(again.html == document.html && again.resources.size() == document.resources.size(),
              "reading is repeatable");
  return 0;
}
