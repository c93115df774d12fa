#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace twinbane {

// One entry of a folder listing, with what a scan needs from its status. Links are
// looked at themselves, not followed. The name is a view: into the names of its
// TFolderListing for a listed entry (always followed by a NUL there), or into whatever
// the caller of StatEntry points it at.
struct TListedEntry {
  enum class TKind : uint8_t { kFile, kFolder, kLink, kOther };
  std::string_view name;
  TKind kind = TKind::kOther;
  bool status_pending = false;
  mode_t mode = 0;
  int64_t size = 0;
  time_t mtime = 0;
  int64_t mtime_ns = 0;  // modification and status change times in nanoseconds
  int64_t ctime_ns = 0;
  dev_t dev = 0;
  ino_t ino = 0;
};

// A folder's entries with their names in one buffer, so that a listing costs a few
// allocations instead of one per name. Moving keeps the names where they are (and so
// the entries' views valid); a copy would not, and is not allowed.
struct TFolderListing {
  std::vector<TListedEntry> entries;
  std::vector<char> names;  // every listed name, each followed by a NUL

  TFolderListing() = default;
  TFolderListing(TFolderListing&&) = default;
  TFolderListing& operator=(TFolderListing&&) = default;
  TFolderListing(const TFolderListing&) = delete;
  TFolderListing& operator=(const TFolderListing&) = delete;
};

// Identity of a folder: the file system and its inode.
struct TFolderId {
  dev_t dev = 0;
  ino_t ino = 0;
  bool operator==(const TFolderId& o) const { return dev == o.dev && ino == o.ino; }
};
struct TFolderIdHash {
  size_t operator()(const TFolderId& id) const {
    return std::hash<uint64_t>()(static_cast<uint64_t>(id.ino) * 0x9E3779B97F4A7C15ull ^
                                 static_cast<uint64_t>(id.dev));
  }
};

// Reads a whole folder in the order the file system returns its entries ("." and ".."
// left out), with the status of every file, folder and link. Entries whose status can
// no longer be read (removed meanwhile) are left out. Returns false when the folder
// cannot be opened or listed; `self` then stays untouched.
// want_link_status: links get lstat data too (otherwise only their kind is known).
bool ListFolder(const std::string& folder, TFolderListing& listing, TFolderId* self,
                bool want_link_status = false);

// The same, except that the status of regular files is left for FinishListing: their
// entries carry status_pending, and the open folder is returned in *folder_fd (-1
// when nothing is pending). Folders and entries of unknown type get their status here.
bool ListFolderDeferred(const std::string& folder, TFolderListing& listing, int* folder_fd);
// Reads the pending status through the folder descriptor, leaves out what ListFolder
// would have left out, keeps the order, and closes the descriptor.
void FinishListing(int folder_fd, TFolderListing& listing);

// lstat (follow = false) or stat of one path as a listing entry (its name is left as
// it is).
bool StatEntry(const std::string& path, TListedEntry& entry, bool follow);

// True when the folder exists, is a folder (links followed), and lies on a file
// system a walk may enter (no proc, sysfs and the other kernel pseudo file systems).
// Fills its identity.
bool OpenableWalkRoot(const std::string& folder, TFolderId& id);

// True when the file system magic number belongs to a kernel pseudo file system.
bool IsPseudoFileSystemMagic(int64_t magic);

}  // namespace twinbane
