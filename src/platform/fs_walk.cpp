/*
 * Lists folders with the raw getdents64 call and turns the status of what it finds into
 * TListedEntry objects. The two listing functions are thin wrappers around one template, which
 * parses the records in a per-thread buffer and hands a single reused entry to a callback, so a
 * callback that keeps an entry must copy it. Before a walk starts, a root can be checked against
 * the magic numbers of kernel pseudo file systems and the special case of /dev.
 */
#include "platform/fs_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>

#include "platform/plain_io.h"

namespace twinbane {

namespace {

// One record as getdents64 writes it. Records differ in length: d_reclen is the distance to the
// next one, and d_name ends with a zero byte.
struct TLinuxDirent64 {
  ino64_t d_ino;
  off64_t d_off;
  unsigned short d_reclen;
  unsigned char d_type;
  char d_name[];
};

// Closes its descriptor at the end of the scope, so the many early returns of ListEach need no
// cleanup. Copies are deleted because two owners would close the same number twice.
class TFd {
 public:
  explicit TFd(int fd) : fd_(fd) {}
  ~TFd() {
    if (fd_ >= 0) PlainClose(fd_);
  }
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  int get() const { return fd_; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

// Leaves e.name and e.fd alone; the caller sets them.
void FillFromStat(const struct stat& st, TListedEntry& e) {
  e.mode = st.st_mode;
  e.size = static_cast<int64_t>(st.st_size);
  e.mtime = st.st_mtime;
  e.mtime_ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
  e.ctime_ns = static_cast<int64_t>(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
  e.dev = st.st_dev;
  e.ino = st.st_ino;
  if (S_ISREG(st.st_mode)) {
    e.kind = TListedEntry::TKind::kFile;
  } else if (S_ISDIR(st.st_mode)) {
    e.kind = TListedEntry::TKind::kFolder;
  } else if (S_ISLNK(st.st_mode)) {
    e.kind = TListedEntry::TKind::kLink;
  } else {
    e.kind = TListedEntry::TKind::kOther;
  }
}

}  // namespace

bool IsPseudoFileSystemMagic(int64_t magic) {
  switch (magic) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEVPTS_SUPER_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case SECURITYFS_MAGIC:
    case PSTOREFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case BPF_FS_MAGIC:
    case 0x19800202:  // mqueue
    case HUGETLBFS_MAGIC:
    case AUTOFS_SUPER_MAGIC:
    case 0x65735543:  // fusectl
    case 0x62656570:  // configfs
    case BINFMTFS_MAGIC:
    case EFIVARFS_MAGIC:
    case 0x67596969:  // rpc_pipefs
    case NSFS_MAGIC:
      return true;
    default:
      return false;
  }
}

bool OpenableWalkRoot(const std::string& folder, TFolderId& id) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  struct statfs fs {};
  // A failing statfs does not refuse the folder; a magic number from the list does.
  if (::statfs(folder.c_str(), &fs) == 0 && IsPseudoFileSystemMagic(fs.f_type)) return false;
  // devtmpfs reports the tmpfs magic; /dev is recognised by its device files instead.
  if (folder == "/dev" || folder == "/dev/" || folder.rfind("/dev/", 0) == 0) {
    struct statfs root_fs {};
    if (::statfs("/dev", &root_fs) == 0 && root_fs.f_type == TMPFS_MAGIC) {
      struct stat dev_st {};
      // Refused when the folder is on the same device as /dev itself, so a separate file system
      // mounted below it, such as /dev/shm, can still be walked.
      if (::stat("/dev", &dev_st) == 0 && dev_st.st_dev == st.st_dev) return false;
    }
  }
  id = {st.st_dev, st.st_ino};
  return true;
}

bool StatEntry(const std::string& path, TListedEntry& entry, bool follow) {
  struct stat st {};
  const int rc = follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
  if (rc != 0) return false;
  FillFromStat(st, entry);
  return true;
}

namespace {

// A file of the folder opened for reading (links never followed, never waiting), with
// its status read on the open file; -1 when either fails.
int OpenWithStatus(int folder, const char* name, struct stat& st) {
  // The name may have become a pipe or a link since it was listed: O_NONBLOCK keeps the open from
  // waiting for a writer, and O_NOFOLLOW makes it fail on a link.
  const int file =
      PlainOpenAt(folder, name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (file < 0) return -1;
  if (::fstat(file, &st) == 0) return file;
  PlainClose(file);
  return -1;
}

// Opens and lists a folder, handing each entry to each(entry) (false ends it early).
template <typename TEach>
bool ListEach(const std::string& folder, TFolderId* self, bool want_link_status, bool open_files,
              TEach&& each) {
  // Unlike the files inside it, the folder itself may be reached through a link, as O_NOFOLLOW is
  // not given here.
  TFd fd(PlainOpenAt(AT_FDCWD, folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() < 0) return false;
  if (self != nullptr) {
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return false;
    *self = {st.st_dev, st.st_ino};
  }
  // Shared by all calls of one instantiation on a thread. The callback must not start another
  // listing through the same instantiation, or the records still to be parsed would be
  // overwritten.
  alignas(8) static thread_local char buffer[64 * 1024];
  TListedEntry e;
  // The files opened for `each`, closed together a few dozen at a time.
  TFilesToClose held;
  for (;;) {
    const long n = ::syscall(SYS_getdents64, fd.get(), buffer, sizeof(buffer));
    if (n < 0) return false;
    if (n == 0) break;
    for (long pos = 0; pos < n;) {
      auto* d = reinterpret_cast<TLinuxDirent64*>(buffer + pos);
      // Moved on before the entry is looked at, so each continue below goes to the next record.
      pos += d->d_reclen;
      const char* name = d->d_name;
      if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
      switch (d->d_type) {
        case DT_REG:
        case DT_DIR:
        case DT_UNKNOWN:
          break;
        case DT_LNK:
          if (!want_link_status) {
            // Only the kind of a link is known.
            e.name.assign(name);
            e.kind = TListedEntry::TKind::kLink;
            // The entry object is reused, so the values of the previous entry have to be cleared.
            e.mode = 0;
            e.size = 0;
            e.mtime = 0;
            e.mtime_ns = e.ctime_ns = 0;
            e.dev = 0;
            e.ino = d->d_ino;
            if (!each(e)) return true;
            continue;
          }
          break;
        default:
          // Sockets, pipes and devices are never collected.
          continue;
      }
      struct stat st {};
      // A file that cannot be opened is listed with its status alone, as by a listing
      // that opens nothing.
      const int file = open_files && d->d_type == DT_REG ? OpenWithStatus(fd.get(), name, st) : -1;
      if (file >= 0) {
        held.Add(file);
        FillFromStat(st, e);
        // Another kind of object may have taken the name since the listing. The file already
        // belongs to held, so it is not closed here.
        if (e.kind == TListedEntry::TKind::kOther) continue;
        e.name.assign(name);
        e.fd = file;
        const bool go_on = each(e);
        // Later entries go through the same object and must not show this descriptor.
        e.fd = -1;
        if (!go_on) return true;
        continue;
      }
      // Also settles DT_UNKNOWN, which some file systems return instead of a type. A name removed
      // meanwhile fails here and is skipped.
      if (::fstatat(fd.get(), name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      FillFromStat(st, e);
      if (e.kind == TListedEntry::TKind::kOther) continue;
      e.name.assign(name);
      if (!each(e)) return true;
    }
  }
  return true;
}

}  // namespace

bool ListFolder(const std::string& folder, std::vector<TListedEntry>& entries, TFolderId* self,
                bool want_link_status) {
  entries.clear();
  return ListEach(folder, self, want_link_status, false, [&entries](const TListedEntry& e) {
    entries.push_back(e);
    return true;
  });
}

bool ListFolderEach(const std::string& folder, const std::function<bool(const TListedEntry&)>& each,
                    bool want_link_status, bool open_files) {
  return ListEach(folder, nullptr, want_link_status, open_files, each);
}

}  // namespace twinbane
