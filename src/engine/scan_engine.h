#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/content_compare.h"
#include "engine/engine_state.h"
#include "engine/scan_control.h"
#include "engine/scan_reporter.h"
#include "engine/scan_status.h"
#include "platform/file_attrs.h"
#include "platform/folder_id_set.h"
#include "platform/fs_walk.h"
#include "text/file_mask.h"

namespace twinbane {

// One scan over a TEngineState: collection, the grouping passes and the result
// records. Run() is the whole body of the scanning thread; the other public
// operations are its phases, open for tests. The content pass calls content_hooks
// (for tests and tools) as it goes.
class TScanEngine {
 public:
  TScanEngine(TEngineState& state, TScanReporter& reporter, TScanControl& control,
              TScanClock clock = SteadyScanClock(), TContentHooks content_hooks = {});
  ~TScanEngine();

  // Collects, groups and builds the result, then sets ScanFinished as its last action.
  void Run();

  // Phases.
  void Collect();
  void InitGroups();    // ResultFiles := one "GroupEnd", every group id := 1
  void RunPasses();     // every enabled pass in its fixed order, with phase texts
  void FinishResult();  // result building and the end of the scan, ScanFinished excepted

  // Single passes (for tests and tools).
  void RunNamePass();
  void RunTimePass();
  void RunSizePass();
  void RunTypePass();
  void RunSimilarNamePass();
  void RunComparerPass(class TComparer& comparer);
  void RunContentPass();

  void BuildResult();
  void IsolateRest(int64_t position);

  // The identity of a directory entry: the folder that holds it, its name, and the
  // file it names. Two hard links are two entries (and two records); one entry reached
  // under two spellings (through a linked folder, a followed link, a path written
  // another way) is one entry, and is collected once.
  struct TEntryId {
    dev_t folder_dev = 0;
    ino_t folder_ino = 0;
    dev_t file_dev = 0;
    ino_t file_ino = 0;
    size_t name_hash = 0;
    bool operator==(const TEntryId& o) const {
      return folder_dev == o.folder_dev && folder_ino == o.folder_ino && file_dev == o.file_dev &&
             file_ino == o.file_ino && name_hash == o.name_hash;
    }
  };
  struct TEntryIdHash {
    size_t operator()(const TEntryId& id) const {
      uint64_t h = static_cast<uint64_t>(id.file_ino) * 0x9E3779B97F4A7C15ull;
      h ^= static_cast<uint64_t>(id.folder_ino) + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
      h ^= static_cast<uint64_t>(id.name_hash) + (h << 6) + (h >> 2);
      return static_cast<size_t>(h ^ static_cast<uint64_t>(id.file_dev) ^
                                 (static_cast<uint64_t>(id.folder_dev) << 1));
    }
  };

  // Collection pieces.
  // Folder mode: item is a path list item ("path|NoSubfolders"), walked as a folder.
  // File mode: item is the exact path of one file (never a mask, never trimmed).
  // A path that is itself a symbolic link is followed when links are followed (outside
  // a rescan); otherwise it is skipped and listed in SkippedLinks of the state.
  void CollectPath(const std::string& item, bool file_mode);
  // Appends the record (in the folder of that index, under that name) unless its entry
  // was collected before (checked whenever files can come in by path: in a rescan and
  // with links followed). True when it was appended.
  bool AddFoundFile(const TFoundFile& record, uint32_t folder, std::string_view name,
                    const TEntryId& entry);

  // How many threads walk a folder's tree (0: one per processor; 1: the scan's own
  // thread alone). Several are used when links are not followed and outside a rescan;
  // the collected records and their order are the same either way.
  void SetWalkThreads(unsigned threads) { walk_threads_ = threads; }

  int64_t CurrentPosition() const { return current_position_; }
  TScanStatus& Status() { return status_; }
  // Number of enabled passes and how many of them are still to run.
  int TotalSteps() const { return total_steps_; }
  int RemainingSteps() const { return remaining_steps_; }

 private:
  struct TSortEntry {
    int64_t key;
    uint32_t index;  // the record's offset in the sorted range before the sort
  };
  struct TNameSortEntry {
    uint64_t bytes[3];  // the name's first 24 bytes, eight at a time, big-endian
    uint32_t index;
    uint32_t size;  // the name's length
  };
  // A lower-cased name for the name pass: the record's own name where lower-casing
  // leaves it as it is, else a lower-cased copy.
  struct TNameKey {
    const char* data = nullptr;
    uint32_t size = 0;
    std::string_view View() const { return {data, size}; }
  };
  enum class TSortKey { kName, kTime, kSize };

  bool Stopped() { return control_.Stopped(); }
  int64_t NewGroupId() { return ++state_.NextGroupId; }

  // Collection.
  struct TWalkContext;
  void WalkFolder(const std::string& folder, bool recurse, dev_t device, const TFolderId& id);
  // The same on several threads; false when the tree has to be walked on one.
  bool WalkFolderInParallel(const std::string& folder, bool recurse, const TFolderId& id);
  void CollectFolderAt(const std::string& path, bool recurse);
  void CollectFileAt(const std::string& path);
  // folder_index is the folder's index in the found files, kNoFolder until its first
  // file is kept.
  static constexpr uint32_t kNoFolder = UINT32_MAX;
  void CollectFile(const std::string& folder, uint32_t& folder_index, const TFolderId& folder_id,
                   const TListedEntry& entry, bool files_excluded_here);
  // Whether a listed file counts, with the record's size, attributes and time filled
  // (packer: the calling thread's).
  bool AcceptFile(const TListedEntry& entry, TDosTimePacker& packer, TFoundFile& record) const;
  // Appends an accepted file in walk order: its sequence number, its folder (added at
  // its first file), its entry (see AddFoundFile), its walk key (for the hash cache;
  // may be null when none is kept) and its first-block digest (null when the walk read
  // none).
  void KeepFile(TFoundFile record, const std::string& folder, uint32_t& folder_index,
                std::string_view name, const TEntryId& id, const TWalkKey* key,
                const uint64_t* first_digest = nullptr);
  void ShowFoundCount(int64_t count);
  void ShowWalkedFolder(const std::string& folder);
  void FollowLink(const std::string& path, bool recurse);
  void SkipLink(const std::string& path);
  bool FolderVisited(const TFolderId& id);
  // Whether the content pass runs and asks every pair for equal bytes from the
  // beginning: the only pass first-block digests may decide.
  bool ExactContentPass() const;
  // Whether the walk reads the first block of each file it lists (when in memory): only
  // for a content pass that will read the first block of every file with a size of
  // another (exact, from the beginning, no pass that narrows the sets before it) and
  // that no hash cache may spare the reading.
  bool WalkReadsFirstBlocks() const;
  bool FileAccepted(std::string_view name, int64_t size, int32_t attr) const;
  bool EntersFolder(const TListedEntry& entry, bool recurse) const;
  int ExcludedFolderState(const std::string& folder) const;  // 0 none, 1 files only, 2 all

  // Passes.
  // With presorted, the groups were sorted by SortGroups before.
  template <typename TSplit>
  void RunPass(TSortKey key, TSplit&& split, bool presorted = false);
  // Sorts every group by the key; false when stopped or failed.
  bool SortGroups(TSortKey key, bool show_progress);
  void SortRange(int64_t lo, int64_t hi, TSortKey key, bool show_progress);
  // The quicksort of SortRange over its entries; true when an entry moved.
  template <typename TEntry, typename TLess>
  bool SortEntries(std::vector<TEntry>& entries, TLess&& less, bool show_progress);
  // Moves the records of a sorted range (and their name keys) into the entries' order;
  // the entries' indexes are used up on the way.
  template <typename TEntry>
  void ApplyOrder(int64_t lo, std::vector<TEntry>& entries, bool name_keys);
  // cheap_equal: equal takes nanoseconds (it compares fields of the records); the
  // progress is then looked at every so many records rather than at each.
  template <typename TEqual>
  void SortedSplit(int64_t first, int64_t last, TEqual&& equal, bool cheap_equal = false);
  // ensure_through(position), when given, makes the records up to the position ready
  // to move before a leader's members are moved (false when the scan was stopped
  // first); the content pass reads its sets ahead this way.
  template <typename TRelated, typename TSwapAux>
  void ClusterSplit(int64_t first, int64_t last, TRelated&& related, TSwapAux&& swap_aux,
                    const std::function<bool(int64_t)>& ensure_through = {});
  // The cluster split for a relation that is equality of a key (keys[p - first]),
  // with the same leaders, order, ids and relation calls for members as the general
  // form, in O(n log n). keys_for(from) fills the keys of a run of positions from
  // `from` on whose keys occur nowhere else in the group and returns the run's last
  // position, or -1 when the scan was stopped; runs are asked for as the leaders reach
  // them.
  template <typename TKeysFor, typename TRelated, typename TSwapAux>
  void ClusterSplitByKey(int64_t first, int64_t last, std::vector<int64_t>& keys,
                         TKeysFor&& keys_for, TRelated&& related, TSwapAux&& swap_aux);
  void SortedSplitLiteral(int64_t first, int64_t last,
                          const std::function<bool(int64_t, int64_t)>& equal);
  void ShowProgress(int64_t position) { status_.ShowProgress(position, state_.FoundCount()); }
  void RunStep(const QString& text, const std::function<void()>& pass);
  static QString Dots(int text_id);  // the text followed by "..."

  TEngineState& state_;
  TDupFilesSettings& settings_;
  TScanControl& control_;
  TScanStatus status_;
  TScanClock clock_;
  const TContentHooks content_hooks_;

  // Collection state.
  std::vector<TFileMask> included_masks_;
  std::vector<TFileMask> excluded_masks_;
  bool all_files_included_ = false;
  struct TExcludedFolder {
    std::string path;  // with trailing "/"
    bool subfolders;
    bool absolute;
  };
  std::vector<TExcludedFolder> excluded_folders_;
  TFolderIdSet visited_;
  // Entries collected so far, while files can come in by path (see AddFoundFile).
  bool track_entries_ = false;
  std::unordered_set<TEntryId, TEntryIdHash> seen_entries_;
  TDosTimePacker time_packer_;
  unsigned walk_threads_ = 0;
  std::vector<TDosTimePacker> walk_packers_;  // one for each walking thread
  // The status of every collected file (by TDupFile::Seq) when the content pass will
  // use the hash cache: read again for each file otherwise.
  bool keep_walk_keys_ = false;
  std::vector<TWalkKey> walk_keys_;
  int64_t walk_started_ns_ = 0;
  // With the walk reading first blocks (see WalkReadsFirstBlocks): the first-block
  // digest of every collected file (by TDupFile::Seq) where the walk read one.
  bool walk_first_blocks_ = false;
  std::vector<uint64_t> first_digests_;
  std::vector<bool> first_known_;
  QString found_text_;  // text 134

  // Pass state.
  int64_t current_position_ = 0;
  int64_t sorted_leaves_ = 0;
  std::vector<TNameKey> name_keys_;  // during the name pass, moved with the records
  bool split_cut_ = false;           // the last split ended early at a stop
  std::vector<TSortEntry> sort_entries_;
  std::vector<TNameSortEntry> name_sort_entries_;
  std::vector<std::pair<int64_t, int64_t>> sort_stack_;
  std::vector<char> marks_;
  int total_steps_ = 0;
  int remaining_steps_ = 0;
};

}  // namespace twinbane
