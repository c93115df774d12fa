// The duplicate list with 100,000 file rows: turning a scan result into rows,
// sorting by a column, and taking a folder out of the list.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "bench_records.h"
#include "engine/dup_file.h"
#include "list/dup_list.h"
#include "list/list_find.h"

namespace twinbane {
namespace {

constexpr int kFiles = 100000;

// Groups of two to five files spread over a few hundred folders, with the
// extensions, sizes and dates a real tree has.
std::vector<TDupFile> ScanResult(int files) {
  std::mt19937 random(42);
  std::vector<TDupFile> records{TDupFile::GroupEnd()};
  int made = 0;
  int64_t group = 0;
  while (made < files)
    made += AppendRandomGroup(records, random, ++group, 100000, 300, files - made);
  records.push_back(TDupFile::GroupEnd());
  return records;
}

const std::vector<TDupFile>& Records() {
  static const std::vector<TDupFile> records = ScanResult(kFiles);
  return records;
}

void FilledList(TDupList& list) {
  list.ClearList();
  list.FillFromScan(Records(), true);
}

void BM_FillFromScan(benchmark::State& state) {
  TDupList list;
  for (auto _ : state) {
    state.PauseTiming();
    list.ClearList();
    state.ResumeTiming();
    list.FillFromScan(Records(), true);
  }
  state.counters["rows"] = list.RowCount();
  state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_FillFromScan)->Unit(benchmark::kMillisecond);

// A click on a caption of another column: every group's files and then the groups
// are sorted.
void BM_SortNewColumn(benchmark::State& state) {
  const int column = static_cast<int>(state.range(0));
  TDupList list;
  FilledList(list);
  for (auto _ : state) {
    state.PauseTiming();
    list.ResetSortState();
    state.ResumeTiming();
    list.SortList(column, false);
  }
  state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_SortNewColumn)
    ->Arg(kColName)
    ->Arg(kColSize)
    ->Arg(kColDate)
    ->Arg(kColFolder)
    ->Unit(benchmark::kMillisecond);

// The same column again: every group reverses, the groups are sorted again.
void BM_SortSameColumnAgain(benchmark::State& state) {
  TDupList list;
  FilledList(list);
  list.SortList(kColSize, false);
  for (auto _ : state) list.SortList(kColSize, false);
  state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_SortSameColumnAgain)->Unit(benchmark::kMillisecond);

// Excluding one folder with its subfolders: mark, drop small groups, compact.
void BM_ExcludeFolder(benchmark::State& state) {
  TDupList list;
  for (auto _ : state) {
    state.PauseTiming();
    FilledList(list);
    state.ResumeTiming();
    ExcludeFolderFromList(list, QStringLiteral("/home/user/data/folder7"));
  }
  state.counters["rows_left"] = list.RowCount();
  state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_ExcludeFolder)->Unit(benchmark::kMillisecond);

void BM_ExcludeMask(benchmark::State& state) {
  TDupList list;
  for (auto _ : state) {
    state.PauseTiming();
    FilledList(list);
    state.ResumeTiming();
    ExcludeMaskFromList(list, QStringLiteral("*.jpg"));
  }
  state.counters["rows_left"] = list.RowCount();
  state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_ExcludeMask)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace twinbane
