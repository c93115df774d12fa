// Fuzzes "Load settings": any bytes as a settings file (.tws; REGEDIT4 or a UTF-16
// registry export). Only the "Temp" key may change; every other key stays as it was.

#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "platform/registry_store.h"
#include "settings/settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace twinbane;
  const QString path = fuzz::PutFile(QStringLiteral("settings.tws"), data, size);
  const QString options = QStringLiteral("Software\\ZU\\Twinbane\\Settings\\Options");
  const QString other = QStringLiteral("Software\\Other");

  TRegistryStore store;
  store.SetString(options, QStringLiteral("Kept"), QStringLiteral("options value"));
  store.SetDword(other, QStringLiteral("Kept"), 7);
  ImportSettingsFile(store, path);

  fuzz::Check(store.Value(options, QStringLiteral("Kept")) ==
                  TRegValue::Text(QStringLiteral("options value")),
              "settings outside Temp are left alone");
  fuzz::Check(store.Value(other, QStringLiteral("Kept")) == TRegValue::Dword(7),
              "keys of other programs are left alone");
  fuzz::Check(store.ValueNames(options).size() == 1 && store.SubkeyNames(options).isEmpty(),
              "nothing is added outside Temp");
  return 0;
}
