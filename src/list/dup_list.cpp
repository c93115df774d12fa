/*
 * Keeps the table of duplicate groups: row 0 holds the captions, and a group is a header row, its
 * file rows and an empty separator row, recognised by cell contents alone. FillFromScan adds
 * groups; the marking passes flag rows that CompactList then removes. Observers hear of changes at
 * once or, while Gathering is true, as one pending layout change or reset that FlushPending
 * closes. Long work runs between BeginListOperation and EndListOperation, which flushes what is
 * pending and may empty an aborted list.
 */
#include "list/dup_list.h"

#include "list/file_checks.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

#include "i18n/string_table.h"
#include "i18n/text_ids.h"
#include "list/row_loop.h"
#include "platform/file_names.h"
#include "platform/file_ops.h"
#include "text/file_mask.h"
#include "text/number_texts.h"
#include "text/path_items.h"

namespace twinbane {

namespace {

QString DefaultTypeName(const QString& path) {
  const QMimeType type = MimeTypeOfFile(path);
  // The default type is the one Qt reports when it recognises nothing; an empty cell is shown
  // instead of its generic name.
  if (!type.isValid() || type.isDefault()) return QString();
  return type.comment();
}

// Limits both the records taken from a scan and, in CutListEnd, the rows of the list.
constexpr int kRowLimit = 32000;

}  // namespace

TDupList::TDupList() : store_(kListColCount, 1), type_name_source_(DefaultTypeName) {
  host_->SetColumnWidth(kColCheck, metrics_->CheckBoxWidth() + 5);
}

TDupList::~TDupList() = default;

// ---- Change protocol ----

void TDupList::AddObserver(TListObserver* observer) {
  // Null is ignored, and so is an observer already registered, which would otherwise get every
  // call twice.
  if (observer && std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) {
    observers_.push_back(observer);
  }
}

void TDupList::RemoveObserver(TListObserver* observer) {
  observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

// Ownership is settled before OpenPending changes the state. A scope opened while changes are
// already gathered owns nothing and leaves the flush to whoever began the gathering, so nested
// scopes end in one notification. A scope of kind kNone has no effect.
TDupList::TChangeScope::TChangeScope(TDupList* list, TPending kind)
    : list_(list), owner_(kind != TPending::kNone && !list->Gathering()) {
  list_->OpenPending(kind);
}

TDupList::TChangeScope::~TChangeScope() {
  if (owner_) list_->FlushPending();
}

// A reset outranks a layout change. Asking again for the open kind, or for a layout change during
// a reset, does nothing, so observers get one opening call for each closing one. Must be called
// before the store changes, while observers can still read the old rows.
void TDupList::OpenPending(TPending kind) {
  if (kind == TPending::kNone || pending_ == kind || pending_ == TPending::kReset) return;
  if (pending_ == TPending::kLayout) {
    // A reset follows a layout change (an aborted operation empties the list): the
    // open change is closed first, so that the calls stay paired.
    for (TListObserver* observer : observers_) observer->LayoutChanged();
  }
  pending_ = kind;
  if (kind == TPending::kReset) {
    cells_dirty_ = false;  // the reset covers every cell
    for (TListObserver* observer : observers_) observer->ListAboutToReset();
  } else {
    for (TListObserver* observer : observers_) observer->LayoutAboutToChange();
  }
}

void TDupList::FlushPending() {
  // The pending kind is cleared before the observers are called, so a flush started from a
  // callback finds no change to close a second time.
  const TPending was = pending_;
  pending_ = TPending::kNone;
  if (was == TPending::kLayout) {
    for (TListObserver* observer : observers_) observer->LayoutChanged();
  } else if (was == TPending::kReset) {
    cells_dirty_ = false;
    for (TListObserver* observer : observers_) observer->ListReset();
  }
  // Changed cells are reported after the closing call, so the row numbers refer to the final
  // layout.
  if (!cells_dirty_) return;
  cells_dirty_ = false;
  int first = dirty_first_row_;
  int last = dirty_last_row_;
  if (was == TPending::kLayout) {
    // The gathered rows moved since; every row may hold a changed cell.
    first = 0;
    last = store_.RowCount() - 1;
  }
  // Rows may have gone since the range was gathered; what lies past the end is cut off, and an
  // empty range is not reported.
  last = std::min(last, store_.RowCount() - 1);
  if (first > last) return;
  for (TListObserver* observer : observers_) {
    observer->CellsChanged(first, last, dirty_first_col_, dirty_last_col_);
  }
}

// While gathering, one rectangle covering all changed cells is kept: a change at row 3, column 1
// and one at row 10, column 5 are reported as rows 3 to 10, columns 1 to 5. During a reset nothing
// is recorded, because the reset makes observers read everything again.
void TDupList::NotifyCells(int first_row, int last_row, int first_col, int last_col) {
  if (observers_.empty() || pending_ == TPending::kReset) return;
  if (!Gathering()) {
    for (TListObserver* observer : observers_) {
      observer->CellsChanged(first_row, last_row, first_col, last_col);
    }
    return;
  }
  if (!cells_dirty_) {
    cells_dirty_ = true;
    dirty_first_row_ = first_row;
    dirty_last_row_ = last_row;
    dirty_first_col_ = first_col;
    dirty_last_col_ = last_col;
    return;
  }
  dirty_first_row_ = std::min(dirty_first_row_, first_row);
  dirty_last_row_ = std::max(dirty_last_row_, last_row);
  dirty_first_col_ = std::min(dirty_first_col_, first_col);
  dirty_last_col_ = std::max(dirty_last_col_, last_col);
}

void TDupList::SetCellNotified(int col, int row, const QString& text) {
  if (row < 0 || col < 0 || col >= kListColCount) return;
  // Writing past the end grows the list up to that row: with 10 rows, a write to row 12 first
  // appends rows 10 to 12.
  if (row >= store_.RowCount()) AppendRows(row + 1 - store_.RowCount());
  store_.SetCell(col, row, text);
  NotifyCells(row, row, col, col);
}

void TDupList::AppendRows(int count) {
  if (count <= 0) return;
  const int first = store_.RowCount();
  const int last = first + count - 1;
  if (Gathering()) {
    // The layout change is opened before the store grows, so observers are warned while the old
    // row count still holds.
    OpenPending(TPending::kLayout);
    store_.ResizeRows(last + 1, false);
    return;
  }
  for (TListObserver* observer : observers_) observer->RowsAboutToBeInserted(first, last);
  store_.ResizeRows(last + 1, false);
  for (TListObserver* observer : observers_) observer->RowsInserted(first, last);
}

// The range is cut to the existing rows: with 10 rows, 8 to 20 removes 8 and 9. False means
// nothing was removed, which lets RemoveRows skip the redraw.
bool TDupList::RemoveRange(int first, int last) {
  const int rows = store_.RowCount();
  first = std::max(first, 0);
  last = std::min(last, rows - 1);
  if (first > last) return false;
  // Without the caption row nothing of the list is left to follow: a reset.
  const TChangeScope replace(this, first == 0 ? TPending::kReset : TPending::kNone);
  // Read once, because the announcing call here and the closing RowsRemoved below must follow the
  // same choice to stay paired.
  const bool single = !Gathering();
  if (single) {
    for (TListObserver* observer : observers_) observer->RowsAboutToBeRemoved(first, last);
  } else {
    OpenPending(TPending::kLayout);
  }
  // The rows after last move up; the removed rows' slots go to the end, where the
  // shrinking drops them. Only index entries move, never texts.
  store_.MoveRowsToEnd(first, last);
  store_.ResizeRows(rows - (last - first + 1), false);
  const int old_current = current_row_;
  // The current row is kept by number. It changes only if it now lies past the end, and then
  // becomes the last row, or 0 in an empty list.
  if (current_row_ >= store_.RowCount()) current_row_ = std::max(store_.RowCount() - 1, 0);
  if (single) {
    for (TListObserver* observer : observers_) observer->RowsRemoved(first, last);
  }
  // Sent after RowsRemoved, so that the row number is valid in the shortened list.
  if (current_row_ != old_current) NotifyCells(current_row_, current_row_, 0, kListColCount - 1);
  return true;
}

// The row is stored as given; SelectRow checks the range before calling.
void TDupList::SetCurrentRow(int row) {
  const int old = current_row_;
  current_row_ = row;
  if (old == row) return;
  // The current row is drawn in its own colour: both rows change their look.
  if (old >= 0 && old < store_.RowCount()) NotifyCells(old, old, 0, kListColCount - 1);
  NotifyCells(row, row, 0, kListColCount - 1);
}

void TDupList::StartReplacingList() {
  // Opens the reset only inside an operation, where EndListOperation closes it. Outside one,
  // nothing would close it, and callers use a TChangeScope instead.
  if (busy_) OpenPending(TPending::kReset);
}

// Swaps the rows with an empty store instead of copying them, and saves the sort, current row,
// scroll position and widths that belong to them. Within an operation the reset stays open to its
// end, so taking the rows away and refilling the list reach observers as one reset. BringBackRows
// is the counterpart.
std::unique_ptr<TDupList::TSetAside> TDupList::SetRowsAside() {
  StartReplacingList();
  auto aside = std::make_unique<TSetAside>(store_.ColCount());
  const TChangeScope replace(this, TPending::kReset);
  aside->sort = sort_;
  aside->current_row = current_row_;
  aside->top_row = host_->TopRow();
  for (int col = 0; col < kListColCount; ++col) aside->widths[col] = host_->ColumnWidth(col);
  store_.Swap(aside->store);
  return aside;
}

void TDupList::BringBackRows(std::unique_ptr<TSetAside> aside) {
  const TChangeScope replace(this, TPending::kReset);
  // The rows held until now go into the set-aside object and are destroyed with it on return.
  store_.Swap(aside->store);
  sort_ = aside->sort;
  current_row_ = std::min(aside->current_row, std::max(store_.RowCount() - 1, 0));
  for (int col = 0; col < kListColCount; ++col) host_->SetColumnWidth(col, aside->widths[col]);
  // The scroll position comes last, when the rows and widths it refers to are back.
  host_->SetTopRow(aside->top_row);
}

// A negative count is taken as 0. Forced resizing is announced as a reset; otherwise rows are
// appended or removed at the end, so observers can follow.
void TDupList::ResizeRows(int count, bool force) {
  count = std::max(count, 0);
  const int rows = store_.RowCount();
  if (force) {
    const TChangeScope replace(this, TPending::kReset);
    store_.ResizeRows(count, true);
    if (current_row_ >= store_.RowCount()) current_row_ = std::max(store_.RowCount() - 1, 0);
  } else if (count > rows) {
    AppendRows(count - rows);
  } else if (count < rows) {
    RemoveRange(count, rows - 1);
  }
}

// Null restores the built-in host, so the rest of the class can use host_ without a check. The
// host is not owned and must outlive its use here.
void TDupList::SetHost(TListHost* host) { host_ = host ? host : &default_host_; }

void TDupList::SetMetrics(const TListMetrics* metrics) {
  metrics_ = metrics ? metrics : &default_metrics_;
}

void TDupList::SetTypeNameSource(std::function<QString(const QString&)> source) {
  type_name_source_ =
      source ? std::move(source) : std::function<QString(const QString&)>(DefaultTypeName);
}

// ---- Captions and widths ----

void TDupList::ApplyCaptions() {
  captions_[kColCheck].clear();
  // The caption ids must be consecutive and in column order, since the column number is added to
  // the first one. The captions are kept so that ClearList can write them again.
  for (int col = kColFolder; col <= kColAttr; ++col) captions_[col] = Text(tid::kColumnCheck + col);
  captions_[kColMatch] += QStringLiteral(", %");
  captions_[kColMarker].clear();
  for (int col = 0; col < kListColCount; ++col) SetListCell(col, 0, captions_[col]);
  host_->RowsChanged();
}

int TDupList::ColumnWidth(int col) const {
  if (col < 0 || col >= kListColCount) return 0;
  return host_->ColumnWidth(col);
}

void TDupList::SetColumnWidth(int col, int width) {
  if (col < 0 || col >= kListColCount) return;
  host_->SetColumnWidth(col, std::max(width, 0));
}

void TDupList::ResetColumnWidths() {
  // A width of 1 lets the SetListCell calls that follow widen each column to its new texts. The
  // marker column is left out because the window sizes it.
  for (int col = 0; col < kColMarker; ++col) host_->SetColumnWidth(col, 1);
}

// Converts for display alone; the stored text stays exact, so sizes can still be parsed from it
// and paths still name the file. Row 0 is exempt from the size and date forms because it holds
// captions.
QString TDupList::DisplayText(int col, int row, const QString& text) const {
  if (col == kColFolder && text == kGroupHeaderText) {
    return QStringLiteral("----- ") + Text(tid::kDuplicateFileGroup) + QStringLiteral(" -----");
  }
  if (row > 0 && !text.isEmpty()) {
    if (col == kColSize && options_.simplify_sizes) return SimplifySize(ParseSize(text, 0));
    if (col == kColDate) return DateCellDisplayText(text);
  }
  // A name whose bytes are not UTF-8 is shown with those bytes written out; the cell
  // keeps them as they are, for every action on the file.
  if ((col == kColFolder || col == kColName) && HasEscapedBytes(text)) return DisplayPath(text);
  return text;
}

int TDupList::NeededWidth(int col, int row, const QString& text) const {
  const bool header = IsGroupHeaderRow(row);
  const int width = metrics_->TextWidth(DisplayText(col, row, text), header);
  return width + CellTextRoom(col, row, header);
}

// Does what SetCellNotified does and also widens the column to fit the text. Marking and checking
// use SetCellNotified directly, as they need no wider columns.
void TDupList::SetListCell(int col, int row, const QString& text) {
  if (row < 0 || col < 0 || col >= kListColCount) return;
  QString stored = text;
  // A root folder already ends with its separator; the one added after it goes.
  if (col == kColFolder && stored.size() >= 2 && stored.endsWith(QChar(kPathSeparator)) &&
      stored[stored.size() - 2] == QChar(kPathSeparator)) {
    stored.chop(1);
  }
  SetCellNotified(col, row, stored);
  if (col == kColCheck) {
    host_->SetColumnWidth(kColCheck, metrics_->CheckBoxWidth() + 5);
    return;
  }
  if (col == kColMarker) return;  // the filler is sized by the window
  const int width = host_->ColumnWidth(col);
  // A column of 300 pixels or more is never widened by a text, so its texts need
  // no measuring.
  const int needed = width < 300 ? NeededWidth(col, row, stored) : 0;
  const int widened = WidenedColumnWidth(width, needed, metrics_->GridWidth());
  if (widened != width) host_->SetColumnWidth(col, widened);
}

// ---- Drawing helpers ----

QString TDupList::FitCellText(int col, int row, int cell_width) const {
  const QString display = DisplayText(col, row, store_.GetCell(col, row));
  const bool header = IsGroupHeaderRow(row);
  const int room = CellTextRoom(col, row, header);
  // Measures a text as NeededWidth does, with the same font choice and room, so that fitting and
  // widening agree.
  return FitText(display, IsRightAligned(col, row), cell_width,
                 [&](const QString& text) { return metrics_->TextWidth(text, header) + room; });
}

QString TDupList::HintText(int col, int row) const {
  const QString cell = store_.GetCell(col, row);
  // Shows the exact size even when the cell itself displays the simplified one.
  if (col == kColSize) return cell;
  return DisplayText(col, row, cell);
}

bool TDupList::BelowFullMatch(int row) const {
  double match = 100;
  // A row without a readable match value is not treated as below full match.
  if (!ParseFloatCell(store_.GetCell(kColMatch, row), &match)) return false;
  return match < 100;
}

TFillerFit TDupList::FitLastColumn(int grid_width, int left_col) const {
  std::array<int, kListColCount> widths{};
  for (int col = 0; col < kListColCount; ++col) widths[col] = host_->ColumnWidth(col);
  return FitFillerColumn(widths, grid_width, left_col);
}

// ---- Rows and groups ----

bool TDupList::IsGroupHeaderRow(int row) const {
  if (row <= 0 || row >= store_.RowCount()) return false;
  // The empty name is part of the test, so a file row whose folder cell holds the header text is
  // not taken for a header.
  return store_.Name(row).isEmpty() && store_.Folder(row) == kGroupHeaderText;
}

bool TDupList::IsRemovalMarked(int row) const {
  if (row <= 0 || row >= store_.RowCount()) return false;
  return store_.Name(row).isEmpty() && store_.Folder(row) == kRemovalMarkText;
}

bool TDupList::IsFileRow(int row) const {
  if (row <= 0 || row >= store_.RowCount()) return false;
  return !store_.FullPathEmpty(row) && !IsGroupHeaderRow(row);
}

bool TDupList::IsChecked(int row) const { return store_.GetCell(kColCheck, row) == kCheckMark; }

void TDupList::SetChecked(int row, bool on) {
  if (row < 0 || row >= store_.RowCount()) return;
  const QString mark = on ? kCheckMark : QString();
  // An unchanged mark sends no notification, which keeps repeated selection over the same rows
  // cheap.
  if (store_.GetCell(kColCheck, row) == mark) return;
  SetCellNotified(kColCheck, row, mark);
}

bool TDupList::ToggleCheck(int row) {
  if (!IsFileRow(row)) return false;
  SetChecked(row, !IsChecked(row));
  // The totals are recounted here and not in SetChecked, so rules that check many rows do not
  // recount the list for each one.
  UpdateStatus();
  return true;
}

void TDupList::SelectRow(int row) {
  if (row < 0 || row >= store_.RowCount()) return;
  SetCurrentRow(row);
  host_->CurrentRowChanged(row);
}

void TDupList::ScrollToRow() {
  const int top = TopRowShowing(current_row_, host_->TopRow(), host_->VisibleRowCount());
  if (top != host_->TopRow()) host_->SetTopRow(top);
}

// Looks for the first header behind from, so 0 finds the first group and a group's header leads to
// the next. With a header in row 1, files in 2 and 3 and an empty row 4, the result is header 1
// and separator 4. A group without a separator is not reported, and the output is written on
// success alone.
bool TDupList::NextGroup(int from, TGroupBounds* group) const {
  const int rows = store_.RowCount();
  int header = std::max(from + 1, 1);
  while (header < rows && !IsGroupHeaderRow(header)) ++header;
  if (header >= rows) return false;
  int separator = header + 1;
  while (separator < rows && !store_.FullPathEmpty(separator)) ++separator;
  if (separator >= rows) return false;
  group->header = header;
  group->separator = separator;
  return true;
}

bool TDupList::GroupByNumber(int n, TGroupBounds* group) const {
  // Groups are numbered from 1. The count starts at the top of the list on each call, so a walk
  // over many groups is better done with NextGroup.
  if (n < 1) return false;
  TGroupBounds bounds;
  int from = 0;
  for (int i = 0; i < n; ++i) {
    if (!NextGroup(from, &bounds)) return false;
    from = bounds.header;
  }
  *group = bounds;
  return true;
}

// Walks up to the header and then down to the separator. With the header in row 5, files in 6 to 8
// and the separator in 9, row 7 gives 5 and 9, while rows 5 and 9 themselves give false: the
// separator fails in the first loop, the header in the second.
bool TDupList::GroupOfRow(int row, TGroupBounds* group) const {
  const int rows = store_.RowCount();
  if (row <= 0 || row >= rows) return false;
  int header = row;
  while (true) {
    if (header <= 0 || store_.FullPathEmpty(header)) return false;
    if (IsGroupHeaderRow(header)) break;
    --header;
  }
  int separator = row;
  while (true) {
    if (separator >= rows) return false;
    if (store_.FullPathEmpty(separator)) break;
    // Another header before a separator means that the group is not closed.
    if (IsGroupHeaderRow(separator)) return false;
    ++separator;
  }
  group->header = header;
  group->separator = separator;
  return true;
}

bool TDupList::CurrentGroup(TGroupBounds* group) const { return GroupOfRow(current_row_, group); }

TListCounts TDupList::CountList() const {
  TListCounts counts;
  for (int row = 1; row < store_.RowCount(); ++row) {
    if (IsGroupHeaderRow(row)) {
      ++counts.groups;
    } else if (!store_.FullPathEmpty(row)) {
      ++counts.files;
      // A size that can't be read adds 0 bytes, but the file is still counted.
      counts.bytes += ParseSize(store_.GetCell(kColSize, row), 0);
    }
  }
  return counts;
}

TListCounts TDupList::CountChecked() const {
  TListCounts counts;
  for (int row = 1; row < store_.RowCount(); ++row) {
    if (IsFileRow(row) && IsChecked(row)) {
      ++counts.files;
      counts.bytes += ParseSize(store_.GetCell(kColSize, row), 0);
    }
  }
  return counts;
}

// ---- Removal ----

void TDupList::RemoveLastRows(int n) {
  const int rows = store_.RowCount();
  // A count larger than the list is refused here, whereas RemoveRange would cut it down.
  if (n <= 0 || n > rows) return;
  RemoveRange(rows - n, rows - 1);
  host_->RowsChanged();
}

void TDupList::RemoveRows(int first, int last) {
  if (RemoveRange(first, last)) host_->RowsChanged();
}

// Removes one file and then its group if a single file would be left. With the header in row 5,
// files in 6 and 7 and the separator in 8, removing either file leaves rows 5, 6 and 7, which then
// go as a whole.
void TDupList::RemoveFileRow(int row) {
  if (row <= 0 || row >= store_.RowCount()) return;
  RemoveRows(row, row);
  int r = row;
  // If the last file of the group was removed, its separator has moved into this row; the step
  // back reaches the file before it.
  if (store_.FullPathEmpty(r)) --r;
  const int h = IsGroupHeaderRow(r) ? r : r - 1;
  if (IsGroupHeaderRow(h) && h + 2 < store_.RowCount() && store_.FullPathEmpty(h + 2)) {
    RemoveRows(h, h + 2);
  }
}

void TDupList::CloseListTail() {
  // Appending first guarantees two empty rows at the end, and the surplus is then removed. A list
  // ending in 1 empty row has 3 after this, so 1 goes.
  AppendRows(2);
  int empty = 0;
  for (int row = store_.RowCount() - 1; row > 0 && store_.FullPathEmpty(row); --row) ++empty;
  if (empty > 2) RemoveLastRows(empty - 2);
  host_->RowsChanged();
}

// Closes a list cut at the row limit, where the last group may lack its separator. A full cut has
// 32000 records and the caption row, 32001 rows, and so passes this test.
void TDupList::CutListEnd() {
  if (store_.RowCount() <= kRowLimit) return;
  for (int pass = 0; pass < 2; ++pass) {
    const int rows = store_.RowCount();
    // If the second to last row is a header, the single row behind it goes first, and the header
    // itself is then cleared below.
    if (rows >= 2 && IsGroupHeaderRow(rows - 2)) RemoveLastRows(1);
  }
  const int last = store_.RowCount() - 1;
  // Emptying the last row turns it into a separator, at the cost of what it held.
  store_.ClearRow(last);
  NotifyCells(last, last, 0, kListColCount - 1);
  AppendRows(1);
  host_->RowsChanged();
}

// Leaves the caption row and one empty row, which becomes the current one. It runs as an operation
// of its own, and EndListOperation calls it when an aborted operation asked for clearing.
void TDupList::ClearList() {
  BeginListOperation(Text(tid::kClearingList), true, true);
  ResetColumnWidths();
  // Has to follow BeginListOperation, since it opens the reset only while the list is busy.
  StartReplacingList();
  store_.ResizeRows(2, true);
  store_.ClearRow(0);
  store_.ClearRow(1);
  for (int col = 0; col < kListColCount; ++col) SetListCell(col, 0, captions_[col]);
  current_row_ = 1;
  host_->SetTopRow(1);
  host_->CurrentRowChanged(1);
  host_->RowsChanged();
  host_->FitLastColumn();
  UpdateStatus();
  EndListOperation(true);
}

// ---- Mark and compact ----

namespace {

// The marking passes run inside the exclusion's operation, which shows no
// progress of its own; they visit every row.
const TRowWalk kMarkWalk{-1, -1, false, false, {true, 1, false}};

}  // namespace

// The row stays in place, so row numbers remain valid during a walk; CompactList removes it later.
// The path is overwritten, so a mark can't be taken back. Headers and separators can be marked as
// well.
bool TDupList::MarkRow(int row) {
  SetCellNotified(kColFolder, row, kRemovalMarkText);
  SetCellNotified(kColName, row, QString());
  return true;
}

bool TDupList::MarkFolderRows(const QString& folder_item) {
  // Folders name places in a case-sensitive file system: the prefix is exact.
  const QString prefix = WithTrailingSeparator(ItemPath(folder_item));
  const bool subfolders = HasSubfolders(folder_item);
  return ForEachRow(*this, kMarkWalk, [&](int& row) {
    const QString path = store_.FullPath(row);
    if (!path.startsWith(prefix)) return TRowStep::kNext;
    // A further separator behind the prefix means that the file lies deeper: "/data/a/b/x" is
    // marked only when the item includes subfolders.
    if (!subfolders && path.indexOf(QChar(kPathSeparator), prefix.size()) >= 0) {
      return TRowStep::kNext;
    }
    MarkRow(row);
    return TRowStep::kNext;
  });
}

bool TDupList::MarkMaskRows(const QString& mask) {
  // Mask and names are both lowered, so unlike the folder rule this one ignores case.
  const TFileMask matcher(mask.toLower());
  // Only file rows: a header's or separator's "name" must never match a mask
  // such as "*", or the group structure would go with it.
  TRowWalk walk = kMarkWalk;
  walk.files_only = true;
  return ForEachRow(*this, walk, [&](int& row) {
    if (matcher.Matches(store_.Name(row).toLower())) MarkRow(row);
    return TRowStep::kNext;
  });
}

// Belongs after the passes that mark files and before CompactList, as it counts the files left
// unmarked. A group with one or none left is no longer a set of duplicates and is marked from
// header to separator, so that no empty frame remains.
bool TDupList::MarkSmallGroups() {
  return ForEachRow(*this, kMarkWalk, [&](int& row) {
    if (!IsGroupHeaderRow(row)) return TRowStep::kNext;
    int separator = row + 1;
    int remaining = 0;
    while (separator < store_.RowCount() && !store_.FullPathEmpty(separator)) {
      if (!IsRemovalMarked(separator)) ++remaining;
      ++separator;
    }
    if (separator >= store_.RowCount()) return TRowStep::kStop;  // an unclosed group is left alone
    if (remaining <= 1) {
      for (int r = row; r <= separator; ++r) MarkRow(r);
    }
    row = separator;  // the walk goes on after the group
    return TRowStep::kNext;
  });
}

bool TDupList::CompactList() {
  const TChangeScope reorder(this, TPending::kLayout);
  // The rows from write up to the one visited are marked ones, so a swap never displaces a kept
  // row and the order of the kept rows is preserved. With rows 1 to 5 and 2 and 4 marked, row 3
  // moves to 2 and row 5 to 3; write ends at 4, and the last 6 - 4 = 2 rows are removed.
  int write = 1;
  const int rows = store_.RowCount();
  const bool completed = ForEachRow(*this, kMarkWalk, [&](int& row) {
    if (IsRemovalMarked(row)) return TRowStep::kNext;
    if (write != row) store_.SwapRows(write, row);
    ++write;
    return TRowStep::kNext;
  });
  // A stopped walk removes nothing, so marked rows are still in the list and the caller has to act
  // on the false result.
  if (!completed) return false;
  RemoveLastRows(rows - write);
  if (current_row_ >= store_.RowCount()) current_row_ = 1;
  host_->RowsChanged();
  return true;
}

// ---- Filling ----

void TDupList::GrowTo(int rows) {
  if (rows > store_.RowCount()) AppendRows(rows - store_.RowCount());
}

// Appends one row per record behind the rows already present and returns false if the user stopped
// it. Records without a path are group markers and carry the structure that NextGroup relies on.
bool TDupList::FillFromScan(const std::vector<TDupFile>& records, bool content_compared) {
  int64_t count = static_cast<int64_t>(records.size());
  if (options_.truncate32000 && count > kRowLimit) count = kRowLimit;

  // The rows of a scan replace the list for the observers: one reset, however
  // many rows come.
  const TChangeScope replace(this, TPending::kReset);
  ResetColumnWidths();
  // Writing the captions again widens the columns, just reset to 1, to at least their captions
  // before the rows come.
  for (int col = 0; col < kColMarker; ++col) SetListCell(col, 0, store_.GetCell(col, 0));
  store_.Reserve(static_cast<int>(store_.RowCount() + count + 2));

  int64_t groups = 0;
  bool completed = true;
  SetStatusText(1, FormatText(Text(tid::kGroupsFound), {FormatSize(0)}));
  TListProgress progress(*this);
  for (int64_t j = 0; j < count; ++j) {
    const TDupFile& record = records[static_cast<size_t>(j)];
    if (!progress.Step([&] { return (j + 1) * 100.0 / count; })) {
      completed = false;
      break;
    }
    const int row = store_.RowCount();
    GrowTo(row + 1);  // a new row starts empty
    if (!record.Path.empty()) {
      const QString path = PathFromBytes(record.Path);
      const QString name = NameOfPath(path);
      SetListCell(kColFolder, row, FolderOfPath(path));
      SetListCell(kColName, row, name);
      SetListCell(kColSize, row, FormatSize(record.Size));
      double day_count = 0;
      SetListCell(
          kColDate, row,
          DosTimeToDayCount(record.Time, &day_count) ? FormatFloatCell(day_count) : QString());
      const QString extension = LowerExtension(name);
      // The type name is asked for once per extension, with the first file that has it, and reused
      // for later ones, because asking for every file would be slow.
      auto cached = type_names_.constFind(extension);
      if (cached == type_names_.constEnd()) {
        cached = type_names_.insert(extension, type_name_source_(path));
      }
      SetListCell(kColType, row, cached.value());
      if (content_compared) SetListCell(kColMatch, row, FormatMatchCell(record.Match));
      SetListCell(kColAttr, row, AttributeText(record.Attr));
      // Full match means equal bytes only when the scan compared them.
      store_.SetIdentity(row, TakeScanIdentity(path, record.Size, record.Time,
                                               content_compared && record.Match >= 100.0));
    } else if (record.Name == "GroupBegin") {
      SetListCell(kColFolder, row, kGroupHeaderText);
      ++groups;
      SetStatusText(1, FormatText(Text(tid::kGroupsFound), {FormatSize(groups)}));
    }
    // A "GroupEnd" record (or any other marker) is the empty separator row.
  }
  if (options_.truncate32000) CutListEnd();
  host_->RowsChanged();
  return completed;
}

// ---- List operations ----

void TDupList::BeginListOperation(const QString& text, bool clear_on_abort, bool show_break) {
  busy_ = true;
  aborted_ = false;
  clear_on_abort_ = clear_on_abort;
  host_->ListOperationStarted(show_break);
  if (!text.isEmpty()) SetStatusText(0, text + QStringLiteral("..."));
  operation_timer_.start();
}

void TDupList::EndListOperation(bool show_elapsed) {
  // Read first, because a ClearList below starts the timer again.
  const qint64 elapsed = operation_timer_.isValid() ? operation_timer_.elapsed() : 0;
  if (aborted_ && clear_on_abort_) {
    // ClearList runs its own operation, which also resets aborted_, so the inner EndListOperation
    // does not clear the list a second time.
    clear_on_abort_ = false;
    ClearList();  // the rows would be inconsistent
  }
  // Observers are brought up to date before the host learns of the end and redraws.
  FlushPending();
  busy_ = false;
  host_->ListOperationEnded();
  host_->RowsChanged();
  if (show_elapsed) {
    SetStatusText(0, Text(tid::kElapsed) + QStringLiteral(" - ") + FormatElapsed(elapsed, true));
  }
}

// ---- Status ----

void TDupList::SetStatusText(int panel, const QString& text) {
  if (panel < 0 || panel > 2) return;
  // An unchanged text is not reported, so frequent progress calls cost a redraw only when the
  // shown percentage changes.
  if (status_[panel] == text) return;
  status_[panel] = text;
  host_->StatusChanged(panel);
}

void TDupList::SetProgress(double percent, int decimals) {
  SetStatusText(2, FormatPercent(true, decimals, percent));
}

// Goes through the whole list to count, and again for the checked files if there are groups, so it
// belongs after a batch of changes rather than inside a loop.
void TDupList::UpdateStatus() {
  const TListCounts counts = CountList();
  if (counts.groups == 0) {
    SetStatusText(1, Text(tid::kNoDuplicatesFound));
    SetStatusText(2, QString());
    return;
  }
  SetStatusText(1, FormatText(Text(tid::kGroupCount) + QStringLiteral("."),
                              {FormatSize(counts.groups),
                               counts.groups == 1 ? QString() : Text(tid::kPluralEnding)}));
  const TListCounts checked = CountChecked();
  QString panel2 =
      FormatText(Text(tid::kTotalInFiles) + QStringLiteral("."),
                 {FormatSize(counts.bytes), SimplifySize(counts.bytes), FormatSize(counts.files)});
  panel2 += QStringLiteral(" | ");
  if (checked.files > 0) {
    panel2 += FormatText(
        Text(tid::kCheckedInFiles),
        {FormatSize(checked.bytes), SimplifySize(checked.bytes), FormatSize(checked.files)});
  } else {
    panel2 += Text(tid::kNothingCheckedStatus);
  }
  panel2 += QStringLiteral(".");
  SetStatusText(2, panel2);
}

}  // namespace twinbane
