/*
 * Keeps the cells of each row in a storage slot and finds that slot through a map from logical row
 * to slot. Reordering rewrites only the map, while reading and writing translate the row first.
 * Map entries below the row count belong to live rows, and those beyond it hold the spare slots
 * that later rows take over. This works because the map remains a permutation of all slots, so no
 * two rows share one.
 */
#include "list/fast_array.h"

#include <utility>

#include <algorithm>
#include <cstring>

namespace twinbane {

TFastArray::TFastArray(int col_count, int row_count) : col_count_(std::max(col_count, 0)) {
  // Counts the columns other than 1 and 2: nine columns give 9 - 3 + 1 = 7 short cells, two give 2
  // - 2 + 1 = 1, and none give 0.
  short_count_ = col_count_ - std::min(col_count_, 3) + std::min(col_count_, 1);
  ResizeRows(std::max(row_count, 0), false);
}

TFastArray::~TFastArray() { ResizeRows(0, true); }

void TFastArray::Swap(TFastArray& other) noexcept {
  std::swap(row_count_, other.row_count_);
  std::swap(col_count_, other.col_count_);
  std::swap(short_count_, other.short_count_);
  index_.swap(other.index_);
  slots_.swap(other.slots_);
  short_cells_.swap(other.short_cells_);
}

void TFastArray::EmptySlot(int slot) {
  slots_[slot].first.clear();
  slots_[slot].second.clear();
  slots_[slot].identity = TRowIdentity();
  TShortCell* cells = ShortCells(slot);
  // The length alone makes a short cell empty. Its old bytes may stay, as GetCell reads no further
  // than the length.
  for (int i = 0; i < short_count_; ++i) cells[i].length = 0;
}

void TFastArray::SetCapacity(int capacity, bool drop_texts_beyond) {
  const int old_capacity = Capacity();
  if (drop_texts_beyond && old_capacity > capacity) {
    // The slots beyond the new capacity are released with their texts; the index
    // map may point anywhere, so rebuild the surviving rows' slots compactly.
    std::vector<TFARowArray> slots(capacity);
    std::vector<TShortCell> cells(size_t(capacity) * short_count_);
    const int keep = std::min(row_count_, capacity);
    for (int row = 0; row < keep; ++row) {
      const int slot = index_[row];
      slots[row] = std::move(slots_[slot]);
      std::copy_n(ShortCells(slot), short_count_, &cells[size_t(row) * short_count_]);
    }
    slots_ = std::move(slots);
    short_cells_ = std::move(cells);
    index_.resize(capacity);
    // Row 0 now lives in slot 0, row 1 in slot 1 and so on, so slot numbers obtained from SlotOf
    // before this call no longer apply.
    for (int row = 0; row < capacity; ++row) index_[row] = row;
    return;
  }
  // Only growth or an unchanged capacity gets here, because ResizeRows shrinks the capacity only
  // with force. Cutting the map at this point could leave entries that point at released slots.
  index_.resize(capacity);
  slots_.resize(capacity);
  short_cells_.resize(size_t(capacity) * short_count_);
  for (int row = old_capacity; row < capacity; ++row) index_[row] = row;
}

void TFastArray::Reserve(int count) {
  index_.reserve(count);
  slots_.reserve(count);
  short_cells_.reserve(size_t(count) * short_count_);
}

void TFastArray::ResizeRows(int count, bool force) {
  count = std::max(count, 0);
  const int old_rows = row_count_;
  if (force || count > Capacity()) SetCapacity(count, force);
  // Rows that come into use start empty. A row beyond the old row count may point
  // at any unused slot after sorting, and that slot may still hold the texts of a
  // removed row; none of them must reappear.
  for (int row = old_rows; row < count; ++row) EmptySlot(index_[row]);
  // Set last, since SetCapacity reads the old count to know how many rows to carry over.
  row_count_ = count;
}

QString TFastArray::GetCell(int col, int row) const {
  if (row < 0 || row >= row_count_ || col < 0 || col >= col_count_) return QString();
  const int slot = index_[row];
  if (col == 1) return slots_[slot].first;
  if (col == 2) return slots_[slot].second;
  const TShortCell& cell = ShortCells(slot)[ShortIndex(col)];
  return QString::fromUtf8(cell.bytes, cell.length);
}

void TFastArray::SetCell(int col, int row, const QString& text) {
  if (row < 0 || col < 0 || col >= col_count_) return;
  if (row >= row_count_) ResizeRows(row + 1, false);
  // Looked up after the possible growth, which may have added the map entry for this row.
  const int slot = index_[row];
  if (col == 1) {
    slots_[slot].first = text;
    return;
  }
  if (col == 2) {
    slots_[slot].second = text;
    return;
  }
  TShortCell& cell = ShortCells(slot)[ShortIndex(col)];
  const QByteArray utf8 = text.toUtf8();
  // With 29 ASCII bytes and then a two-byte character, the text has 31 bytes and length starts at
  // 30. Byte 30 is a continuation byte, so the cut steps back to 29 and the character is dropped
  // whole.
  int length = std::min<int>(utf8.size(), kShortCellBytes);
  if (length < utf8.size()) {
    // Never split a character: step back over continuation bytes.
    while (length > 0 && (static_cast<unsigned char>(utf8[length]) & 0xC0) == 0x80) --length;
  }
  std::memcpy(cell.bytes, utf8.constData(), length);
  cell.length = static_cast<uint8_t>(length);
}

void TFastArray::SwapRows(int a, int b) {
  if (a < 0 || b < 0 || a >= row_count_ || b >= row_count_) return;
  std::swap(index_[a], index_[b]);
}

QString TFastArray::FullPath(int row) const {
  if (row < 0 || row >= row_count_) return QString();
  const TFARowArray& r = slots_[index_[row]];
  return r.first + r.second;
}

bool TFastArray::FullPathEmpty(int row) const {
  if (row < 0 || row >= row_count_) return true;
  const TFARowArray& r = slots_[index_[row]];
  return r.first.isEmpty() && r.second.isEmpty();
}

void TFastArray::ClearRow(int row) {
  if (row < 0 || row >= row_count_) return;
  EmptySlot(index_[row]);
}

void TFastArray::CopyRow(int from, int to) {
  if (from == to || from < 0 || to < 0 || from >= row_count_ || to >= row_count_) return;
  const int src = index_[from];
  const int dst = index_[to];
  // The identity is copied together with the two long texts.
  slots_[dst] = slots_[src];
  std::copy_n(ShortCells(src), short_count_, ShortCells(dst));
}

void TFastArray::PermuteRows(int first, const std::vector<int>& order) {
  std::vector<int32_t> moved(order.size());
  // Collected in a buffer first, because writing in place would overwrite entries still to be
  // read. With first = 1 and order {2, 0, 1}, rows 1, 2 and 3 receive the former rows 3, 1 and 2.
  // The order must contain each offset exactly once, or two rows would end up sharing a slot.
  for (size_t k = 0; k < order.size(); ++k) moved[k] = index_[first + order[k]];
  std::copy(moved.begin(), moved.end(), index_.begin() + first);
}

void TFastArray::MoveRowsToEnd(int first, int last) {
  if (first < 0 || last >= row_count_ || first > last) return;
  // With six rows, moving rows 1 to 2 turns 0 1 2 3 4 5 into 0 3 4 5 1 2. Both parts keep their
  // inner order.
  std::rotate(index_.begin() + first, index_.begin() + last + 1, index_.begin() + row_count_);
}

}  // namespace twinbane
