#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace twinbane {

// The key of one row (or group) for sorting by a list column: sizes as numbers,
// day counts and match values as floating-point numbers (empty counts as 0), every
// other column as its lower-cased text compared by character code.
struct TSortKey {
  int64_t size = 0;
  double number = 0;
  QString text;
};

enum class TSortKeyKind { kSize, kNumber, kText };

TSortKeyKind SortKeyKindOf(int column);
TSortKey MakeSortKey(TSortKeyKind kind, const QString& cell);
bool SortKeyLess(TSortKeyKind kind, const TSortKey& a, const TSortKey& b);

// The list's quicksort on positions lo..hi of keys: pivot at lo (re-read at every
// comparison, since an exchange may move it), i from lo - 1 up to the first key not
// below the pivot, j from hi + 1 down to the first key not above it, exchange while
// j > i, then lo..j and j + 1..hi. A range that is already strictly ascending is
// left as it is, which is what the partitioning would do with it, only without the
// quadratic work. Should the partitioning degenerate all the same (long runs of
// equal or descending keys), the range is finished by a stable sort so that large
// lists never take quadratic time.
//
// swap(i, j) exchanges two elements (the keys are exchanged already); permute(lo,
// order) puts the element at lo + order[k] to lo + k (the keys are permuted
// already). pump() runs between steps and returns false to abort. Returns false
// when aborted.
bool ListQuickSort(TSortKeyKind kind, std::vector<TSortKey>& keys, int lo, int hi,
                   const std::function<void(int, int)>& swap,
                   const std::function<void(int, const std::vector<int>&)>& permute,
                   const std::function<bool()>& pump);

}  // namespace twinbane
