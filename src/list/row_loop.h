#pragma once

#include <QElapsedTimer>
#include <functional>

namespace twinbane {

class TDupList;

// How a long list operation shows its progress in status panel 2.
struct TProgressStyle {
  bool round = true;  // rounded, or cut to the decimals
  int decimals = 1;
  // False for passes inside an operation that shows no progress: they only pump.
  bool shown = true;
};

// The heartbeat of every long list operation: shows the progress (the first time
// and then at most every 40 ms, so the texts are not rebuilt for every row), runs
// the message pump and tells whether the break button was pressed.
class TListProgress {
 public:
  explicit TListProgress(TDupList& list, TProgressStyle style = {});
  // Shows percent when due and pumps; false when the operation was aborted.
  bool Step(double percent);
  // The same, with the percent computed only when it is shown.
  bool Step(const std::function<double()>& percent);

 private:
  TDupList& list_;
  TProgressStyle style_;
  QElapsedTimer shown_;
};

// Which rows a row walk visits and in what order.
struct TRowWalk {
  // The first row visited; -1: row 1 going forward, the last row going backward.
  int first = -1;
  // The last row visited (inclusive); -1: the last row going forward, row 1 going
  // backward. Going forward the end follows the rows as they change.
  int last = -1;
  bool backward = false;
  // Every row or only file rows (no caption, group header, separator or empty row).
  bool files_only = true;
  TProgressStyle style;
};

// What the body of a row walk wants next.
enum class TRowStep {
  kNext,  // go on with the row after (before, going backward) the one in row
  kStop,  // end the walk here
};

// Runs body for each row of the walk inside a list operation. Before every row
// the progress is shown, the message pump runs and the break button is honoured;
// rows that the walk does not want are skipped after that. The body may remove
// rows; it then sets row to the row the walk goes on from (the next row follows it
// in the walk's direction). Returns false when the break button ended the walk.
bool ForEachRow(TDupList& list, const TRowWalk& walk,
                const std::function<TRowStep(int& row)>& body);

}  // namespace twinbane
