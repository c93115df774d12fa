#pragma once

#include <QString>
#include <array>
#include <functional>

#include "list/list_cells.h"

namespace twinbane {

// The layout rules of the list's grid as free functions, so that whatever shows
// the rows (the window's grid, a test) applies the same measures. They decide;
// the view keeps the widths and the scroll position it works with.

// Room a cell needs beside its text: folder cells of file rows and the caption
// row hold an icon, every other cell a small margin.
int CellTextRoom(int col, int row, bool group_header);

// A display text shortened with "..." until needed(text) is below cell_width:
// cut at the start of right-aligned cells, at the end of the others. Just "..."
// when nothing of the text fits.
QString FitText(const QString& display, bool right_aligned, int cell_width,
                const std::function<int(const QString&)>& needed);

// The width a column gets after a cell text needing `needed` pixels was stored:
// texts widen a column up to 300 pixels (a wider column is the user's doing and
// keeps its width), and no column is wider than the grid allows.
int WidenedColumnWidth(int width, int needed, int grid_width);

// The width of the filler column for a grid of grid_width pixels whose leftmost
// visible column is left_col, and whether both scroll bars show.
struct TFillerFit {
  int width = 1;
  bool both_scroll_bars = true;
};
TFillerFit FitFillerColumn(const std::array<int, kListColCount>& widths, int grid_width,
                           int left_col);

// The top row that brings current into a view of visible rows starting at top.
int TopRowShowing(int current, int top, int visible);

}  // namespace twinbane
