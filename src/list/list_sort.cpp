/*
 * Sorts the list by a column in two passes: first the files inside each group, then the groups as
 * blocks. The order matters, because the second pass takes a group's key from its first or last
 * file. Both use ListQuickSort, which works on an array of keys and reports its moves through
 * callbacks, so the same code moves store rows in one pass and mere group numbers in the other.
 * The sort_ state decides between sorting anew and reversing what is there, and a mark in the
 * marker column carries the current row through the moves.
 */
#include "list/list_sort.h"

#include <algorithm>
#include <bit>
#include <numeric>

#include "i18n/string_table.h"
#include "i18n/text_ids.h"
#include "list/dup_list.h"
#include "list/list_cells.h"
#include "text/number_texts.h"

namespace twinbane {

TSortKeyKind SortKeyKindOf(int column) {
  if (column == kColSize) return TSortKeyKind::kSize;
  if (column == kColDate || column == kColMatch) return TSortKeyKind::kNumber;
  return TSortKeyKind::kText;
}

// Only the member belonging to the kind is filled, so keys must be compared with the kind they
// were made with; under another kind they would look equal.
TSortKey MakeSortKey(TSortKeyKind kind, const QString& cell) {
  TSortKey key;
  switch (kind) {
    case TSortKeyKind::kSize:
      key.size = ParseSize(cell, 0);
      break;
    case TSortKeyKind::kNumber:
      // The number is set back to 0 on failure, so the key does not depend on what the parser left
      // in it.
      if (!ParseFloatCell(cell, &key.number)) key.number = 0;
      break;
    case TSortKeyKind::kText:
      key.text = cell.toLower();
      break;
  }
  return key;
}

bool SortKeyLess(TSortKeyKind kind, const TSortKey& a, const TSortKey& b) {
  switch (kind) {
    case TSortKeyKind::kSize:
      return a.size < b.size;
    case TSortKeyKind::kNumber:
      return a.number < b.number;
    case TSortKeyKind::kText:
      return QString::compare(a.text, b.text, Qt::CaseSensitive) < 0;
  }
  return false;
}

bool ListQuickSort(TSortKeyKind kind, std::vector<TSortKey>& keys, int lo, int hi,
                   const std::function<void(int, int)>& swap,
                   const std::function<void(int, const std::vector<int>&)>& permute,
                   const std::function<bool()>& pump) {
  auto less = [kind](const TSortKey& a, const TSortKey& b) { return SortKeyLess(kind, a, b); };
  struct Range {
    int lo, hi, depth;
  };
  std::vector<Range> stack;
  if (lo < hi) stack.push_back({lo, hi, 0});
  while (!stack.empty()) {
    const Range range = stack.back();
    stack.pop_back();
    if (range.lo >= range.hi) continue;
    // Asked once for each range, before it is touched, so an abort leaves keys and elements in
    // step with each other, though only partly sorted.
    if (!pump()) return false;

    bool strictly_ascending = true;
    for (int k = range.lo; k < range.hi && strictly_ascending; ++k) {
      strictly_ascending = less(keys[k], keys[k + 1]);
    }
    if (strictly_ascending) continue;

    const int size = range.hi - range.lo + 1;
    // The limit follows the size of the range at hand: 1000 keys have a bit width of 10, which
    // allows a depth of 36.
    if (range.depth > 2 * static_cast<int>(std::bit_width(static_cast<unsigned>(size))) + 16) {
      std::vector<int> order(size);
      std::iota(order.begin(), order.end(), 0);
      std::stable_sort(order.begin(), order.end(),
                       [&](int a, int b) { return less(keys[range.lo + a], keys[range.lo + b]); });
      std::vector<TSortKey> sorted;
      sorted.reserve(size);
      // Each key is moved out exactly once, as order names every offset once. The keys are back in
      // place before permute is called, as the callback expects.
      for (int k : order) sorted.push_back(std::move(keys[range.lo + k]));
      std::move(sorted.begin(), sorted.end(), keys.begin() + range.lo);
      permute(range.lo, order);
      continue;
    }

    int i = range.lo - 1;
    int j = range.hi + 1;
    // Keys 3, 1, 2 show the course: i stops at 0 and j at 2, the exchange gives 2, 1, 3, and the
    // pivot is now 2. Then i stops at 2 and j at 1, leaving the parts 0..1 and 2..2. Position lo
    // stops j at the latest, and both parts hold at least one key, so ranges keep shrinking.
    do {
      do ++i;
      while (less(keys[i], keys[range.lo]));
      do --j;
      while (less(keys[range.lo], keys[j]));
      if (j > i) {
        std::swap(keys[i], keys[j]);
        swap(i, j);
      }
    } while (j > i);
    // The smaller part is taken first, so the stack stays logarithmic.
    const Range left{range.lo, j, range.depth + 1};
    const Range right{j + 1, range.hi, range.depth + 1};
    if (j - range.lo < range.hi - j) {
      stack.push_back(right);
      stack.push_back(left);
    } else {
      stack.push_back(left);
      stack.push_back(right);
    }
  }
  return true;
}

// ---- Sorting the list ----

void TDupList::SortList(int column, bool new_column) {
  if (column < 0 || column > kColAttr) return;
  BeginListOperation(Text(tid::kSortingList), false, true);
  // Rows only move: one layout change for the whole sort. The sort mark in column
  // 8 is bookkeeping of the sort itself and never shown, so it is written to the
  // store directly.
  const TChangeScope reorder(this, TPending::kLayout);
  // Choosing the same column again turns the direction and keeps the caller's new_column; another
  // column starts ascending and needs fresh keys, whatever the caller passed.
  if (column == sort_.column) {
    sort_.ascending = !sort_.ascending;
  } else {
    sort_.column = column;
    sort_.ascending = true;
    new_column = true;
  }
  sort_.new_column = new_column;

  bool done = SortInsideGroups();
  if (done) done = SortGroups();

  SetStatusText(0, QString());
  // An abort can leave some groups sorted and others not, so the state is reset rather than
  // describe an order the rows do not have.
  if (!done) sort_ = TSortState();
  EndListOperation(true);
}

// Makes the marked row current again wherever the sort has moved it, and clears the mark so that
// the next pass can set its own.
void TDupList::SelectSortMark() {
  for (int row = 1; row < store_.RowCount(); ++row) {
    if (store_.GetCell(kColMarker, row) == kSortMark) {
      store_.SetCell(kColMarker, row, QString());
      SelectRow(row);
      ScrollToRow();
      return;
    }
  }
}

bool TDupList::SortInsideGroups() {
  const int column = sort_.column;
  const TSortKeyKind kind = SortKeyKindOf(column);
  if (current_row_ > 0 && current_row_ < store_.RowCount()) {
    store_.SetCell(kColMarker, current_row_, kSortMark);
  }

  // After a fresh sort the rows are ascending and need turning for a descending order. On a repeat
  // they are already sorted, so turning them is all it takes: 5, 7, 9 becomes 9, 7, 5 without any
  // keys. Match values are turned when new and then left alone, so they run from highest to lowest
  // in both directions.
  const bool reverse = (sort_.new_column && (!sort_.ascending || column == kColMatch)) ||
                       (!sort_.new_column && column != kColMatch);
  std::vector<TSortKey> keys;
  // Keys are indexed by list row, so the positions ListQuickSort reports can go to the store
  // unchanged. Entries for rows that are not files of a group stay unused.
  if (sort_.new_column) keys.resize(store_.RowCount());
  auto swap_rows = [this](int a, int b) { store_.SwapRows(a, b); };
  auto permute_rows = [this](int first, const std::vector<int>& order) {
    store_.PermuteRows(first, order);
  };
  auto pump = [this] { return Pump(); };

  bool completed = true;
  TGroupBounds group;
  int from = 0;
  while (NextGroup(from, &group)) {
    from = group.header;
    const int first = group.FirstFile();
    const int last = group.LastFile();
    if (!Pump()) {
      completed = false;
      break;
    }
    if (sort_.new_column) {
      for (int row = first; row <= last; ++row) {
        keys[row] = MakeSortKey(kind, store_.GetCell(column, row));
      }
      if (!ListQuickSort(kind, keys, first, last, swap_rows, permute_rows, pump)) {
        completed = false;
        break;
      }
    }
    if (reverse) {
      const int files = last - first + 1;
      for (int k = 0; k < files / 2; ++k) store_.SwapRows(first + k, last - k);
    }
  }
  // Reached after an abort as well, so the mark does not stay behind in the marker column.
  SelectSortMark();
  host_->RowsChanged();
  return completed;
}

bool TDupList::SortGroups() {
  const int column = sort_.column;
  const TSortKeyKind kind = SortKeyKindOf(column);
  if (current_row_ > 0 && !store_.FullPathEmpty(current_row_)) {
    store_.SetCell(kColMarker, current_row_, kSortMark);
  }

  std::vector<TGroupBounds> groups;
  TGroupBounds group;
  int from = 0;
  while (NextGroup(from, &group)) {
    groups.push_back(group);
    from = group.header;
  }
  if (groups.size() < 2) {
    SelectSortMark();
    return true;
  }

  // Match values run downward inside a group, so the last file holds the lowest one. For the check
  // column, the last file when ascending and the first when descending both hold the group's
  // greatest text.
  const bool last_file_key = column == kColMatch || (column == kColCheck && sort_.ascending);
  std::vector<TSortKey> keys(groups.size());
  std::vector<int> entries(groups.size());  // group numbers from 0
  for (size_t k = 0; k < groups.size(); ++k) {
    entries[k] = static_cast<int>(k);
    const int row = last_file_key ? groups[k].LastFile() : groups[k].FirstFile();
    keys[k] = MakeSortKey(kind, store_.GetCell(column, row));
  }
  const bool sorted = ListQuickSort(
      kind, keys, 0, static_cast<int>(groups.size()) - 1,
      [&entries](int a, int b) { std::swap(entries[a], entries[b]); },
      [&entries](int first, const std::vector<int>& order) {
        // Collected in a separate array because entries is both read and overwritten: 4, 7, 9 with
        // order 2, 0, 1 becomes 9, 4, 7.
        std::vector<int> moved(order.size());
        for (size_t k = 0; k < order.size(); ++k) moved[k] = entries[first + order[k]];
        std::copy(moved.begin(), moved.end(), entries.begin() + first);
      },
      [this] { return Pump(); });
  // Only entries has been rearranged so far, so an abort here leaves the groups where they were.
  if (!sorted) {
    SelectSortMark();
    return false;
  }
  if (!sort_.ascending) std::reverse(entries.begin(), entries.end());

  // The groups are laid out again from the first header to the last separator.
  // Only index entries move; rows between groups (if any) follow them in order.
  const int region_first = groups.front().header;
  const int region_last = groups.back().separator;
  std::vector<char> in_group(region_last - region_first + 1, 0);
  std::vector<int> order;
  order.reserve(in_group.size());
  // Builds, for each new place, the old offset of its row. Groups at rows 1..4 and 5..9 that
  // change places give 4, 5, 6, 7, 8, 0, 1, 2, 3.
  for (int entry : entries) {
    for (int row = groups[entry].header; row <= groups[entry].separator; ++row) {
      order.push_back(row - region_first);
      in_group[row - region_first] = 1;
    }
  }
  // PermuteRows needs every offset of the region once, so rows outside the groups are added at the
  // end.
  for (size_t k = 0; k < in_group.size(); ++k) {
    if (!in_group[k]) order.push_back(static_cast<int>(k));
  }
  store_.PermuteRows(region_first, order);
  SelectSortMark();
  host_->RowsChanged();
  return true;
}

}  // namespace twinbane
