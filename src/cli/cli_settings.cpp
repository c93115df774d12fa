/*
 * Loads the settings a command-line run starts from and settles conflicts between excluded folders
 * and the paths the user named. ReadCliSettings chooses one source, checks a named file before
 * reading it, and spreads the values over the scan, list, removal and colour parts.
 * DropExclusionsHoldingNamedPaths puts each item to ExcludedFolderHolding, so both apply the same
 * matching rule.
 */
#include "cli/cli_settings.h"

#include "platform/file_names.h"
#include "platform/file_ops.h"
#include "platform/reg_file.h"
#include "platform/registry_store.h"
#include "settings/plain_settings.h"
#include "settings/settings_store.h"
#include "settings/stored_scan_settings.h"

namespace twinbane {

namespace {

bool HoldsSettings(const TRegFileContent& content) {
  if (!content.has_header) return false;
  const QString temp = QStringLiteral("HKEY_CURRENT_USER\\") + settings_keys::kTemp;
  for (const TRegFileKey& key : content.keys) {
    // A key marked for removal does not count, so a file that only removes keys holds no settings.
    if (!key.remove && KeyPathIsAtOrBelow(key.path, temp)) return true;
  }
  return false;
}

}  // namespace

uint32_t StoredColorToRgb(int32_t stored, uint32_t fallback) {
  const uint32_t value = static_cast<uint32_t>(stored);
  // Any top byte other than zero selects the fallback, not just the system colour mark.
  if ((value >> 24) != 0) return fallback;
  const uint32_t red = value & 0xFF, green = (value >> 8) & 0xFF, blue = (value >> 16) & 0xFF;
  // Swaps red and blue: stored 0x000080FF has red 0xFF, green 0x80 and blue 0, and becomes
  // 0xFF8000.
  return (red << 16) | (green << 8) | blue;
}

TSettingsReadResult ReadCliSettings(const TCliOptions& options, TCliSettings* settings,
                                    std::string* message) {
  TSettingsSource source = TSettingsSource::UserStore;
  QString file;
  if (options.settings_source == TCliSettingsSource::kProgramDefaults) {
    source = TSettingsSource::ProgramDefaults;
  } else if (options.settings_source == TCliSettingsSource::kFile) {
    source = TSettingsSource::SettingsFile;
    file = PathFromBytes(options.settings_file);
    if (!ExistsFollowingLinks(file)) {
      *message = "settings file '" + options.settings_file + "' does not exist";
      return TSettingsReadResult::kMissingFile;
    }
    // Anything but a regular file, such as a folder or a pipe, is not read at all and gets the
    // same message as a failed read.
    const std::optional<QByteArray> bytes =
        IsRegularFile(file) ? ReadFileBytes(file) : std::optional<QByteArray>();
    if (!bytes) {
      *message = "settings file '" + options.settings_file + "' cannot be read";
      return TSettingsReadResult::kMissingFile;
    }
    // The window quietly loads nothing from a file that holds no settings; asked
    // for by name, such a file is an error rather than a run on the defaults.
    if (!HoldsSettings(ParseRegFile(*bytes))) {
      *message = "'" + options.settings_file + "' is not a Twinbane settings file";
      return TSettingsReadResult::kFailed;
    }
  }

  if (source == TSettingsSource::UserStore) {
    // Opening the program's store sets a damaged file aside and puts a clean one
    // in its place, as the window does at start; what follows reads the clean one.
    TRegistryStore& store = Registry();
    if (store.TakeDamageNotice()) {
      settings->damaged_store_copy = PathToStdString(store.DamagedCopy());
    }
  }

  TPlainSettings values;
  QString error;
  // A failure is not acted on until the end, because for the user's store the values are still
  // used with a warning. The copying below therefore runs in either case, and callers must go by
  // the returned result, not by whether settings was filled.
  const bool ok = ReadStoredSettings(source, file, &values, &settings->scan, &error);

  settings->list.simplify_sizes = values.Bool(TSetting::SimplifySizes);
  settings->list.truncate32000 = values.Bool(TSetting::Truncate32000);
  // Any stored mode other than 1 is taken as 0, so later code sees just these two.
  settings->removal.removal_mode = values.Int(TSetting::Removal) == 1 ? 1 : 0;
  settings->removal.delete_folders = values.Bool(TSetting::DeleteFolders);
  settings->removal.delete_folders_whs_files = values.Bool(TSetting::DeleteFoldersWHSFiles);
  settings->removal.confirm_removal_ro = values.Bool(TSetting::ConfirmRemovalRO);
  settings->removal.confirm_folders_removal = values.Bool(TSetting::ConfirmFoldersRemoval);
  settings->removal.confirm_containing_files = values.Bool(TSetting::ConfirmContainingFiles);
  settings->removal.delete_after_copy = values.Bool(TSetting::DeleteAfterCopy);
  const THtmlColors defaults;
  settings->colors.background =
      StoredColorToRgb(values.Int(TSetting::ColorBackground), defaults.background);
  settings->colors.text = StoredColorToRgb(values.Int(TSetting::ColorText), defaults.text);
  settings->colors.caption = StoredColorToRgb(values.Int(TSetting::ColorCaption), defaults.caption);
  settings->colors.low_match =
      StoredColorToRgb(values.Int(TSetting::ColorTextLess100), defaults.low_match);

  if (ok) return TSettingsReadResult::kOk;
  // A bad value is fatal in a file the user asked for by name, but only a warning otherwise.
  if (source == TSettingsSource::SettingsFile) {
    *message = "settings file '" + options.settings_file + "': " + PathToStdString(error);
    return TSettingsReadResult::kFailed;
  }
  *message = "the saved settings: " + PathToStdString(error);
  return TSettingsReadResult::kWarning;
}

std::string ExcludedFolderHolding(const std::string& path,
                                  const std::vector<std::string>& excluded_folders) {
  static const std::string kNoSubfolders = "|NoSubfolders";
  for (const std::string& item : excluded_folders) {
    // The item must be longer than the suffix, so a bare "|NoSubfolders" is not cut down to an
    // empty folder name.
    const bool own_files_only =
        item.size() > kNoSubfolders.size() &&
        item.compare(item.size() - kNoSubfolders.size(), kNoSubfolders.size(), kNoSubfolders) == 0;
    std::string folder = own_files_only ? item.substr(0, item.size() - kNoSubfolders.size()) : item;
    if (folder.empty()) continue;
    // An absolute item is normalized, any other merely loses its trailing slashes. path itself is
    // compared as given, so it must already be in the clean form.
    if (folder[0] == '/') {
      folder = AbsoluteCleanPath(folder, "/");
    } else {
      while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    }
    // Returns the item as the settings spell it, suffix included, not the cleaned folder.
    if (path == folder) return item;
    if (own_files_only) continue;
    // The closing slash keeps "/data/a" from holding "/data/ab". The root already ends in one;
    // adding another would give "//", which matches no clean path.
    const std::string prefix = folder == "/" ? folder : folder + "/";
    if (path.compare(0, prefix.size(), prefix) == 0) return item;
  }
  return {};
}

std::vector<TDroppedExclusion> DropExclusionsHoldingNamedPaths(
    const std::vector<std::string>& named_paths, std::vector<std::string>* excluded_folders) {
  std::vector<TDroppedExclusion> dropped;
  std::vector<std::string> kept;
  for (const std::string& item : *excluded_folders) {
    bool holds = false;
    for (const std::string& named : named_paths) {
      // Cuts off an option such as "|NoSubfolders", which would otherwise spoil the path
      // comparison.
      const std::string path = named.substr(0, named.find('|'));
      // Passing a list of one item tests that item alone, so the answer cannot come from another
      // exclusion.
      if (!ExcludedFolderHolding(path, {item}).empty()) {
        dropped.push_back({item, path});
        holds = true;
        // One hit is enough. With "/data" excluded and "/data/x" and "/data/y" named, a single
        // entry is reported, with "/data/x".
        break;
      }
    }
    // Items that hold no named path keep their order.
    if (!holds) kept.push_back(item);
  }
  *excluded_folders = std::move(kept);
  return dropped;
}

std::string SettingsPrintText(const TDupFilesSettings& settings) {
  return PathToStdString(ScanSettingsText(settings));
}

}  // namespace twinbane
