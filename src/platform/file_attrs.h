#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <ctime>
#include <string_view>

namespace twinbane {

// Attribute bits as the list, the filters and the list files know them.
constexpr int32_t kAttrReadOnly = 1;
constexpr int32_t kAttrHidden = 2;
constexpr int32_t kAttrSystem = 4;
constexpr int32_t kAttrDirectory = 16;
constexpr int32_t kAttrArchive = 32;

// The attribute bits a directory listing reports for a file or folder: read-only when
// the owner write bit is clear, hidden when the name begins with ".", directory for a
// folder. System and archive do not exist here.
int32_t AttrFromMode(mode_t mode, std::string_view name);

// The packed DOS date and time (date in the high 16 bits, time in the low 16 bits) of a
// modification time, in local time, in 2-second steps. Years before 1980 read as the
// first moment of 1980, years after 2107 as the last moment of 2107.
int32_t PackDosTime(time_t seconds);

// The same with a small cache of the local time offset, for walks over many files.
// Not thread-safe; one per walk.
class TDosTimePacker {
 public:
  int32_t Pack(time_t seconds);

 private:
  struct TSlot {
    int64_t bucket = INT64_MIN;
    long offset = 0;
  };
  TSlot slots_[64];
};

// Builds the packed form from calendar fields (no clamping; the fields must be valid).
int32_t PackDosFields(int year, int month, int day, int hour, int minute, int second);

}  // namespace twinbane
