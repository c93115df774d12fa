#include "engine/walk_prefetch.h"

namespace twinbane {

namespace {
constexpr size_t kMaxQueued = 512;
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
  cv_.notify_all();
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
  cv_.notify_all();
}

bool TWalkPrefetch::Push(TListing&& listing) {
  std::unique_lock<std::mutex> lock(mutex_);
  cv_.wait(lock, [this] { return abandoned_ || queue_.size() < kMaxQueued; });
  if (abandoned_) return false;
  queue_.push_back(std::move(listing));
  cv_.notify_all();
  return true;
}

void TWalkPrefetch::Walk(const std::string& folder, bool recurse, dev_t device) {
  if (control_.Stopped()) return;
  if (rules_.excluded_state(folder) == 2) return;
  TListing listing{folder, {}, false};
  listing.ok = ListFolder(folder, listing.entries, nullptr);
  // The subfolders to enter are decided before the listing is handed over.
  std::vector<std::pair<std::string, TFolderId>> subfolders;
  if (listing.ok) {
    for (const TListedEntry& e : listing.entries) {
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

bool TWalkPrefetch::Take(const std::string& folder, std::vector<TListedEntry>& entries,
                         bool& failed) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (abandoned_) return false;
  cv_.wait(lock, [this] { return !queue_.empty() || done_ || abandoned_; });
  if (queue_.empty() || queue_.front().folder != folder) {
    abandoned_ = true;
    queue_.clear();
    cv_.notify_all();
    return false;
  }
  TListing listing = std::move(queue_.front());
  queue_.pop_front();
  cv_.notify_all();
  entries = std::move(listing.entries);
  failed = !listing.ok;
  return true;
}

}  // namespace twinbane
