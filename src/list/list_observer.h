#pragma once

namespace twinbane {

// Told by the list before and after its rows change, so that an item model (and
// through it every view) can follow without a full reset. Rows are list rows: row 0
// is the caption row. Every "about to" call is followed by its matching "done" call
// before any other structural call; between the two the rows may be in any
// intermediate state and must not be read.
//
// Inside a long list operation (BeginListOperation .. EndListOperation) the list
// sends at most one structural pair for the whole operation: a layout change (rows
// moved, inserted or removed in any mix) or a reset (the whole list replaced), plus
// one range of changed cells. A reset may follow a closed layout change when an
// aborted operation empties the list.
class TListObserver {
 public:
  virtual ~TListObserver() = default;

  // Rows first..last are inserted (they are the new rows first..last afterwards).
  virtual void RowsAboutToBeInserted(int first, int last) { (void)first, (void)last; }
  virtual void RowsInserted(int first, int last) { (void)first, (void)last; }
  // Rows first..last go; the rows after them move up.
  virtual void RowsAboutToBeRemoved(int first, int last) { (void)first, (void)last; }
  virtual void RowsRemoved(int first, int last) { (void)first, (void)last; }
  // Rows are reordered, and rows may be inserted and removed along with it. A row's
  // identity across the change is its storage slot (TFastArray::SlotOf): a slot that
  // is no longer in use afterwards names a removed row.
  virtual void LayoutAboutToChange() {}
  virtual void LayoutChanged() {}
  // The whole list is replaced.
  virtual void ListAboutToReset() {}
  virtual void ListReset() {}
  // Texts or check marks of the cells in rows first_row..last_row and columns
  // first_col..last_col changed (the rectangle may be larger than the change).
  virtual void CellsChanged(int first_row, int last_row, int first_col, int last_col) {
    (void)first_row, (void)last_row, (void)first_col, (void)last_col;
  }
  // The current row moved from old_row to new_row (either may be outside the list).
  virtual void CurrentRowMoved(int old_row, int new_row) { (void)old_row, (void)new_row; }
};

}  // namespace twinbane
