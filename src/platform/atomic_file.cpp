#include "platform/atomic_file.h"

#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>

#include "platform/file_names.h"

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

TAtomicFileWriter::~TAtomicFileWriter() { Discard(); }

bool TAtomicFileWriter::Open(const QString& path_in, bool make_folders) {
  Discard();
  failed_ = false;
  // A symbolic link (a dotfile kept elsewhere) stays a link: its target is replaced.
  QString path = path_in;
  for (int hops = 0; hops < 16 && QFileInfo(path).isSymLink(); ++hops) {
    path = QFileInfo(path).symLinkTarget();
  }
  const QFileInfo info(path);
  const QString folder = info.absolutePath();
  if (make_folders && !QDir().mkpath(folder)) return false;
  target_ = NativePath(info.absoluteFilePath());
  folder_ = NativePath(folder);
  temp_name_ = NativePath(folder + QLatin1Char('/') + QLatin1Char('.') + info.fileName() +
                          QStringLiteral(".XXXXXX"));
  const int fd = ::mkostemp(temp_name_.data(), O_CLOEXEC);
  if (fd < 0) {
    temp_name_.clear();
    return false;
  }
  fd_ = fd;
  struct stat old_stat;
  if (::stat(target_.constData(), &old_stat) == 0) {
    mode_ = old_stat.st_mode & 07777;
  } else {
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
  ok = ok && ::fchmod(fd_, mode_) == 0;
  ok = ok && ::fsync(fd_) == 0;
  ok = (::close(fd_) == 0) && ok;
  fd_ = -1;
  ok = ok && ::rename(temp_name_.constData(), target_.constData()) == 0;
  if (!ok) {
    ::unlink(temp_name_.constData());
    temp_name_.clear();
    return false;
  }
  temp_name_.clear();
  SyncFolder(folder_);
  return true;
}

void TAtomicFileWriter::Discard() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temp_name_.isEmpty()) {
    ::unlink(temp_name_.constData());
    temp_name_.clear();
  }
}

bool WriteFileAtomically(const QString& path, const QByteArray& bytes) {
  TAtomicFileWriter writer;
  return writer.Open(path, true) && writer.Write(bytes) && writer.Commit();
}

}  // namespace twinbane
