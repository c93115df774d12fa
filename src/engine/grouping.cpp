#include "engine/scan_engine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <set>
#include <unordered_map>

#include "engine/comparer.h"
#include "engine/content_compare.h"
#include "engine/name_match.h"
#include "i18n/string_table.h"
#include "i18n/text_ids.h"
#include "platform/file_names.h"
#include "text/number_texts.h"

// Grouping: the groups of the collected files, the passes that split them (name, date,
// size, type, similar name, plug-ins, content) and the result records.

namespace twinbane {

void TScanEngine::InitGroups() {
  state_.ResultFiles.clear();
  state_.ResultFiles.push_back(TDupFile::GroupEnd());
  state_.BytesCompared = 0;
  state_.CompareSpeed = 0;
  state_.GroupIds.assign(state_.FoundFiles.size(), 0);
  state_.NextGroupId = 1;
  if (!Stopped()) std::fill(state_.GroupIds.begin(), state_.GroupIds.end(), 1);
}

namespace {

// Eight bytes of a name from `from` on, big-endian, zero beyond its end: names hold no
// zero bytes, so the padding sorts a prefix first and the keys order as the names do.
uint64_t NameBytesAt(std::string_view name, size_t from) {
  uint64_t key = 0;
  for (size_t b = from; b < from + 8; ++b) {
    key = (key << 8) | (b < name.size() ? static_cast<unsigned char>(name[b]) : 0u);
  }
  return key;
}

}  // namespace

template <typename TEntry, typename TLess>
bool TScanEngine::SortEntries(std::vector<TEntry>& e, TLess&& less, bool show_progress) {
  const size_t n = e.size();
  auto& stack = sort_stack_;
  stack.clear();
  stack.emplace_back(0, static_cast<int64_t>(n) - 1);
  bool moved = false;
  // A leaf takes a few dozen nanoseconds: the progress is looked at every so many of
  // them, and once more at the end.
  constexpr unsigned kLeavesPerLook = 64;
  unsigned leaves = 0;
  while (!stack.empty()) {
    const auto [l, h] = stack.back();
    stack.pop_back();
    if (Stopped()) break;
    if (l >= h) {
      ++sorted_leaves_;
      if (show_progress && ++leaves % kLeavesPerLook == 0) ShowProgress(sorted_leaves_);
      continue;
    }
    // A strictly ascending range would come out unchanged, one record split off per
    // step; it is recognised at once instead.
    if (h - l >= 16) {
      bool ascending = true;
      for (int64_t t = l; t < h; ++t) {
        if (!less(e[t], e[t + 1])) {
          ascending = false;
          break;
        }
      }
      if (ascending) {
        sorted_leaves_ += h - l + 1;
        if (show_progress) ShowProgress(sorted_leaves_);
        continue;
      }
    }
    // Hoare partition around whatever entry is at position l at the moment.
    int64_t i = l - 1;
    int64_t j = h + 1;
    for (;;) {
      ++i;
      while (i < h && less(e[i], e[l])) ++i;
      --j;
      while (j > l && less(e[l], e[j])) --j;
      if (i < j) {
        std::swap(e[i], e[j]);
        moved = true;
      } else {
        break;
      }
    }
    stack.emplace_back(j + 1, h);
    stack.emplace_back(l, j);
  }
  if (show_progress && leaves % kLeavesPerLook != 0) ShowProgress(sorted_leaves_);
  return moved;
}

template <typename TEntry>
void TScanEngine::ApplyOrder(int64_t lo, std::vector<TEntry>& e, bool name_keys) {
  // Position t receives the record from lo + e[t].index; the cycles of that
  // permutation are followed in place, so no second copy of the records is needed.
  // A position filled gets its own offset as index, which marks it done.
  // The records a cycle visits lie anywhere in memory; the offsets further along it
  // are known already, so their records are asked for a few steps early.
  constexpr int kAhead = 8;
  auto& files = state_.FoundFiles;
  const size_t n = e.size();
  for (size_t start = 0; start < n; ++start) {
    if (e[start].index == start) continue;
    const size_t a = static_cast<size_t>(lo) + start;
    const TFoundFile held = files[a];
    const TNameKey held_key = name_keys ? name_keys_[a] : TNameKey{};
    size_t ahead = start;
    bool ahead_done = false;
    auto step_ahead = [&] {
      if (ahead_done) return;
      ahead = e[ahead].index;
      if (ahead == start) {
        ahead_done = true;
        return;
      }
      __builtin_prefetch(&files[static_cast<size_t>(lo) + ahead]);
    };
    for (int k = 0; k < kAhead; ++k) step_ahead();
    size_t t = start;
    for (;;) {
      step_ahead();
      const size_t from = e[t].index;
      e[t].index = static_cast<uint32_t>(t);
      const size_t to_pos = static_cast<size_t>(lo) + t;
      if (from == start) {
        files[to_pos] = held;
        if (name_keys) name_keys_[to_pos] = held_key;
        break;
      }
      const size_t from_pos = static_cast<size_t>(lo) + from;
      files[to_pos] = files[from_pos];
      if (name_keys) name_keys_[to_pos] = name_keys_[from_pos];
      t = from;
    }
  }
}

void TScanEngine::SortRange(int64_t lo, int64_t hi, TSortKey key, bool show_progress) {
  if (Stopped()) return;
  if (lo >= hi) {
    ++sorted_leaves_;
    ShowProgress(sorted_leaves_);
    return;
  }
  // The records are sorted through compact entries (keys and offset); the quicksort
  // steps are those of the record sort, so the resulting order is the same.
  auto& files = state_.FoundFiles;
  const size_t n = static_cast<size_t>(hi - lo + 1);
  if (key == TSortKey::kName) {
    // The first 24 bytes decide most comparisons without touching the names; two
    // names of at most 24 bytes with equal keys are the same name.
    auto& e = name_sort_entries_;
    e.resize(n);
    const TNameKey* const names = &name_keys_[static_cast<size_t>(lo)];
    for (size_t t = 0; t < n; ++t) {
      const std::string_view name = names[t].View();
      e[t] = {{NameBytesAt(name, 0), NameBytesAt(name, 8), NameBytesAt(name, 16)},
              static_cast<uint32_t>(t),
              names[t].size};
    }
    const bool moved = SortEntries(
        e,
        [names](const TNameSortEntry& a, const TNameSortEntry& b) {
          for (size_t k = 0; k < 3; ++k) {
            if (a.bytes[k] != b.bytes[k]) return a.bytes[k] < b.bytes[k];
          }
          if (a.size <= 24 && b.size <= 24) return false;
          return names[a.index].View().substr(24).compare(names[b.index].View().substr(24)) < 0;
        },
        show_progress);
    if (moved) ApplyOrder(lo, e, true);
    if (e.capacity() > 4096 && n < e.capacity() / 4) std::vector<TNameSortEntry>().swap(e);
    return;
  }
  auto& e = sort_entries_;
  e.resize(n);
  for (size_t t = 0; t < n; ++t) {
    const TFoundFile& f = files[static_cast<size_t>(lo) + t];
    e[t] = {key == TSortKey::kTime ? f.Time : f.Size, static_cast<uint32_t>(t)};
  }
  const bool moved = SortEntries(
      e, [](const TSortEntry& a, const TSortEntry& b) { return a.key < b.key; }, show_progress);
  if (moved) ApplyOrder(lo, e, false);
  if (e.capacity() > 4096 && n < e.capacity() / 4) std::vector<TSortEntry>().swap(e);
}

template <typename TSplit>
void TScanEngine::RunPass(TSortKey key, TSplit&& split, bool presorted) {
  current_position_ = 0;
  if (!presorted) sorted_leaves_ = 0;
  const QString sort_text = Dots(tid::kSortingStep);
  const QString split_text = Dots(tid::kGroupingStep);
  auto& ids = state_.GroupIds;
  const int64_t count = state_.FoundCount();
  int64_t i = 0;
  while (i <= count - 2) {
    int64_t e = i;
    while (e + 1 < count && ids[e + 1] == ids[i]) ++e;
    // Every group before this one is complete: a stop from here on keeps them.
    current_position_ = i;
    if (!presorted) {
      status_.SetStatus(kPanelCounts, sort_text, true);
      if (Stopped()) break;
      try {
        SortRange(i, e, key, true);
      } catch (...) {
        state_.ScanMessage = PathToStdString(Text(tid::kInternalError) + QStringLiteral(" (sort)"));
        control_.RequestStop();
      }
    }
    status_.SetStatus(kPanelCounts, split_text, true);
    if (Stopped()) break;
    split_cut_ = false;
    try {
      split(i, e);
    } catch (...) {
      state_.ScanMessage = PathToStdString(Text(tid::kInternalError) + QStringLiteral(" (group)"));
      control_.RequestStop();
      break;
    }
    // A split cut short leaves the position at its first undecided leader.
    if (split_cut_) break;
    i = e + 1;
  }
  if (i > count - 2) current_position_ = count;
}

bool TScanEngine::SortGroups(TSortKey key, bool show_progress) {
  sorted_leaves_ = 0;
  const QString sort_text = Dots(tid::kSortingStep);
  auto& ids = state_.GroupIds;
  const int64_t count = state_.FoundCount();
  for (int64_t i = 0; i <= count - 2;) {
    int64_t e = i;
    while (e + 1 < count && ids[e + 1] == ids[i]) ++e;
    status_.SetStatus(kPanelCounts, sort_text, true);
    if (Stopped()) return false;
    try {
      SortRange(i, e, key, show_progress);
    } catch (...) {
      state_.ScanMessage = PathToStdString(Text(tid::kInternalError) + QStringLiteral(" (sort)"));
      control_.RequestStop();
      return false;
    }
    i = e + 1;
  }
  return !Stopped();
}

void TScanEngine::SortedSplitLiteral(int64_t first, int64_t last,
                                     const std::function<bool(int64_t, int64_t)>& equal) {
  auto& ids = state_.GroupIds;
  int64_t l = first;
  for (int64_t k = l + 1; k <= last; ++k) {
    current_position_ = l;
    ShowProgress(k);
    if (Stopped()) {
      split_cut_ = true;
      return;
    }
    if (ids[k] != ids[l]) {
      l = k;
      continue;
    }
    const bool same = equal(l, k);
    // A comparison cut short by a stop decided nothing; the leader's run is open.
    if (Stopped()) {
      split_cut_ = true;
      return;
    }
    if (same) continue;
    const int64_t fresh = NewGroupId();
    const int64_t old = ids[k];
    for (int64_t m = k; m <= last; ++m) {
      if (ids[m] == old) ids[m] = fresh;
    }
    l = k;
  }
}

template <typename TEqual>
void TScanEngine::SortedSplit(int64_t first, int64_t last, TEqual&& equal, bool cheap_equal) {
  auto& ids = state_.GroupIds;
  for (int64_t k = first + 1; k <= last; ++k) {
    if (ids[k] != ids[first]) {
      SortedSplitLiteral(first, last, equal);
      return;
    }
  }
  // Within one group every split gives all records from the split point to the end
  // the new id, so the ids can be handed out in one sweep.
  int64_t current = ids[first];
  int64_t l = first;
  const int64_t look_every = cheap_equal ? 64 : 1;
  for (int64_t k = first + 1; k <= last; ++k) {
    current_position_ = l;
    if ((k - first) % look_every == 0) ShowProgress(k);
    if (Stopped()) {
      for (int64_t m = k; m <= last; ++m) ids[m] = current;
      split_cut_ = true;
      return;
    }
    ids[k] = current;
    const bool same = equal(l, k);
    // A comparison cut short by a stop decided nothing; the leader's run is open.
    if (Stopped()) {
      for (int64_t m = k; m <= last; ++m) ids[m] = current;
      split_cut_ = true;
      return;
    }
    if (same) continue;
    current = NewGroupId();
    ids[k] = current;
    l = k;
  }
}

template <typename TRelated, typename TSwapAux>
void TScanEngine::ClusterSplit(int64_t first, int64_t last, TRelated&& related, TSwapAux&& swap_aux,
                               const std::function<bool(int64_t)>& ensure_through) {
  auto& ids = state_.GroupIds;
  auto& files = state_.FoundFiles;
  marks_.assign(static_cast<size_t>(last - first + 1), 0);
  auto mark = [&](int64_t p) -> char& { return marks_[static_cast<size_t>(p - first)]; };
  for (int64_t j = first; j <= last - 1; ++j) {
    current_position_ = j;
    if (mark(j)) continue;
    mark(j) = 1;
    const int64_t fresh = NewGroupId();
    for (int64_t k = j + 1; k <= last; ++k) {
      ShowProgress(j);
      if (mark(k)) continue;
      if (Stopped()) {
        split_cut_ = true;
        return;
      }
      if (ids[k] != ids[j]) continue;
      const bool joins = related(j, k);
      // A comparison cut short by a stop decided nothing; the leader's group is open.
      if (Stopped()) {
        split_cut_ = true;
        return;
      }
      if (joins) {
        mark(k) = 1;
      } else {
        ids[k] = fresh;
      }
    }
    if (ensure_through) {
      int64_t last_marked = last;
      while (last_marked > j && !mark(last_marked)) --last_marked;
      if (last_marked > j + 1 && !ensure_through(last_marked)) {
        split_cut_ = true;
        return;
      }
    }
    // Move the leader's members right behind it. Each unmarked record changes places
    // with the first marked record after it; that record is found by one forward scan.
    int64_t p = j + 1;
    for (int64_t l = j + 1; l <= last - 1; ++l) {
      if (mark(l)) continue;
      if (p <= l) p = l + 1;
      while (p <= last && !mark(p)) ++p;
      if (p > last) break;
      std::swap(files[l], files[p]);
      std::swap(mark(l), mark(p));
      std::swap(ids[l], ids[p]);
      swap_aux(l, p);
      ++p;
    }
  }
}

template <typename TKeysFor, typename TRelated, typename TSwapAux>
void TScanEngine::ClusterSplitByKey(int64_t first, int64_t last, std::vector<int64_t>& keys,
                                    TKeysFor&& keys_for, TRelated&& related, TSwapAux&& swap_aux) {
  auto& ids = state_.GroupIds;
  auto& files = state_.FoundFiles;
  keys.resize(static_cast<size_t>(last - first + 1));
  auto key_at = [&](int64_t p) -> int64_t& { return keys[static_cast<size_t>(p - first)]; };
  // Current positions of the records of every key that occurs more than once in the
  // run the leaders are in.
  std::unordered_map<int64_t, std::set<int64_t>> where;
  std::unordered_map<int64_t, int> count;
  // A short run (most are) is searched from end to end for each leader's key instead:
  // the keys move with their records, so the positions found are the same ones.
  constexpr int64_t kIndexedRun = 48;
  bool indexed = false;
  int64_t run_end = first - 1;
  std::vector<int64_t> members;
  // Each leader's group is given its id as soon as it is complete, so that a stop
  // keeps exactly the groups before the current leader. The first group keeps the
  // original id, every later one the fresh id drawn by the leader before it.
  int64_t group_id = ids[first];
  int64_t last_leader = -1;
  int64_t j = first;
  while (j <= last - 1) {
    current_position_ = j;
    ShowProgress(j);
    if (Stopped()) {
      split_cut_ = true;
      return;
    }
    if (j > run_end) {
      run_end = keys_for(j);
      if (run_end < 0) {
        split_cut_ = true;
        return;
      }
      where.clear();
      count.clear();
      indexed = run_end - j + 1 > kIndexedRun;
      if (indexed) {
        for (int64_t p = j; p <= run_end; ++p) ++count[key_at(p)];
        for (int64_t p = j; p <= run_end; ++p) {
          if (count[key_at(p)] > 1) where[key_at(p)].insert(p);
        }
      }
    }
    // Every record after the leader is unmarked and carries the leader's id: the
    // leader takes exactly the later records of its key, in their order.
    const int64_t fresh = NewGroupId();
    members.clear();
    if (!indexed) {
      const int64_t key = key_at(j);
      for (int64_t p = j + 1; p <= run_end; ++p) {
        if (key_at(p) == key) members.push_back(p);
      }
    } else if (auto it = where.find(key_at(j)); it != where.end()) {
      for (int64_t p : it->second) {
        if (p > j) members.push_back(p);
      }
      where.erase(it);
    }
    files[j].Match = 100;
    for (int64_t m : members) related(j, m);
    // Compaction: each place behind the leader takes the first member not yet in
    // place; the record it held moves to that member's old place.
    int64_t l = j + 1;
    for (size_t q = 0; q < members.size(); ++q, ++l) {
      const int64_t m = members[q];
      if (m == l) continue;
      if (indexed) {
        auto moved = where.find(key_at(l));
        if (moved != where.end()) {
          moved->second.erase(l);
          moved->second.insert(m);
        }
      }
      std::swap(files[l], files[m]);
      std::swap(key_at(l), key_at(m));
      swap_aux(l, m);
    }
    const int64_t end = j + static_cast<int64_t>(members.size());
    for (int64_t p = j; p <= end; ++p) ids[p] = group_id;
    group_id = fresh;
    last_leader = j;
    j = end + 1;
  }
  // The last record is never a leader: when it is left over it was compared with the
  // last leader and carries that leader's fresh id.
  if (last_leader >= 0 && j == last) {
    related(last_leader, last);
    ids[last] = group_id;
  }
}

void TScanEngine::RunNamePass() {
  const bool ignore_ext = settings_.IgnoreExt;
  const TFoundFiles& files = state_.FoundFiles;
  name_keys_.resize(files.size());
  // A name that lower-casing leaves as it is (most are) is its own key; only the
  // others are kept again, lower-cased, beside it.
  TByteStore lowered;
  std::string lower;
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string_view name = files.Name(i);
    LowerNameTo(name, lower);
    const std::string_view key =
        lower == name ? name : lowered.At(lowered.Add(lower), lower.size());
    name_keys_[i] = {key.data(), static_cast<uint32_t>(key.size())};
  }
  RunPass(TSortKey::kName, [&](int64_t first, int64_t last) {
    SortedSplit(
        first, last,
        [&](int64_t l, int64_t k) {
          return LowerNamesEqual(name_keys_[static_cast<size_t>(l)].View(),
                                 name_keys_[static_cast<size_t>(k)].View(), ignore_ext);
        },
        true);
  });
  std::vector<TNameKey>().swap(name_keys_);
  std::vector<TNameSortEntry>().swap(name_sort_entries_);
}

void TScanEngine::RunTimePass() {
  auto& files = state_.FoundFiles;
  RunPass(TSortKey::kTime, [&](int64_t first, int64_t last) {
    SortedSplit(
        first, last, [&](int64_t l, int64_t k) { return files[l].Time == files[k].Time; }, true);
  });
}

void TScanEngine::RunSizePass() {
  auto& files = state_.FoundFiles;
  RunPass(TSortKey::kSize, [&](int64_t first, int64_t last) {
    SortedSplit(
        first, last, [&](int64_t l, int64_t k) { return files[l].Size == files[k].Size; }, true);
  });
}

void TScanEngine::RunTypePass() {
  auto& files = state_.FoundFiles;
  const TTypeMatcher matcher(settings_.SameTypeList);
  RunPass(TSortKey::kSize, [&](int64_t first, int64_t last) {
    ClusterSplit(
        first, last,
        [&](int64_t j, int64_t k) {
          try {
            return matcher.TypesMatch(files.Name(static_cast<size_t>(j)),
                                      files.Name(static_cast<size_t>(k)));
          } catch (const std::exception&) {
            return false;  // an error in the test means "not related"
          }
        },
        [](int64_t, int64_t) {});
  });
}

void TScanEngine::RunSimilarNamePass() {
  auto& files = state_.FoundFiles;
  const int threshold = settings_.SimilarNameValue;
  const bool ignore_ext = settings_.SimilarNameIgnoreExt;
  const bool ignore_exact = settings_.IgnoreExactNames;
  std::vector<std::u32string> names;
  RunPass(TSortKey::kSize, [&](int64_t first, int64_t last) {
    if (first == last) return;
    names.resize(static_cast<size_t>(last - first + 1));
    for (int64_t p = first; p <= last; ++p) {
      names[p - first] = LowerCodePoints(files.Name(static_cast<size_t>(p)));
    }
    ClusterSplit(
        first, last,
        [&](int64_t j, int64_t k) {
          try {
            return LowerNamesSimilar(names[j - first], names[k - first], threshold, ignore_ext,
                                     ignore_exact);
          } catch (const std::exception&) {
            return false;
          }
        },
        [&](int64_t a, int64_t b) { std::swap(names[a - first], names[b - first]); });
  });
}

void TScanEngine::RunComparerPass(TComparer& comparer) {
  auto& files = state_.FoundFiles;
  RunPass(TSortKey::kSize, [&](int64_t first, int64_t last) {
    ClusterSplit(
        first, last,
        [&](int64_t j, int64_t k) {
          return comparer.PluginCompare(files.Path(static_cast<size_t>(j)),
                                        files.Path(static_cast<size_t>(k)));
        },
        [](int64_t, int64_t) {});
  });
}

void TScanEngine::RunContentPass() {
  auto& files = state_.FoundFiles;
  TContentOptions options;
  options.threshold = settings_.Match;
  options.from_end = settings_.Compare == 1;
  options.differ_checked = settings_.DifferChecked;
  options.differ_bytes = settings_.DifferBytes;
  const QString per_second = Text(tid::kPerSecond);
  const TContentProgress progress = [&](const std::string& name, int64_t size, double done,
                                        int64_t bytes) {
    // The pass's own progress text, without an earlier comparison's bracket.
    QString base = status_.LastText(kPanelProgress);
    const int bracket = base.indexOf(QStringLiteral(" ["));
    if (bracket >= 0) base.truncate(bracket);
    status_.SetStatus(kPanelProgress,
                      base + QStringLiteral(" [") + DisplayPath(PathFromBytes(name)) +
                          QStringLiteral(" - ") + SimplifySize(size) + QStringLiteral(" - ") +
                          FormatPercent(false, 1, done * 100) + QStringLiteral(" - ") +
                          SimplifySize(bytes) + QLatin1Char('/') + per_second + QLatin1Char(']'),
                      true);
  };
  TContentComparer comparer(options, control_, progress, clock_);
  // Digests decide equality only: no comparison that counts differing bytes or aligns
  // files at their ends ever uses them.
  std::unique_ptr<THashCache> cache;
  if (settings_.UseHashCache && settings_.Match >= 100 && !options.from_end) {
    const std::string file =
        settings_.HashCacheFile.empty() ? THashCache::DefaultFile() : settings_.HashCacheFile;
    cache = std::make_unique<THashCache>(file, content_hooks_.cache_min_age_ns >= 0
                                                   ? content_hooks_.cache_min_age_ns
                                                   : THashCache::kDefaultMinAgeNs);
    // Said once: the scan goes on reading every file, as without the cache.
    if (cache->Refused()) {
      status_.LogFromThread(
          FormatText(Text(tid::kHashCacheRefused), {DisplayPath(PathFromBytes(file))}));
    }
    if (!cache->Usable()) cache.reset();
  }
  TContentClassifier classifier(options, control_, content_hooks_, cache.get());
  // Only when every record came from the walk of this scan, each with its own status.
  if (cache && keep_walk_keys_ && walk_keys_.size() == files.size()) {
    classifier.SetWalkKeys(&walk_keys_, walk_started_ns_);
  }
  // Every group is sorted first, so that the records keep their places while the
  // helper reads ahead; each set is then classified just before its records are split,
  // and a stop keeps the groups decided before it. Sorting a group alone gives the same
  // order as sorting it right before its split.
  // Nothing of this pass is decided yet: a stop while sorting keeps no group of the
  // passes before, which are no content groups.
  current_position_ = 0;
  const bool sorted = SortGroups(TSortKey::kSize, false);
  if (!sorted) return;
  classifier.Plan(files, state_.GroupIds);
  if (first_known_.size() == files.size()) {
    classifier.SetWalkDigests(std::move(first_digests_), std::move(first_known_));
  }
  std::vector<uint64_t>().swap(first_digests_);
  std::vector<bool>().swap(first_known_);
  // The first blocks of all sets at once, in the order the walk found the files: a stop
  // in it keeps no group of this pass, as nothing is decided before it ends.
  if (!classifier.Sweep(settings_.Priority, progress, clock_)) return;
  classifier.StartHelper(settings_.Priority);
  std::vector<int64_t>& classes = classifier.ClassOf();
  auto ensure = [&](int64_t position) {
    return classifier.EnsureThrough(position, progress, clock_);
  };

  const double threshold = settings_.Match;
  int64_t allowed_size = -1, allowed_value = 0;
  auto allowed = [&](int64_t size) {
    if (size != allowed_size) {
      allowed_size = size;
      allowed_value = TContentComparer::AllowedMismatches(size, threshold);
    }
    return allowed_value;
  };
  // The comparer takes the pair as TDupFile; two records are filled again for every
  // pair, keeping their strings' memory. A pair its classes decide needs only the sizes.
  TDupFile pair_leader, pair_candidate;
  auto AsPairFile = [&](int64_t p, TDupFile& d, bool with_path) -> const TDupFile& {
    const auto at = static_cast<size_t>(p);
    if (with_path) {
      files.PathInto(at, d.Path);
      d.Name.assign(files.Name(at));
    } else {
      d.Path.clear();
      d.Name.clear();
    }
    d.Size = files[at].Size;
    return d;
  };
  auto related = [&](int64_t l, int64_t k) {
    files[l].Match = 100;
    files[k].Match = 0;
    if (settings_.DifferChecked &&
        std::llabs(files[l].Size - files[k].Size) > settings_.DifferBytes) {
      files[k].Match = -1;
      return false;
    }
    // A pair of one set is answered from the classes, once the set is read. Classes of
    // sets not read yet are no answer (the helper may be writing them right now).
    const int64_t size = files[l].Size;
    const bool by_class = size > 0 && files[k].Size == size && allowed(size) == 0;
    if (by_class && !ensure(std::max(l, k))) return false;
    const bool with_path = !by_class || classes[l] < 0 || classes[k] < 0;
    files[k].Match = comparer.CompareContent(
        AsPairFile(l, pair_leader, with_path), AsPairFile(k, pair_candidate, with_path),
        by_class ? classes[l] : -1, by_class ? classes[k] : -1);
    return files[k].Match >= threshold;
  };
  // Where every pair of a group is decided by sizes and content classes alone, being
  // related is equality of a key, and the full comparison runs in O(n log n).
  std::vector<int64_t> keys;
  bool none_related = false;
  int64_t unique = -2;
  auto KeyedGroup = [&](int64_t first, int64_t last) {
    const auto& ids = state_.GroupIds;
    for (int64_t p = first; p <= last; ++p) {
      if (ids[p] != ids[first] || files[p].Size < 0) return false;
      if (files[p].Size > 0 && allowed(files[p].Size) > 0) return false;
    }
    none_related = threshold > 100 || (settings_.DifferChecked && settings_.DifferBytes < 0);
    unique = -2;
    return true;
  };
  // The keys of the records of one size (the group is sorted by size), read first.
  auto keys_for = [&](int64_t first, int64_t last, int64_t from) -> int64_t {
    int64_t end = from;
    while (end < last && files[end + 1].Size == files[from].Size) ++end;
    if (!ensure(end)) return -1;
    for (int64_t p = from; p <= end; ++p) {
      int64_t key;
      if (none_related) {
        key = unique--;
      } else if (files[p].Size == 0) {
        key = -1;
      } else if (classes[p] >= 0) {
        key = classes[p];
      } else {
        key = unique--;
      }
      keys[static_cast<size_t>(p - first)] = key;
    }
    return end;
  };
  auto swap_classes = [&](int64_t a, int64_t b) { std::swap(classes[a], classes[b]); };
  const std::function<bool(int64_t)> ensure_through = ensure;
  try {
    RunPass(
        TSortKey::kSize,
        [&](int64_t first, int64_t last) {
          if (settings_.QuickCompare) {
            SortedSplit(first, last, related);
          } else if (KeyedGroup(first, last)) {
            ClusterSplitByKey(
                first, last, keys, [&](int64_t from) { return keys_for(first, last, from); },
                related, swap_classes);
          } else {
            ClusterSplit(first, last, related, swap_classes, ensure_through);
          }
        },
        true);
  } catch (...) {
    classifier.Finish();
    throw;
  }
  classifier.Finish();
  state_.BytesCompared = comparer.BytesCompared() + classifier.BytesCompared();
  std::vector<TWalkKey>().swap(walk_keys_);
}

void TScanEngine::IsolateRest(int64_t position) {
  auto& ids = state_.GroupIds;
  for (int64_t p = std::max<int64_t>(position, 0); p < static_cast<int64_t>(ids.size()); ++p) {
    ids[p] = NewGroupId();
  }
}

void TScanEngine::BuildResult() {
  auto& files = state_.FoundFiles;
  auto& ids = state_.GroupIds;
  auto& result = state_.ResultFiles;
  const int64_t count = std::min<int64_t>(state_.FoundCount(), static_cast<int64_t>(ids.size()));
  const QString groups_text = Text(tid::kGroupsFound);
  // Room for exactly the records to come, so the array is not regrown on the way.
  {
    int64_t records = 0;
    for (int64_t a = 0; a < count;) {
      int64_t b = a;
      while (b + 1 < count && ids[b + 1] == ids[a]) ++b;
      if (b > a) records += b - a + 1 + 2;
      a = b + 1;
    }
    result.reserve(result.size() + static_cast<size_t>(records) + 1);
  }
  int64_t n = 0;
  int64_t i = 0;
  while (i <= count - 2) {
    int64_t e = count - 1;
    bool appended = false;
    for (int64_t k = i + 1; k <= count - 1; ++k) {
      if (ids[k] == ids[i]) {
        if (!appended) {
          ++n;
          result.push_back(TDupFile::GroupBegin(n));
          result.push_back(files.ToDupFile(static_cast<size_t>(i)));
          appended = true;
        }
        result.push_back(files.ToDupFile(static_cast<size_t>(k)));
      } else {
        e = k - 1;
        break;
      }
    }
    if (appended) result.push_back(TDupFile::GroupEnd());
    if (status_.Due(kPanelCounts)) {
      status_.SetStatus(kPanelCounts, FormatText(groups_text, {FormatSize(n)}), true);
    }
    i = e + 1;
  }
}

}  // namespace twinbane
