#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/found_files.h"
#include "engine/hash_cache.h"
#include "engine/scan_control.h"
#include "platform/folder_id_set.h"
#include "platform/fs_walk.h"

namespace twinbane {

// Walks the tree below one folder on several threads and then gives its files in the
// order a depth-first walk on one thread meets them: a folder's entries in the order
// the file system lists them, each subfolder walked where it is listed.
//
// The threads take folders from a common stack, list each one with the status of its
// entries, and keep the files that count (as the rules decide) in arenas of their
// own; the calling thread is one of them. The order is put together afterwards, when
// the files are handed over.
//
// A folder reached twice inside the tree (a bind mount of a folder of the same file
// system below itself) makes the walk give up: on one thread, the first place in the
// walk's order names it, and which thread got there first says nothing of that. The
// caller then walks the tree on one thread.
class TParallelWalk {
 public:
  struct TRules {
    // 0: walk the folder, 1: walk its subfolders but take none of its files, 2: leave
    // it and everything below it out. Called from every thread.
    std::function<int(const std::string& folder)> excluded_state;
    // Whether a listed subfolder is entered (attributes, options); the file system
    // and the folders met before are checked here. Called from every thread.
    std::function<bool(const TListedEntry& entry, bool recurse)> enters;
    // Whether a listed file counts; fills the record's Size, Attr and Time. thread is
    // the walking thread's number (0 is the caller), for state of its own. Called
    // from every thread.
    std::function<bool(unsigned thread, const TListedEntry& entry, TFoundFile& record)> accepts;
    // Folders walked before this walk (by earlier roots): never entered again. Only
    // read while the walk runs.
    const TFolderIdSet* visited = nullptr;
    // Called on the calling thread after each folder it listed, with the number of
    // files counted so far by all threads.
    std::function<void(const std::string& folder, uint64_t files)> progress;
  };

  // threads: how many threads walk, the caller included (at least 1). keep_keys: keep
  // the walk's status key of every file (for the hash cache). first_blocks: each file
  // that counts is opened as it is listed, and the digest of its first block is kept
  // when that block is in the page cache already (see CachedFirstBlockDigest): a
  // content pass then needs no second lookup of the file to tell it apart. A block
  // that is not in memory is only asked for: the content pass reads it later, with
  // many reads at once, and by then it is often there.
  TParallelWalk(TRules rules, TScanControl& control, unsigned threads, bool keep_keys,
                bool first_blocks = false);
  ~TParallelWalk();
  TParallelWalk(const TParallelWalk&) = delete;
  TParallelWalk& operator=(const TParallelWalk&) = delete;

  // Walks the folder (with its trailing "/", already known to be a folder that may be
  // walked, and marked as visited by the caller). False when a folder was reached
  // twice: nothing is handed over then. A stop ends the walk early; what was listed
  // is handed over.
  bool Walk(const std::string& root, bool recurse, dev_t device, uint8_t priority);

  // Hands the files over in the walk's order. folder_slot is a number kept for the
  // folder across its files, kNoSlot before its first file; key is null without
  // keep_keys, first_digest null where no first block was read.
  static constexpr uint32_t kNoSlot = UINT32_MAX;
  using TDeliver =
      std::function<void(const std::string& folder, uint32_t& folder_slot, const TFoundFile& record,
                         std::string_view name, const TWalkKey* key, const uint64_t* first_digest)>;
  void Deliver(const TDeliver& deliver);

  // The files counted by all threads (so far while the walk runs).
  uint64_t FileCount() const { return files_.load(); }

  // Frees what the walk keeps (after Deliver).
  void Release();

  // The folders this walk entered below its root; moved out.
  TFolderIdSet TakeEntered() {
    TFolderIdSet entered;
    entered.swap(claimed_);
    return entered;
  }

 private:
  // One entry of a folder in a thread's arena: a file that counts, or the place of a
  // subfolder that is walked (child != kNoChild).
  static constexpr uint32_t kNoChild = UINT32_MAX;
  struct TItem {
    int64_t size;
    uint32_t name_at;  // in its block's names
    int32_t time;
    uint32_t child;
    uint16_t name_size;
    uint8_t attr;
    bool has_digest;  // its first-block digest is in its block's digests
  };
  static_assert(sizeof(TItem) == 24, "an entry waiting for its place stays at 24 bytes");
  struct TFolder {
    std::string path;  // with trailing "/"
    bool recurse = false;
    uint32_t arena = 0;  // the thread that listed it
    size_t first = 0;    // its items in that thread's arena
    size_t count = 0;
  };
  // A thread's items in blocks, each with the names (and keys) of its items. The
  // blocks are large enough to be mapped on their own, so that handing the files
  // over gives each block's memory back to the system as soon as its last item has
  // been handed over: the threads list in about the walk's order, and the records
  // handed over do not come on top of all the items.
  static constexpr size_t kBlockShift = 13;
  static constexpr size_t kBlockSize = size_t{1} << kBlockShift;
  struct TBlock {
    std::unique_ptr<TItem[]> items;
    std::unique_ptr<TWalkKey[]> keys;
    std::unique_ptr<uint64_t[]> digests;  // made with the first digest kept
    std::string names;
    size_t left = 0;  // items not handed over yet
  };
  // Each thread's arena on cache lines of its own: a count that one processor raises
  // for every file must not share its line with what the other one reads.
  struct alignas(64) TArena {
    std::vector<TBlock> blocks;
    size_t count = 0;
    TBlock& BlockOf(size_t i) { return blocks[i >> kBlockShift]; }
    TItem& operator[](size_t i) { return BlockOf(i).items[i & (kBlockSize - 1)]; }
    TWalkKey& Key(size_t i) { return BlockOf(i).keys[i & (kBlockSize - 1)]; }
    size_t Append(bool keys);
  };

  // What a thread keeps from one folder to the next.
  struct TSubfolder {
    std::string name;
    TFolderId id;
    size_t item = 0;
  };
  struct TScratch {
    std::vector<TSubfolder> subfolders;  // of the folder being listed, reused
    std::string path;                    // of the folder being listed
    std::string reported;                // the folder listed before, for the progress
  };
  void Work(unsigned thread);
  // Lists the folder (path in scratch) with the lock released; returns with it held,
  // the folder's items and subfolders published, and whether it was listed.
  bool ListFolder(unsigned thread, uint32_t folder, bool recurse, TScratch& scratch,
                  std::unique_lock<std::mutex>& lock);

  TRules rules_;
  TScanControl& control_;
  const unsigned threads_;
  const bool keep_keys_;
  const bool first_blocks_;
  dev_t device_ = 0;
  std::vector<TArena> arenas_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<TFolder> folders_;  // guarded by mutex_ while the walk runs
  std::vector<uint32_t> stack_;  // folders to list, the next one at the back
  unsigned busy_ = 0;            // threads listing a folder
  bool conflict_ = false;        // a folder reached twice
  TFolderIdSet claimed_;
  std::atomic<uint64_t> files_{0};
};

}  // namespace twinbane
