#include "engine/parallel_walk.h"

#include <algorithm>
#include <exception>
#include <thread>

#include "engine/scan_thread.h"
#include "platform/plain_io.h"

namespace twinbane {

namespace {
// A stop is looked for every so many entries of a long listing.
constexpr size_t kStopCheckEvery = 1024;
// Room for the names of a block's items at first: most names are shorter than 20
// bytes, and a buffer this large is mapped on its own (see TBlock).
constexpr size_t kNamesReserve = 160 * 1024;
}  // namespace

size_t TParallelWalk::TArena::Append(bool keys) {
  if ((count & (kBlockSize - 1)) == 0) {
    TBlock block;
    block.items.reset(new TItem[kBlockSize]);
    if (keys) block.keys.reset(new TWalkKey[kBlockSize]);
    block.names.reserve(kNamesReserve);
    blocks.push_back(std::move(block));
  }
  return count++;
}

TParallelWalk::TParallelWalk(TRules rules, TScanControl& control, unsigned threads, bool keep_keys,
                             bool first_blocks)
    : rules_(std::move(rules)),
      control_(control),
      threads_(threads == 0 ? 1 : threads),
      keep_keys_(keep_keys),
      first_blocks_(first_blocks),
      arenas_(threads_) {}

TParallelWalk::~TParallelWalk() = default;

bool TParallelWalk::Walk(const std::string& root, bool recurse, dev_t device, uint8_t priority) {
  device_ = device;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    TFolder top;
    top.path = root;
    top.recurse = recurse;
    folders_.push_back(std::move(top));
    stack_.push_back(0);
  }
  std::exception_ptr failure;
  std::mutex failure_mutex;
  auto guarded = [&](unsigned thread) {
    try {
      Work(thread);
    } catch (...) {
      std::lock_guard<std::mutex> lock(failure_mutex);
      if (!failure) failure = std::current_exception();
      std::lock_guard<std::mutex> walk_lock(mutex_);
      conflict_ = true;  // the others give up too
      cv_.notify_all();
    }
  };
  std::vector<std::thread> others;
  others.reserve(threads_ - 1);
  try {
    for (unsigned t = 1; t < threads_; ++t) {
      others.emplace_back([&guarded, t, priority] {
        ApplyThreadPriority(0, priority);
        // It only lists folders and reads the files it lists (see UsePrivateFileTable);
        // the rules open nothing.
        UsePrivateFileTable();
        UsePrivateCredentials();
        guarded(t);
      });
    }
  } catch (...) {
    // Fewer threads than asked for: the ones started and this one walk on.
  }
  guarded(0);
  for (std::thread& t : others) t.join();
  if (failure) std::rethrow_exception(failure);
  return !conflict_;
}

void TParallelWalk::Work(unsigned thread) {
  TScratch scratch;
  bool report = false;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    // The walk is over when no folder waits and no thread lists one (which could
    // bring more).
    cv_.wait(lock, [this] { return !stack_.empty() || busy_ == 0 || conflict_; });
    if (stack_.empty() || conflict_) break;
    const uint32_t folder = stack_.back();
    stack_.pop_back();
    ++busy_;
    // What the listing needs of the folder is taken while the lock is held anyway.
    scratch.path = folders_[folder].path;
    const bool recurse = folders_[folder].recurse;
    lock.unlock();
    // The folder listed before, reported without the lock.
    if (report) rules_.progress(scratch.reported, files_.load());
    // It comes back with the lock held: its subfolders are given to the others in the
    // same turn of the lock that ends the listing.
    report = ListFolder(thread, folder, recurse, scratch, lock) && thread == 0 &&
             rules_.progress != nullptr;
    if (report) scratch.reported = scratch.path;
    --busy_;
    if (busy_ == 0 && stack_.empty()) cv_.notify_all();
  }
  cv_.notify_all();
  // The status shows a folder of the walk even when the other threads listed every
  // folder before this one got a turn (a small tree on a busy machine): the root then.
  if (!report && thread == 0 && rules_.progress != nullptr && !folders_.empty() && !conflict_) {
    scratch.reported = folders_[0].path;
    report = true;
  }
  lock.unlock();
  if (report) rules_.progress(scratch.reported, files_.load());
}

bool TParallelWalk::ListFolder(unsigned thread, uint32_t folder, bool recurse, TScratch& scratch,
                               std::unique_lock<std::mutex>& lock) {
  const std::string& path = scratch.path;
  if (control_.Stopped()) {
    lock.lock();
    return false;
  }
  const int excluded = rules_.excluded_state(path);
  if (excluded == 2) {
    lock.lock();
    return false;
  }

  TArena& arena = arenas_[thread];
  const size_t first = arena.count;
  uint64_t counted = 0;
  size_t seen = 0;
  // The subfolders to walk: the name and identity of each, and its item.
  size_t subfolders = 0;
  auto each = [&](const TListedEntry& e) {
    if (++seen % kStopCheckEvery == 0 && control_.Stopped()) return false;
    if (e.kind == TListedEntry::TKind::kFolder) {
      if (!rules_.enters(e, recurse)) return true;
      // A mount point inside the walk is a drive of its own.
      if (e.dev != device_) return true;
      if (rules_.visited != nullptr && rules_.visited->contains({e.dev, e.ino})) return true;
      const size_t i = arena.Append(keep_keys_);
      arena[i] = {0, 0, 0, kNoChild, 0, 0, false};
      if (scratch.subfolders.size() == subfolders) scratch.subfolders.emplace_back();
      TSubfolder& sub = scratch.subfolders[subfolders++];
      sub.name.assign(e.name);
      sub.id = {e.dev, e.ino};
      sub.item = i;
    } else if (e.kind == TListedEntry::TKind::kFile && excluded != 1) {
      TFoundFile record;
      if (!rules_.accepts(thread, e, record)) return true;
      // The read first: the arena's memory is touched after the system call, once.
      uint64_t digest = 0;
      const bool has_digest = e.fd >= 0 && CachedFirstBlockDigest(e.fd, record.Size, digest);
      const size_t i = arena.Append(keep_keys_);
      TBlock& block = arena.BlockOf(i);
      const size_t slot = i & (kBlockSize - 1);
      const auto at = static_cast<uint32_t>(block.names.size());  // at most 8192 names of 255 bytes
      block.names += e.name;
      block.items[slot] = {
          record.Size, at,        record.Time, kNoChild, static_cast<uint16_t>(e.name.size()),
          record.Attr, has_digest};
      if (has_digest) {
        if (!block.digests) block.digests.reset(new uint64_t[kBlockSize]);
        block.digests[slot] = digest;
      }
      if (keep_keys_) {
        block.keys[slot] = {KeyDevice(e.dev), static_cast<uint64_t>(e.ino), e.mtime_ns, e.ctime_ns};
      }
      ++counted;
    }
    return true;
  };
  const bool listed = ListFolderEach(path, each, false, first_blocks_);
  // A folder that could not be listed to its end counts as not listed (its items stay
  // unused in the arena), as on one thread.
  if (!listed) {
    lock.lock();
    return false;
  }
  files_ += counted;

  lock.lock();
  {
    TFolder& f = folders_[folder];
    f.arena = thread;
    f.first = first;
    f.count = arena.count - first;
    // Claimed in the listing's order; a folder claimed before was reached twice.
    const size_t base = stack_.size();
    for (size_t k = 0; k < subfolders; ++k) {
      const TSubfolder& s = scratch.subfolders[k];
      if (!claimed_.insert(s.id)) {
        conflict_ = true;
        continue;
      }
      TFolder sub;
      sub.path.reserve(path.size() + s.name.size() + 1);
      sub.path = path;
      sub.path += s.name;
      sub.path += '/';
      sub.recurse = true;
      arena[s.item].child = static_cast<uint32_t>(folders_.size());
      folders_.push_back(std::move(sub));
      stack_.push_back(arena[s.item].child);
    }
    // The first subfolder on top, so that each thread goes on roughly in the walk's
    // order and the folders of one branch stay together.
    std::reverse(stack_.begin() + static_cast<std::ptrdiff_t>(base), stack_.end());
    if (stack_.size() > base + 1) cv_.notify_all();
  }
  return true;
}

void TParallelWalk::Deliver(const TDeliver& deliver) {
  struct TFrame {
    uint32_t folder;
    size_t next;
    uint32_t slot;
  };
  if (folders_.empty()) return;
  for (TArena& arena : arenas_) {
    for (size_t b = 0; b < arena.blocks.size(); ++b) {
      arena.blocks[b].left = std::min(kBlockSize, arena.count - (b << kBlockShift));
    }
  }
  std::vector<TFrame> frames{{0, 0, kNoSlot}};
  while (!frames.empty()) {
    TFrame& frame = frames.back();
    TFolder& f = folders_[frame.folder];
    if (frame.next == f.count) {
      std::string().swap(f.path);
      frames.pop_back();
      continue;
    }
    TArena& arena = arenas_[f.arena];
    const size_t i = f.first + frame.next++;
    TBlock& block = arena.BlockOf(i);
    const TItem& item = arena[i];
    if (item.child != kNoChild) {
      frames.push_back({item.child, 0, kNoSlot});
    } else {
      TFoundFile record;
      record.Size = item.size;
      record.Time = item.time;
      record.Attr = item.attr;
      deliver(f.path, frame.slot, record,
              std::string_view(block.names).substr(item.name_at, item.name_size),
              keep_keys_ ? &arena.Key(i) : nullptr,
              item.has_digest ? &block.digests[i & (kBlockSize - 1)] : nullptr);
    }
    if (--block.left == 0) {
      block.items.reset();
      block.keys.reset();
      block.digests.reset();
      std::string().swap(block.names);
    }
  }
}

void TParallelWalk::Release() {
  std::deque<TFolder>().swap(folders_);
  std::vector<TArena>().swap(arenas_);
  std::vector<uint32_t>().swap(stack_);
}

}  // namespace twinbane
