#include <algorithm>
#include <functional>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>

#include "app/ui/list_grid.h"
#include "app/ui/main_window.h"
#include "app/ui/page_list.h"
#include "app/ui/status_bar.h"
#include "i18n/string_table.h"
#include "i18n/text_ids.h"
#include "list/file_operations.h"
#include "text/number_texts.h"

namespace twinbane {

namespace {

// The list's questions about rows and columns go to the grid, which owns what it
// shows; a loaded or saved list file goes to the recent files; a load that shows its
// list switches to the list page.
class TWindowListHost : public TListHost {
 public:
  TWindowListHost(TfrmTwinbaneMain& window, TListGrid& grid, TRecentFiles& recent)
      : window_(window), grid_(grid), recent_(recent) {}

  // While a scan runs its reports own the status bar; the hand-over shows the list's
  // texts again.
  void StatusChanged(int panel) override {
    if (window_.ScanRunning()) return;
    window_.SetStatusText(panel, window_.List().StatusText(panel));
  }
  void CurrentRowChanged(int row) override {
    (void)row;
    grid_.FollowCurrentRow();
  }
  int TopRow() const override {
    const int view_row = grid_.rowAt(0);
    return view_row < 0 ? 1 : view_row + 1;
  }
  void SetTopRow(int row) override {
    if (grid_.model() == nullptr || row < 1 || row > grid_.model()->rowCount()) return;
    grid_.scrollTo(grid_.model()->index(row - 1, 0), QAbstractItemView::PositionAtTop);
  }
  int ColumnWidth(int col) const override { return grid_.columnWidth(col); }
  void SetColumnWidth(int col, int width) override { grid_.setColumnWidth(col, width); }
  int VisibleRowCount() const override {
    const int row_height = grid_.verticalHeader()->defaultSectionSize();
    return row_height > 0 ? std::max(1, grid_.viewport()->height() / row_height) : 1;
  }
  void FitLastColumn() override { grid_.FitLastColumn(); }
  void ListFileUsed(const QString& file_name) override { PushRecentFile(recent_, file_name); }
  void ShowListPage() override { window_.ShowPage(kPageList); }

  void ListOperationStarted(bool show_break) override {
    window_.ShowListOperation(true, show_break);
    // The panel and the break button appear before the first row is worked on.
    pumped_.invalidate();
    ProcessMessages();
  }
  void ListOperationEnded() override { window_.ShowListOperation(false, false); }
  // Long loops call this after every row. Looking at the event queue costs more than
  // most rows, so it is looked at every few milliseconds: often enough for the
  // window to repaint and for the break button to answer at once.
  void ProcessMessages() override {
    if (pumped_.isValid() && pumped_.elapsed() < kPumpMilliseconds) return;
    QApplication::processEvents(QEventLoop::AllEvents);
    pumped_.start();
  }

 private:
  static constexpr qint64 kPumpMilliseconds = 15;
  TfrmTwinbaneMain& window_;
  TListGrid& grid_;
  TRecentFiles& recent_;
  QElapsedTimer pumped_;
};

// Texts measured in the grid's own font, so the widths the list asks for fit.
class TGridMetrics : public TListMetrics {
 public:
  // room: the width the grid would get on screen, for a grid never shown yet.
  TGridMetrics(const TListGrid& grid, std::function<int()> room)
      : grid_(grid), room_(std::move(room)) {}
  int TextWidth(const QString& text, bool bold) const override {
    QFont font = grid_.font();
    font.setBold(bold);
    return QFontMetrics(font).horizontalAdvance(text);
  }
  // A list filled while the grid is off screen (a scan started from another page, an
  // operation that hides it) is measured against the room the grid has when shown, not
  // against the size of a widget that was never laid out.
  int GridWidth() const override {
    if (grid_.isVisible()) return grid_.viewport()->width();
    if (grid_.ShownViewportWidth() > 0) return grid_.ShownViewportWidth();
    return room_();
  }
  int CheckBoxWidth() const override {
    return grid_.style()->pixelMetric(QStyle::PM_IndicatorWidth);
  }

 private:
  const TListGrid& grid_;
  std::function<int()> room_;
};

}  // namespace

void TfrmTwinbaneMain::BindListHost() {
  TListGrid* grid = page_list_->ListGrid();
  list_host_ = std::make_unique<TWindowListHost>(*this, *grid, recent_files_);
  list_metrics_ = std::make_unique<TGridMetrics>(*grid, [this, grid] {
    // The pages' area less the grid's frame and its vertical scroll bar.
    const int frame = 2 * grid->frameWidth();
    const int bar = grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    return std::max(1, pages_panel_->width() - frame - bar);
  });
  list_.SetHost(list_host_.get());
  list_.SetMetrics(list_metrics_.get());

  // While a mouse button is down on the status bar, its last panel tells what this run
  // of the program has removed so far.
  connect(status_bar_, &TStatusBar::ButtonPressed, this, [this] {
    if (ScanRunning()) return;
    pressed_panel_text_ = StatusText(2);
    const int64_t files = removal_counts_ != nullptr ? removal_counts_->RemovedFiles() : 0;
    const int64_t bytes = removal_counts_ != nullptr ? removal_counts_->RemovedBytes() : 0;
    SetStatusText(2,
                  FormatText(Text(tid::kFilesRemovedSummary),
                             {FormatSize(files), files == 1 ? QString() : Text(tid::kPluralEnding),
                              FormatSize(bytes), SimplifySize(bytes)}));
  });
  connect(status_bar_, &TStatusBar::ButtonReleased, this, [this] {
    if (ScanRunning() || !pressed_panel_text_) return;
    SetStatusText(2, *pressed_panel_text_);
    pressed_panel_text_.reset();
  });

  // The current file's commands follow the current row at once, not 100 ms later.
  connect(grid, &TListGrid::CurrentRowChanged, this, [this] { UpdateListMenuItems(); });
  connect(pum_dup_files_, &QMenu::aboutToShow, this, &TfrmTwinbaneMain::UpdateListMenuItems);
  // The pop-up's keys (Return, Del, F2, ...) work while the grid has the focus, and only
  // then: Del on a path list of another page must not delete a listed file.
  for (QAction* item : pum_dup_files_->actions()) {
    if (item->shortcut().isEmpty()) continue;
    item->setShortcutContext(Qt::WidgetShortcut);
    grid->addAction(item);
  }
}

namespace {

// What a list command needs besides an idle window.
enum class TNeeds { kFileRow, kGroup, kSearchText };

struct TListCommandRule {
  const char* name;
  TNeeds needs;
};

constexpr TListCommandRule kListCommandRules[] = {
    {"mniRun", TNeeds::kFileRow},
    {"mniOpenWith", TNeeds::kFileRow},
    {"mniReveal", TNeeds::kFileRow},
    {"mniProperties", TNeeds::kFileRow},
    {"mniRename", TNeeds::kFileRow},
    {"mniCopyToFolder", TNeeds::kFileRow},
    {"mniMoveToFolder", TNeeds::kFileRow},
    {"mniDelete", TNeeds::kFileRow},
    {"mniPermDelete", TNeeds::kFileRow},
    {"mniExcludeFromCurrentList", TNeeds::kFileRow},
    {"mniExcludeFilesFromCurrentList", TNeeds::kFileRow},
    {"mniRemoveCurrentGroup", TNeeds::kFileRow},
    {"mniReplaceWShortcuts", TNeeds::kFileRow},
    {"mniExcludeSelected", TNeeds::kFileRow},
    {"mniAutoselect", TNeeds::kGroup},
    {"mniDFListCheckAll", TNeeds::kGroup},
    {"mniDFListUnCheckAll", TNeeds::kGroup},
    {"mniDFListToggleAll", TNeeds::kGroup},
    {"mniUncheckFirst", TNeeds::kGroup},
    {"mniUncheckFirstSelected", TNeeds::kGroup},
    {"mniCopySelectedToFolder", TNeeds::kGroup},
    {"mniMoveSelectedToFolder", TNeeds::kGroup},
    {"mniDeleteSelected", TNeeds::kGroup},
    {"mniFind", TNeeds::kGroup},
    {"mniFindMain", TNeeds::kGroup},
    {"mniFindNext", TNeeds::kSearchText},
    {"mniFindNextMain", TNeeds::kSearchText},
    {"mniRescanList", TNeeds::kGroup},
    {"mniFilterFolders", TNeeds::kGroup},
    {"mniFilterFiles", TNeeds::kGroup},
    {"mniRemoveMissing", TNeeds::kGroup},
    {"mniClearList", TNeeds::kGroup},
    {"mniPrint", TNeeds::kGroup},
    {"mniPrintPreview", TNeeds::kGroup},
};

}  // namespace

void TfrmTwinbaneMain::BindListCommand(const char* name, std::function<void()> command) {
  auto* item = FindControl<QAction>(this, name);
  const auto rule =
      std::find_if(std::begin(kListCommandRules), std::end(kListCommandRules),
                   [name](const TListCommandRule& r) { return qstrcmp(r.name, name) == 0; });
  if (item == nullptr || rule == std::end(kListCommandRules)) return;
  bound_list_commands_.emplace_back(item, static_cast<int>(rule->needs));
  connect(item, &QAction::triggered, this, [this, command = std::move(command)] {
    // A key can reach an item the timer has not yet disabled.
    if (Busy() || ScanRunning() || list_.InListOperation()) return;
    command();
    UpdateListMenuItems();
  });
  UpdateListMenuItems();
}

void TfrmTwinbaneMain::UpdateListMenuItems() {
  const bool idle = !Busy() && !ScanRunning() && !list_.InListOperation();
  TGroupBounds first_group;
  const bool has_group = idle && list_.NextGroup(0, &first_group);
  const bool file_row = has_group && list_.IsFileRow(list_.CurrentRow());
  const bool search_text = has_group && !list_.Search().text.isEmpty();
  for (const auto& [item, needs] : bound_list_commands_) {
    bool on = false;
    switch (static_cast<TNeeds>(needs)) {
      case TNeeds::kFileRow:
        on = file_row;
        break;
      case TNeeds::kGroup:
        on = has_group;
        break;
      case TNeeds::kSearchText:
        on = search_text;
        break;
    }
    if (item->isEnabled() != on) item->setEnabled(on);
  }
}

void TfrmTwinbaneMain::ShowListOperation(bool on, bool show_break) {
  SetBusy(on);
  page_list_->ShowInfoMessage(on);
  page_list_->ShowUpperButtons(!on);
  btn_break_->setVisible(on && show_break);
  // The break button takes the Exit button's place.
  btn_exit_->setVisible(!(on && show_break));
  btn_scan_->setEnabled(!on);
  btn_exit_->setEnabled(!on);
  for (const char* name : {"mniFile", "mniEdit", "mniAction"}) {
    if (auto* menu = FindControl<QMenu>(this, name)) menu->menuAction()->setEnabled(!on);
  }
  UpdateListMenuItems();
  if (on && show_break) btn_break_->setFocus();
}

}  // namespace twinbane
