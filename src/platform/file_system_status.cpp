#include "platform/file_system_status.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace twinbane {

namespace {

// The file system's UUID as the kernel keeps it (Linux 6.5 on); older headers lack it.
struct TFsUuid {
  uint8_t len;
  uint8_t uuid[16];
};
constexpr unsigned long kGetFsUuid = _IOR(0x15, 0, TFsUuid);

struct TMagic {
  uint64_t magic;
  const char* name;
};
constexpr TMagic kMagics[] = {
    {0xEF53, "ext4"},         {0x58465342, "xfs"},   {0x9123683E, "btrfs"},
    {0x01021994, "tmpfs"},    {0xF2F52010, "f2fs"},  {0x2FC12FC1, "zfs"},
    {0xCA451A4E, "bcachefs"}, {0x3434, "nilfs2"},    {0x3153464A, "jfs"},
    {0x52654973, "reiserfs"}, {0x65735546, "fuse"},  {0x794C7630, "overlay"},
    {0x6969, "nfs"},          {0xFF534D42, "cifs"},  {0xFE534D42, "smb3"},
    {0x01021997, "9p"},       {0x00C36400, "ceph"},  {0x6B414653, "afs"},
    {0x4D44, "vfat"},         {0x2011BAB0, "exfat"}, {0x5346544E, "ntfs"},
    {0x7366746E, "ntfs3"},    {0x858458F6, "ramfs"}, {0x73717368, "squashfs"},
    {0x9660, "iso9660"},      {0x15013346, "udf"},   {0xE0F5E1E2, "erofs"},
    {0x01161970, "gfs2"},     {0x7461636F, "ocfs2"}, {0xF15F, "ecryptfs"},
};

std::string Hex(const uint8_t* p, size_t n) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(2 * n);
  for (size_t i = 0; i < n; ++i) {
    out += kDigits[p[i] >> 4];
    out += kDigits[p[i] & 15];
  }
  return out;
}

std::string ReadLine(const std::string& path) {
  std::string text;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buf[4096];
  const ssize_t n = ::read(fd, buf, sizeof buf);
  ::close(fd);
  if (n > 0) text.assign(buf, static_cast<size_t>(n));
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// The name of the link in /dev/disk/by-uuid that leads to the block device dev, for
// file systems that do not tell their UUID themselves (kernels before 6.5).
std::string UuidFromDeviceLinks(dev_t dev) {
  std::string uuid;
  const char* const folder = "/dev/disk/by-uuid";
  DIR* dir = ::opendir(folder);
  if (dir == nullptr) return uuid;
  while (const dirent* entry = ::readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    struct stat st {};
    const std::string link = std::string(folder) + '/' + entry->d_name;
    if (::stat(link.c_str(), &st) == 0 && S_ISBLK(st.st_mode) && st.st_rdev == dev) {
      uuid = entry->d_name;
      break;
    }
  }
  ::closedir(dir);
  return uuid;
}

}  // namespace

std::string_view FileSystemTypeOfMagic(uint64_t f_type) {
  // statfs gives the magic as a signed word on some systems: only its low 32 bits count.
  const uint64_t magic = f_type & 0xFFFFFFFFu;
  for (const TMagic& m : kMagics) {
    if (m.magic == magic) return m.name;
  }
  return {};
}

TFileSystemStatus ReadFileSystemStatus(dev_t dev, const std::string& path) {
  TFileSystemStatus status;
  // The file itself (a followed link's target, where the scan follows links), or its
  // folder where it cannot be read: asked of the open file, so that every answer comes
  // from the one file system whose device was checked.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    const size_t slash = path.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string(".") : path.substr(0, std::max<size_t>(slash, 1));
    fd = ::open(folder.c_str(), O_RDONLY | O_CLOEXEC | O_DIRECTORY);
  }
  if (fd < 0) return status;
  struct stat st {};
  struct statfs fs {};
  if (::fstat(fd, &st) != 0 || st.st_dev != dev || ::fstatfs(fd, &fs) != 0) {
    ::close(fd);
    return status;
  }
  TFsUuid uuid{};
  if (::ioctl(fd, kGetFsUuid, &uuid) == 0 && uuid.len > 0 && uuid.len <= sizeof uuid.uuid) {
    bool all_zero = true;
    for (size_t i = 0; i < uuid.len; ++i) all_zero = all_zero && uuid.uuid[i] == 0;
    if (!all_zero) status.uuid = Hex(uuid.uuid, uuid.len);
  }
  ::close(fd);
  status.known = true;
  status.magic_type = std::string(FileSystemTypeOfMagic(static_cast<uint64_t>(fs.f_type)));
  uint32_t fsid[2];
  static_assert(sizeof fs.f_fsid == sizeof fsid);
  std::memcpy(fsid, &fs.f_fsid, sizeof fsid);
  status.fsid = (static_cast<uint64_t>(fsid[0]) << 32) | fsid[1];
  if (major(dev) != 0) {
    if (status.uuid.empty()) status.uuid = UuidFromDeviceLinks(dev);
    char sys[64];
    std::snprintf(sys, sizeof sys, "/sys/dev/block/%u:%u/loop/", major(dev), minor(dev));
    const std::string backing = ReadLine(std::string(sys) + "backing_file");
    if (!backing.empty()) {
      status.loop_image = backing + '@' + ReadLine(std::string(sys) + "offset");
    }
  }
  return status;
}

}  // namespace twinbane
