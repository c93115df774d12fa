#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace twinbane {

// What the system tells of a mounted file system through a file on it: enough to name
// its kind and to tell it from another file system that is mounted later under the
// same device number (another image on the same loop device, another tmpfs).
struct TFileSystemStatus {
  // Read, and the file lies on the device asked for.
  bool known = false;
  // The kind statfs gives, by the name mountinfo uses for it ("ext4" for ext2, ext3
  // and ext4 alike, "fuse" for every FUSE file system); empty when unknown here.
  std::string magic_type;
  // The file system's UUID (hex) where the system tells it, else empty.
  std::string uuid;
  // statfs's f_fsid: most file systems derive it from their UUID, btrfs also from the
  // subvolume, XFS from the device only.
  uint64_t fsid = 0;
  // For a loop device: its backing file and the offset into it, else empty.
  std::string loop_image;
};

// The name of a statfs f_type, as mountinfo would name that file system; empty for a
// kind this program does not know.
std::string_view FileSystemTypeOfMagic(uint64_t f_type);

// Reads the status of the file system holding `path` (a file, or failing that its
// folder), which must lie on device `dev`. A few system calls: meant for once per file
// system, never per file.
TFileSystemStatus ReadFileSystemStatus(dev_t dev, const std::string& path);

}  // namespace twinbane
