#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <ostream>
#include <string>
#include <vector>

#include "engine/dup_file.h"
#include "i18n/string_table.h"
#include "i18n/text_ids.h"
#include "list/dup_list.h"

// Readable failure messages for Qt strings.
inline void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& texts, std::ostream* os) {
  *os << '{';
  for (const QString& t : texts) *os << '"' << t.toStdString() << "\" ";
  *os << '}';
}

namespace twinbane::testing {

// A host that counts pumps and presses the break button at a chosen pump, and
// records the list files it is told of and the requests for the list page.
class ScriptedListHost : public TListHost {
 public:
  explicit ScriptedListHost(TDupList* list) : list_(list) {}
  void ProcessMessages() override {
    ++pumps;
    if (abort_at > 0 && pumps == abort_at) list_->Abort();
  }
  void ListOperationStarted(bool) override { ++started; }
  void ListOperationEnded() override { ++ended; }
  int VisibleRowCount() const override { return visible_rows; }
  void ListFileUsed(const QString& file_name) override { recent_files << file_name; }
  void ShowListPage() override { ++list_page_shown; }

  int pumps = 0;
  int abort_at = 0;  // 0: never
  int started = 0;
  int ended = 0;
  int visible_rows = 20;
  QStringList recent_files;
  int list_page_shown = 0;

 private:
  TDupList* list_;
};

// A packed DOS time: 2025-06-15 10:30:00.
constexpr int32_t kJune15 = ((45 << 9 | 6 << 5 | 15) << 16) | (10 << 11 | 30 << 5);

// One file of a scan result.
inline TDupFile File(const std::string& path, int64_t size, double match = 100, int32_t attr = 0,
                     int32_t time = kJune15) {
  TDupFile f;
  f.Path = path;
  f.Name = path.substr(path.rfind('/') + 1);
  f.Size = size;
  f.Match = match;
  f.Attr = attr;
  f.Time = time;
  return f;
}

// The records a scan hands over: one leading "GroupEnd", each group framed by
// "GroupBegin" and "GroupEnd", and one more "GroupEnd" at the end.
inline std::vector<TDupFile> ScanResult(const std::vector<std::vector<TDupFile>>& groups) {
  std::vector<TDupFile> records{TDupFile::GroupEnd()};
  int64_t number = 0;
  for (const auto& group : groups) {
    records.push_back(TDupFile::GroupBegin(++number));
    records.insert(records.end(), group.begin(), group.end());
    records.push_back(TDupFile::GroupEnd());
  }
  records.push_back(TDupFile::GroupEnd());
  return records;
}

// Full paths of rows 1.. with "H" for a group header and "" for an empty row.
inline QStringList RowShapes(const TDupList& list) {
  QStringList rows;
  for (int row = 1; row < list.RowCount(); ++row) {
    rows << (list.IsGroupHeaderRow(row) ? QStringLiteral("H") : list.FullPath(row));
  }
  return rows;
}

// A list with a fresh string table (texts the list shows) and a scripted host.
class ListTest : public ::testing::Test {
 protected:
  ListTest() : host(&list) {
    Strings().Reset();
    for (int id = tid::kColumnFolder; id <= tid::kColumnAttributes; ++id)
      SetText(id, QStringLiteral("C%1").arg(id));
    list.SetHost(&host);
    list.SetMetrics(&metrics);
    list.SetTypeNameSource([this](const QString& path) {
      ++type_lookups;
      return QStringLiteral("type of ") + LowerExtension(path);
    });
    list.ApplyCaptions();
    list.ClearList();  // as a scan start leaves it
  }
  ~ListTest() override { Strings().Reset(); }

  static void SetText(int id, const QString& text) { Strings().Slot(1, id) = text; }

  void Fill(const std::vector<std::vector<TDupFile>>& groups, bool content = false) {
    ASSERT_TRUE(list.FillFromScan(ScanResult(groups), content));
  }

  TDupList list;
  ScriptedListHost host;
  TFixedWidthMetrics metrics{7, 1000, 17};
  int type_lookups = 0;
};

}  // namespace twinbane::testing
