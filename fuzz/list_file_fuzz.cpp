// Fuzzes the list-file reader: any bytes as a ".twl" or ".csv" file, in every layout
// the reader knows (current, from 0.7.3, older), with and without the 32000-row cut.

#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "list/dup_list.h"
#include "list/list_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace twinbane;
  if (size == 0) return 0;
  // The first byte chooses how the file is read; the rest is the file.
  const uint8_t mode = data[0];
  const QString path = fuzz::PutFile(
      (mode & 1) ? QStringLiteral("list.csv") : QStringLiteral("list.twl"), data + 1, size - 1);

  TDupList list;
  list.Options().truncate32000 = (mode & 2) != 0;
  TListFile file(list);
  file.LoadListFile(path, /*autosave=*/false, /*show_list=*/false);
  return 0;
}
