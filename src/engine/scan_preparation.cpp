/*
 * Turns the values of the settings pages into the settings of a scan and then thins out its root
 * folders. PrepareScanSettings copies criteria and filters, picks the included folders by drive,
 * lets a rescan override the file and folder lists, and builds the roots from what is left;
 * PruneNestedRoots then blanks roots that another root covers. Both long loops report through the
 * hooks and return false when broken off, leaving their output partly filled.
 */
#include "engine/scan_preparation.h"

#include <sys/stat.h>

#include <cmath>

#include "i18n/text_ids.h"
#include "platform/file_names.h"
#include "platform/file_ops.h"
#include "text/number_texts.h"
#include "text/path_items.h"

namespace twinbane {

namespace {

// Keeps the list's order and any duplicates; unchecked and empty entries are dropped.
std::vector<std::string> CheckedTexts(const std::vector<TCheckedItem>& items) {
  std::vector<std::string> out;
  for (const TCheckedItem& i : items) {
    if (i.checked && !i.text.empty()) out.push_back(i.text);
  }
  return out;
}

// Follows symbolic links, so st describes the target. On false, st holds nothing to rely on.
bool StatPath(const std::string& path, struct stat& st) {
  return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

// The closing slash makes a prefix test end at a folder boundary: "/data/" is no prefix of
// "/data2/", while "/data" would be one of "/data2". An empty path becomes "/".
std::string WithSlash(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

}  // namespace

// The result is 6 minus the index; an index outside 0 to 6 gets 3, the same as "Normal".
uint8_t PriorityFromIndex(int item_index) {
  switch (item_index) {
    case 0:
      return 6;
    case 1:
      return 5;
    case 2:
      return 4;
    case 3:
      return 3;
    case 4:
      return 2;
    case 5:
      return 1;
    case 6:
      return 0;
    default:
      return 3;
  }
}

TCheckState AttrStateFromFilter(int32_t filter) {
  if (filter == 0) return TCheckState::kUnchecked;
  if (filter == 1) return TCheckState::kChecked;
  return TCheckState::kGrayed;
}

// Grayed is written as -1, though AttrStateFromFilter reads every value but 0 and 1 as grayed.
int32_t AttrFilterFromState(TCheckState state) {
  switch (state) {
    case TCheckState::kUnchecked:
      return 0;
    case TCheckState::kChecked:
      return 1;
    case TCheckState::kGrayed:
      return -1;
  }
  return -1;
}

int64_t ReadNumberEdit(const QString& text) {
  const int64_t value = ParseSize(text, 0);
  return value < 0 ? -value : value;
}

bool LiesOnDrive(const std::string& folder, const std::string& drive) {
  const std::string f = WithSlash(PathToStdString(ItemPath(PathFromBytes(folder))));
  const std::string d = WithSlash(PathToStdString(ItemPath(PathFromBytes(drive))));
  if (d.empty() || f.compare(0, d.size(), d) != 0) return false;
  struct stat fs {};
  struct stat ds {};
  // The path alone isn't enough: with another file system mounted at "/home", a folder below it
  // starts with "/" but has a different device, so it doesn't lie on the drive "/". If either
  // can't be read, the path decides.
  if (StatPath(f, fs) && StatPath(d, ds)) return fs.st_dev == ds.st_dev;
  return true;
}

bool PruneNestedRoots(std::vector<std::string>& roots, const TPrepareHooks& hooks,
                      bool links_followed) {
  if (hooks.begin) hooks.begin(tid::kCheckingScanFolders);
  struct TForm {
    std::string canonical;  // with trailing "/"; empty when it has none
    dev_t dev = 0;
  };
  // Parallel to roots by index. An entry whose canonical path stays empty takes no part in the
  // pruning, so each continue below simply leaves its root alone.
  std::vector<TForm> forms(roots.size());
  for (size_t i = 0; i < roots.size(); ++i) {
    const QString item = PathFromBytes(roots[i]);
    // A root without its subfolders doesn't cover the folders below it, so it must not clear them.
    if (!HasSubfolders(item)) continue;
    if (!links_followed) {
      // Trailing slashes go first because the system resolves "link/" to the folder behind the
      // link, which would hide the link itself. The length test keeps "/" whole.
      std::string path = PathToStdString(ItemPath(item));
      while (path.size() > 1 && path.back() == '/') path.pop_back();
      if (IsSymbolicLink(path)) continue;
    }
    const QString canonical = CanonicalPath(ItemPath(item));
    if (canonical.isEmpty()) continue;
    struct stat st {};
    if (!StatPath(PathToStdString(canonical), st)) continue;
    forms[i] = {WithSlash(PathToStdString(canonical)), st.st_dev};
  }
  const size_t n = roots.size();
  for (size_t i = 0; i < n; ++i) {
    // A root cleared earlier needs no turn of its own: whatever lies inside it also lies inside
    // the root that cleared it.
    if (roots[i].empty()) continue;
    // With a single root, n - 1 would be a zero divisor. With five roots, the second (i = 1) shows
    // 25 percent.
    if (hooks.progress && n > 1) {
      hooks.progress(
          FormatPercent(true, 1, static_cast<double>(i) / static_cast<double>(n - 1) * 100));
    }
    if (hooks.aborted && hooks.aborted()) {
      if (hooks.end) hooks.end();
      return false;
    }
    if (forms[i].canonical.empty()) continue;
    for (size_t j = 0; j < n; ++j) {
      if (j == i || roots[j].empty() || forms[j].canonical.empty()) continue;
      // "/data/" clears "/data/photos/" whichever comes first in the list. Of two equal paths the
      // earlier survives, as the later one is already empty when its turn comes. The device test
      // keeps a root on a file system mounted inside another root.
      if (forms[j].canonical.compare(0, forms[i].canonical.size(), forms[i].canonical) == 0 &&
          forms[j].dev == forms[i].dev) {
        // Cleared rather than erased, so that the indexes of roots and forms stay in step; the
        // list keeps its length and holds empty strings.
        roots[j].clear();
      }
    }
  }
  if (hooks.end) hooks.end();
  return true;
}

bool PrepareScanSettings(const TScanInput& input, TDupFilesSettings& settings,
                         const TPrepareHooks& hooks) {
  // 1-2. Criteria, with the type list's empty lines dropped.
  static_cast<TDupCriteria&>(settings) = input.criteria;
  // The assignment above copied the whole type list, blank lines included, so it is filled again
  // from the input. Trimming serves the test only; a kept line goes in unchanged.
  settings.SameTypeList.clear();
  for (const std::string& line : input.criteria.SameTypeList) {
    if (!PathFromBytes(line).trimmed().isEmpty()) settings.SameTypeList.push_back(line);
  }
  // 3-6.
  settings.RemovalMode = input.removal_mode;
  settings.UseHashCache = input.use_hash_cache;
  settings.ConfirmRemoval = input.confirm_removal;
  settings.Priority = PriorityFromIndex(input.priority_index);
  settings.AttrReadOnly = AttrFilterFromState(input.attr_read_only);
  settings.AttrHidden = AttrFilterFromState(input.attr_hidden);
  settings.AttrSystem = AttrFilterFromState(input.attr_system);
  settings.AttrArchive = AttrFilterFromState(input.attr_archive);
  settings.FolderReadOnly = AttrFilterFromState(input.folder_read_only);
  settings.FolderHidden = AttrFilterFromState(input.folder_hidden);
  settings.FolderSystem = AttrFilterFromState(input.folder_system);
  settings.FolderArchive = AttrFilterFromState(input.folder_archive);
  settings.BufferSize = 4096;
  settings.ScanInterrupted = false;

  // 7.
  settings.ExcludedFolders = CheckedTexts(input.excluded_folders);
  settings.ExcludedFiles =
      input.exclude_files ? CheckedTexts(input.excluded_files) : std::vector<std::string>{};

  // 8. Included folders, by the folder choice and the checked drives.
  const std::vector<std::string> drives = CheckedTexts(input.drives);
  // False for every folder when no drive is checked.
  auto on_checked_drive = [&](const std::string& folder) {
    for (const std::string& d : drives) {
      if (LiesOnDrive(folder, d)) return true;
    }
    return false;
  };
  settings.IncludedFolders.clear();
  for (const std::string& folder : CheckedTexts(input.included_folders)) {
    switch (input.included_folders_mode) {
      case TIncludedFoldersMode::kOnlyFoldersNamed:
        // The drives themselves aren't roots in this mode; their check marks only filter the named
        // folders, unless the option to include folders on unchecked drives is set.
        if (on_checked_drive(folder) || input.included_folders_unchecked) {
          settings.IncludedFolders.push_back(folder);
        }
        break;
      case TIncludedFoldersMode::kAlsoFoldersNamed:
        // A folder on a checked drive is left out because that drive becomes a root itself.
        if (!on_checked_drive(folder)) settings.IncludedFolders.push_back(folder);
        break;
      case TIncludedFoldersMode::kAllFolders:
        break;
    }
  }

  // 9.
  if (input.included_files_mode == TIncludedFilesMode::kFilesNamed) {
    settings.IncludedFiles = CheckedTexts(input.included_files);
  } else {
    settings.IncludedFiles = {"*.*", "*"};
  }

  // 10. Rescan: the list's files that still exist.
  settings.RescanMode = input.rescan;
  // Emptied without a rescan too, so that settings used before carry no old paths over.
  settings.RescanFiles.clear();
  if (input.rescan) {
    if (hooks.begin) hooks.begin(tid::kCollectingListFiles);
    const size_t rows = input.rescan_rows.size();
    for (size_t r = 0; r < rows; ++r) {
      if (hooks.progress) {
        // One row gives 0 and shows no percentage; with 101 rows, row index 50 shows 50 percent.
        const double denominator = static_cast<double>(rows) - 1;
        if (denominator > 0) {
          hooks.progress(FormatPercent(true, 1, static_cast<double>(r) / denominator * 100));
        }
      }
      if (hooks.aborted && hooks.aborted()) {
        if (hooks.end) hooks.end();
        return false;
      }
      const std::string& path = input.rescan_rows[r];
      if (path.empty() || path == kGroupSeparatorText) continue;
      struct stat st {};
      // lstat looks at the entry itself, so a symbolic link stays in the list even when its target
      // is gone.
      if (::lstat(path.c_str(), &st) != 0) continue;
      settings.RescanFiles.push_back(path);
    }
    if (hooks.progress) hooks.progress(QString());
    // A rescan drops the folder lists and file masks taken over above; the criteria and attribute
    // filters stay.
    settings.ExcludedFolders.clear();
    settings.ExcludedFiles.clear();
    settings.IncludedFolders.clear();
    settings.IncludedFiles = {"*.*", "*"};
  }

  // 11.
  settings.ActiveComparers =
      input.criteria.UseScanPlugins ? input.active_comparers : std::vector<TComparer*>{};
  // 12.
  if (hooks.end) hooks.end();

  // 13. Roots.
  settings.Roots.clear();
  // The roots are the drives alone for all folders, the drives followed by the chosen folders for
  // "also", and the chosen folders alone for "only".
  if (input.included_folders_mode != TIncludedFoldersMode::kOnlyFoldersNamed) {
    settings.Roots = drives;
  }
  if (input.included_folders_mode != TIncludedFoldersMode::kAllFolders) {
    settings.Roots.insert(settings.Roots.end(), settings.IncludedFolders.begin(),
                          settings.IncludedFolders.end());
  }
  // 14.
  return PruneNestedRoots(settings.Roots, hooks, settings.ResolveShortcutsScan);
}

}  // namespace twinbane
