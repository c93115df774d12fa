#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "list/row_identity.h"
#include "platform/folder_handle.h"

namespace twinbane {

class TDupList;

// Why a file was not acted on. The program's own reasons come first; kSystemError
// carries an errno value.
enum class TSkipReason : uint8_t {
  kNone,
  kMissing,          // the file is gone
  kChanged,          // its size or modification time is not what the list recorded
  kReplaced,         // another file (another inode) has its name now
  kLinkInPath,       // a folder of its path is a symbolic link now
  kNotRegular,       // its name is a link, a folder or a device now
  kLastCopy,         // no other verified copy of its group would remain
  kDiffers,          // its bytes differ from every copy that is kept
  kSameFile,         // the copy to keep is this very file (a link, a second name)
  kOtherFileSystem,  // the action needs both files on one file system
  kTargetExists,     // the target name is taken and was not to be overwritten
  kReadOnly,         // read-only, and read-only files were not to be removed
  kDeclined,         // the user said no
  kNotAbsolute,      // the row's folder is not an absolute path
  kStopped,          // the run was stopped before this file
  kSystemError,      // the system refused (errno)
};

// The identity of a file as a scan hands it over: the file must still have the size
// and packed DOS time the scan recorded, otherwise it is taken as changed.
TRowIdentity TakeScanIdentity(const QString& path, int64_t size, int32_t dos_time,
                              bool content_equal);
// The identity of a listed file when a list file is loaded: size (-1 unknown) and
// day count (NaN unknown) are the row's; they must match the disk.
TRowIdentity TakeLoadIdentity(const QString& path, int64_t size, double day_count);
// Takes the identity of every file row of a list just loaded.
void TakeLoadedIdentities(TDupList& list);

// A listed file reached and checked: its folder is held open, so that what was
// checked is what the action acts on.
struct TCheckedFile {
  int row = -1;
  QString path;
  QString name;
  TFolderHandle folder;
  TEntryStatus status;
};

// The checks that come before every command that removes, moves or links a file.
class TFileChecker {
 public:
  explicit TFileChecker(const TDupList& list) : list_(list) {}

  // Reaches the file of a row from "/" without following links (a folder the
  // identity recorded as reached through a link must be that very folder) and
  // checks it against the row: the same file, size and modification time.
  TSkipReason Check(int row, TCheckedFile* out, int* error) const;

  // The copies of the group of a checked file that stay: its unchecked file rows
  // (the first unchecked one first) that pass Check and are other files. The first
  // reason met that made a candidate unusable goes to why when none is left.
  // With any_row, checked rows count as copies that stay too (a single file removed
  // on its own).
  std::vector<TCheckedFile> KeptCopies(int row, const TCheckedFile& file,
                                       TSkipReason* why = nullptr, bool any_row = false) const;
  // The same for one given kept row (the current file of "replace with links").
  TSkipReason CheckKeptCopy(int kept_row, const TCheckedFile& file, TCheckedFile* kept,
                            int* error) const;

  // True when the scan compared both files' bytes, found them equal, and neither
  // file's status has changed since (a write with its time set back moves the status
  // change time).
  bool ContentKnownEqual(const TCheckedFile& a, const TCheckedFile& b) const;
  // Whether the file's bytes equal those of one of the kept copies: the index of
  // the first equal copy, -1 when it differs from all, -2 when one could not be
  // read (error then holds the errno value) or the comparison was stopped.
  int EqualCopy(const TCheckedFile& file, const std::vector<TCheckedFile>& kept, int* error,
                bool (*should_stop)(void*) = nullptr, void* context = nullptr) const;

 private:
  const TDupList& list_;
};

// Space a removal frees: nothing for a file with other hard links.
inline int64_t FreedBy(const TEntryStatus& status) { return status.nlink > 1 ? 0 : status.size; }

}  // namespace twinbane
