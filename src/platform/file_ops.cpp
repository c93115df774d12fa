/*
 * Wraps the file system calls for paths held as QString: queries, copying, moving, deleting,
 * folder listing, mounts, reading and file URLs. Paths go to the system through Native, and names
 * coming back pass through PathFromBytes, so names that are not UTF-8 survive the round trip.
 * Queries about an entry itself use LStat and those about what it leads to use Stat. Failures are
 * reported by the return value, and larger operations such as MoveFileTo are built from the
 * smaller ones.
 */
#include "platform/file_ops.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QMimeDatabase>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/file_attrs.h"
#include "platform/file_names.h"
#include "platform/mounts.h"

namespace twinbane {

namespace {

QByteArray Native(const QString& path) { return NativePath(path); }

// Looks at a link itself, so a link whose target is gone still succeeds; Stat fails for it.
bool LStat(const QString& path, struct stat* st) {
  return ::lstat(Native(path).constData(), st) == 0;
}

bool Stat(const QString& path, struct stat* st) {
  return ::stat(Native(path).constData(), st) == 0;
}

int32_t AttributesOf(const QString& name, const struct stat& st) {
  int32_t attr = 0;
  if ((st.st_mode & S_IWUSR) == 0) attr |= kAttrReadOnly;
  if (name.startsWith(QLatin1Char('.'))) attr |= kAttrHidden;
  if (S_ISDIR(st.st_mode)) attr |= kAttrDirectory;
  return attr;
}

// A trailing slash would make the system follow a link to a folder and would leave NameOf with an
// empty name. The root "/" keeps its slash.
QString WithoutTrailingSlash(const QString& path) {
  QString p = path;
  while (p.size() > 1 && p.endsWith(QLatin1Char('/'))) p.chop(1);
  return p;
}

// Continues after partial writes and repeats interrupted ones; false means that part of the data
// may already be written.
bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

// Copies from the current positions to the end of in. The null offsets make copy_file_range move
// both file positions, so the plain loop can take over midway: if 4 of 10 bytes went through,
// reading starts at byte 4. The size only guides the fast path.
bool CopyFileContents(int in, int out, int64_t size) {
  // copy_file_range first (reflinks and server-side copies where the file system
  // can); plain reads and writes when it is not supported between these two.
  int64_t left = size;
  bool use_range = true;
  while (left > 0 && use_range) {
    const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, static_cast<size_t>(left), 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP) {
        use_range = false;
        break;
      }
      return false;
    }
    if (n == 0) break;  // the file became shorter; read the rest the plain way
    left -= n;
  }
  // A size of 0 also comes here, so a file that reports no size but has content, as many in /proc
  // do, is still copied.
  if (left == 0 && use_range) {
    // Make sure nothing was appended meanwhile that we would miss.
    char probe;
    const ssize_t n = ::read(in, &probe, 1);
    if (n == 0) return true;
    if (n < 0) return false;
    // The probe has already moved the read position past this byte, so it must be written before
    // the rest.
    if (!WriteAll(out, &probe, 1)) return false;
  }
  std::vector<char> buffer(1 << 20);
  for (;;) {
    const ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return true;
    if (!WriteAll(out, buffer.data(), static_cast<size_t>(n))) return false;
  }
}

int32_t FileAttributes(const QString& path) {
  struct stat st;
  // The value -1 has every attribute bit set, so callers must test for it before they test single
  // bits.
  if (!LStat(path, &st)) return -1;
  return AttributesOf(NameOf(WithoutTrailingSlash(path)), st);
}

bool PathExists(const QString& path) {
  struct stat st;
  return !path.isEmpty() && LStat(path, &st);
}

bool IsFolder(const QString& path) {
  struct stat st;
  return Stat(path, &st) && S_ISDIR(st.st_mode);
}

bool IsSymbolicLink(const QString& path) {
  struct stat st;
  return LStat(path, &st) && S_ISLNK(st.st_mode);
}

bool IsSymbolicLink(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// The device and inode numbers decide, so two hard links, or a link and its target, count as the
// same file. False also covers a path that cannot be examined.
bool SameFile(const QString& a, const QString& b) {
  struct stat st_a;
  struct stat st_b;
  return Stat(a, &st_a) && Stat(b, &st_b) && st_a.st_dev == st_b.st_dev &&
         st_a.st_ino == st_b.st_ino;
}

bool IsReadOnly(const QString& path) {
  struct stat st;
  // A link carries no permissions of its own (always 0777); what counts is whether
  // its folder entry can be removed, which the owner bits of a link never forbid.
  return LStat(path, &st) && !S_ISLNK(st.st_mode) && (st.st_mode & S_IWUSR) == 0;
}

bool MakeWritable(const QString& path) {
  struct stat st;
  if (!LStat(path, &st)) return false;
  // chmod follows links, so going on with a link would change its target instead.
  if (S_ISLNK(st.st_mode) || (st.st_mode & S_IWUSR)) return true;
  // Only the owner's write bit is added: 0444 becomes 0644.
  return ::chmod(Native(path).constData(), (st.st_mode & 07777) | S_IWUSR) == 0;
}

bool MakeReadOnly(const QString& path) {
  struct stat st;
  if (!LStat(path, &st)) return false;
  if (S_ISLNK(st.st_mode)) return true;
  // The write bits of group and others stay: 0664 becomes 0464.
  return ::chmod(Native(path).constData(), (st.st_mode & 07777) & ~mode_t(S_IWUSR)) == 0;
}

int64_t FileSizeOf(const QString& path) {
  struct stat st;
  if (!LStat(path, &st)) return -1;
  // For a symbolic link this is the length of the path it holds, not the size of its target.
  return static_cast<int64_t>(st.st_size);
}

int64_t HardLinkCount(const QString& path) {
  struct stat st;
  if (!LStat(path, &st)) return 0;
  return static_cast<int64_t>(st.st_nlink);
}

bool DeleteFilePermanently(const QString& path) {
  if (path.isEmpty()) return false;
  // Removes a link rather than its target; unlink refuses folders.
  return ::unlink(Native(path).constData()) == 0;
}

// Goes from cheap tests to the mount table. Where a folder cannot be examined fully the answer is
// true, which makes RemoveEmptyFolder leave it alone.
bool IsMountPoint(const QString& path) {
  const QString p = WithoutTrailingSlash(path);
  if (p == QLatin1String("/")) return true;
  struct stat self, parent;
  if (!LStat(p, &self) || !S_ISDIR(self.st_mode)) return false;
  if (!Stat(p + QLatin1String("/.."), &parent)) return true;  // be careful: keep it
  // A folder on another device than its parent has a file system mounted on it.
  if (self.st_dev != parent.st_dev) return true;
  if (self.st_ino == parent.st_ino) return true;  // the root of a namespace
  // A bind mount of a folder of the same file system keeps the device number.
  char resolved[PATH_MAX];
  if (!::realpath(Native(p).constData(), resolved)) return true;
  // The mount table holds resolved paths, so links higher up in the path must be resolved before
  // comparing.
  const QString canonical = PathFromBytes(resolved);
  if (const std::optional<QByteArray> info =
          ReadFileBytes(QStringLiteral("/proc/self/mountinfo"))) {
    for (const TMountEntry& m : ParseMountEntries(*info)) {
      if (m.mount_point == canonical) return true;
    }
  }
  return false;
}

bool RemoveEmptyFolder(const QString& path) {
  if (path.isEmpty() || IsMountPoint(path)) return false;
  // rmdir itself refuses a folder that has entries, so nothing has to be checked beforehand.
  return ::rmdir(Native(WithoutTrailingSlash(path)).constData()) == 0;
}

// A folder that cannot be opened gives the same empty list as one without entries.
std::vector<TFolderEntry> FolderEntries(const QString& folder) {
  std::vector<TFolderEntry> entries;
  DIR* dir = ::opendir(Native(folder).constData());
  if (!dir) return entries;
  const int dir_fd = ::dirfd(dir);
  while (dirent* e = ::readdir(dir)) {
    if (::strcmp(e->d_name, ".") == 0 || ::strcmp(e->d_name, "..") == 0) continue;
    TFolderEntry entry;
    entry.name = PathFromBytes(e->d_name);
    struct stat st;
    // Looking the name up through the open folder avoids building a path, and a link is described
    // by its own attributes.
    if (::fstatat(dir_fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
      entry.attributes = AttributesOf(entry.name, st);
    } else if (entry.name.startsWith(QLatin1Char('.'))) {
      // An entry that vanished or cannot be examined is still listed, with the one attribute its
      // name reveals.
      entry.attributes = kAttrHidden;
    }
    entries.push_back(std::move(entry));
  }
  ::closedir(dir);
  return entries;
}

bool IsFolderEmpty(const QString& folder) {
  DIR* dir = ::opendir(Native(folder).constData());
  // An unreadable folder counts as not empty, so it is not taken for one that may be removed.
  if (!dir) return false;
  bool empty = true;
  while (dirent* e = ::readdir(dir)) {
    if (::strcmp(e->d_name, ".") != 0 && ::strcmp(e->d_name, "..") != 0) {
      empty = false;
      break;
    }
  }
  ::closedir(dir);
  return empty;
}

// Creates target as a new file with the content, permission bits and times of source. A failure
// after the target was created removes it again.
bool CopyFileKeepingTimes(const QString& source, const QString& target) {
  const int in = ::open(Native(source).constData(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat st;
  // The test uses the open descriptor, so it applies to the very file that is read, even if the
  // name is reused meanwhile.
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(in);
    return false;
  }
  // O_EXCL below refuses an existing target, so the unlink at the end can only concern a file
  // created here.
  const QByteArray target_native = Native(target);
  const int out =
      ::open(target_native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (out < 0) {
    ::close(in);
    return false;
  }
  bool ok = CopyFileContents(in, out, static_cast<int64_t>(st.st_size));
  // The copy stays readable by its owner alone until all content is there.
  if (ok) ok = ::fchmod(out, st.st_mode & 07777) == 0;
  if (ok) {
    // The times come after the last write, which would otherwise set a new modification time.
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ok = ::futimens(out, times) == 0;
  }
  // Some file systems report a failed write only on close.
  if (::close(out) != 0) ok = false;
  ::close(in);
  if (!ok) ::unlink(target_native.constData());
  return ok;
}

// Moves without replacing an existing target: by rename within a file system, by copy and delete
// between two. An existing target makes renameat2 fail with EEXIST, which ends in false at the
// EXDEV test.
bool MoveFileTo(const QString& source, const QString& target) {
  const QByteArray from = Native(source);
  const QByteArray to = Native(target);
  if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
    return true;
  if (errno == EINVAL || errno == ENOSYS) {
    // The file system cannot rename without replacing: check, then rename.
    if (PathExists(target)) return false;
    // If this fails, errno belongs to this rename, and the test below decides whether copying can
    // help.
    if (::rename(from.constData(), to.constData()) == 0) return true;
  }
  if (errno != EXDEV) return false;
  struct stat st;
  // Only regular files are carried to another file system; folders, links and devices stay where
  // they are.
  if (!LStat(source, &st) || !S_ISREG(st.st_mode)) return false;
  if (!CopyFileKeepingTimes(source, target)) return false;
  // When the source cannot be removed, the copy is taken back so that the file does not end up in
  // both places.
  if (::unlink(from.constData()) != 0) {
    ::unlink(to.constData());
    return false;
  }
  return true;
}

// Puts a counter before the extension: /d/a.txt gives /d/a0000.txt, then /d/a0001.txt. The name is
// free only at the moment of the test, so the caller should create it with a call that refuses
// existing files.
QString FreeName(const QString& target) {
  const QString folder = FolderOf(target);
  const QString name = NameOf(target);
  int dot = name.lastIndexOf(QLatin1Char('.'));
  // A name whose only dot comes first has no extension: .bashrc becomes .bashrc0000.
  if (dot <= 0) dot = name.size();
  const QString base = name.left(dot);
  const QString ext = name.mid(dot);
  for (int n = 0;; ++n) {
    const QString candidate =
        folder + base + QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0')) + ext;
    if (!PathExists(candidate)) return candidate;
  }
}

bool IsRegularFile(const QString& path) {
  struct stat st;
  return Stat(path, &st) && S_ISREG(st.st_mode);
}

QString ResolveShortcut(const QString& path) {
  // An empty result means that path is no link or that its target does not exist.
  if (!IsSymbolicLink(path)) return QString();
  char resolved[PATH_MAX];
  if (!::realpath(Native(path).constData(), resolved)) return QString();
  return PathFromBytes(resolved);
}

bool CreateShortcut(const QString& target, const QString& link_path) {
  // The target is stored as given, so a relative one counts from the link's folder. It need not
  // exist, but link_path must be free.
  return ::symlink(Native(target).constData(), Native(link_path).constData()) == 0;
}

// Keeps the order of the lines, which MountEntryOf relies on for stacked mounts.
std::vector<TMountEntry> ParseMountEntries(const QByteArray& text) {
  std::vector<TMountEntry> mounts;
  for (const TMountInfoLine& line : ParseMountInfo(text)) {
    mounts.push_back({line.mount_point, line.fs_type});
  }
  return mounts;
}

// Picks the longest mount point that holds path. The slash test keeps /home from matching
// /homework. The result points into mounts and is valid only as long as that vector is unchanged;
// it is null when nothing matches.
const TMountEntry* MountEntryOf(const std::vector<TMountEntry>& mounts, const QString& path) {
  const TMountEntry* best = nullptr;
  for (const TMountEntry& m : mounts) {
    const QString& mp = m.mount_point;
    const bool inside =
        mp == QLatin1String("/") || path == mp ||
        (path.startsWith(mp) && path.size() > mp.size() && path[mp.size()] == QLatin1Char('/'));
    // Later lines stack on top of earlier ones on the same mount point.
    if (inside && (!best || mp.size() >= best->mount_point.size())) best = &m;
  }
  return best;
}

// Gives the type from the mount table, or an empty string when it cannot be found.
QString FileSystemTypeOf(const QString& path) {
  char resolved[PATH_MAX];
  QString canonical;
  if (::realpath(Native(path).constData(), resolved)) {
    // A path that does not exist yet is judged by its folder, so a planned target can be asked
    // about too.
    canonical = PathFromBytes(resolved);
  } else if (::realpath(Native(FolderOf(path)).constData(), resolved)) {
    canonical = PathFromBytes(resolved);
  } else {
    return QString();
  }
  const std::optional<QByteArray> info = ReadFileBytes(QStringLiteral("/proc/self/mountinfo"));
  if (!info) return QString();
  const std::vector<TMountEntry> mounts = ParseMountEntries(*info);
  const TMountEntry* m = MountEntryOf(mounts, canonical);
  return m ? m->type : QString();
}

bool IsRemoteFileSystemType(const QString& type) { return IsRemoteFileSystem(type); }

bool IsOnRemoteFileSystem(const QString& path) {
  return IsRemoteFileSystemType(FileSystemTypeOf(path));
}

// Opens the descriptor here and hands it to file, because QFile's own encoding of the name would
// replace escaped bytes. On success file owns the descriptor and closes it.
bool OpenFile(QFile& file, const QString& path, QIODevice::OpenMode mode) {
  int flags = O_CLOEXEC;
  if (mode & QIODevice::WriteOnly) {
    flags |= ((mode & QIODevice::ReadOnly) ? O_RDWR : O_WRONLY) | O_CREAT;
    if (mode & QIODevice::Append) {
      // Writing alone empties the file as QFile would; reading and writing keeps the content
      // unless Truncate is given.
      flags |= O_APPEND;
    } else if (!(mode & QIODevice::ReadOnly) || (mode & QIODevice::Truncate)) {
      flags |= O_TRUNC;
    }
  } else {
    flags |= O_RDONLY;
  }
  const int fd = ::open(Native(path).constData(), flags, 0666);
  if (fd < 0) return false;
  struct stat st;
  // The system lets a folder be opened for reading, so it has to be refused here. Truncate is
  // taken out of the mode because O_TRUNC has already done that work.
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) ||
      !file.open(fd, mode & ~QIODevice::Truncate, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return false;
  }
  return true;
}

// Reads until the end instead of trusting the reported size, which is 0 for files in /proc. A
// negative max_bytes means no limit.
std::optional<QByteArray> ReadFileBytes(const QString& path, qint64 max_bytes) {
  const int fd = ::open(Native(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st;
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  QByteArray bytes;
  qint64 chunk = 64 * 1024;
  bool ok = true;
  while (max_bytes < 0 || bytes.size() < max_bytes) {
    // With a limit of 100000 and full reads, the first read asks for 65536 bytes and the second
    // for the remaining 34464.
    const qint64 want = max_bytes < 0 ? chunk : std::min(chunk, max_bytes - bytes.size());
    const int old_size = bytes.size();
    bytes.resize(old_size + static_cast<int>(want));
    const ssize_t n = ::read(fd, bytes.data() + old_size, static_cast<size_t>(want));
    if (n < 0 && errno == EINTR) {
      // Takes back the room added for this read, which would otherwise stay in the result as
      // garbage.
      bytes.resize(old_size);
      continue;
    }
    bytes.resize(old_size + static_cast<int>(std::max<ssize_t>(n, 0)));
    if (n <= 0) {
      // Only a clean end of file counts; a read error drops what was read so far.
      ok = n == 0;
      break;
    }
    // Growing steps keep the number of reads low for large files, up to 16 MiB at a time.
    chunk = std::min<qint64>(chunk * 2, 16 * 1024 * 1024);
  }
  ::close(fd);
  if (!ok) return std::nullopt;
  return bytes;
}

bool AppendToFile(const QString& path, const QByteArray& bytes) {
  // O_APPEND puts each write at the current end, even when another process appends too.
  const int fd = ::open(Native(path).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  const bool written = WriteAll(fd, bytes.constData(), static_cast<size_t>(bytes.size()));
  // The close always runs, and its error counts as a failed write.
  return (::close(fd) == 0) && written;
}

bool ExistsFollowingLinks(const QString& path) {
  struct stat st;
  return Stat(path, &st);
}

// Follows one link only and does not check that its target exists. A link /a/l that holds ../b
// gives /a/../b, not tidied up. Empty when path is no link.
QString LinkTarget(const QString& path) {
  const QByteArray native = Native(path);
  std::vector<char> buffer(PATH_MAX);
  for (;;) {
    const ssize_t n = ::readlink(native.constData(), buffer.data(), buffer.size());
    if (n < 0) return QString();
    // readlink cuts long targets silently, so a full buffer is doubled and the call repeated.
    if (static_cast<size_t>(n) < buffer.size()) {
      const QString target = PathFromBytes(buffer.data(), n);
      if (target.startsWith(QLatin1Char('/'))) return target;
      return FolderOf(path) + target;
    }
    buffer.resize(buffer.size() * 2);
  }
}

QString CanonicalPath(const QString& path) {
  // realpath allocates the result itself here, so it has no fixed length limit and must be freed.
  char* resolved = ::realpath(Native(path).constData(), nullptr);
  if (resolved == nullptr) return QString();
  const QString canonical = PathFromBytes(resolved);
  ::free(resolved);
  return canonical;
}

QString WorkingFolder() {
  std::vector<char> buffer(PATH_MAX);
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    // A larger buffer helps only with ERANGE; a working folder that was deleted, for instance,
    // falls back to the root.
    if (errno != ERANGE) return QStringLiteral("/");
    buffer.resize(buffer.size() * 2);
  }
  return PathFromBytes(buffer.data());
}

// Works on the text alone: dot entries are removed without following links, and the path need not
// exist.
QString AbsolutePath(const QString& path) {
  if (path.startsWith(QLatin1Char('/'))) return QDir::cleanPath(path);
  return QDir::cleanPath(WorkingFolder() + QLatin1Char('/') + path);
}

// Makes the missing parents first by calling itself: for /a/b/c with only /a present it makes
// /a/b, then /a/b/c. The recursion ends at the first folder that exists or at a part with no
// parent left.
bool MakeFolders(const QString& path) {
  const QString clean = WithoutTrailingSlash(path);
  if (clean.isEmpty()) return false;
  if (IsFolder(clean)) return true;
  const int slash = clean.lastIndexOf(QLatin1Char('/'));
  if (slash > 0 && !MakeFolders(clean.left(slash))) return false;
  // Another process may make it at the same moment; a folder is all that counts.
  return ::mkdir(Native(clean).constData(), 0777) == 0 || IsFolder(clean);
}

QStringList FolderNames(const QString& folder) {
  QStringList names;
  DIR* dir = ::opendir(Native(folder).constData());
  if (!dir) return names;
  while (dirent* e = ::readdir(dir)) {
    if (::strcmp(e->d_name, ".") == 0 || ::strcmp(e->d_name, "..") == 0) continue;
    names << PathFromBytes(e->d_name);
  }
  ::closedir(dir);
  return names;
}

// Special files are named by their kind without being opened, since opening a pipe could block.
// Others are judged by name and content, or by name alone when they cannot be opened.
QMimeType MimeTypeOfFile(const QString& path) {
  const QMimeDatabase database;
  struct stat st;
  if (Stat(path, &st)) {
    const char* kind = S_ISDIR(st.st_mode)    ? "inode/directory"
                       : S_ISCHR(st.st_mode)  ? "inode/chardevice"
                       : S_ISBLK(st.st_mode)  ? "inode/blockdevice"
                       : S_ISFIFO(st.st_mode) ? "inode/fifo"
                       : S_ISSOCK(st.st_mode) ? "inode/socket"
                                              : nullptr;
    if (kind != nullptr) return database.mimeTypeForName(QLatin1String(kind));
  }
  QFile file;
  if (OpenFile(file, path, QIODevice::ReadOnly)) {
    return database.mimeTypeForFileNameAndData(NameOf(path), &file);
  }
  return database.mimeTypeForFileNameAndData(NameOf(path), QByteArray());
}

QString FileUri(const QString& path) {
  // What QUrl leaves as it is in a path; everything else is percent-encoded.
  static const QByteArray kKept = "/!$&'()*+,;=:@";
  return QStringLiteral("file://") +
         QString::fromLatin1(PathToBytes(path).toPercentEncoding(kKept));
}

QUrl FileUrl(const QString& path) {
  // FileUri produces only ASCII, so nothing is lost in toLatin1.
  return QUrl::fromEncoded(FileUri(path).toLatin1(), QUrl::StrictMode);
}

QString PathOfFileUrl(const QUrl& url) {
  if (!url.isLocalFile()) return QString();
  // The path is taken still encoded and decoded to bytes here, because QUrl's own decoding works
  // on characters and would not give %E9 back as one byte.
  const QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
  // An encoded %00 would cut the path short in a system call.
  if (bytes.contains('\0')) return QString();
  return PathFromBytes(bytes);
}

// The slash stays on the folder, so FolderOf(path) + NameOf(path) is path again: /a/b.txt splits
// into /a/ and b.txt. Without a slash the folder is empty.
QString FolderOf(const QString& path) {
  const int slash = path.lastIndexOf(QLatin1Char('/'));
  return slash < 0 ? QString() : path.left(slash + 1);
}

// A path that ends in a slash has an empty name; FileAttributes strips the slash first for that
// reason.
QString NameOf(const QString& path) {
  const int slash = path.lastIndexOf(QLatin1Char('/'));
  return slash < 0 ? path : path.mid(slash + 1);
}

}  // namespace twinbane
