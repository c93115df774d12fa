#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/fs_walk.h"

namespace twinbane {

// A set of folder identities in one flat table (open addressing, linear probing): a
// walk adds one per folder it enters, and a node per entry with a bucket list beside
// it cost more in allocations and cache misses than the lookups themselves.
class TFolderIdSet {
 public:
  // True when the id was not in the set yet.
  bool insert(const TFolderId& id) {
    if (IsEmptyMark(id)) {
      if (has_empty_mark_) return false;
      has_empty_mark_ = true;
      ++count_;
      return true;
    }
    if ((count_ + 1) * 2 > slots_.size()) Grow();
    TFolderId& slot = slots_[Find(id)];
    if (!IsEmptyMark(slot)) return false;
    slot = id;
    ++count_;
    return true;
  }
  bool contains(const TFolderId& id) const {
    if (IsEmptyMark(id)) return has_empty_mark_;
    if (slots_.empty()) return false;
    return !IsEmptyMark(slots_[Find(id)]);
  }
  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  // Gives the table's memory back.
  void clear() {
    std::vector<TFolderId>().swap(slots_);
    count_ = 0;
    has_empty_mark_ = false;
  }
  void swap(TFolderIdSet& other) noexcept {
    slots_.swap(other.slots_);
    std::swap(count_, other.count_);
    std::swap(has_empty_mark_, other.has_empty_mark_);
  }
  // Takes every id of `other` into this set (the smaller one into the larger one);
  // `other` is left empty.
  void merge(TFolderIdSet& other) {
    if (other.size() > size()) swap(other);
    if (other.has_empty_mark_) insert(TFolderId{});
    for (const TFolderId& id : other.slots_) {
      if (!IsEmptyMark(id)) insert(id);
    }
    other.clear();
  }

 private:
  // The all-zero id marks a free slot; a real folder with it is kept aside.
  static bool IsEmptyMark(const TFolderId& id) { return id.dev == 0 && id.ino == 0; }
  static uint64_t Mix(uint64_t x) {
    x ^= x >> 33;
    x *= 0xFF51AFD7ED558CCDull;
    x ^= x >> 33;
    x *= 0xC4CEB9FE1A85EC53ull;
    return x ^ (x >> 33);
  }
  // The slot holding id, or the free slot where it goes.
  size_t Find(const TFolderId& id) const {
    const size_t mask = slots_.size() - 1;
    size_t at = static_cast<size_t>(
                    Mix(static_cast<uint64_t>(id.ino) ^ (static_cast<uint64_t>(id.dev) << 40 |
                                                         static_cast<uint64_t>(id.dev) >> 24))) &
                mask;
    while (!IsEmptyMark(slots_[at]) && !(slots_[at] == id)) at = (at + 1) & mask;
    return at;
  }
  void Grow() {
    std::vector<TFolderId> old;
    old.swap(slots_);
    slots_.assign(old.empty() ? 64 : old.size() * 2, TFolderId{});
    for (const TFolderId& id : old) {
      if (!IsEmptyMark(id)) slots_[Find(id)] = id;
    }
  }

  std::vector<TFolderId> slots_;  // a power of two long, at most half full
  size_t count_ = 0;
  bool has_empty_mark_ = false;
};

}  // namespace twinbane
