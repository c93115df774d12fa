/*
 * Opens folders as descriptors and works on their entries by name through them, so an operation
 * stays in the folder that was opened even if its path is renamed or relinked meanwhile. A
 * TFolderHandle filled by one of the two opening functions owns the descriptor, which the entry
 * functions hand to the "at" system calls. The device and inode that StatEntry reports are what
 * OpenEntryForReading, and CopyEntry through it, later demand of the file they open. Failures come
 * back as positive errno values with 0 for success, except in CompareFiles, which negates them
 * because its 1 means "different".
 */
#include "platform/folder_handle.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QList>
#include <cerrno>
#include <vector>

#include "platform/file_names.h"
#include "platform/file_ops.h"

namespace twinbane {

namespace {

QByteArray Native(const QString& name) { return NativePath(name); }

// A name of one entry: not empty, no "/", not "." or "..".
bool IsPlainName(const QByteArray& name) {
  // A "/" in the name would let the call leave the folder: with an absolute name the "at" calls
  // ignore the descriptor altogether.
  return !name.isEmpty() && !name.contains('/') && name != "." && name != "..";
}

// A failure must never come back as 0, which callers take for success, so an unset errno becomes
// EIO.
int Errno() { return errno != 0 ? errno : EIO; }

QString WithSlash(const QString& path) {
  return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

void Fill(const struct stat& st, TEntryStatus* out) {
  out->dev = static_cast<uint64_t>(st.st_dev);
  out->ino = static_cast<uint64_t>(st.st_ino);
  out->size = static_cast<int64_t>(st.st_size);
  // tv_nsec counts forward even before 1970: one nanosecond before the epoch is -1 s and 999999999
  // ns, which sums to -1.
  out->mtime_ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
  out->ctime_ns = static_cast<int64_t>(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
  out->nlink = static_cast<uint64_t>(st.st_nlink);
  out->mode = st.st_mode;
  out->uid = st.st_uid;
}

// The walk by hand, for a kernel without openat2: one folder at a time, each opened
// with O_NOFOLLOW through the one before.
int WalkNoFollow(const QByteArray& path, int* fd_out) {
  int fd = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Errno();
  // "/a//b/" splits into empty parts around "a" and "b"; skipping the empty ones makes doubled and
  // trailing slashes harmless, and "/" alone yields the root's descriptor.
  for (const QByteArray& part : path.split('/')) {
    if (part.isEmpty()) continue;
    const int next =
        ::openat(fd, part.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // Saved before close, which may overwrite errno. The parent is closed whether or not the step
    // worked, so one descriptor at most outlives each round.
    const int error = errno;
    ::close(fd);
    if (next < 0) {
      // O_NOFOLLOW|O_DIRECTORY on a link gives ENOTDIR on some kernels: tell it apart.
      return error;
    }
    fd = next;
  }
  *fd_out = fd;
  return 0;
}

bool ShouldGoOn(bool (*should_stop)(void*), void* context) {
  return should_stop == nullptr || !should_stop(context);
}

}  // namespace

TFolderHandle::~TFolderHandle() { Close(); }

TFolderHandle::TFolderHandle(TFolderHandle&& other) noexcept
    : fd_(other.fd_), path_(std::move(other.path_)) {
  // Leaves the descriptor with one owner; otherwise both destructors would close the same number,
  // which may belong to another file by then.
  other.fd_ = -1;
}

TFolderHandle& TFolderHandle::operator=(TFolderHandle&& other) noexcept {
  // Moving onto itself would close the descriptor and then keep -1.
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    path_ = std::move(other.path_);
    other.fd_ = -1;
  }
  return *this;
}

void TFolderHandle::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool TEntryStatus::IsRegular() const { return S_ISREG(mode); }
bool TEntryStatus::IsFolder() const { return S_ISDIR(mode); }

// Closes out first, so after a failure it holds no open folder, not even the one it had before.
int OpenFolderNoFollow(const QString& folder, TFolderHandle* out) {
  out->Close();
  const QByteArray path = Native(folder);
  if (!path.startsWith('/')) return EINVAL;
  // "." and ".." would let a path leave the folders it names.
  for (const QByteArray& part : path.split('/')) {
    if (part == "." || part == "..") return EINVAL;
  }
  // Zeroed because openat2 rejects a nonzero mode when no file is created. RESOLVE_NO_SYMLINKS
  // refuses a link in any part of the path, where O_NOFOLLOW looks at the last part only.
  struct open_how how {};
  how.flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  long fd = ::syscall(SYS_openat2, AT_FDCWD, path.constData(), &how, sizeof how);
  // Only these two errors say that the kernel cannot take the call as made; any other, such as
  // ELOOP for a link, is the answer about the path and must not be retried by the walk.
  if (fd < 0 && (errno == ENOSYS || errno == E2BIG)) {
    int walked = -1;
    const int error = WalkNoFollow(path, &walked);
    if (error != 0) return error;
    fd = walked;
  } else if (fd < 0) {
    return Errno();
  }
  out->fd_ = static_cast<int>(fd);
  out->path_ = WithSlash(folder);
  return 0;
}

// Here links and ".." are allowed in the path. The stored path is the one given, not the place the
// links lead to.
int OpenFolderFollowing(const QString& folder, TFolderHandle* out) {
  out->Close();
  const QByteArray path = Native(folder);
  if (!path.startsWith('/')) return EINVAL;
  const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Errno();
  out->fd_ = fd;
  out->path_ = WithSlash(folder);
  return 0;
}

int StatEntry(const TFolderHandle& folder, const QString& name, TEntryStatus* out) {
  const QByteArray n = Native(name);
  if (!IsPlainName(n)) return EINVAL;
  struct stat st;
  if (::fstatat(folder.Fd(), n.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) return Errno();
  Fill(st, out);
  return 0;
}

int StatFolder(const TFolderHandle& folder, TEntryStatus* out) {
  struct stat st;
  if (::fstat(folder.Fd(), &st) != 0) return Errno();
  Fill(st, out);
  return 0;
}

int UnlinkEntry(const TFolderHandle& folder, const QString& name) {
  const QByteArray n = Native(name);
  if (!IsPlainName(n)) return EINVAL;
  return ::unlinkat(folder.Fd(), n.constData(), 0) == 0 ? 0 : Errno();
}

int RenameEntry(const TFolderHandle& from, const QString& from_name, const TFolderHandle& to,
                const QString& to_name, bool replace) {
  const QByteArray a = Native(from_name);
  const QByteArray b = Native(to_name);
  if (!IsPlainName(a) || !IsPlainName(b)) return EINVAL;
  if (replace) {
    return ::renameat(from.Fd(), a.constData(), to.Fd(), b.constData()) == 0 ? 0 : Errno();
  }
  // The kernel checks and renames in one step; a separate check would leave a gap in which another
  // program could take the name.
  if (::renameat2(from.Fd(), a.constData(), to.Fd(), b.constData(), RENAME_NOREPLACE) == 0)
    return 0;
  if (errno != EINVAL && errno != ENOSYS) return Errno();
  // A file system that cannot refuse to replace: a hard link refuses an existing
  // name, then the old name goes. A file system without hard links fails here, which
  // is safer than a rename that could replace.
  if (::linkat(from.Fd(), a.constData(), to.Fd(), b.constData(), 0) != 0) return Errno();
  // Between the two calls the file has both names, so an interruption cannot lose it. If the old
  // name will not go, the new one is taken back.
  if (::unlinkat(from.Fd(), a.constData(), 0) != 0) {
    const int error = Errno();
    ::unlinkat(to.Fd(), b.constData(), 0);
    return error;
  }
  return 0;
}

// Both names must exist, and neither is missing at any moment of the swap. There is no fallback: a
// file system that cannot exchange reports its error.
int ExchangeEntries(const TFolderHandle& a, const QString& a_name, const TFolderHandle& b,
                    const QString& b_name) {
  const QByteArray x = Native(a_name);
  const QByteArray y = Native(b_name);
  if (!IsPlainName(x) || !IsPlainName(y)) return EINVAL;
  return ::renameat2(a.Fd(), x.constData(), b.Fd(), y.constData(), RENAME_EXCHANGE) == 0 ? 0
                                                                                         : Errno();
}

int MakeSymbolicLink(const QString& target, const TFolderHandle& folder, const QString& name) {
  const QByteArray n = Native(name);
  const QByteArray t = Native(target);
  // The target is only text stored in the link, so it may hold "/" and need not exist.
  if (!IsPlainName(n) || t.isEmpty()) return EINVAL;
  return ::symlinkat(t.constData(), folder.Fd(), n.constData()) == 0 ? 0 : Errno();
}

int OpenEntryForReading(const TFolderHandle& folder, const QString& name,
                        const TEntryStatus& expected, int* fd) {
  const QByteArray n = Native(name);
  if (!IsPlainName(n)) return EINVAL;
  // O_NONBLOCK: a FIFO that took the name must not hold the program up.
  const int opened =
      ::openat(folder.Fd(), n.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (opened < 0) return Errno();
  struct stat st;
  // The name may have passed to another file since expected was taken, so the opened file itself
  // is checked. On success the caller must close *fd; on failure it is not set.
  if (::fstat(opened, &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<uint64_t>(st.st_dev) != expected.dev ||
      static_cast<uint64_t>(st.st_ino) != expected.ino) {
    ::close(opened);
    return ESTALE;
  }
  const int flags = ::fcntl(opened, F_GETFL);
  if (flags >= 0) ::fcntl(opened, F_SETFL, flags & ~O_NONBLOCK);
  *fd = opened;
  return 0;
}

int CopyEntry(const TFolderHandle& from, const QString& from_name, const TEntryStatus& expected,
              const TFolderHandle& to, const QString& to_name) {
  const QByteArray target = Native(to_name);
  if (!IsPlainName(target)) return EINVAL;
  int in = -1;
  if (const int error = OpenEntryForReading(from, from_name, expected, &in); error != 0)
    return error;
  struct stat st;
  if (::fstat(in, &st) != 0) {
    const int error = Errno();
    ::close(in);
    return error;
  }
  // O_EXCL fails if anything has the name, even a broken link, so the removal at the end concerns
  // a file made here. It starts readable by its owner alone until the source's permissions are
  // set.
  const int out = ::openat(to.Fd(), target.constData(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (out < 0) {
    const int error = Errno();
    ::close(in);
    return error;
  }
  int error = CopyFileContents(in, out, static_cast<int64_t>(st.st_size)) ? 0 : Errno();
  if (error == 0 && ::fchmod(out, st.st_mode & 07777) != 0) error = Errno();
  // Set after the content, since writing would move the modification time again.
  if (error == 0) {
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    if (::futimens(out, times) != 0) error = Errno();
  }
  // Some file systems report a failed write only at close, so its result counts too; an earlier
  // error is kept.
  if (::close(out) != 0 && error == 0) error = Errno();
  ::close(in);
  if (error != 0) ::unlinkat(to.Fd(), target.constData(), 0);
  return error;
}

// Gives 0 for equal content, 1 for different, or a negated errno. Two equal files of 1.5 MiB take
// three rounds: 1 MiB, 512 KiB, then nothing from either, which ends in 0.
int CompareFiles(int fd_a, int fd_b, bool (*should_stop)(void*), void* context) {
  constexpr size_t kBlock = size_t{1} << 20;
  std::vector<char> a(kBlock);
  std::vector<char> b(kBlock);
  off_t offset = 0;
  for (;;) {
    if (!ShouldGoOn(should_stop, context)) return -ECANCELED;
    size_t got_a = 0;
    size_t got_b = 0;
    // pread: the comparison does not depend on where either descriptor stood.
    auto read_at = [offset](int fd, char* buffer, size_t* got) {
      size_t done = 0;
      // A read may return less than asked before the end. Filling the block keeps the two counts
      // comparable; otherwise equal files could seem different.
      while (done < kBlock) {
        const ssize_t n = ::pread(fd, buffer + done, kBlock - done, offset + off_t(done));
        if (n < 0) {
          if (errno == EINTR) continue;
          return Errno();
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
      }
      *got = done;
      return 0;
    };
    if (const int e = read_at(fd_a, a.data(), &got_a); e != 0) return -e;
    if (const int e = read_at(fd_b, b.data(), &got_b); e != 0) return -e;
    if (got_a != got_b || ::memcmp(a.data(), b.data(), got_a) != 0) return 1;
    if (got_a == 0) return 0;
    offset += static_cast<off_t>(got_a);
  }
}

// For "a.txt" tries ".a.txt.twinbane-0000", then 0001 and so on. The name is not reserved, so the
// caller's own operation must still refuse an existing one.
QString FreeTemporaryName(const TFolderHandle& folder, const QString& name) {
  for (int n = 0;; ++n) {
    const QString candidate = QLatin1Char('.') + name + QStringLiteral(".twinbane-") +
                              QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
    struct stat st;
    if (::fstatat(folder.Fd(), Native(candidate).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 &&
        errno == ENOENT)
      return candidate;
    if (n > 100000) return candidate;  // the act itself will then fail with EEXIST
  }
}

QString ErrorText(int error) {
  char buffer[256];
  // The GNU strerror_r returns the text, which need not be in buffer.
  const char* text = ::strerror_r(error, buffer, sizeof buffer);
  return QString::fromUtf8(text);
}

}  // namespace twinbane
