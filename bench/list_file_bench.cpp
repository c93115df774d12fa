// Saving and loading a list of 100,000 rows (20,000 groups of three files).
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <string>
#include <vector>

#include "engine/dup_file.h"
#include "list/dup_list.h"
#include "list/list_file.h"
#include "text/message_box.h"

namespace twinbane {
namespace {

constexpr int kGroups = 20000;

void FillList(TDupList& list) {
  list.SetTypeNameSource([](const QString&) { return QStringLiteral("Text document"); });
  list.ApplyCaptions();
  list.ClearList();
  std::vector<TDupFile> records{TDupFile::GroupEnd()};
  records.reserve(kGroups * 5 + 2);
  for (int g = 0; g < kGroups; ++g) {
    records.push_back(TDupFile::GroupBegin(g + 1));
    for (int f = 0; f < 3; ++f) {
      TDupFile file;
      file.Path = "/home/user/photos/" + std::to_string(f) + "/album " + std::to_string(g % 97) +
                  "/picture \"" + std::to_string(g) + "\".jpg";
      file.Name = file.Path.substr(file.Path.rfind('/') + 1);
      file.Size = 1000000 + g;
      file.Time = ((45 << 9 | 6 << 5 | 15) << 16) | (10 << 11 | 30 << 5);
      file.Match = f == 2 ? 97.5 : 100;
      records.push_back(file);
    }
    records.push_back(TDupFile::GroupEnd());
  }
  records.push_back(TDupFile::GroupEnd());
  list.FillFromScan(records, true);
}

// What went wrong, for the benchmark's error line: each failure's text and number.
std::string Why(const TResult& result) {
  if (result.IsStopped()) return "stopped";
  std::string why;
  for (const TFailure& failure : result.Failures()) {
    if (!why.empty()) why += "; ";
    why += FailureText(failure).toStdString() + " (text " + std::to_string(failure.text_id) + ")";
    if (!failure.detail.isEmpty()) why += ": " + failure.detail.toStdString();
  }
  return why;
}

// A temporary folder and the list file's path in it; an error on the state when the
// folder could not be made.
bool ListPath(benchmark::State& state, const QTemporaryDir& dir, const char* name, QString& path) {
  if (!dir.isValid()) {
    state.SkipWithError("no temporary folder for the list file");
    return false;
  }
  path = dir.path() + QLatin1Char('/') + QLatin1String(name);
  return true;
}

// Every save and load is checked: a failed one ends the benchmark with an error instead
// of being timed as a fast run.
void SaveList(benchmark::State& state, const char* name) {
  TDupList list;
  FillList(list);
  TListFile file(list);
  QTemporaryDir dir;
  QString path;
  if (!ListPath(state, dir, name, path)) return;
  for (auto _ : state) {
    const TResult saved = file.SaveListFile(path, true);
    if (!saved.Ok()) {
      state.SkipWithError(("saving " + path.toStdString() + " failed: " + Why(saved)).c_str());
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * list.RowCount());
}

void LoadList(benchmark::State& state, const char* name) {
  TDupList source;
  FillList(source);
  TListFile writer(source);
  QTemporaryDir dir;
  QString path;
  if (!ListPath(state, dir, name, path)) return;
  const TResult saved = writer.SaveListFile(path, true);
  if (!saved.Ok()) {
    state.SkipWithError(("saving " + path.toStdString() + " failed: " + Why(saved)).c_str());
    return;
  }
  TDupList list;
  list.ApplyCaptions();
  TListFile reader(list);
  for (auto _ : state) {
    const TResult loaded = reader.LoadListFile(path, true, false);
    if (!loaded.Ok()) {
      state.SkipWithError(("loading " + path.toStdString() + " failed: " + Why(loaded)).c_str());
      break;
    }
    // A load that reports success but reads fewer rows than were saved is no load.
    if (list.RowCount() != source.RowCount()) {
      state.SkipWithError(("loading " + path.toStdString() + " gave " +
                           std::to_string(list.RowCount()) + " rows, " +
                           std::to_string(source.RowCount()) + " were saved")
                              .c_str());
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * list.RowCount());
}

void BM_SaveListTwl(benchmark::State& state) { SaveList(state, "list.twl"); }
void BM_LoadListTwl(benchmark::State& state) { LoadList(state, "list.twl"); }
void BM_SaveListCsv(benchmark::State& state) { SaveList(state, "list.csv"); }
void BM_LoadListCsv(benchmark::State& state) { LoadList(state, "list.csv"); }

BENCHMARK(BM_SaveListTwl)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadListTwl)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveListCsv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadListCsv)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace twinbane
