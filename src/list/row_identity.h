#pragma once

#include <cstdint>

namespace twinbane {

// What the list knows of the file behind a row beyond its texts: the file itself
// (device and inode), its folder, and its size and modification time as the scan
// or the loading of the list saw them. A command that changes the disk checks the
// file against this first, so that it acts only on the file the user saw listed.
struct TRowIdentity {
  enum class TSource : uint8_t {
    kNone,  // never taken (a row made by hand): the row's size and time are checked
    kScan,  // taken when a scan's results became rows
    kLoad,  // taken when a list file was loaded
  };
  TSource source = TSource::kNone;
  // The file was there and matched the row's size and time when the identity was
  // taken; otherwise the row names a file that had already changed (or gone).
  bool found = false;
  // The scan compared the bytes of the file and found them equal to those of the
  // group's first file.
  bool content_equal = false;
  // The folder was reached through a symbolic link when the identity was taken (a
  // scan root given through a link, or links followed by the scan).
  bool folder_through_link = false;
  uint64_t folder_dev = 0;
  uint64_t folder_ino = 0;
  uint64_t dev = 0;
  uint64_t ino = 0;
  int64_t size = 0;
  int64_t mtime_ns = 0;
  // The status change time: a write whose modification time was set back still
  // moves it, so a file whose bytes the scan compared is trusted to hold them only
  // while it stays.
  int64_t ctime_ns = 0;
};

}  // namespace twinbane
