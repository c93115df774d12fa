#pragma once

#include <cstdint>
#include <string>

#include "platform/file_attrs.h"

namespace twinbane {

// One found file, or a group marker in the result records. Paths and names are
// UTF-8 byte strings exactly as the directory listing gives them.
struct TDupFile {
  std::string Path;  // full path; empty in a group marker
  std::string Name;  // name with extension; "GroupBegin" or "GroupEnd" in a marker
  int64_t Size = 0;  // bytes, -1 when unknown; the 1-based group number in "GroupBegin"
  double Match = 0;  // content match in percent against the group's first file
  int32_t Time = 0;  // packed DOS date (high 16 bits) and time (low 16 bits), local time
  int32_t Attr = 0;  // attribute bits: read-only 1, hidden 2, system 4, directory 16, archive 32
  // While a scan runs: the record's place in collection order, where the scan keeps
  // what it learnt of the file beside the records. No meaning in a list.
  uint32_t Seq = 0;

  bool IsGroupBegin() const { return Path.empty() && Name == "GroupBegin"; }
  bool IsGroupEnd() const { return Path.empty() && Name == "GroupEnd"; }
  bool IsMarker() const { return Path.empty(); }

  static TDupFile GroupBegin(int64_t group_number) {
    TDupFile f;
    f.Name = "GroupBegin";
    f.Size = group_number;
    return f;
  }
  static TDupFile GroupEnd() {
    TDupFile f;
    f.Name = "GroupEnd";
    return f;
  }
};

}  // namespace twinbane
