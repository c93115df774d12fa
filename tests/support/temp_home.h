#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <map>
#include <string>

namespace twinbane::testing {

// Points HOME and the XDG folders at a fresh temporary folder for the lifetime of
// the object, so no test touches the real home. Restores the old values after.
class TempHome {
 public:
  TempHome();
  ~TempHome();
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  QString Path() const { return dir_.path(); }
  QString DataHome() const { return dir_.path() + QStringLiteral("/.local/share"); }
  QString ConfigHome() const { return dir_.path() + QStringLiteral("/.config"); }
  QString RuntimeDir() const { return dir_.path() + QStringLiteral("/run"); }
  QString CacheHome() const { return dir_.path() + QStringLiteral("/.cache"); }

 private:
  QTemporaryDir dir_;
  std::map<std::string, QByteArray> saved_;
  std::map<std::string, bool> had_;
};

// Writes a file (creating its folders) with the given bytes; returns its path.
QString WriteFile(const QString& path, const QByteArray& bytes);
QByteArray ReadFile(const QString& path);

}  // namespace twinbane::testing
