#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

namespace twinbane {

// What kind of drive a mounted file system is, as the drive list shows it.
enum class TDriveKind {
  kUnknown,    // never listed: pseudo file systems, kernel folders, helper mounts
  kFloppy,     // /dev/fd*
  kRemovable,  // removable block device or a disk on a USB bus
  kFixed,      // any other block device, overlay, btrfs/zfs
  kVirtual,    // bind mount or squashfs image
  kRemote,     // network file systems
  kCdRom,      // iso9660, udf, /dev/sr*
  kRamDisk,    // tmpfs, ramfs
};

// One line of /proc/<pid>/mountinfo, with the octal escapes (\040 and the like)
// of the path fields decoded.
struct TMountInfoLine {
  int mount_id = 0;
  int parent_id = 0;
  QString device_number;  // "major:minor"
  QString root;           // the folder of the file system that is mounted here
  QString mount_point;
  QString mount_options;
  QString fs_type;
  QString source;
  QString super_options;
};

// Parses mountinfo text; malformed lines are skipped.
std::vector<TMountInfoLine> ParseMountInfo(const QByteArray& text);
// Reads and parses a mountinfo file; nothing when it cannot be read.
std::vector<TMountInfoLine> ReadMountInfo(
    const QString& path = QStringLiteral("/proc/self/mountinfo"));

// Decodes the backslash-octal escapes the kernel writes for blanks, tabs, line
// breaks and backslashes in mountinfo fields.
QString DecodeMountField(const QByteArray& field);

// Decodes the "\xHH" escapes udev writes in /dev/disk/by-label names.
QString DecodeUdevLabel(const QString& name);

// Where the system tables are read from; tests point these at recorded samples.
struct TSystemPaths {
  QString mountinfo = QStringLiteral("/proc/self/mountinfo");
  QString sys_block = QStringLiteral("/sys/block");
  QString dev = QStringLiteral("/dev");
};

// A mount as the drive list sees it.
struct TMount {
  QString mount_point;
  TDriveKind kind = TDriveKind::kUnknown;
  QString file_system;  // the mount's type ("ext4", "nfs4", ...)
  QString source;       // the mount source ("/dev/sdb1", "//server/share", "tmpfs")
  QString label;        // volume label, empty when it has none
  QString mapped_path;  // bound folder, image file or network source; else empty

  // The volume label, or else the device name.
  QString DisplayName() const { return label.isEmpty() ? source : label; }
};

bool IsPseudoFileSystem(const QString& fs_type);
bool IsRemoteFileSystem(const QString& fs_type);

// Reading the drives takes removable, remote and CD-ROM drives' sizes only on
// request: a dead network mount can block statvfs for minutes.
inline bool IsSlowDriveKind(TDriveKind kind) {
  return kind == TDriveKind::kRemovable || kind == TDriveKind::kFloppy ||
         kind == TDriveKind::kRemote || kind == TDriveKind::kCdRom;
}

// The mounted file systems, read from mountinfo and classified with the help of
// sysfs and /dev/disk.
class TMountTable {
 public:
  explicit TMountTable(TSystemPaths paths = {});

  // Reads the tables again. A mount point mounted over keeps only its last mount.
  // An unreadable mountinfo leaves the table empty.
  void Refresh();

  // In mount order.
  const std::vector<TMount>& Mounts() const { return mounts_; }
  // nullptr when nothing is mounted at that point.
  const TMount* Find(const QString& mount_point) const;

  const TSystemPaths& Paths() const { return paths_; }

 private:
  TSystemPaths paths_;
  std::vector<TMount> mounts_;
};

// Total and free (available to this user) bytes of the file system holding path;
// -1 each when statvfs fails.
struct TDiskSpace {
  int64_t total = -1;
  int64_t free = -1;
};
TDiskSpace QueryDiskSpace(const QString& path);

// The freedesktop icon name that stands for a drive of this kind.
QString DriveIconName(TDriveKind kind);

}  // namespace twinbane
