// The duplicate list at a million rows: turning a scan result into rows, sorting by
// size and by name, and painting one screen of the real grid at the top, in the
// middle and at the end of the list.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <random>
#include <string>
#include <vector>

#include "app/ui/list_grid.h"
#include "bench_records.h"
#include "engine/dup_file.h"
#include "list/dup_list.h"
#include "list/dup_list_model.h"

namespace twinbane {
namespace {

constexpr int kRows = 1000000;

// Groups of two to five files over a few thousand folders, until the list they make
// (a header row, the files and an empty row per group) holds kRows rows.
std::vector<TDupFile> MillionRowScan() {
  std::mt19937 random(7);
  std::vector<TDupFile> records{TDupFile::GroupEnd()};
  int rows = 1;  // the caption row
  int64_t group = 0;
  while (rows < kRows) {
    // A header row, the files and an empty row.
    rows += AppendRandomGroup(records, random, ++group, 1000000, 3000, kRows) + 2;
  }
  records.push_back(TDupFile::GroupEnd());
  return records;
}

const std::vector<TDupFile>& Records() {
  static const std::vector<TDupFile> records = MillionRowScan();
  return records;
}

// Type names come from a fixed source: the desktop's type database is not what is
// measured here.
void Fill(TDupList& list) {
  list.ClearList();
  list.SetTypeNameSource([](const QString&) { return QStringLiteral("File"); });
  list.FillFromScan(Records(), true);
}

void BM_FillMillionRows(benchmark::State& state) {
  TDupList list;
  list.SetTypeNameSource([](const QString&) { return QStringLiteral("File"); });
  for (auto _ : state) {
    state.PauseTiming();
    list.ClearList();
    state.ResumeTiming();
    list.FillFromScan(Records(), true);
  }
  state.counters["rows"] = list.RowCount();
}
BENCHMARK(BM_FillMillionRows)->Unit(benchmark::kMillisecond)->Iterations(3);

// A click on the caption of a column not sorted yet.
void BM_SortMillionRows(benchmark::State& state) {
  const int column = static_cast<int>(state.range(0));
  TDupList list;
  Fill(list);
  for (auto _ : state) {
    state.PauseTiming();
    list.ResetSortState();
    state.ResumeTiming();
    list.SortList(column, false);
  }
  state.counters["rows"] = list.RowCount();
}
BENCHMARK(BM_SortMillionRows)
    ->Arg(kColSize)
    ->Arg(kColName)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The grid needs an application object; it is made when the first grid benchmark
// runs, on the offscreen platform unless told otherwise, so no display is needed.
void NeedApplication() {
  if (QCoreApplication::instance() != nullptr) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "twinbane-bench";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  (void)app;
}

// The list model counting what the view asks of it: a page must cost the rows it
// shows, not the rows the list holds.
class TCountingModel : public TDupListModel {
 public:
  using TDupListModel::TDupListModel;
  QVariant data(const QModelIndex& index, int role) const override {
    ++calls;
    return TDupListModel::data(index, role);
  }
  mutable int64_t calls = 0;
};

// One screen of the grid (1280 x 800) painted into a picture, with the list
// scrolled to its top (0), its middle (1) or its end (2); 3 paints an empty list,
// the cost of the frame alone (picture, captions, scroll bars). The columns keep the
// grid's first widths, too narrow for most folders and names, so their texts are
// shortened; 4 is the middle again with columns wide enough for every text.
void BM_PaintGridPage(benchmark::State& state) {
  NeedApplication();
  TDupList list;
  if (state.range(0) != 3) Fill(list);
  TCountingModel model(list);
  TListGrid grid;
  grid.SetListModel(&model);
  grid.resize(1280, 800);
  if (state.range(0) == 4) {
    grid.setColumnWidth(kColFolder, 320);
    grid.setColumnWidth(kColName, 160);
    for (int col = kColSize; col <= kColAttr; ++col) grid.setColumnWidth(col, 110);
  }
  grid.show();
  QApplication::processEvents();
  const int rows = model.rowCount();
  const int target = state.range(0) == 0 ? 0 : state.range(0) == 2 ? rows - 1 : rows / 2;
  if (rows > 0) grid.scrollTo(model.index(target, 1), QAbstractItemView::PositionAtCenter);
  QApplication::processEvents();
  int64_t painted = 0;
  model.calls = 0;
  for (auto _ : state) {
    const QPixmap page = grid.grab();
    benchmark::DoNotOptimize(page.cacheKey());
    ++painted;
  }
  state.counters["data_calls_per_page"] =
      painted > 0 ? static_cast<double>(model.calls) / static_cast<double>(painted) : 0.0;
  state.counters["visible_rows"] = grid.rowAt(grid.viewport()->height() - 1) - grid.rowAt(0) + 1;
  state.counters["rows"] = rows;
  state.counters["top_row"] = grid.rowAt(0);
  state.SetItemsProcessed(painted);
}
BENCHMARK(BM_PaintGridPage)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace twinbane
