/*
 * Lets Qt views read and edit the duplicate list in place. A view's questions go to data(),
 * flags() and headerData(), which look the answer up in the list at that moment, and an edit goes
 * through setData() into the list. Changes come back through the observer methods, which translate
 * list rows to model rows and send the matching Qt signals. The announcing methods must run before
 * the list changes and their counterparts after it, because Qt expects begin and end calls in
 * strict pairs.
 */
#include "list/dup_list_model.h"

#include <algorithm>

#include "platform/file_ops.h"

namespace twinbane {

TDupListModel::TDupListModel(TDupList& list, QObject* parent)
    : QAbstractTableModel(parent),
      list_(list),
      exists_([](const QString& path) { return ExistsFollowingLinks(path); }) {
  // The list calls this object until the destructor takes the registration back, and the model
  // reads the list through a reference, so the list must outlive the model.
  list_.AddObserver(this);
}

TDupListModel::~TDupListModel() { list_.RemoveObserver(this); }

void TDupListModel::SetColors(const TListColors& colors) {
  colors_ = colors;
  // An empty table has no valid corner index to report, so only the header is refreshed then.
  if (rowCount() > 0) Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, kListColCount - 1));
  Q_EMIT headerDataChanged(Qt::Horizontal, 0, kListColCount - 1);
}

void TDupListModel::SetExistenceTest(std::function<bool(const QString&)> exists) {
  exists_ = std::move(exists);
}

// The caption row 0 would give model row -1, for which index() returns an invalid index, just as
// it does for a row past the end.
QModelIndex TDupListModel::IndexOf(int list_row, int col) const { return index(list_row - 1, col); }

int TDupListModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  // Five list rows give four model rows. A list without even a caption gives 0 instead of -1.
  return std::max(list_.RowCount() - 1, 0);
}

int TDupListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kListColCount;
}

uint32_t TDupListModel::TextColor(int row) const {
  // The disk is asked last, only for file rows and only when the option is on. The answer is not
  // cached, so the test runs again at each request for the colour. A missing file's colour wins
  // over the colour for a match below 100 %.
  if (list_.IsFileRow(row) && list_.Options().check_file_existence &&
      !exists_(list_.FullPath(row))) {
    return colors_.not_found;
  }
  return list_.BelowFullMatch(row) ? colors_.text_below_100 : colors_.text;
}

uint32_t TDupListModel::BackgroundColor(int row, int col) const {
  // The order sets the precedence: where the current row crosses the sorted column, the cell gets
  // the selection colour.
  if (row == list_.CurrentRow()) return colors_.selection;
  if (list_.SortState().Sorted() && col == list_.SortState().column) return colors_.sorted;
  return colors_.background;
}

QVariant TDupListModel::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
    return QVariant();
  }
  const int row = ListRow(index);
  const int col = index.column();
  switch (role) {
    case Qt::DisplayRole: {
      // Column 0 shows its mark as a check box; the filler column 8 shows nothing.
      if (col == kColCheck || col == kColMarker) return QVariant();
      return list_.DisplayText(col, row, list_.Cell(col, row));
    }
    case Qt::ToolTipRole: {
      if (col == kColCheck || col == kColMarker) return QVariant();
      const QString hint = list_.HintText(col, row);
      return hint.isEmpty() ? QVariant() : QVariant(hint);
    }
    case Qt::CheckStateRole:
      if (col != kColCheck || !list_.IsFileRow(row)) return QVariant();
      return list_.IsChecked(row) ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
      return static_cast<int>(
          (TDupList::IsRightAligned(col, row) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    case kIsGroupHeaderRole:
      return list_.IsGroupHeaderRow(row);
    case kIsFileRowRole:
      return list_.IsFileRow(row);
    case kForegroundRgbRole:
      return TextColor(row);
    case kBackgroundRgbRole:
      return BackgroundColor(row, col);
    default:
      return QVariant();
  }
}

bool TDupListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::CheckStateRole || !checkIndex(index, CheckIndexOption::IndexIsValid)) {
    return false;
  }
  const int row = ListRow(index);
  if (index.column() != kColCheck || !list_.IsFileRow(row)) return false;
  // Only Qt::Checked (2) turns the mark on. Qt::PartiallyChecked (1), or a value that is not a
  // number and so converts to 0, turns it off.
  const bool on = value.toInt() == Qt::Checked;
  // The list's own toggle keeps the status texts in step and tells every
  // observer (this model included) which cell changed.
  if (list_.IsChecked(row) != on) list_.ToggleCheck(row);
  // Asking for the state the box already has also counts as success, although nothing was toggled.
  return true;
}

Qt::ItemFlags TDupListModel::flags(const QModelIndex& index) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return Qt::NoItemFlags;
  Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (index.column() == kColCheck && list_.IsFileRow(ListRow(index))) {
    result |= Qt::ItemIsUserCheckable;
  }
  return result;
}

QVariant TDupListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= kListColCount) {
    return QVariant();
  }
  switch (role) {
    case Qt::DisplayRole:
      return list_.Cell(section, 0);
    case Qt::TextAlignmentRole:
      return static_cast<int>(Qt::AlignLeft | Qt::AlignVCenter);
    case kForegroundRgbRole:
      return colors_.text;
    case kBackgroundRgbRole:
      return colors_.caption;
    default:
      return QVariant();
  }
}

// ---- Following the list ----

void TDupListModel::RowsAboutToBeInserted(int first, int last) {
  if (last < 1) return;  // only the caption row: the header
  // List rows 0 to 3 arriving in an empty list become model rows 0 to 2, since the caption is left
  // out of the range.
  beginInsertRows(QModelIndex(), std::max(first, 1) - 1, last - 1);
}

void TDupListModel::RowsInserted(int first, int last) {
  if (first == 0) Q_EMIT headerDataChanged(Qt::Horizontal, 0, kListColCount - 1);
  // Must be the same test as in RowsAboutToBeInserted, so that endInsertRows() runs only after a
  // matching beginInsertRows().
  if (last < 1) return;
  endInsertRows();
}

void TDupListModel::RowsAboutToBeRemoved(int first, int last) {
  // The list replaces itself (a reset) when the caption row would go.
  beginRemoveRows(QModelIndex(), std::max(first, 1) - 1, last - 1);
}

void TDupListModel::RowsRemoved(int first, int last) {
  (void)first, (void)last;
  endRemoveRows();
}

void TDupListModel::LayoutAboutToChange() {
  Q_EMIT layoutAboutToBeChanged();
  // Taken after the signal, so that the indexes its receivers just made are kept.
  layout_indexes_ = persistentIndexList();
  // Row numbers lose their meaning in a reordering, but a storage slot stays with its row. The
  // slot is therefore noted for each index, at the same position in both containers, with -1 for a
  // row the store does not hold.
  layout_slots_.clear();
  const TFastArray& store = list_.Store();
  for (const QModelIndex& index : layout_indexes_) {
    const int row = ListRow(index);
    layout_slots_.push_back(row >= 1 && row < store.RowCount() ? store.SlotOf(row) : -1);
  }
}

void TDupListModel::LayoutChanged() {
  const TFastArray& store = list_.Store();
  // Inverts the index map of the new order, with -1 for slots not in use. If an index stood on
  // list row 5 in slot 9, and slot 9 now belongs to list row 2, the index moves from model row 4
  // to model row 1.
  std::vector<int> row_of_slot(static_cast<size_t>(store.Capacity()), -1);
  for (int row = 1; row < store.RowCount(); ++row) row_of_slot[store.SlotOf(row)] = row;
  QModelIndexList moved;
  moved.reserve(layout_indexes_.size());
  for (int k = 0; k < layout_indexes_.size(); ++k) {
    const int slot = layout_slots_[static_cast<size_t>(k)];
    const int row =
        slot >= 0 && slot < static_cast<int>(row_of_slot.size()) ? row_of_slot[slot] : -1;
    // A row whose slot is no longer in use was removed: its index goes invalid.
    moved.push_back(row >= 1 ? index(row - 1, layout_indexes_[k].column()) : QModelIndex());
  }
  // Has to come before layoutChanged(), because receivers of that signal expect their persistent
  // indexes to point to the new places already.
  changePersistentIndexList(layout_indexes_, moved);
  layout_indexes_.clear();
  layout_slots_.clear();
  Q_EMIT layoutChanged();
  Q_EMIT headerDataChanged(Qt::Horizontal, 0, kListColCount - 1);
}

void TDupListModel::ListAboutToReset() { beginResetModel(); }

void TDupListModel::ListReset() {
  endResetModel();
  Q_EMIT headerDataChanged(Qt::Horizontal, 0, kListColCount - 1);
}

void TDupListModel::CellsChanged(int first_row, int last_row, int first_col, int last_col) {
  if (first_row == 0) Q_EMIT headerDataChanged(Qt::Horizontal, first_col, last_col);
  // Clips the range to the rows the model shows. With list rows 0 to 3 present, a change of rows 0
  // to 4 becomes model rows 0 to 2. A change of the caption alone gives last = -1 and ends at the
  // next test.
  const int first = std::max(first_row, 1) - 1;
  const int last = std::min(last_row, list_.RowCount() - 1) - 1;
  if (first > last) return;
  Q_EMIT dataChanged(index(first, first_col), index(last, last_col));
}

}  // namespace twinbane
