#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/dup_file.h"
#include "list/fast_array.h"
#include "list/list_cells.h"
#include "list/list_layout.h"
#include "list/list_observer.h"

namespace twinbane {

// What the main window does for the list: the list-operation look (grid hidden
// behind the information panel, break button, menus disabled, busy flag), the
// message pump, status panel redraws and the grid's view of the rows. Every member
// has a harmless default so that the command line and tests implement only what
// they need.
class TListHost {
 public:
  virtual ~TListHost() = default;
  // A list operation starts or ends (the window's busy state and its controls).
  virtual void ListOperationStarted(bool show_break) { (void)show_break; }
  virtual void ListOperationEnded() {}
  // Runs pending events. The break button calls TDupList::Abort() from here.
  virtual void ProcessMessages() {}
  // A status panel (0..2) got a new text; the window redraws throttled.
  virtual void StatusChanged(int panel) { (void)panel; }
  // Rows were added, removed, moved or emptied, or column widths changed.
  virtual void RowsChanged() {}
  // The grid's selection moved to row (SelectRow).
  virtual void CurrentRowChanged(int row) { (void)row; }
  // The grid's top row belongs to the grid: the list asks for it and moves it
  // (ScrollToRow, a new list, a restored session). A grid overrides both; the
  // default remembers the last row set, for the command line and tests.
  virtual int TopRow() const { return top_row_; }
  virtual void SetTopRow(int row) { top_row_ = row; }
  // The column widths as the grid shows them belong to the grid too: the list
  // widens a column to fit a text it stores and resets them for a new list; the
  // user's resizing goes straight to the grid. The same pairing as the top row.
  virtual int ColumnWidth(int col) const { return widths_[col]; }
  virtual void SetColumnWidth(int col, int width) { widths_[col] = width; }
  // Number of fully visible rows of the grid.
  virtual int VisibleRowCount() const { return 20; }
  // Sizes the filler column after the other columns changed.
  virtual void FitLastColumn() {}
  // The user loaded or saved this list file (not the autosave file): the window
  // puts it on its recent files.
  virtual void ListFileUsed(const QString& file_name) { (void)file_name; }
  // A load asked for the list to be shown: the window switches to its list page.
  virtual void ShowListPage() {}

 private:
  int top_row_ = 1;
  std::array<int, kListColCount> widths_{1, 1, 1, 1, 1, 1, 1, 1, 1};
};

// Measures texts in the grid's font for the column widths.
class TListMetrics {
 public:
  virtual ~TListMetrics() = default;
  virtual int TextWidth(const QString& text, bool bold) const = 0;
  virtual int GridWidth() const = 0;
  // Width of the check box painted into column 0.
  virtual int CheckBoxWidth() const = 0;
};

// A measure for headless use: every character has the same width.
class TFixedWidthMetrics : public TListMetrics {
 public:
  explicit TFixedWidthMetrics(int char_width = 7, int grid_width = 1000, int check_box = 17)
      : char_width_(char_width), grid_width_(grid_width), check_box_(check_box) {}
  int TextWidth(const QString& text, bool bold) const override {
    return static_cast<int>(text.size()) * (char_width_ + (bold ? 1 : 0));
  }
  int GridWidth() const override { return grid_width_; }
  int CheckBoxWidth() const override { return check_box_; }

 private:
  int char_width_, grid_width_, check_box_;
};

// The list options of the settings that list logic reads. The window keeps them in
// step with its controls.
struct TListOptions {
  bool simplify_sizes = false;       // "simplify file sizes in list"
  bool truncate32000 = false;        // "truncate list by 32000 lines"
  bool check_file_existence = true;  // "check file existence" (display)
};

struct TGroupBounds {
  int header = -1;     // group header row
  int separator = -1;  // separator row after its last file row
  int FirstFile() const { return header + 1; }
  int LastFile() const { return separator - 1; }
};

// What "Find" looks for and how; lives while the program runs.
struct TSearchState {
  QString text;  // empty: no search yet
  bool case_sensitive = false;
  bool ignore_spaces = false;  // blanks and thousands separators do not count
  bool whole_words = false;
  bool backward = false;
  bool ignore_missing_files = false;
  int position = 0;     // row where the last search started or ended
  QStringList history;  // newest first
};

// True when the search text occurs in the cell text under the search options. With
// whole words only the first occurrence is tried; word characters are the ASCII
// digits and letters and every character from code 128 on.
bool MatchesSearch(const TSearchState& search, const QString& cell);

class TPathItemListModel;
class TMessageBoxHost;

struct TListCounts {
  int64_t groups = 0;
  int64_t files = 0;
  int64_t bytes = 0;
};

// Sort state of the list. Column 8 means unsorted.
struct TSortState {
  int column = kColMarker;
  bool ascending = true;
  bool new_column = false;
  bool Sorted() const { return column != kColMarker; }
};

// The duplicate list without its window: the row store, its group structure and
// every operation on rows. One instance lives as long as the main window. All
// calls come from the main thread.
//
// Row kinds: row 0 is the caption row; a group header row holds kGroupHeaderText in
// column 1; a separator row has an empty full path; every other row above 0 is a
// file row. A list is row 0, some empty rows, then groups (header, at least two
// file rows, separator), and ends with the last separator and one more empty row.
class TDupList {
 public:
  TDupList();
  ~TDupList();
  TDupList(const TDupList&) = delete;
  TDupList& operator=(const TDupList&) = delete;

  // The window (or a test) plugs itself in; nullptr restores the silent defaults.
  void SetHost(TListHost* host);
  void SetMetrics(const TListMetrics* metrics);
  TListHost& Host() const { return *host_; }

  TListOptions& Options() { return options_; }
  const TListOptions& Options() const { return options_; }

  // Observers are told about every change of the rows (see TListObserver). The list
  // does not own them; an observer removes itself before it goes.
  void AddObserver(TListObserver* observer);
  void RemoveObserver(TListObserver* observer);

  // The row store, read-only: rows change only through the list's functions, so
  // that its observers hear of every change.
  const TFastArray& Store() const { return store_; }
  int RowCount() const { return store_.RowCount(); }
  QString Cell(int col, int row) const { return store_.GetCell(col, row); }
  QString FullPath(int row) const { return store_.FullPath(row); }
  // What the list knows of the file of a row beyond its texts (see TRowIdentity).
  const TRowIdentity& Identity(int row) const { return store_.Identity(row); }
  void SetIdentity(int row, const TRowIdentity& identity) { store_.SetIdentity(row, identity); }

  // ---- Captions and column widths ----
  // Reads the column captions from the current language (texts 487..493; the match
  // caption gets ", %") and writes them into row 0.
  void ApplyCaptions();
  const QString& Caption(int col) const { return captions_[col]; }
  // The grid's column widths (see TListHost).
  int ColumnWidth(int col) const;
  void SetColumnWidth(int col, int width);
  // Every column except the filler gets width 1.
  void ResetColumnWidths();

  // Stores a cell and widens its column to fit the text's display form.
  void SetListCell(int col, int row, const QString& text);
  // The text a cell shows: sizes simplified when asked, day counts as dates, the
  // group header translated. Used for measuring, drawing and hints.
  QString DisplayText(int col, int row, const QString& text) const;
  // The width a cell text needs (text width plus the icon or check room).
  int NeededWidth(int col, int row, const QString& text) const;

  // ---- Drawing helpers (the grid paints, these decide) ----
  // Sizes and match values of file rows are right-aligned.
  static bool IsRightAligned(int col, int row) {
    return row > 0 && (col == kColSize || col == kColMatch);
  }
  // The display text shortened with "..." until it fits a cell of width pixels: cut
  // at the start of right-aligned cells, at the end of the others.
  QString FitCellText(int col, int row, int cell_width) const;
  // The hint of a cell: its display text with the exact size, whether or not
  // sizes are simplified.
  QString HintText(int col, int row) const;
  // True when the row's match cell reads as a number below 100.
  bool BelowFullMatch(int row) const;
  // The width of the filler column 8 for a grid of grid_width pixels whose leftmost
  // visible column is left_col, and whether both scroll bars show.
  TFillerFit FitLastColumn(int grid_width, int left_col) const;

  // ---- Rows and groups ----
  bool IsGroupHeaderRow(int row) const;
  bool IsFileRow(int row) const;
  bool IsRemovalMarked(int row) const;
  bool IsChecked(int row) const;
  void SetChecked(int row, bool on);
  // A click in the check column or Space: switches a file row's mark and updates
  // the status texts. False for any other row.
  bool ToggleCheck(int row);

  int CurrentRow() const { return current_row_; }
  // Makes row the current (selected) row when it exists.
  void SelectRow(int row);
  // Brings the current row into view (moves the grid's top row, see TListHost).
  void ScrollToRow();

  bool NextGroup(int from, TGroupBounds* group) const;
  bool GroupByNumber(int n, TGroupBounds* group) const;
  bool CurrentGroup(TGroupBounds* group) const;
  // The group that holds row (a file row), like CurrentGroup for another row.
  bool GroupOfRow(int row, TGroupBounds* group) const;

  TListCounts CountList() const;
  TListCounts CountChecked() const;

  // Inside a list operation that is about to replace every row (loading a file):
  // observers get one reset for the whole operation. Does nothing outside one.
  void StartReplacingList();
  // The rows, their sort state, the current row and the view's column widths and top
  // row, kept aside while a list file is read into the list: a file found damaged
  // halfway brings them back, so the list stays as it was.
  struct TSetAside {
    explicit TSetAside(int col_count) : store(col_count, 0) {}
    TFastArray store;
    TSortState sort;
    int current_row = 1;
    int top_row = 1;
    std::array<int, kListColCount> widths{};
  };
  // Inside a list operation: leaves an empty store (one reset for the operation).
  std::unique_ptr<TSetAside> SetRowsAside();
  void BringBackRows(std::unique_ptr<TSetAside> aside);
  // Sets the row count: new rows start empty; with force the storage is rebuilt
  // to count rows, which replaces the whole list for the observers.
  void ResizeRows(int count, bool force);

  // ---- Removal ----
  void RemoveRows(int first, int last);
  // Removes one file row; a group left with one file row goes as a whole.
  void RemoveFileRow(int row);
  void RemoveLastRows(int n);
  void CloseListTail();
  void CutListEnd();
  void ClearList();

  // Mark-and-compact removal. Each returns false when it was aborted.
  bool MarkFolderRows(const QString& folder_item);
  // Marks the file rows whose name matches a file mask (case-insensitive).
  bool MarkMaskRows(const QString& mask);
  bool MarkSmallGroups();
  bool CompactList();

  // ---- Filling ----
  // Turns the result records of a scan into rows. The match column is filled only
  // when content_compared. Each file row takes the identity of its file (see
  // TRowIdentity). Returns false when aborted.
  bool FillFromScan(const std::vector<TDupFile>& records, bool content_compared);
  // The shell type name of a path (defaults to the MIME type's comment); tests and
  // benchmarks replace it.
  void SetTypeNameSource(std::function<QString(const QString& path)> source);
  // The type name cache (lower-case extension -> type name); never shrinks.
  const QHash<QString, QString>& TypeNameCache() const { return type_names_; }

  // ---- List operations ----
  void BeginListOperation(const QString& text, bool clear_on_abort, bool show_break);
  void EndListOperation(bool show_elapsed);
  bool InListOperation() const { return busy_; }
  // The break button asks before aborting an operation that would empty the list.
  bool ClearOnAbort() const { return clear_on_abort_; }
  void Abort() { aborted_ = true; }
  bool Aborted() const { return aborted_; }
  // Runs the host's message pump; true when the operation should go on.
  bool Pump() {
    host_->ProcessMessages();
    return !aborted_;
  }

  // ---- Status bar ----
  const QString& StatusText(int panel) const { return status_[panel]; }
  void SetStatusText(int panel, const QString& text);
  // Shows a progress percentage (one decimal, rounded) in panel 2.
  void SetProgress(double percent, int decimals = 1);
  void UpdateStatus();

  // ---- Selection commands ----
  enum class TCheckCommand { kCheck, kUncheck, kToggle };
  // Checks, unchecks or switches every file row.
  void CheckAllRows(TCheckCommand command);
  // Unchecks the first file of every group (or only of the groups whose files are
  // all checked) and reports how many groups had it checked (texts 537, 536).
  int64_t UncheckFirstFiles(bool only_all_checked, TMessageBoxHost& boxes);

  // ---- Find ----
  // What "Find" looks for; the find, filter and exclusion commands are in
  // list_find.h.
  TSearchState& Search() { return search_; }
  const TSearchState& Search() const { return search_; }

  // ---- Sorting ----
  const TSortState& SortState() const { return sort_; }
  void ResetSortState() { sort_ = TSortState(); }
  // Sorts by a column (0..7): a new column sorts the files of every group and the
  // groups ascending (the match column descending); the same column again reverses
  // the order (for the match column only the order of the groups).
  void SortList(int column, bool new_column);

 private:
  enum class TPending { kNone, kLayout, kReset };
  // Opens a structural change for the duration of a scope: outside a list
  // operation the scope sends the "about to" call now and the "done" call when it
  // ends; inside one (or inside an enclosing scope) the change joins the pending
  // one, which ends with the operation.
  class TChangeScope {
   public:
    TChangeScope(TDupList* list, TPending kind);
    ~TChangeScope();
    TChangeScope(const TChangeScope&) = delete;
    TChangeScope& operator=(const TChangeScope&) = delete;

   private:
    TDupList* list_;
    bool owner_;
  };
  // True when structural changes are gathered instead of sent one by one.
  bool Gathering() const { return busy_ || pending_ != TPending::kNone; }
  void OpenPending(TPending kind);
  void FlushPending();
  void NotifyCells(int first_row, int last_row, int first_col, int last_col);
  void SetCellNotified(int col, int row, const QString& text);
  void AppendRows(int count);
  // Removes rows first..last (the rows after them move up); false when nothing
  // was removed.
  bool RemoveRange(int first, int last);
  void SetCurrentRow(int row);

  bool MarkRow(int row);
  bool SortInsideGroups();
  bool SortGroups();
  void SelectSortMark();
  void GrowTo(int rows);

  TFastArray store_;
  std::vector<TListObserver*> observers_;
  TPending pending_ = TPending::kNone;
  // Changed cells gathered while a change or an operation is open.
  bool cells_dirty_ = false;
  int dirty_first_row_ = 0, dirty_last_row_ = 0, dirty_first_col_ = 0, dirty_last_col_ = 0;
  TListHost default_host_;
  TListHost* host_ = &default_host_;
  TFixedWidthMetrics default_metrics_;
  const TListMetrics* metrics_ = &default_metrics_;
  TListOptions options_;
  std::array<QString, kListColCount> captions_;
  std::array<QString, 3> status_;
  int current_row_ = 1;
  QHash<QString, QString> type_names_;
  std::function<QString(const QString&)> type_name_source_;
  TSortState sort_;
  TSearchState search_;

  bool busy_ = false;
  bool aborted_ = false;
  bool clear_on_abort_ = false;
  QElapsedTimer operation_timer_;
};

}  // namespace twinbane
