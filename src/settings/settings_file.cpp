/*
 * Moves settings between the registry store's Temp key and a file, and picks by extension how a
 * passed file is opened: a settings file goes to LoadAllSettings, which in turn calls
 * ImportSettingsFile, and other names go to the list opener.
 */
#include "settings/settings_file.h"

#include "platform/atomic_file.h"
#include "platform/file_ops.h"
#include "platform/reg_file.h"
#include "platform/registry_store.h"
#include "settings/settings_store.h"

namespace twinbane {

bool ExportSettingsKey(const TRegistryStore& store, const QString& file) {
  return WriteFileAtomically(file, FormatRegFile(store.ExportSections(settings_keys::kTemp)));
}

bool ImportSettingsFile(TRegistryStore& store, const QString& file) {
  // Clearing comes before the read, so a file that cannot be read leaves Temp empty instead of
  // holding older values.
  store.DeleteKey(settings_keys::kTemp);
  const std::optional<QByteArray> bytes = ReadFileBytes(file);
  if (!bytes) return false;
  const TRegFileContent content = ParseRegFile(*bytes);
  // Without the header the registry editor refuses a file; so do we.
  if (content.has_header) store.ApplySections(content.keys, settings_keys::kTemp);
  return true;
}

QString WithSettingsExtension(const QString& file_name) {
  const QString name = NameOf(file_name);
  const int dot = name.lastIndexOf(QLatin1Char('.'));
  // A trailing dot is no extension: "set." becomes "set..tws", while "set.1" stays as it is.
  if (dot >= 0 && dot + 1 < name.size()) return file_name;
  return file_name + QStringLiteral(".tws");
}

TResult OpenPassedFile(const QString& file_name, TRegistryStore& store, TSettingsTarget& target,
                       TListFileOpener& lists) {
  if (file_name.startsWith(QLatin1Char('-'))) return {};
  const QString name_part = NameOf(file_name);
  const int dot = name_part.lastIndexOf(QLatin1Char('.'));
  const QString extension = dot < 0 ? QString() : name_part.mid(dot).toLower();
  if (extension == QLatin1String(".tws")) {
    return LoadAllSettings(store, target, file_name, false);
  }
  lists.OpenListFile(file_name);
  return {};
}

}  // namespace twinbane
