/*
 * Moves the process into a throwaway home: it saves five environment variables, builds the folder
 * tree, then points the variables at it, and the destructor puts the old state back. The
 * environment belongs to the whole process, so two such objects must be destroyed in reverse order
 * of creation.
 */
#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdlib>

namespace twinbane::testing {

namespace {
const char* const kVars[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR",
                             "XDG_CACHE_HOME"};
}

TempHome::TempHome() {
  for (const char* v : kVars) {
    // qgetenv gives an empty array both for an unset and for an empty variable, so this flag
    // decides between qputenv and qunsetenv later.
    had_[v] = qEnvironmentVariableIsSet(v);
    saved_[v] = qgetenv(v);
  }
  QDir root(dir_.path());
  root.mkpath(QStringLiteral(".local/share"));
  root.mkpath(QStringLiteral(".config"));
  root.mkpath(QStringLiteral(".cache"));
  root.mkpath(QStringLiteral("run"));
  QFile::setPermissions(RuntimeDir(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
  qputenv("HOME", dir_.path().toLocal8Bit());
  qputenv("XDG_CONFIG_HOME", ConfigHome().toLocal8Bit());
  qputenv("XDG_DATA_HOME", DataHome().toLocal8Bit());
  qputenv("XDG_RUNTIME_DIR", RuntimeDir().toLocal8Bit());
  qputenv("XDG_CACHE_HOME", CacheHome().toLocal8Bit());
}

TempHome::~TempHome() {
  for (const char* v : kVars) {
    if (had_[v]) {
      qputenv(v, saved_[v]);
    } else {
      qunsetenv(v);
    }
  }
}

QString WriteFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
  return path;
}

QByteArray ReadFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

}  // namespace twinbane::testing
