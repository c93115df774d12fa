#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/dup_files_settings.h"

namespace twinbane {

class TComparer;

// The state of the settings pages at scan start, as plain values: what the window's
// controls hold, or what the command line was given. PrepareScanSettings turns it into
// the scan settings.

// A three-state check box (the attribute filters): unchecked = must not have the
// attribute, checked = must have it, grayed = either.
enum class TCheckState { kUnchecked, kChecked, kGrayed };

// One entry of a check list: its text and its check mark. Only checked entries count.
struct TCheckedItem {
  std::string text;
  bool checked = true;
};

enum class TIncludedFilesMode { kAllFiles, kFilesNamed };
enum class TIncludedFoldersMode { kAllFolders, kAlsoFoldersNamed, kOnlyFoldersNamed };

struct TScanInput {
  // Check boxes, slider, threshold and limits of the search page, already read as
  // numbers (ReadNumberEdit for the size edits). UseScanPlugins and DifferChecked are
  // "checked and enabled".
  TDupCriteria criteria;

  int removal_mode = 0;
  // Keep the digests of exactly compared files between scans (the hash cache).
  bool use_hash_cache = true;
  bool confirm_removal = true;
  // Item index of the priority box: 0 "Real-time" .. 3 "Normal" .. 6 "Idle".
  int priority_index = 3;

  TCheckState attr_read_only = TCheckState::kGrayed;
  TCheckState attr_hidden = TCheckState::kGrayed;
  TCheckState attr_system = TCheckState::kGrayed;
  TCheckState attr_archive = TCheckState::kGrayed;
  TCheckState folder_read_only = TCheckState::kGrayed;
  TCheckState folder_hidden = TCheckState::kGrayed;
  TCheckState folder_system = TCheckState::kGrayed;
  TCheckState folder_archive = TCheckState::kGrayed;

  // The drive list: mount points ("/", "/home", ...) as path items.
  std::vector<TCheckedItem> drives;

  TIncludedFilesMode included_files_mode = TIncludedFilesMode::kAllFiles;
  std::vector<TCheckedItem> included_files;  // masks
  TIncludedFoldersMode included_folders_mode = TIncludedFoldersMode::kAllFolders;
  // "Include these folders even if the drive is unchecked".
  bool included_folders_unchecked = false;
  std::vector<TCheckedItem> included_folders;  // path items

  bool exclude_files = true;                   // "Exclude these files:"
  std::vector<TCheckedItem> excluded_files;    // masks
  std::vector<TCheckedItem> excluded_folders;  // path items

  // The comparers to run, in order (already chosen from the enabled plug-ins).
  std::vector<TComparer*> active_comparers;

  // Rescan of the current list: the full path of every list row from the first data
  // row on (separator rows and empty paths are skipped here).
  bool rescan = false;
  std::vector<std::string> rescan_rows;
};

// Progress and break-off of the two long steps (the rescan list and the pruning of
// nested roots). The window maps them to its list operation; all are optional.
struct TPrepareHooks {
  std::function<void(int text_id)> begin;             // BeginListOperation(text)
  std::function<void(const QString& percent)> progress;  // panel 2 text
  std::function<bool()> aborted;                      // the break button was pressed
  std::function<void()> end;                          // EndListOperation (elapsed shown)
};

// Fills settings from the input. Returns false when the user broke off a long step
// (then the scan must not start).
bool PrepareScanSettings(const TScanInput& input, TDupFilesSettings& settings,
                         const TPrepareHooks& hooks = {});

// The value mappings of the settings page.
uint8_t PriorityFromIndex(int item_index);
int32_t AttrFilterFromState(TCheckState state);
// The other way round, for settings kept as filter values: 0 unchecked, 1 checked,
// anything else grayed.
TCheckState AttrStateFromFilter(int32_t filter);
// A size edit as a number: digit grouping ignored, empty or unreadable text 0, and the
// sign dropped.
int64_t ReadNumberEdit(const QString& text);

// The list's group separator row text, skipped by a rescan.
inline const char kGroupSeparatorText[] = "----- Duplicate File Group -----";

// True when the folder lies on the drive (mount point): below it by path and, when
// both exist, on the same file system.
bool LiesOnDrive(const std::string& folder, const std::string& drive);

// Empties every root that lies inside an earlier or later root on the same file system
// (compared by canonical paths). Roots that do not exist or carry "NoSubfolders" neither
// prune nor are pruned; nor, when links are not followed, does a root that is itself a
// symbolic link (the scan skips it, so it must not stand in for the folder it names).
// Returns false when broken off through the hooks.
bool PruneNestedRoots(std::vector<std::string>& roots, const TPrepareHooks& hooks = {},
                      bool links_followed = true);

}  // namespace twinbane
