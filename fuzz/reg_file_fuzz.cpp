// Fuzzes the registry text reader (REGEDIT4, and "Windows Registry Editor Version
// 5.00" in UTF-16 or UTF-8) and checks that whatever it understood is written back
// in a form that reads back unchanged.

#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "platform/reg_file.h"

namespace {

// Sections and values are paired by position, so a changed order counts as a difference. Paths and
// names are compared after Writable, because a lone surrogate turns into a replacement character
// in UTF-8 and would otherwise look like a lost key.
bool SameKeys(const std::vector<twinbane::TRegFileKey>& a,
              const std::vector<twinbane::TRegFileKey>& b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k) {
    if (twinbane::fuzz::Writable(a[k].path, false) != twinbane::fuzz::Writable(b[k].path, false) ||
        a[k].remove != b[k].remove)
      return false;
    if (a[k].values.size() != b[k].values.size()) return false;
    for (size_t v = 0; v < a[k].values.size(); ++v) {
      const twinbane::TRegFileValue& x = a[k].values[v];
      const twinbane::TRegFileValue& y = b[k].values[v];
      if (twinbane::fuzz::Writable(x.name, false) != twinbane::fuzz::Writable(y.name, false) ||
          x.remove != y.remove)
        return false;
      // For a value marked for removal, the name and the mark are all that must match; its type
      // and data are not looked at.
      if (!x.remove && !twinbane::fuzz::SameValue(x.value, y.value)) return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace twinbane;
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
  const TRegFileContent content = ParseRegFile(bytes);

  // Damage in the fuzzer's own input is accepted and goes unchecked; only the text written from
  // the parsed keys must read cleanly.
  const QByteArray written = FormatRegFile(content.keys);
  const TRegFileContent again = ParseRegFile(written);
  fuzz::Check(again.has_header, "a written registry file starts with its header");
  fuzz::Check(again.damaged_lines.isEmpty(), "a written registry file reads without damage");
  if (!SameKeys(content.keys, again.keys)) {
    // Everything is printed before the failing Check, since that call aborts the run.
    fuzz::PrintKeys("read", content.keys);
    fuzz::PrintKeys("written and read again", again.keys);
    fprintf(stderr, "written:\n%s\n", written.constData());
    fuzz::Check(false, "keys and values read back unchanged");
  }
  return 0;
}
