#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/dup_file.h"
#include "engine/dup_files_settings.h"
#include "engine/found_files.h"

namespace twinbane {

// The engine's scan state. The program has one; tests make as many as they like so
// that scans can run side by side. It belongs to the scanning thread from the start
// of a scan until ScanFinished is set; the main thread reads it only afterwards.
struct TEngineState {
  TDupFilesSettings ScanSettings;

  // FoundCount == FoundFiles.size(). The records of the duplicate groups are copied
  // into ResultFiles at the end of a scan; the found files stay until the hand-over
  // empties them.
  TFoundFiles FoundFiles;
  std::vector<TDupFile> ResultFiles;  // ResultCount == ResultFiles.size()
  std::vector<int64_t> GroupIds;  // one group id per found file
  int64_t NextGroupId = 0;

  // Files that passed the filters during collection (a repeated path included).
  int64_t FilesFoundCounter = 0;
  // Byte pairs compared by the content pass, and its speed in bytes per second.
  int64_t BytesCompared = 0;
  int64_t CompareSpeed = 0;

  std::atomic<bool> ScanFinished{true};
  std::string ScanMessage;
  // Roots and named files that are symbolic links and were skipped because links
  // are not followed (in a rescan they never are), in the order met; the window and
  // the command line tell the user at the end of the scan.
  std::vector<std::string> SkippedLinks;

  int64_t FoundCount() const { return static_cast<int64_t>(FoundFiles.size()); }
  int64_t ResultCount() const { return static_cast<int64_t>(ResultFiles.size()); }
};

}  // namespace twinbane
