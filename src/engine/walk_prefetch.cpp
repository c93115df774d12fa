#include "engine/walk_prefetch.h"

#include <unistd.h>

namespace twinbane {

namespace {
constexpr size_t kMaxQueued = 256;
// A full queue lets this thread sleep until the walk has taken this many listings:
// woken for every listing taken, it would cost a switch between threads per folder.
constexpr size_t kRefill = kMaxQueued / 2;
// The same the other way: the walk, mostly quicker than this thread, sleeps until this
// many listings wait for it (or the walk ahead is over), not until the next one.
constexpr size_t kWakeBatch = 8;
// Listings given back and kept for reuse: a few more than the walk may hold at once
// in a deep tree; only ordinary sizes, so that spares never keep much memory.
constexpr size_t kMaxSpare = 16;
constexpr size_t kMaxSpareEntries = 256;
// This thread reads pending status itself once this many listings wait for it; the
// walk reads the rest.
constexpr size_t kBacklog = 8;
}

TWalkPrefetch::TListing::~TListing() {
  if (fd >= 0) ::close(fd);
}

TWalkPrefetch::TListingPtr TWalkPrefetch::ClaimPending(size_t from) {
  for (size_t i = from; i < queue_.size(); ++i) {
    TListing& l = *queue_[i];
    if (!l.done && !l.claimed) {
      l.claimed = true;
      return queue_[i];
    }
  }
  return nullptr;
}

TWalkPrefetch::TListingPtr TWalkPrefetch::ClaimNewestPending() {
  for (size_t i = queue_.size(); i-- > 0;) {
    TListing& l = *queue_[i];
    if (!l.done && !l.claimed) {
      l.claimed = true;
      return queue_[i];
    }
  }
  return nullptr;
}

void TWalkPrefetch::Complete(const TListingPtr& listing) {
  const int fd = listing->fd;
  listing->fd = -1;
  FinishListing(fd, listing->entries);
  std::lock_guard<std::mutex> lock(mutex_);
  listing->done = true;
  walk_cv_.notify_one();
}

TWalkPrefetch::TWalkPrefetch(std::vector<TRoot> roots, TRules rules, TScanControl& control)
    : roots_(std::move(roots)), rules_(std::move(rules)), control_(control) {
  thread_ = std::thread([this] { Run(); });
}

TWalkPrefetch::~TWalkPrefetch() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    abandoned_ = true;
    queue_.clear();
  }
  walk_cv_.notify_one();
  ahead_cv_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void TWalkPrefetch::Run() {
  for (const TRoot& root : roots_) {
    TFolderId id;
    if (!OpenableWalkRoot(root.folder, id)) continue;
    if (!visited_.insert(id).second) continue;
    Walk(root.folder, root.recurse, id.dev);
    std::lock_guard<std::mutex> lock(mutex_);
    if (abandoned_) break;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  done_ = true;
  walk_cv_.notify_one();
}

bool TWalkPrefetch::Push(TListingPtr listing) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (abandoned_) return false;
    // Help the walk with the status it has not reached yet.
    size_t pending = 0;
    for (const TListingPtr& l : queue_) pending += !l->done && !l->claimed;
    if (pending >= kBacklog || queue_.size() >= kMaxQueued) {
      // The newest, so that the walk finds the oldest still free when it gets there.
      TListingPtr help = ClaimNewestPending();
      if (help) {
        lock.unlock();
        Complete(help);
        lock.lock();
        continue;
      }
    }
    if (queue_.size() < kMaxQueued) break;
    ahead_waiting_ = true;
    ahead_cv_.wait(lock, [this] { return !ahead_waiting_ || abandoned_; });
  }
  queue_.push_back(std::move(listing));
  if (queue_.size() >= kWakeBatch) walk_cv_.notify_one();
  return true;
}

void TWalkPrefetch::Walk(const std::string& folder, bool recurse, dev_t device) {
  if (control_.Stopped()) return;
  if (rules_.excluded_state(folder) == 2) return;
  auto listing = std::make_shared<TListing>();
  listing->folder = folder;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!spare_.empty()) {
      listing->entries = std::move(spare_.back());
      spare_.pop_back();
    }
  }
  listing->ok = ListFolderDeferred(folder, listing->entries, &listing->fd);
  listing->done = listing->fd < 0;
  // The subfolders to enter are decided before the listing is handed over (their
  // status is never pending).
  std::vector<std::pair<std::string, TFolderId>> subfolders;
  if (listing->ok) {
    for (const TListedEntry& e : listing->entries) {
      if (e.kind != TListedEntry::TKind::kFolder || !rules_.enters(e, recurse)) continue;
      if (e.dev != device) continue;
      subfolders.push_back({folder + e.name + '/', {e.dev, e.ino}});
    }
  }
  if (!Push(std::move(listing))) return;
  for (const auto& [sub, id] : subfolders) {
    // Visited in walk order: a folder met twice is entered where the walk enters it.
    if (!visited_.insert(id).second) continue;
    Walk(sub, true, device);
    std::lock_guard<std::mutex> lock(mutex_);
    if (abandoned_) return;
  }
}

void TWalkPrefetch::GiveBack(std::vector<TListedEntry>&& entries) {
  if (entries.capacity() == 0 || entries.capacity() > kMaxSpareEntries) return;
  std::lock_guard<std::mutex> lock(mutex_);
  if (abandoned_ || done_ || spare_.size() >= kMaxSpare) return;
  spare_.push_back(std::move(entries));
}

bool TWalkPrefetch::Take(const std::string& folder, std::vector<TListedEntry>& entries,
                         bool& failed) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (abandoned_) return false;
  if (queue_.empty()) {
    walk_cv_.wait(lock, [this] { return queue_.size() >= kWakeBatch || done_ || abandoned_; });
  }
  if (queue_.empty() || queue_.front()->folder != folder) {
    abandoned_ = true;
    queue_.clear();
    ahead_cv_.notify_one();
    return false;
  }
  TListingPtr listing = std::move(queue_.front());
  queue_.pop_front();
  if (ahead_waiting_ && queue_.size() <= kMaxQueued - kRefill) {
    ahead_waiting_ = false;
    ahead_cv_.notify_one();
  }
  if (!listing->done && !listing->claimed) {
    listing->claimed = true;
    lock.unlock();
    Complete(listing);
    lock.lock();
  }
  // Read by the other thread: help with the next one meanwhile.
  while (!listing->done) {
    TListingPtr help = ClaimPending(0);
    if (!help) break;
    lock.unlock();
    Complete(help);
    lock.lock();
  }
  walk_cv_.wait(lock, [&] { return listing->done; });
  entries = std::move(listing->entries);
  failed = !listing->ok;
  return true;
}

}  // namespace twinbane
