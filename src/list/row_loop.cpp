/*
 * Walks the rows of a list for a caller's body, forward or backward, while TListProgress shows the
 * share done and pumps before each row so that the user can abort.
 */
#include "list/row_loop.h"

#include <algorithm>

#include "list/dup_list.h"
#include "text/number_texts.h"

namespace twinbane {

namespace {

// The progress texts change no more often than this.
constexpr qint64 kProgressIntervalMs = 40;

}  // namespace

TListProgress::TListProgress(TDupList& list, TProgressStyle style) : list_(list), style_(style) {}

bool TListProgress::Step(double percent) {
  return Step([percent] { return percent; });
}

// The share is computed only when a new text is due; the first call shows one at once because the
// timer is not yet running. Pumping happens on every call, and its false result means abort.
bool TListProgress::Step(const std::function<double()>& percent) {
  if (style_.shown && (!shown_.isValid() || shown_.elapsed() >= kProgressIntervalMs)) {
    list_.SetStatusText(2, FormatPercent(style_.round, style_.decimals, percent()));
    shown_.start();
  }
  return list_.Pump();
}

bool ForEachRow(TDupList& list, const TRowWalk& walk,
                const std::function<TRowStep(int& row)>& body) {
  TListProgress progress(list, walk.style);
  const int start_rows = list.RowCount();
  if (!walk.backward) {
    const int first = walk.first < 0 ? 1 : walk.first;
    // Rows removed behind the walk count as done: the share grows while the end
    // comes nearer.
    const int span = std::max(1, (walk.last < 0 ? start_rows - 1 : walk.last) - first + 1);
    // The row count is read anew each time, since the body may remove rows or set row itself.
    for (int row = first; row < list.RowCount() && (walk.last < 0 || row <= walk.last); ++row) {
      const bool go_on = progress.Step([&] {
        // With 101 rows at the start, row 40 after 20 removals counts as 60 percent.
        const int removed = std::max(0, start_rows - list.RowCount());
        return std::min(100.0, (row - first + 1 + removed) * 100.0 / span);
      });
      if (!go_on) return false;
      if (walk.files_only && !list.IsFileRow(row)) continue;
      if (body(row) == TRowStep::kStop) return true;
    }
    return true;
  }
  const int first = walk.first < 0 ? start_rows - 1 : walk.first;
  const int last = walk.last < 0 ? 1 : walk.last;
  const int span = std::max(1, first - last + 1);
  for (int row = first; row >= last; --row) {
    const bool go_on =
        progress.Step([&] { return std::clamp((first - row + 1) * 100.0 / span, 0.0, 100.0); });
    if (!go_on) return false;
    // Removals during the walk may have taken rows from the end.
    if (row >= list.RowCount()) continue;
    if (walk.files_only && !list.IsFileRow(row)) continue;
    if (body(row) == TRowStep::kStop) return true;
  }
  return true;
}

}  // namespace twinbane
