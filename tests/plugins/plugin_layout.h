#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <thread>

#include "support/temp_home.h"

// Plug-in folders made by a test from the test plug-in libraries built in the tree.

namespace twinbane::testing {

// The built test library of a target (tests/plugins/libs/CMakeLists.txt).
inline QString TestPluginLibrary(const QString& target) {
  return QStringLiteral(TWINBANE_TEST_PLUGINS_DIR "/") + target + QStringLiteral(".so");
}

// Copies the library of target into folder (made when missing), under file_name or
// else its own name; returns the copy's path.
inline QString InstallPlugin(const QString& folder, const QString& target,
                             const QString& file_name = QString()) {
  QDir().mkpath(folder);
  const QString path =
      QDir(folder).filePath(file_name.isEmpty() ? target + QStringLiteral(".so") : file_name);
  QFile::remove(path);
  QFile::copy(TestPluginLibrary(target), path);
  return path;
}

// The calls a test plug-in wrote into the calls.log next to it, one per line.
inline QStringList PluginCalls(const QString& folder) {
  QFile file(QDir(folder).filePath(QStringLiteral("calls.log")));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Only the lines of one call name.
inline QStringList CallsNamed(const QStringList& calls, const QString& name) {
  QStringList found;
  for (const QString& line : calls) {
    if (line.startsWith(name + QLatin1Char(' '))) found.append(line);
  }
  return found;
}

// Waits until done() holds, at most limit_ms (a broken build must not hang the suite).
inline bool WaitUntil(const std::function<bool()>& done, int limit_ms = 20000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace twinbane::testing
