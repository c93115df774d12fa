/*
 * Turns file modes and modification times into DOS-style attribute bits and packed dates. A time
 * first gets its local offset added, then is split into calendar fields by integer arithmetic and
 * packed. TDosTimePacker differs from PackDosTime only in where the offset comes from.
 */
#include "platform/file_attrs.h"

namespace twinbane {

int32_t AttrFromMode(mode_t mode, std::string_view name) {
  int32_t attr = 0;
  if ((mode & S_IWUSR) == 0) attr |= kAttrReadOnly;
  if (!name.empty() && name[0] == '.') attr |= kAttrHidden;
  if (S_ISDIR(mode)) attr |= kAttrDirectory;
  return attr;
}

// 2024-03-05 14:30:21 gives the date 44 << 9 | 3 << 5 | 5 = 22629 and the time 14 << 11 | 30 << 5
// | 10 = 29642; the odd second is lost.
int32_t PackDosFields(int year, int month, int day, int hour, int minute, int second) {
  const uint32_t date = (static_cast<uint32_t>(year - 1980) << 9) |
                        (static_cast<uint32_t>(month) << 5) | static_cast<uint32_t>(day);
  const uint32_t time = (static_cast<uint32_t>(hour) << 11) |
                        (static_cast<uint32_t>(minute) << 5) | static_cast<uint32_t>(second / 2);
  return static_cast<int32_t>((date << 16) | time);
}

namespace {

// Civil date from days since 1970-01-01 (proleptic Gregorian).
void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  // Days are counted from 1 March of year 0, so a leap day comes last in its year. Day 0 becomes
  // 719468, which is era 4, year 369 of the era and day 306 of that year: 1 January 1970.
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
}

int32_t PackLocalSeconds(int64_t local) {
  // Rounds down for times before 1970 as well: -1 is day -1, second 86399, not day 0 with a
  // negative second.
  int64_t days = local >= 0 ? local / 86400 : (local - 86399) / 86400;
  int64_t secs = local - days * 86400;
  int y, m, d;
  CivilFromDays(days, y, m, d);
  if (y < 1980) return PackDosFields(1980, 1, 1, 0, 0, 0);
  if (y > 2107) return PackDosFields(2107, 12, 31, 23, 59, 58);
  return PackDosFields(y, m, d, static_cast<int>(secs / 3600), static_cast<int>(secs / 60 % 60),
                       static_cast<int>(secs % 60));
}

long LocalOffset(time_t seconds) {
  struct tm local {};
  // A time that cannot be converted is treated as UTC.
  if (localtime_r(&seconds, &local) == nullptr) return 0;
  return local.tm_gmtoff;
}

}  // namespace

int32_t PackDosTime(time_t seconds) {
  return PackLocalSeconds(static_cast<int64_t>(seconds) + LocalOffset(seconds));
}

int32_t TDosTimePacker::Pack(time_t seconds) {
  // Offsets change only at transitions, which fall on quarter hours; one lookup per
  // quarter hour of modification times is enough.
  const int64_t s = seconds;
  const int64_t bucket = s >= 0 ? s / 900 : (s - 899) / 900;
  // The unsigned cast keeps the index in 0..63 for negative buckets too: bucket -1 uses slot 63. A
  // new slot's INT64_MIN equals no real bucket, so its first use looks the offset up.
  TSlot& slot = slots_[static_cast<uint64_t>(bucket) % 64];
  if (slot.bucket != bucket) {
    slot.bucket = bucket;
    slot.offset = LocalOffset(static_cast<time_t>(bucket * 900));
  }
  return PackLocalSeconds(s + slot.offset);
}

}  // namespace twinbane
