#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace twinbane {

// One entry of a folder listing, with what a scan needs from its status. Links are
// looked at themselves, not followed.
struct TListedEntry {
  enum class TKind : uint8_t { kFile, kFolder, kLink, kOther };
  std::string name;
  TKind kind = TKind::kOther;
  mode_t mode = 0;
  int64_t size = 0;
  time_t mtime = 0;
  int64_t mtime_ns = 0;  // modification and status change times in nanoseconds
  int64_t ctime_ns = 0;
  dev_t dev = 0;
  ino_t ino = 0;
  // Listings that open files: the file, open for reading while the entry is handed
  // over; -1 otherwise.
  int fd = -1;
};

// Identity of a folder: the file system and its inode.
struct TFolderId {
  dev_t dev = 0;
  ino_t ino = 0;
  bool operator==(const TFolderId& o) const { return dev == o.dev && ino == o.ino; }
};

// Reads a whole folder in the order the file system returns its entries ("." and ".."
// left out), with the status of every file, folder and link. Entries whose status can
// no longer be read (removed meanwhile) are left out. Returns false when the folder
// cannot be opened or listed; `self` then stays untouched.
// want_link_status: links get lstat data too (otherwise only their kind is known).
bool ListFolder(const std::string& folder, std::vector<TListedEntry>& entries, TFolderId* self,
                bool want_link_status = false);

// The same entries in the same order, each handed to `each` as it is read instead of
// being kept: one entry object is filled again for every entry. False when the folder
// cannot be opened or listed, also after some entries were handed over; `each` ends
// the listing early by returning false (then true is returned).
// open_files: each regular file is opened for reading (links never followed, never
// waiting) and its status read on the open file, which `each` may read from (fd) until
// it returns; the files are closed a few dozen at a time. A file that cannot be opened
// is handed over with its status alone. One lookup of the name serves both the status
// and the reading.
bool ListFolderEach(const std::string& folder, const std::function<bool(const TListedEntry&)>& each,
                    bool want_link_status = false, bool open_files = false);

// lstat (follow = false) or stat of one path as a listing entry.
bool StatEntry(const std::string& path, TListedEntry& entry, bool follow);

// True when the folder exists, is a folder (links followed), and lies on a file
// system a walk may enter (no proc, sysfs and the other kernel pseudo file systems).
// Fills its identity.
bool OpenableWalkRoot(const std::string& folder, TFolderId& id);

// True when the file system magic number belongs to a kernel pseudo file system.
bool IsPseudoFileSystemMagic(int64_t magic);

}  // namespace twinbane
