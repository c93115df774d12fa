/*
 * Works out text fitting, column widths and scroll position for the grid from plain numbers and a
 * measuring callback, keeping no state between calls.
 */
#include "list/list_layout.h"

#include <algorithm>

namespace twinbane {

int CellTextRoom(int col, int row, bool group_header) {
  return (col == kColFolder && !group_header) || row == 0 ? 26 : 5;
}

QString FitText(const QString& display, bool right_aligned, int cell_width,
                const std::function<int(const QString&)>& needed) {
  static const QString kEllipsis = QStringLiteral("...");
  if (needed(display) < cell_width) return display;
  QString rest = display;
  QString shown = display;
  // With 10 pixels a character and a width of 60, "abcdefgh" shrinks to "ab...": six characters
  // need exactly 60, which is not below the width.
  while (!rest.isEmpty() && needed(shown) >= cell_width) {
    if (right_aligned) {
      rest.remove(0, 1);
      shown = kEllipsis + rest;
    } else {
      rest.chop(1);
      shown = rest + kEllipsis;
    }
  }
  return rest.isEmpty() ? kEllipsis : shown;
}

int WidenedColumnWidth(int width, int needed, int grid_width) {
  // A width of 100 with 150 needed becomes 155, and with 298 needed it stops at 300.
  if (width < 300 && needed > width) width = std::min(needed + 5, std::max(300, width));
  const int limit = grid_width - 30;
  if (width > limit) width = std::max(limit, 1);
  return width;
}

TFillerFit FitFillerColumn(const std::array<int, kListColCount>& widths, int grid_width,
                           int left_col) {
  int total = 0;
  int visible = 0;
  for (int col = 0; col < kColMarker; ++col) {
    total += widths[col];
    if (col >= left_col) visible += widths[col];
  }
  TFillerFit fit;
  if (visible < grid_width) {
    fit.width = grid_width - visible;
    // Scrolled-off columns count here too: with widths 200, 100 and 150, left_col 1 and a grid of
    // 400, the filler gets 150, yet the total of 450 keeps both bars.
    fit.both_scroll_bars = total >= grid_width;
  }
  return fit;
}

int TopRowShowing(int current, int top, int visible) {
  if (current < top) {
    top = current;
  } else if (current >= top + visible) {
    // Leaves one row below the current one: with top 1 and 10 visible, row 11 gives top 3, showing
    // rows 3 to 12.
    top = current - visible + 2;
  }
  return std::max(top, 1);
}

}  // namespace twinbane
