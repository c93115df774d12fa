#include "platform/atomic_file.h"

#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>

namespace twinbane {

namespace {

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

void SyncFolder(const QByteArray& folder) {
  const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

bool WriteFileAtomically(const QString& path_in, const QByteArray& bytes) {
  // A symbolic link (a dotfile kept elsewhere) stays a link: its target is replaced.
  QString path = path_in;
  for (int hops = 0; hops < 16 && QFileInfo(path).isSymLink(); ++hops) {
    path = QFileInfo(path).symLinkTarget();
  }
  const QFileInfo info(path);
  const QString folder = info.absolutePath();
  if (!QDir().mkpath(folder)) return false;
  const QByteArray target = QFile::encodeName(info.absoluteFilePath());
  QByteArray temp_name = QFile::encodeName(folder + QLatin1Char('/') + QLatin1Char('.') +
                                           info.fileName() + QStringLiteral(".XXXXXX"));
  const int fd = ::mkostemp(temp_name.data(), O_CLOEXEC);
  if (fd < 0) return false;
  struct stat old_stat;
  mode_t mode = 0644;
  if (::stat(target.constData(), &old_stat) == 0) {
    mode = old_stat.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  bool ok = ::fchmod(fd, mode) == 0;
  ok = ok && WriteAll(fd, bytes.constData(), bytes.size());
  ok = ok && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  ok = ok && ::rename(temp_name.constData(), target.constData()) == 0;
  if (!ok) {
    ::unlink(temp_name.constData());
    return false;
  }
  SyncFolder(QFile::encodeName(folder));
  return true;
}

}  // namespace twinbane
