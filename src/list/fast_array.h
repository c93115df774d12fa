#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "list/row_identity.h"

namespace twinbane {

// The row store of the duplicate list: a table of text cells addressed by column
// and logical row. Logical rows reach their storage through an index map, so that
// sorting exchanges two integers instead of copying texts. Columns 1 and 2 (folder
// and name) hold texts of any length; every other column is a fixed 31-byte counted
// string of at most 30 bytes of UTF-8, so a row costs a few hundred bytes and no
// allocation beyond its two long texts.
class TFastArray {
 public:
  static constexpr int kShortCellBytes = 30;

  // Rows of a new store have empty texts and the identity index map.
  TFastArray(int col_count, int row_count);
  ~TFastArray();
  TFastArray(const TFastArray&) = delete;
  TFastArray& operator=(const TFastArray&) = delete;

  // Sets the row count. Growing beyond the capacity (or any call with force) sets the
  // capacity to count. Rows that come into use always start with empty texts. With
  // force, slots beyond count lose their texts; shrinking without force keeps the
  // capacity, so filling again after a removal allocates nothing.
  void ResizeRows(int count, bool force);

  // Makes room for count rows without changing the row count.
  void Reserve(int count);

  // Empty text outside the table.
  QString GetCell(int col, int row) const;

  // Grows the store when row is at or beyond the row count; a column outside the
  // table is ignored. Short columns keep the first 30 bytes, cut at a character
  // boundary so that no character is split.
  void SetCell(int col, int row, const QString& text);

  // Exchanges two logical rows through the index map.
  void SwapRows(int a, int b);

  // Column 1 followed by column 2.
  QString FullPath(int row) const;
  // True when both column 1 and column 2 are empty (also outside the table).
  bool FullPathEmpty(int row) const;

  // What the list knows of the file of an existing row (see TRowIdentity); it moves
  // with the row and is emptied with its texts.
  const TRowIdentity& Identity(int row) const { return slots_[index_[row]].identity; }
  void SetIdentity(int row, const TRowIdentity& identity) {
    slots_[index_[row]].identity = identity;
  }

  // Direct references to the long cells of an existing row.
  const QString& Folder(int row) const { return slots_[index_[row]].first; }
  const QString& Name(int row) const { return slots_[index_[row]].second; }

  // Empties every cell of an existing row.
  void ClearRow(int row);
  // Copies every cell of row from onto row to (both existing).
  void CopyRow(int from, int to);

  // Reorders the logical rows first .. first + order.size() - 1 so that position k
  // receives the row that was at first + order[k]. Only index entries move.
  void PermuteRows(int first, const std::vector<int>& order);

  // Moves the logical rows first..last behind the last row; the rows after them
  // move up. Callers then shrink the row count to drop them.
  void MoveRowsToEnd(int first, int last);

  // The storage slot of an existing row. It stays with the row while rows are
  // swapped, permuted or moved, so it tells a row apart across a reordering.
  int SlotOf(int row) const { return index_[row]; }

  // Exchanges the whole contents with another store of the same columns.
  void Swap(TFastArray& other) noexcept;

  int RowCount() const { return row_count_; }
  int ColCount() const { return col_count_; }
  int Capacity() const { return static_cast<int>(index_.size()); }

 private:
  struct TShortCell {
    uint8_t length = 0;
    char bytes[kShortCellBytes];
  };
  struct TFARowArray {
    QString first;   // column 1
    QString second;  // column 2
    TRowIdentity identity;
  };

  int ShortIndex(int col) const { return col == 0 ? 0 : col - 2; }
  TShortCell* ShortCells(int slot) { return &short_cells_[size_t(slot) * short_count_]; }
  const TShortCell* ShortCells(int slot) const {
    return &short_cells_[size_t(slot) * short_count_];
  }
  void SetCapacity(int capacity, bool drop_texts_beyond);
  void EmptySlot(int slot);

  int row_count_ = 0;
  int col_count_ = 0;
  int short_count_ = 0;         // columns other than 1 and 2
  std::vector<int32_t> index_;  // logical row -> slot
  std::vector<TFARowArray> slots_;
  std::vector<TShortCell> short_cells_;  // short_count_ per slot
};

}  // namespace twinbane
