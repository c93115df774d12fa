/*
 * Works out the folders the program uses from environment variables, with fixed fallbacks. Paths
 * pass through PathFromEnvironment and so keep bytes that are not UTF-8. The program folder is
 * found once and kept under a mutex; the others are worked out on each call, and the data and
 * config folders are created on the way.
 */
#include "platform/dirs.h"

#include <QCoreApplication>
#include <QDir>
#include <mutex>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_names.h"
#include "platform/file_ops.h"

namespace twinbane {

namespace {

std::mutex g_mutex;
QString g_program_dir;

QString EnvDir(const char* name, const QString& fallback_under_home) {
  const QString v = PathFromEnvironment(name);
  // A relative or empty value is ignored and the fallback below the home folder is used.
  if (QDir::isAbsolutePath(v)) return QDir::cleanPath(v);
  return QDir::cleanPath(HomeDir() + QLatin1Char('/') + fallback_under_home);
}

// Section 0 to -2 drops the last part: /usr/bin/twinbane gives /usr/bin.
QString ExecutableDir() {
  // applicationDirPath would decode the folder's name lossily.
  return CanonicalPath(QStringLiteral("/proc/self/exe")).section(QLatin1Char('/'), 0, -2);
}

// The path is returned whether or not the folder could be made, so a failure first shows when the
// folder is used.
QString Made(const QString& dir) {
  MakeFolders(dir);
  return dir;
}

}  // namespace

QString HomeDir() {
  const QString home = PathFromEnvironment("HOME");
  return home.isEmpty() ? QStringLiteral("/") : home;
}

QString PathFromEnvironment(const char* name) { return PathFromBytes(qgetenv(name)); }

QString ProgramDir() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_program_dir.isEmpty()) {
    const QString env = PathFromEnvironment("TWINBANE_PROGRAM_DIR");
    if (!env.isEmpty()) {
      g_program_dir = env;
    } else {
      g_program_dir = QDir::cleanPath(ExecutableDir() + QStringLiteral("/../share/twinbane"));
    }
  }
  return g_program_dir;
}

void SetProgramDir(const QString& dir) {
  std::lock_guard<std::mutex> lock(g_mutex);
  // An empty dir clears the stored value, and the next ProgramDir call works it out again.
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
  const QString v = PathFromEnvironment("XDG_RUNTIME_DIR");
  if (!v.isEmpty() && IsFolder(v)) return v;
  const QString dir = QStringLiteral("/tmp/twinbane-%1").arg(getuid());
  ::mkdir(NativePath(dir).constData(), 0700);
  return dir;
}

}  // namespace twinbane
