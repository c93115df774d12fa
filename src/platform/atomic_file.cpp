/*
 * Replaces a file by way of a temporary neighbour. Open follows links to the real target, creates
 * the temporary file and keeps its folder open; Write adds to it; Commit sets the mode, flushes
 * and renames. Every later step works relative to that folder descriptor, so both names stay in
 * the same folder even if its path changes meanwhile. Discard is the common cleanup, and
 * temp_name_ tells it whether a file is left to remove.
 */
#include "platform/atomic_file.h"

#include <QRandomGenerator>

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <vector>

#include "platform/file_names.h"
#include "platform/file_ops.h"

namespace twinbane {

namespace {

// A write may take only part of the data, so the loop goes on from where it stopped; a signal only
// repeats the call.
bool WriteAll(int fd, const char* data, qint64 size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= n;
  }
  return true;
}

// The path a chain of symbolic links ends at (the path itself when it is no link).
// A relative link is taken from the folder of the link that holds it.
QByteArray FinalTarget(QByteArray path) {
  std::vector<char> buffer(PATH_MAX);
  // The limit on hops ends the walk when links point at each other in a circle.
  for (int hops = 0; hops < 16; ++hops) {
    struct stat st;
    if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    const ssize_t n = ::readlink(path.constData(), buffer.data(), buffer.size());
    // A completely filled buffer may hold a cut-off target, so the walk stops at the link itself.
    if (n <= 0 || static_cast<size_t>(n) >= buffer.size()) break;
    const QByteArray target(buffer.data(), static_cast<int>(n));
    const int slash = path.lastIndexOf('/');
    // A link /home/u/.rc that holds dots/rc leads to /home/u/dots/rc.
    path = target.startsWith('/') || slash < 0 ? target : path.left(slash + 1) + target;
  }
  return path;
}

QByteArray RandomSuffix() {
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  QByteArray suffix(6, '\0');
  for (char& c : suffix) c = kLetters[QRandomGenerator::global()->bounded(62)];
  return suffix;
}

}  // namespace

TAtomicFileWriter::~TAtomicFileWriter() { Discard(); }

bool TAtomicFileWriter::Open(const QString& path_in, bool make_folders) {
  // A writer can be opened again; an uncommitted temporary file from the earlier use is removed
  // first.
  Discard();
  failed_ = false;
  const QByteArray native = NativePath(path_in);
  if (native.isEmpty()) return false;
  // A symbolic link (a dotfile kept elsewhere) stays a link: its target is replaced.
  const QByteArray path = FinalTarget(native);
  const int slash = path.lastIndexOf('/');
  const QByteArray folder = slash < 0    ? QByteArray(".")
                            : slash == 0 ? QByteArray("/")
                                         : path.left(slash);
  const QByteArray name = path.mid(slash + 1);
  // A path that ends in a slash or a dot entry names a folder, which cannot be replaced by a file.
  if (name.isEmpty() || name == "." || name == "..") return false;
  if (make_folders && !MakeFolders(PathFromBytes(folder))) return false;
  const int folder_fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_fd < 0) return false;

  // A name nobody else uses, made here and now: an existing entry of that name,
  // link or not, is never opened.
  int fd = -1;
  QByteArray temp_name;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp_name = '.' + name + '.' + RandomSuffix();
    fd = ::openat(folder_fd, temp_name.constData(),
                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    // Only a name that is already taken is worth another random suffix; other errors would repeat.
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    ::close(folder_fd);
    return false;
  }
  fd_ = fd;
  folder_fd_ = folder_fd;
  temp_name_ = temp_name;
  target_name_ = name;
  struct stat old_stat;
  if (::fstatat(folder_fd_, target_name_.constData(), &old_stat, 0) == 0) {
    mode_ = old_stat.st_mode & 07777;
  } else {
    // The umask can only be read by setting it, so it is put back at once. With a mask of 022 a
    // new file gets mode 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode_ = 0666 & ~mask;
  }
  return true;
}

bool TAtomicFileWriter::Write(const QByteArray& bytes) {
  if (fd_ < 0 || failed_) return false;
  if (!WriteAll(fd_, bytes.constData(), bytes.size())) failed_ = true;
  return !failed_;
}

bool TAtomicFileWriter::Commit() {
  if (fd_ < 0) return false;
  bool ok = !failed_;
  // The temporary file was made with mode 0600; the final bits are set before the rename, so the
  // target never appears with the wrong ones.
  ok = ok && ::fchmod(fd_, mode_) == 0;
  ok = ok && ::fsync(fd_) == 0;
  // The close comes first in the expression so that it runs even after a failure, and its own
  // error still counts.
  ok = (::close(fd_) == 0) && ok;
  fd_ = -1;
  ok = ok &&
       ::renameat(folder_fd_, temp_name_.constData(), folder_fd_, target_name_.constData()) == 0;
  if (ok) {
    // The temporary name no longer exists after the rename; clearing it keeps Discard from
    // unlinking it.
    temp_name_.clear();
    ::fsync(folder_fd_);
  }
  Discard();
  return ok;
}

void TAtomicFileWriter::Discard() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (folder_fd_ >= 0) {
    if (!temp_name_.isEmpty()) ::unlinkat(folder_fd_, temp_name_.constData(), 0);
    ::close(folder_fd_);
    folder_fd_ = -1;
  }
  temp_name_.clear();
  target_name_.clear();
}

bool WriteFileAtomically(const QString& path, const QByteArray& bytes) {
  TAtomicFileWriter writer;
  return writer.Open(path, true) && writer.Write(bytes) && writer.Commit();
}

}  // namespace twinbane
