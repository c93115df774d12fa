#pragma once

#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "engine/dup_files_settings.h"
#include "list/dup_list.h"
#include "list/file_operations.h"
#include "list/html_export.h"

namespace twinbane {

// The settings a run of the scanner starts from: the user's saved settings (the
// store the main window writes), a settings file, or the program defaults.
struct TCliSettings {
  TDupFilesSettings scan;
  // What the list files and the HTML page take from the settings, as the main
  // window would save them.
  TListOptions list;
  THtmlColors colors;
  // The removal page's options, for --act.
  TRemovalOptions removal;
  // The user's store was damaged when it was opened: where the damaged file was
  // kept (empty when it was sound or another source was read).
  std::string damaged_store_copy;
};

// How reading the settings ended.
enum class TSettingsReadResult {
  kOk,
  kWarning,      // the user's store held a bad value: what came before it is used
  kMissingFile,  // --settings names a file that cannot be opened (bad usage)
  kFailed,       // the settings file is not a settings file or holds a bad value
};

// Reads the settings named by the options (--settings, --no-settings, else the
// user's store). message explains anything but kOk.
TSettingsReadResult ReadCliSettings(const TCliOptions& options, TCliSettings* settings,
                                    std::string* message);

// A stored list colour (low byte red, then green, then blue) as 0xRRGGBB; a system
// colour (top byte 0xFF) gives fallback, since no window system is asked.
uint32_t StoredColorToRgb(int32_t stored, uint32_t fallback);

// The item of the excluded folders that holds path (a folder item holds the folder
// and everything below it, a "|NoSubfolders" item only the folder itself); empty
// when none does.
std::string ExcludedFolderHolding(const std::string& path,
                                  const std::vector<std::string>& excluded_folders);

// An excluded-folder item left out of a run because it holds a path named on the
// command line.
struct TDroppedExclusion {
  std::string item;   // as the settings hold it
  std::string named;  // the named path it holds (without "|NoSubfolders")
};

// Takes out of excluded_folders every item that holds one of the named paths: the
// path itself or a folder above it ("|NoSubfolders" items only the path itself).
// Items inside the named folders stay. Returns what was taken out, in order.
std::vector<TDroppedExclusion> DropExclusionsHoldingNamedPaths(
    const std::vector<std::string>& named_paths, std::vector<std::string>* excluded_folders);

// The text of --print-settings: every field of the record, one Name=value a line.
std::string SettingsPrintText(const TDupFilesSettings& settings);

}  // namespace twinbane
