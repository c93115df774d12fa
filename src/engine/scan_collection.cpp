#include "engine/scan_engine.h"

#include <sys/stat.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <exception>
#include <limits>
#include <thread>

#include "engine/parallel_walk.h"
#include "i18n/string_table.h"
#include "i18n/text_ids.h"
#include "platform/file_names.h"
#include "platform/file_ops.h"
#include "text/log_lines.h"
#include "text/number_texts.h"
#include "text/path_items.h"

// Collection: the walk over the folders of the scan, the files named one by one, the
// followed links and the rescan list, with the filters that decide which files count.

namespace twinbane {

namespace {

// 0: the object must not have the bit, 1: it must have it, -1: either.
inline bool AttrFilterPasses(int32_t filter, int32_t attr, int32_t bit) {
  if (filter == 0) return (attr & bit) == 0;
  if (filter == 1) return (attr & bit) != 0;
  return true;
}

}  // namespace

void TScanEngine::Collect() {
  state_.FoundFiles.clear();
  state_.SkippedLinks.clear();
  visited_.clear();
  // Without links followed a walk enters every folder once (by its identity) and so
  // meets every entry once; only files that come in by path can repeat one.
  track_entries_ = settings_.RescanMode || settings_.ResolveShortcutsScan;
  seen_entries_.clear();
  found_text_ = Text(tid::kFilesFound);
  keep_walk_keys_ = settings_.UseHashCache && ExactContentPass();
  walk_keys_.clear();
  walk_started_ns_ = WallClockNs();
  walk_first_blocks_ = WalkReadsFirstBlocks();
  first_digests_.clear();
  first_known_.clear();

  included_masks_.clear();
  for (const std::string& m : settings_.IncludedFiles) {
    if (!m.empty()) included_masks_.emplace_back(PathFromBytes(m));
  }
  excluded_masks_.clear();
  for (const std::string& m : settings_.ExcludedFiles) {
    if (!m.empty()) excluded_masks_.emplace_back(PathFromBytes(m));
  }
  excluded_folders_.clear();
  for (const std::string& e : settings_.ExcludedFolders) {
    const QString item = PathFromBytes(e);
    const QString path = ItemPath(item);
    if (path.isEmpty()) continue;
    excluded_folders_.push_back({PathToStdString(WithTrailingSeparator(path)), HasSubfolders(item),
                                 path.startsWith(QLatin1Char('/'))});
  }

  if (settings_.RescanMode) {
    for (const std::string& f : settings_.RescanFiles) {
      if (Stopped()) break;
      if (!f.empty()) CollectPath(f, true);
    }
  } else {
    for (const std::string& r : settings_.Roots) {
      if (Stopped()) break;
      if (!r.empty()) CollectPath(r, false);
    }
  }
  visited_.clear();
  seen_entries_ = {};
  state_.FoundFiles.ForgetFolderLookup();

  status_.SetStatus(kPanelCounts, FormatText(found_text_, {FormatSize(state_.FilesFoundCounter)}),
                    false);
  status_.SetStatus(kPanelPhase, Text(tid::kCollectionFinished) + QLatin1Char('.'), false);
  status_.LogFromThread(FormatText(Text(tid::kFilesCollected), {FormatSize(state_.FoundCount())}));
}

bool TScanEngine::FolderVisited(const TFolderId& id) { return !visited_.insert(id); }

bool TScanEngine::ExactContentPass() const {
  return settings_.SameContent && settings_.Match >= 100 && settings_.Compare == 0;
}

bool TScanEngine::WalkReadsFirstBlocks() const {
  const auto& s = settings_;
  if (!content_hooks_.first_blocks_in_walk || !ExactContentPass() || s.UseHashCache) return false;
  // Passes before the content pass narrow its sets: most files would then be read for
  // nothing.
  if (s.SameName || s.SameTime || s.SameType || s.SimilarName || !s.ActiveComparers.empty()) {
    return false;
  }
  return !(s.DifferChecked && s.DifferBytes < 0);  // else no pair is ever compared
}

int TScanEngine::ExcludedFolderState(const std::string& folder) const {
  int state = 0;
  for (const TExcludedFolder& e : excluded_folders_) {
    size_t at;
    if (e.absolute) {
      // An absolute entry covers its folder and what lies below it.
      if (folder.compare(0, e.path.size(), e.path) != 0) continue;
      at = 0;
    } else {
      at = folder.find(e.path);
      if (at == std::string::npos) continue;
    }
    if (e.subfolders) return 2;
    if (folder.find('/', at + e.path.size()) == std::string::npos) state = 1;
  }
  return state;
}

bool TScanEngine::FileAccepted(std::string_view name, int64_t size, int32_t attr) const {
  bool included = false;
  for (const TFileMask& m : included_masks_) {
    if (m.MatchesUtf8(name)) {
      included = true;
      break;
    }
  }
  if (!included) return false;
  for (const TFileMask& m : excluded_masks_) {
    if (m.MatchesUtf8(name)) return false;
  }
  if (!AttrFilterPasses(settings_.AttrReadOnly, attr, kAttrReadOnly)) return false;
  if (!AttrFilterPasses(settings_.AttrSystem, attr, kAttrSystem)) return false;
  if (!AttrFilterPasses(settings_.AttrArchive, attr, kAttrArchive)) return false;
  if (!AttrFilterPasses(settings_.AttrHidden, attr, kAttrHidden)) return false;
  if (settings_.SkipZeroLens && size == 0) return false;
  if (settings_.MoreChecked && size < settings_.MoreBytes) return false;
  if (settings_.LessChecked && size > settings_.LessBytes) return false;
  return true;
}

bool TScanEngine::AcceptFile(const TListedEntry& entry, TDosTimePacker& packer,
                             TFoundFile& record) const {
  const int32_t attr = AttrFromMode(entry.mode, entry.name);
  if (!FileAccepted(entry.name, entry.size, attr)) return false;
  record.Size = entry.size;
  record.Attr = static_cast<uint8_t>(attr);
  record.Time = packer.Pack(entry.mtime);
  return true;
}

void TScanEngine::KeepFile(TFoundFile record, const std::string& folder, uint32_t& folder_index,
                           std::string_view name, const TEntryId& id, const TWalkKey* key,
                           const uint64_t* first_digest) {
  record.Match = 0;
  if (keep_walk_keys_) {
    if (walk_keys_.size() >= std::numeric_limits<uint32_t>::max()) {
      keep_walk_keys_ = false;
      std::vector<TWalkKey>().swap(walk_keys_);
    }
    record.Seq = static_cast<uint32_t>(walk_keys_.size());
  } else {
    // The walk's order, in which the content pass reads the files' first blocks.
    record.Seq = static_cast<uint32_t>(state_.FoundFiles.size());
  }
  // The folder's path is kept once, with the first of its files that counts. Only
  // files that come in by path can meet a folder that is in the table already.
  if (folder_index == kNoFolder) {
    folder_index = state_.FoundFiles.AddFolder(folder, track_entries_);
  }
  const bool added = AddFoundFile(record, folder_index, name, id);
  if (keep_walk_keys_ && added && key != nullptr) walk_keys_.push_back(*key);
  if (walk_first_blocks_ && added) {
    first_digests_.push_back(first_digest != nullptr ? *first_digest : 0);
    first_known_.push_back(first_digest != nullptr);
  }
  ++state_.FilesFoundCounter;
}

void TScanEngine::ShowFoundCount(int64_t count) {
  if (status_.Due(kPanelCounts)) {
    status_.SetStatus(kPanelCounts, FormatText(found_text_, {FormatSize(count)}), true);
  }
}

void TScanEngine::ShowWalkedFolder(const std::string& folder) {
  if (status_.Due(kPanelProgress)) {
    status_.SetStatus(kPanelProgress, DisplayPath(PathFromBytes(folder)), true);
  }
}

void TScanEngine::CollectFile(const std::string& folder, uint32_t& folder_index,
                              const TFolderId& folder_id, const TListedEntry& entry,
                              bool files_excluded_here) {
  if (files_excluded_here) return;
  TFoundFile r;
  if (!AcceptFile(entry, time_packer_, r)) return;
  TEntryId id;
  if (track_entries_) {
    id = {folder_id.dev, folder_id.ino, entry.dev, entry.ino,
          std::hash<std::string_view>()(entry.name)};
  }
  const TWalkKey key{KeyDevice(entry.dev), static_cast<uint64_t>(entry.ino), entry.mtime_ns,
                     entry.ctime_ns};
  KeepFile(r, folder, folder_index, entry.name, id, &key);
  ShowFoundCount(state_.FilesFoundCounter);
}

bool TScanEngine::AddFoundFile(const TFoundFile& record, uint32_t folder, std::string_view name,
                               const TEntryId& entry) {
  // The same entry may come in again under another path (a followed link to a file
  // the walk lists as well, a folder reached through a link, a file named twice); a
  // second record would list the file as its own duplicate.
  if (track_entries_ && !seen_entries_.insert(entry).second) return false;
  state_.FoundFiles.Add(record, folder, name);
  return true;
}

void TScanEngine::FollowLink(const std::string& path, bool recurse) {
  QString target;
  try {
    target = ResolveShortcut(PathFromBytes(path));
  } catch (const std::exception& e) {
    WriteDebugLog(QString::fromUtf8(e.what()));
    return;
  }
  if (target.isEmpty()) return;
  // The target is a canonical path, taken as it stands (never as a path item).
  const std::string exact = PathToStdString(target);
  if (IsFolder(target)) {
    CollectFolderAt(exact, recurse);
  } else {
    CollectFileAt(exact);
  }
}

void TScanEngine::SkipLink(const std::string& path) { state_.SkippedLinks.push_back(path); }

void TScanEngine::CollectPath(const std::string& item, bool file_mode) {
  if (Stopped()) return;
  if (file_mode) {
    CollectFileAt(item);
    return;
  }
  const QString qitem = PathFromBytes(item).trimmed();
  const bool recurse = HasSubfolders(qitem);
  std::string path = PathToStdString(ItemPath(qitem));
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (path.empty()) return;
  if (IsSymbolicLink(path)) {
    if (settings_.ResolveShortcutsScan) {
      FollowLink(path, recurse);
    } else {
      SkipLink(path);
    }
    return;
  }
  CollectFolderAt(path, recurse);
}

void TScanEngine::CollectFolderAt(const std::string& path, bool recurse) {
  if (Stopped()) return;
  std::string folder = path;
  if (folder.empty()) return;
  if (folder.back() != '/') folder += '/';
  TFolderId id;
  if (!OpenableWalkRoot(folder, id)) return;
  if (FolderVisited(id)) return;
  // Files that come in by path more than once are only told apart in walk order.
  if (!track_entries_ && WalkFolderInParallel(folder, recurse, id)) return;
  WalkFolder(folder, recurse, id.dev, id);
}

bool TScanEngine::WalkFolderInParallel(const std::string& folder, bool recurse,
                                       const TFolderId& id) {
  const unsigned threads =
      walk_threads_ != 0 ? walk_threads_ : std::max(1u, std::thread::hardware_concurrency());
  if (threads < 2) return false;
  if (walk_packers_.size() < threads) walk_packers_.resize(threads);
  TParallelWalk::TRules rules;
  rules.excluded_state = [this](const std::string& f) { return ExcludedFolderState(f); };
  rules.enters = [this](const TListedEntry& e, bool r) { return EntersFolder(e, r); };
  rules.accepts = [this](unsigned thread, const TListedEntry& e, TFoundFile& r) {
    return AcceptFile(e, walk_packers_[thread], r);
  };
  rules.visited = &visited_;
  rules.progress = [this](const std::string& f, uint64_t files) {
    ShowWalkedFolder(f);
    ShowFoundCount(state_.FilesFoundCounter + static_cast<int64_t>(files));
  };
  TParallelWalk walk(std::move(rules), control_, threads, keep_walk_keys_, walk_first_blocks_);
  if (!walk.Walk(folder, recurse, id.dev, settings_.Priority)) return false;
  static_assert(TParallelWalk::kNoSlot == kNoFolder, "a folder's slot is its index");
  if (walk_first_blocks_) {
    first_digests_.reserve(first_digests_.size() + walk.FileCount());
    first_known_.reserve(first_known_.size() + walk.FileCount());
  }
  walk.Deliver([this](const std::string& path, uint32_t& slot, const TFoundFile& found,
                      std::string_view name, const TWalkKey* key, const uint64_t* first_digest) {
    KeepFile(found, path, slot, name, TEntryId(), key, first_digest);
  });
  // The smaller set goes into the larger one (mostly the walk's, with every folder of
  // the tree, while the scan's holds the roots).
  TFolderIdSet entered = walk.TakeEntered();
  visited_.merge(entered);
  walk.Release();
#ifdef __GLIBC__
  // The memory the walk's threads freed goes back to the system before the passes
  // need theirs.
  malloc_trim(0);
#endif
  return true;
}

void TScanEngine::CollectFileAt(const std::string& path) {
  if (Stopped()) return;
  // The name is looked up as it is written: "a[1].txt" names that file only.
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return;
  const std::string folder = path.substr(0, slash + 1);
  const std::string name = path.substr(slash + 1);
  if (name.empty()) return;
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
  const TFolderId folder_id{st.st_dev, st.st_ino};
  const int excluded = ExcludedFolderState(folder);
  if (excluded == 2) return;
  ShowWalkedFolder(folder);
  TListedEntry e;
  if (!StatEntry(path, e, false)) return;
  e.name = name;
  if (Stopped()) return;
  // A folder is never entered here; a link is never collected as a file.
  if (e.kind == TListedEntry::TKind::kFile) {
    uint32_t folder_index = kNoFolder;
    CollectFile(folder, folder_index, folder_id, e, excluded == 1);
  } else if (e.kind == TListedEntry::TKind::kLink) {
    if (settings_.ResolveShortcutsScan && !settings_.RescanMode) {
      FollowLink(path, true);
    } else {
      SkipLink(path);
    }
  }
}

bool TScanEngine::EntersFolder(const TListedEntry& e, bool recurse) const {
  if (settings_.RescanMode || !recurse) return false;
  const int32_t attr = AttrFromMode(e.mode, e.name);
  return AttrFilterPasses(settings_.FolderReadOnly, attr, kAttrReadOnly) &&
         AttrFilterPasses(settings_.FolderHidden, attr, kAttrHidden) &&
         AttrFilterPasses(settings_.FolderSystem, attr, kAttrSystem) &&
         AttrFilterPasses(settings_.FolderArchive, attr, kAttrArchive);
}

void TScanEngine::WalkFolder(const std::string& folder, bool recurse, dev_t device,
                             const TFolderId& id) {
  if (Stopped()) return;
  const int excluded = ExcludedFolderState(folder);
  if (excluded == 2) return;
  ShowWalkedFolder(folder);
  std::vector<TListedEntry> entries;
  if (!ListFolder(folder, entries, nullptr)) return;
  std::string sub;
  uint32_t folder_index = kNoFolder;
  for (const TListedEntry& e : entries) {
    if (Stopped()) return;
    switch (e.kind) {
      case TListedEntry::TKind::kFolder: {
        if (!EntersFolder(e, recurse)) break;
        // A mount point inside the walk is a drive of its own.
        if (e.dev != device) break;
        const TFolderId sub_id{e.dev, e.ino};
        if (FolderVisited(sub_id)) break;
        sub = folder;
        sub += e.name;
        sub += '/';
        WalkFolder(sub, true, device, sub_id);
        break;
      }
      case TListedEntry::TKind::kLink:
        if (settings_.ResolveShortcutsScan && !settings_.RescanMode) {
          FollowLink(folder + e.name, true);
        }
        break;
      case TListedEntry::TKind::kFile:
        CollectFile(folder, folder_index, id, e, excluded == 1);
        break;
      case TListedEntry::TKind::kOther:
        break;
    }
  }
}

}  // namespace twinbane
