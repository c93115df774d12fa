#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace twinbane {

class TComparer;

// What makes two files duplicates, and the size limits. Kept as a nested record
// because the settings store and the settings files read and write it as one block.
struct TDupCriteria {
  bool SameTime = true;
  bool SameName = true;
  bool SameSize = true;
  bool SameType = false;
  bool SameContent = false;
  bool QuickCompare = true;
  bool IgnoreExt = false;
  bool SimilarName = false;
  bool SimilarNameIgnoreExt = true;
  bool UseScanPlugins = false;
  bool IgnoreExactNames = false;
  int32_t SimilarNameValue = 80;  // percent, 0..100
  std::vector<std::string> SameTypeList = {"*.jpg *.jpe *.jpeg", "*.bmp *.wbmp"};
  double Match = 100;  // content threshold in percent
  bool SkipZeroLens = true;
  int32_t Compare = 0;  // 0 = from the beginning, 1 = from the end
  bool LessChecked = false;
  bool MoreChecked = false;
  int64_t LessBytes = 0;  // upper size limit, inclusive
  int64_t MoreBytes = 0;  // lower size limit, inclusive
  bool DifferChecked = false;
  int64_t DifferBytes = 0;
  bool Truncate32000 = false;  // only ever on for the old 16-bit list controls
  bool ResolveShortcutsScan = false;
};

// Everything the scanning thread reads. Filled at scan start; the thread writes
// only ScanInterrupted.
struct TDupFilesSettings : TDupCriteria {
  int32_t RemovalMode = 0;
  bool ConfirmRemoval = true;
  std::vector<std::string> ExcludedFiles;
  std::vector<std::string> ExcludedFolders;
  std::vector<std::string> IncludedFiles = {"*.*", "*"};
  std::vector<std::string> IncludedFolders;
  uint8_t Priority = 3;  // 0 idle .. 3 normal .. 6 time-critical
  int32_t AttrReadOnly = -1;  // 0 = must not have, 1 = must have, -1 = either
  int32_t AttrHidden = -1;
  int32_t AttrSystem = -1;
  int32_t AttrArchive = -1;
  int32_t FolderReadOnly = -1;
  int32_t FolderHidden = -1;
  int32_t FolderSystem = -1;
  int32_t FolderArchive = -1;
  int32_t BufferSize = 4096;
  // Comparer passes, in this order (not owned: the plug-in loader keeps them).
  std::vector<TComparer*> ActiveComparers;
  std::vector<std::string> Roots;
  bool ScanInterrupted = false;
  bool RescanMode = false;
  std::vector<std::string> RescanFiles;
  // Keep the digests of the files read for exact content comparisons between scans,
  // and sort unchanged files by them without reading them again. HashCacheFile empty:
  // the default database of the cache folder.
  bool UseHashCache = false;
  std::string HashCacheFile;
};

}  // namespace twinbane
