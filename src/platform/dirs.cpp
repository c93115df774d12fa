#include "platform/dirs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <mutex>

#include <sys/stat.h>
#include <unistd.h>

namespace twinbane {

namespace {

std::mutex g_mutex;
QString g_program_dir;

QString EnvDir(const char* name, const QString& fallback_under_home) {
  const QByteArray v = qgetenv(name);
  if (!v.isEmpty() && QDir::isAbsolutePath(QString::fromLocal8Bit(v))) {
    return QDir::cleanPath(QString::fromLocal8Bit(v));
  }
  return QDir::cleanPath(QDir::homePath() + QLatin1Char('/') + fallback_under_home);
}

QString ExecutableDir() {
  if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
  return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(
      QLatin1Char('/'), 0, -2);
}

QString Made(const QString& dir) {
  QDir().mkpath(dir);
  return dir;
}

}  // namespace

QString ProgramDir() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_program_dir.isEmpty()) {
    const QByteArray env = qgetenv("TWINBANE_PROGRAM_DIR");
    if (!env.isEmpty()) {
      g_program_dir = QString::fromLocal8Bit(env);
    } else {
      g_program_dir = QDir::cleanPath(ExecutableDir() + QStringLiteral("/../share/twinbane"));
    }
  }
  return g_program_dir;
}

void SetProgramDir(const QString& dir) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_program_dir = dir;
}

QString UserDir() {
  return Made(EnvDir("XDG_DATA_HOME", QStringLiteral(".local/share")) +
              QStringLiteral("/twinbane"));
}

QString ConfigDir() {
  return Made(EnvDir("XDG_CONFIG_HOME", QStringLiteral(".config")) + QStringLiteral("/twinbane"));
}

QString RuntimeDir() {
  const QByteArray v = qgetenv("XDG_RUNTIME_DIR");
  if (!v.isEmpty() && QFileInfo(QString::fromLocal8Bit(v)).isDir()) {
    return QString::fromLocal8Bit(v);
  }
  const QString dir = QStringLiteral("/tmp/twinbane-%1").arg(getuid());
  ::mkdir(dir.toLocal8Bit().constData(), 0700);
  return dir;
}

}  // namespace twinbane
