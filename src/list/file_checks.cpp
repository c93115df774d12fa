/*
 * Records what a listed file looked like on disk when its row was made or loaded, and later
 * decides whether the file there is still the same. Taking an identity and checking a row follow
 * the same path: open the folder, read the entry's status through that handle, then compare. On
 * top of the check, KeptCopies gathers the other files of a group that still pass, and EqualCopy
 * looks among them for one with the same content. Checked files carry their open folder handle, so
 * later steps open the entry through it instead of resolving the folder path again.
 */
#include "list/file_checks.h"

#include <unistd.h>
#include <cerrno>
#include <cmath>
#include <functional>

#include "list/dup_list.h"
#include "list/list_cells.h"
#include "platform/file_attrs.h"
#include "text/number_texts.h"

namespace twinbane {

namespace {

// Half a second in days: a day count read back from a list file's text is exact to
// far better than that, and packed DOS times are two seconds apart.
constexpr double kDayCountTolerance = 0.5 / 86400.0;

// Opens the folder of a listed file as the identity was taken: without links when
// possible, through links only when they were there already (the scan went that
// way), and then it must be the very folder recorded.
int OpenListedFolder(const QString& folder, TFolderHandle* out, bool* through_link) {
  *through_link = false;
  int error = OpenFolderNoFollow(folder, out);
  // ELOOP is how a link on the way is reported. Any other result, success included, is final, and
  // only a link leads to the second attempt.
  if (error != ELOOP) return error;
  *through_link = true;
  return OpenFolderFollowing(folder, out);
}

// Plain division rounds toward zero, so -1 ns would land in second 0. Subtracting 999,999,999
// first gives -1,000,000,000, which divides to second -1.
time_t Seconds(int64_t mtime_ns) {
  // Rounded down, also before 1970.
  return static_cast<time_t>(mtime_ns >= 0 ? mtime_ns / 1'000'000'000
                                           : (mtime_ns - 999'999'999) / 1'000'000'000);
}

bool DosTimeMatches(int64_t mtime_ns, int32_t dos_time) {
  // The disk time is packed as well, so that both sides have lost the same precision before they
  // are compared.
  return PackDosTime(Seconds(mtime_ns)) == dos_time;
}

bool DayCountMatches(int64_t mtime_ns, double day_count) {
  // NaN stands for an unknown date, which must not count against the file.
  if (std::isnan(day_count)) return true;
  double disk = 0;
  if (!DosTimeToDayCount(PackDosTime(Seconds(mtime_ns)), &disk)) return false;
  return std::fabs(disk - day_count) < kDayCountTolerance;
}

// Fills the record in stages and returns what it has at the first obstacle. The source is set in
// any case, the folder's ids once the folder could be read, and the file's ids, size and times
// once a regular file was seen. The found flag is set only if the caller's test passes too, and
// Check later tells these stages apart.
TRowIdentity TakeIdentity(const QString& path, TRowIdentity::TSource source,
                          const std::function<bool(const TEntryStatus&)>& matches) {
  TRowIdentity identity;
  identity.source = source;
  const QString folder = FolderOfPath(path);
  const QString name = NameOfPath(path);
  if (!folder.startsWith(QLatin1Char('/')) || name.isEmpty()) return identity;
  TFolderHandle handle;
  bool through_link = false;
  if (OpenListedFolder(folder, &handle, &through_link) != 0) return identity;
  TEntryStatus folder_status;
  TEntryStatus status;
  if (StatFolder(handle, &folder_status) != 0) return identity;
  identity.folder_through_link = through_link;
  identity.folder_dev = folder_status.dev;
  identity.folder_ino = folder_status.ino;
  if (StatEntry(handle, name, &status) != 0 || !status.IsRegular()) return identity;
  identity.dev = status.dev;
  identity.ino = status.ino;
  identity.size = status.size;
  identity.mtime_ns = status.mtime_ns;
  identity.ctime_ns = status.ctime_ns;
  // The ids stay recorded even when the test fails, so Check can still tell a different file from
  // a changed one.
  identity.found = matches(status);
  return identity;
}

}  // namespace

TRowIdentity TakeScanIdentity(const QString& path, int64_t size, int32_t dos_time,
                              bool content_equal) {
  TRowIdentity identity =
      TakeIdentity(path, TRowIdentity::TSource::kScan, [&](const TEntryStatus& status) {
        // The scan's own size and time must still hold. A file altered since then keeps found at
        // false, and Check will report it as changed.
        return status.size == size && DosTimeMatches(status.mtime_ns, dos_time);
      });
  // Equal content is claimed only for a file that still matched the scan, because
  // ContentKnownEqual uses this flag in place of reading the bytes.
  identity.content_equal = content_equal && identity.found;
  return identity;
}

TRowIdentity TakeLoadIdentity(const QString& path, int64_t size, double day_count) {
  return TakeIdentity(path, TRowIdentity::TSource::kLoad, [&](const TEntryStatus& status) {
    // A negative size and a NaN date both mean unknown and match anything. With both unknown, a
    // regular file at the path is enough.
    return (size < 0 || status.size == size) && DayCountMatches(status.mtime_ns, day_count);
  });
}

void TakeLoadedIdentities(TDupList& list) {
  for (int row = 1; row < list.RowCount(); ++row) {
    if (!list.IsFileRow(row)) continue;
    const int64_t size = ParseSize(list.Cell(kColSize, row), -1);
    double day_count = std::nan("");
    const QString date = list.Cell(kColDate, row);
    // Set back to NaN so that nothing a failed parse left in the variable is taken for a date.
    if (!date.isEmpty() && !ParseFloatCell(date, &day_count)) day_count = std::nan("");
    list.SetIdentity(row, TakeLoadIdentity(list.FullPath(row), size, day_count));
  }
}

// Returns at the first reason found. With kNone, the output holds the open folder handle, the
// names and a fresh status for the steps that follow. The error is non-zero only together with
// kSystemError.
TSkipReason TFileChecker::Check(int row, TCheckedFile* out, int* error) const {
  *error = 0;
  out->row = row;
  out->folder.Close();
  const QString folder = list_.Store().Folder(row);
  out->name = list_.Store().Name(row);
  out->path = folder + out->name;
  if (!folder.startsWith(QLatin1Char('/'))) return TSkipReason::kNotAbsolute;
  const TRowIdentity& identity = list_.Store().Identity(row);
  bool through_link = false;
  const int open_error = OpenListedFolder(folder, &out->folder, &through_link);
  // ENOTDIR means that a part of the path is no longer a folder, so the file is just as absent as
  // with ENOENT.
  if (open_error == ENOENT || open_error == ENOTDIR) return TSkipReason::kMissing;
  if (open_error != 0) {
    *error = open_error;
    return TSkipReason::kSystemError;
  }
  if (through_link) {
    // Links on the way are accepted only where the list saw them, and only when they
    // still lead to the very folder it saw.
    TEntryStatus folder_status;
    if (identity.source == TRowIdentity::TSource::kNone || !identity.folder_through_link ||
        StatFolder(out->folder, &folder_status) != 0 || folder_status.dev != identity.folder_dev ||
        folder_status.ino != identity.folder_ino) {
      out->folder.Close();
      return TSkipReason::kLinkInPath;
    }
  }
  const int stat_error = StatEntry(out->folder, out->name, &out->status);
  if (stat_error == ENOENT) return TSkipReason::kMissing;
  if (stat_error != 0) {
    *error = stat_error;
    return TSkipReason::kSystemError;
  }
  if (!out->status.IsRegular()) return TSkipReason::kNotRegular;
  if (identity.source == TRowIdentity::TSource::kNone) {
    // A row made without an identity: its own size and date texts are the record.
    const int64_t size = ParseSize(list_.Cell(kColSize, row), -1);
    if (size >= 0 && size != out->status.size) return TSkipReason::kChanged;
    double day_count = 0;
    const QString date = list_.Cell(kColDate, row);
    if (!date.isEmpty() && ParseFloatCell(date, &day_count) &&
        !DayCountMatches(out->status.mtime_ns, day_count))
      return TSkipReason::kChanged;
    return TSkipReason::kNone;
  }
  // Ids are compared before size and time, so another file put in the same place is reported as
  // replaced even if its size differs too. A recorded dev of 0 is treated as having no ids, which
  // leaves the decision to the next test.
  if (identity.dev != 0 && (identity.dev != out->status.dev || identity.ino != out->status.ino))
    return TSkipReason::kReplaced;
  // This compares the full nanosecond time, which is finer than the packed time used when the
  // identity was taken.
  if (!identity.found || identity.size != out->status.size ||
      identity.mtime_ns != out->status.mtime_ns)
    return TSkipReason::kChanged;
  return TSkipReason::kNone;
}

TSkipReason TFileChecker::CheckKeptCopy(int kept_row, const TCheckedFile& file, TCheckedFile* kept,
                                        int* error) const {
  const TSkipReason reason = Check(kept_row, kept, error);
  if (reason != TSkipReason::kNone) return reason;
  // Two paths can lead to one file, for instance as hard links. The second path is then no
  // separate copy of the content and must not count as one that is kept.
  if (kept->status.SameFile(file.status)) return TSkipReason::kSameFile;
  return TSkipReason::kNone;
}

// Returns the usable copies in list order. Checked rows are passed over unless any_row is set. The
// reason is written only when nothing qualifies: kSameFile if some candidate turned out to be the
// file itself, otherwise kLastCopy, which also covers missing, changed or unreadable candidates.
std::vector<TCheckedFile> TFileChecker::KeptCopies(int row, const TCheckedFile& file,
                                                   TSkipReason* why, bool any_row) const {
  std::vector<TCheckedFile> kept;
  TSkipReason first_reason = TSkipReason::kLastCopy;
  TGroupBounds group;
  if (list_.GroupOfRow(row, &group)) {
    for (int r = group.FirstFile(); r <= group.LastFile(); ++r) {
      if (r == row || (!any_row && list_.IsChecked(r)) || !list_.IsFileRow(r)) continue;
      TCheckedFile candidate;
      int error = 0;
      const TSkipReason reason = CheckKeptCopy(r, file, &candidate, &error);
      if (reason == TSkipReason::kNone) {
        kept.push_back(std::move(candidate));
      } else if (first_reason == TSkipReason::kLastCopy && reason == TSkipReason::kSameFile) {
        first_reason = TSkipReason::kSameFile;
      }
    }
  }
  if (kept.empty() && why != nullptr) *why = first_reason;
  return kept;
}

// Lets EqualCopy skip reading both files. An unchanged ctime is the stronger sign here, because
// writing to a file moves it, while mtime can be set back by a program. The content_equal flag
// does not say equal to what, so the two rows must come from the same group, as those from
// KeptCopies do.
bool TFileChecker::ContentKnownEqual(const TCheckedFile& a, const TCheckedFile& b) const {
  const TRowIdentity& x = list_.Store().Identity(a.row);
  const TRowIdentity& y = list_.Store().Identity(b.row);
  return x.source == TRowIdentity::TSource::kScan && y.source == TRowIdentity::TSource::kScan &&
         x.content_equal && y.content_equal && x.ctime_ns == a.status.ctime_ns &&
         y.ctime_ns == b.status.ctime_ns;
}

// Returns the position in kept of the first copy found equal, -1 when there is none, or -2 with
// the error set when the file itself cannot be opened or the comparison was stopped.
int TFileChecker::EqualCopy(const TCheckedFile& file, const std::vector<TCheckedFile>& kept,
                            int* error, bool (*should_stop)(void*), void* context) const {
  *error = 0;
  int fd = -1;
  bool opened = false;
  int result = -1;
  for (size_t i = 0; i < kept.size(); ++i) {
    if (ContentKnownEqual(file, kept[i])) {
      result = static_cast<int>(i);
      break;
    }
    // Files of different sizes cannot have equal bytes, so they are ruled out without being
    // opened.
    if (kept[i].status.size != file.status.size) continue;
    // Opened only when the first copy has to be read, then reused for the later ones. If the
    // scan's knowledge settles the matter, nothing is opened.
    if (!opened) {
      if (const int e = OpenEntryForReading(file.folder, file.name, file.status, &fd); e != 0) {
        *error = e;
        // No descriptor is open yet, so a direct return is fine here. The exits further down use
        // break in order to reach the closing call.
        return -2;
      }
      opened = true;
    }
    int other = -1;
    if (const int e = OpenEntryForReading(kept[i].folder, kept[i].name, kept[i].status, &other);
        e != 0) {
      continue;  // a copy that cannot be read is not a copy to rely on
    }
    const int compared = CompareFiles(fd, other, should_stop, context);
    ::close(other);
    if (compared == 0) {
      result = static_cast<int>(i);
      break;
    }
    // A requested stop ends the whole search, and -2 keeps it distinct from having found no equal
    // copy.
    if (compared == -ECANCELED) {
      *error = ECANCELED;
      result = -2;
      break;
    }
    // Differing bytes, or a copy that could not be read to the end: the next copy.
  }
  if (opened) ::close(fd);
  return result;
}

}  // namespace twinbane
