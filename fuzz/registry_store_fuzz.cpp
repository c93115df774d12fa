// Fuzzes the registry store's file reader: any bytes as registry.reg. A damaged file
// is set aside and replaced by a clean one at once, so a second start must find
// exactly what the first one kept.

#include <QDir>
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "platform/registry_store.h"

namespace {

bool SameSections(const std::vector<twinbane::TRegFileKey>& a,
                  const std::vector<twinbane::TRegFileKey>& b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k) {
    if (twinbane::fuzz::Writable(a[k].path, false) != twinbane::fuzz::Writable(b[k].path, false) ||
        a[k].values.size() != b[k].values.size())
      return false;
    for (size_t v = 0; v < a[k].values.size(); ++v) {
      if (twinbane::fuzz::Writable(a[k].values[v].name, false) !=
              twinbane::fuzz::Writable(b[k].values[v].name, false) ||
          !twinbane::fuzz::SameValue(a[k].values[v].value, b[k].values[v].value)) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace twinbane;
  const QString folder = fuzz::ScratchDir() + QStringLiteral("/store");
  QDir(folder).removeRecursively();
  QDir().mkpath(folder);
  const QString path = folder + QStringLiteral("/registry.reg");
  {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) std::abort();
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
  }

  std::vector<TRegFileKey> first;
  {
    TRegistryStore store(path);
    first = store.ExportSections(QString());
    store.Flush();
  }
  TRegistryStore again(path);
  fuzz::Check(again.DamagedCopy().isEmpty(), "the file left behind reads without damage");
  const std::vector<TRegFileKey> second = again.ExportSections(QString());
  if (!SameSections(first, second)) {
    fuzz::PrintKeys("first start", first);
    fuzz::PrintKeys("second start", second);
    fuzz::Check(false, "a second start finds what the first one kept");
  }
  return 0;
}
