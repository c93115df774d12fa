#include "cli/cli_scan.h"

#include <atomic>
#include <thread>

#include "cli/cli_signals.h"
#include "engine/scan_thread.h"
#include "i18n/string_table.h"
#include "i18n/text_ids.h"
#include "platform/file_names.h"
#include "platform/file_ops.h"

namespace twinbane {

namespace {

std::vector<TCheckedItem> Checked(const std::vector<std::string>& texts) {
  std::vector<TCheckedItem> items;
  items.reserve(texts.size());
  for (const std::string& t : texts) items.push_back({t, true});
  return items;
}

}  // namespace

TScanInput ScanInputFromOptions(const TCliOptions& options, bool files_only) {
  const TDupFilesSettings& s = options.settings;
  TScanInput input;
  input.criteria = s;
  // The priority box lists "Real-time" first and "Idle" last.
  input.priority_index = 6 - static_cast<int>(s.Priority);

  input.attr_read_only = AttrStateFromFilter(s.AttrReadOnly);
  input.attr_hidden = AttrStateFromFilter(s.AttrHidden);
  input.attr_system = AttrStateFromFilter(s.AttrSystem);
  input.attr_archive = AttrStateFromFilter(s.AttrArchive);
  input.folder_read_only = AttrStateFromFilter(s.FolderReadOnly);
  input.folder_hidden = AttrStateFromFilter(s.FolderHidden);
  input.folder_system = AttrStateFromFilter(s.FolderSystem);
  input.folder_archive = AttrStateFromFilter(s.FolderArchive);

  const TDupFilesSettings defaults;
  if (s.IncludedFiles == defaults.IncludedFiles) {
    input.included_files_mode = TIncludedFilesMode::kAllFiles;
  } else {
    input.included_files_mode = TIncludedFilesMode::kFilesNamed;
    input.included_files = Checked(s.IncludedFiles);
  }
  input.exclude_files = true;
  input.excluded_files = Checked(s.ExcludedFiles);
  input.excluded_folders = Checked(s.ExcludedFolders);

  if (files_only) {
    input.rescan = true;
    // A file is named by its path alone ("--no-subfolders" concerns folders).
    for (const std::string& item : options.paths) {
      input.rescan_rows.push_back(item.substr(0, item.find('|')));
    }
  } else {
    // Only the named folders, whatever drives there are.
    input.included_folders_mode = TIncludedFoldersMode::kOnlyFoldersNamed;
    input.included_folders_unchecked = true;
    input.included_folders = Checked(options.paths);
  }
  return input;
}

bool PrepareCliSettings(const TCliOptions& options, bool files_only, TDupFilesSettings& settings) {
  if (!PrepareScanSettings(ScanInputFromOptions(options, files_only), settings)) return false;
  settings.UseHashCache = options.settings.UseHashCache;
  settings.HashCacheFile = options.settings.HashCacheFile;
  if (files_only) {
    // Named files are examined like the files of a list, but the name masks the
    // user gave still apply.
    settings.IncludedFiles = options.settings.IncludedFiles;
    settings.ExcludedFiles = options.settings.ExcludedFiles;
    if (settings.ResolveShortcutsScan) {
      // A list's rescan never follows links; a link named here is followed as asked,
      // to the file it names (a broken one adds nothing).
      std::vector<std::string> files;
      for (const std::string& f : settings.RescanFiles) {
        const QString path = PathFromBytes(f);
        if (!IsSymbolicLink(path)) {
          files.push_back(f);
          continue;
        }
        const QString target = ResolveShortcut(path);
        if (!target.isEmpty()) files.push_back(PathToStdString(target));
      }
      settings.RescanFiles = std::move(files);
    }
  }
  return true;
}

bool RunCliScan(const TCliOptions& options, bool files_only, TEngineState& state,
                TScanReporter& reporter, TInterruptPipe& interrupt) {
  state.ScanMessage = PathToStdString(Text(tid::kScanInterrupted));
  if (!PrepareCliSettings(options, files_only, state.ScanSettings)) return false;
  // The scan runs in this thread (nothing else is to be done meanwhile); a watcher
  // turns an interrupt into the stop request, as the Stop command does.
  TScanControl control;
  std::atomic<bool> done{false};
  std::thread watcher([&] {
    while (!done.load()) {
      if (interrupt.Wait(-1)) {
        control.RequestStop();
        return;
      }
    }
  });
  ApplyThreadPriority(0, state.ScanSettings.Priority);
  RunScan(state, reporter, control);
  done = true;
  interrupt.Wake();
  watcher.join();
  return true;
}

}  // namespace twinbane
