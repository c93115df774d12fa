#include <QFontMetrics>
#include <QHeaderView>

#include "app/ui/list_grid.h"
#include "app/ui/main_window.h"
#include "app/ui/page_list.h"
#include "app/ui/status_bar.h"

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

 private:
  TfrmTwinbaneMain& window_;
  TListGrid& grid_;
  TRecentFiles& recent_;
};

// Texts measured in the grid's own font, so the widths the list asks for fit.
class TGridMetrics : public TListMetrics {
 public:
  explicit TGridMetrics(const TListGrid& grid) : grid_(grid) {}
  int TextWidth(const QString& text, bool bold) const override {
    QFont font = grid_.font();
    font.setBold(bold);
    return QFontMetrics(font).horizontalAdvance(text);
  }
  int GridWidth() const override { return grid_.viewport()->width(); }
  int CheckBoxWidth() const override { return grid_.style()->pixelMetric(QStyle::PM_IndicatorWidth); }

 private:
  const TListGrid& grid_;
};

}  // namespace

void TfrmTwinbaneMain::BindListHost() {
  TListGrid* grid = page_list_->ListGrid();
  list_host_ = std::make_unique<TWindowListHost>(*this, *grid, recent_files_);
  list_metrics_ = std::make_unique<TGridMetrics>(*grid);
  list_.SetHost(list_host_.get());
  list_.SetMetrics(list_metrics_.get());
}

}  // namespace twinbane
