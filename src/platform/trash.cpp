#include "platform/trash.h"

#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <cerrno>

#include "platform/dirs.h"
#include "platform/file_names.h"
#include "platform/file_ops.h"
#include "platform/folder_handle.h"

namespace twinbane {

namespace {

QByteArray Native(const QString& path) { return NativePath(path); }

QString DataHome() {
  const QString xdg = PathFromEnvironment("XDG_DATA_HOME");
  if (QDir::isAbsolutePath(xdg)) return xdg;
  return HomeDir() + QStringLiteral("/.local/share");
}

// Makes a folder owned by us with mode 0700 unless it is there; refuses a link.
bool EnsurePrivateFolder(const QString& path) {
  struct stat st;
  if (::lstat(Native(path).constData(), &st) == 0) {
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
  }
  return ::mkdir(Native(path).constData(), 0700) == 0;
}

bool EnsureTrash(const QString& trash) {
  return EnsurePrivateFolder(trash) && EnsurePrivateFolder(trash + QStringLiteral("/files")) &&
         EnsurePrivateFolder(trash + QStringLiteral("/info"));
}

// The top folder of the file system that holds folder (a canonical path).
QString TopDirOf(const QString& folder, dev_t device) {
  QString top = folder;
  while (top != QLatin1String("/")) {
    QString parent = top.left(top.lastIndexOf(QLatin1Char('/')));
    if (parent.isEmpty()) parent = QStringLiteral("/");
    struct stat st;
    if (::stat(Native(parent).constData(), &st) != 0 || st.st_dev != device) break;
    top = parent;
  }
  return top;
}

}  // namespace

QString TopDirTrash(const QString& top) {
  const QString base = top == QLatin1String("/") ? QString() : top;
  const QString uid = QString::number(::getuid());
  const QString shared = base + QStringLiteral("/.Trash");
  struct stat st;
  if (::lstat(Native(shared).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
      (st.st_mode & S_ISVTX)) {
    const QString mine = shared + QLatin1Char('/') + uid;
    if (EnsureTrash(mine)) return mine;
  }
  const QString own = base + QStringLiteral("/.Trash-") + uid;
  if (EnsureTrash(own)) return own;
  return QString();
}

QString HomeTrashDir() { return DataHome() + QStringLiteral("/Trash"); }

QByteArray TrashInfoText(const QString& original_path, const QDateTime& when) {
  QByteArray text("[Trash Info]\nPath=");
  // The bytes of the name, so that a name that is not UTF-8 is restored as it was.
  text += PathToBytes(original_path).toPercentEncoding("/");
  text += "\nDeletionDate=";
  text += when.toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")).toLatin1();
  text += "\n";
  return text;
}

bool MoveToTrash(const QString& path, QString* trashed_path) {
  if (!IsUsablePath(path)) return false;
  // Made absolute without cleaning: ".." after a link is the kernel's to resolve.
  const QString absolute =
      path.startsWith(QLatin1Char('/')) ? path : WorkingFolder() + QLatin1Char('/') + path;
  const QString name = NameOf(absolute);
  TFolderHandle folder;
  if (OpenFolderFollowing(FolderOf(absolute), &folder) != 0) return false;
  return MoveToTrashAt(folder, name, trashed_path) == 0;
}

int MoveToTrashAt(const TFolderHandle& folder, const QString& name, QString* trashed_path) {
  if (!folder.IsOpen()) return EBADF;
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
      name.contains(QLatin1Char('/')) || !IsUsablePath(name))
    return EINVAL;
  const QByteArray native_name = Native(name);
  struct stat file_st;
  if (::fstatat(folder.Fd(), native_name.constData(), &file_st, AT_SYMLINK_NOFOLLOW) != 0)
    return errno;
  // The folder that is really held, in canonical form, so that the top of its file
  // system and the relative path stored for a top-folder trash are exact.
  char resolved[PATH_MAX];
  const QByteArray fd_link = "/proc/self/fd/" + QByteArray::number(folder.Fd());
  const ssize_t length = ::readlink(fd_link.constData(), resolved, sizeof resolved - 1);
  if (length <= 0) return errno != 0 ? errno : EIO;
  const QString canonical = PathFromBytes(resolved, length);
  if (!canonical.startsWith(QLatin1Char('/'))) return ENOENT;  // the folder was removed
  const QString original = canonical == QLatin1String("/") ? QLatin1Char('/') + name
                                                           : canonical + QLatin1Char('/') + name;
  QString trash;
  QString info_path_text;
  const QString data_home = DataHome();
  MakeFolders(data_home);
  struct stat home_st;
  if (::stat(Native(data_home).constData(), &home_st) == 0 && home_st.st_dev == file_st.st_dev) {
    trash = HomeTrashDir();
    if (!EnsureTrash(trash)) return EACCES;
    info_path_text = original;
  } else {
    const QString top = TopDirOf(canonical, file_st.st_dev);
    trash = TopDirTrash(top);
    if (trash.isEmpty()) return EXDEV;
    info_path_text = top == QLatin1String("/") ? original.mid(1) : original.mid(top.size() + 1);
  }
  const QByteArray info_text = TrashInfoText(info_path_text, QDateTime::currentDateTime());
  int dot = name.lastIndexOf(QLatin1Char('.'));
  if (dot <= 0) dot = name.size();
  for (int n = 1; n < 100000; ++n) {
    const QString trashed_name =
        n == 1 ? name : name.left(dot) + QLatin1Char('.') + QString::number(n) + name.mid(dot);
    const QString info_file =
        trash + QStringLiteral("/info/") + trashed_name + QStringLiteral(".trashinfo");
    const QString target = trash + QStringLiteral("/files/") + trashed_name;
    // The info file is created first and exclusively: it reserves the name.
    const int fd = ::open(Native(info_file).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return errno;
    }
    bool ok = ::write(fd, info_text.constData(), info_text.size()) == info_text.size();
    if (::close(fd) != 0) ok = false;
    if (!ok) {
      ::unlink(Native(info_file).constData());
      return EIO;
    }
    if (::renameat2(folder.Fd(), native_name.constData(), AT_FDCWD, Native(target).constData(),
                    RENAME_NOREPLACE) == 0) {
      if (trashed_path) *trashed_path = target;
      return 0;
    }
    int error = errno;
    if ((error == EINVAL || error == ENOSYS) && !PathExists(target)) {
      // A file system that cannot rename without replacing.
      if (::renameat(folder.Fd(), native_name.constData(), AT_FDCWD, Native(target).constData()) ==
          0) {
        if (trashed_path) *trashed_path = target;
        return 0;
      }
      error = errno;
    }
    ::unlink(Native(info_file).constData());
    if (error == EEXIST) continue;  // a left-over file without its info file
    return error;
  }
  return EEXIST;
}

}  // namespace twinbane
