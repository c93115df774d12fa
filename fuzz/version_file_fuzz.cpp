// Fuzzes the reading of the version file the update check downloads from the web site:
// its version line and the comparison with the program's own version.

#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "settings/update_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace twinbane;
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
  const QString line = VersionLine(bytes);
  fuzz::Check(line == line.trimmed(), "the version line is trimmed");
  fuzz::Check(!line.contains(QLatin1Char('\n')), "the version line is one line");
  const QString own = QStringLiteral("1.4.2.310");
  if (IsNewerVersion(own, line)) {
    // A newer version has three whole numbers, and the own version is not newer than it.
    const QStringList parts = line.split(QLatin1Char('.'));
    fuzz::Check(parts.size() >= 3, "a newer version has three parts");
    const QString as_own = parts.mid(0, 3).join(QLatin1Char('.')) + QStringLiteral(".0");
    fuzz::Check(!IsNewerVersion(as_own, QStringLiteral("1.4.2")), "newer is not both ways");
  }
  fuzz::Check(!IsNewerVersion(own, QStringLiteral("1.4.2")), "the same version is not newer");
  return 0;
}
