#include "list/dup_list.h"

#include <gtest/gtest.h>

#include "i18n/text_ids.h"
#include "list_fixture.h"
#include "platform/file_names.h"
#include "text/number_texts.h"

namespace twinbane {
namespace {

using testing::File;
using testing::ListTest;
using testing::RowShapes;

using DupListTest = ListTest;

TEST_F(DupListTest, FillFromScanBuildsGroupsBetweenEmptyRows) {
  Fill({{File("/data/a.txt", 1234567, 97.556, kAttrReadOnly | kAttrHidden),
         File("/a.txt", 1234567, 100)},
        {File("/x/b.JPG", 5), File("/y/c.jpg", 5), File("/y/noext", 5)}},
       true);
  EXPECT_EQ(RowShapes(list), (QStringList{"", "", "H", "/data/a.txt", "/a.txt", "", "H", "/x/b.JPG",
                                          "/y/c.jpg", "/y/noext", "", ""}));
  const int a = 4;
  EXPECT_EQ(list.Cell(kColFolder, a), QStringLiteral("/data/"));
  EXPECT_EQ(list.Cell(kColName, a), QStringLiteral("a.txt"));
  EXPECT_EQ(list.Cell(kColSize, a), QStringLiteral("1,234,567"));
  EXPECT_EQ(list.Cell(kColMatch, a), QStringLiteral("97.55"));  // cut, not rounded
  EXPECT_EQ(list.Cell(kColAttr, a), QStringLiteral("Read-only, Hidden"));
  EXPECT_EQ(list.Cell(kColCheck, a), QString());
  // 2025-06-15 10:30 is day 45823 and 0.4375 of a day.
  EXPECT_EQ(list.Cell(kColDate, a), QStringLiteral("45823.4375"));
  // A file in the root keeps the root's one separator.
  EXPECT_EQ(list.Cell(kColFolder, a + 1), QStringLiteral("/"));
  EXPECT_EQ(list.Cell(kColMatch, a + 1), QStringLiteral("100"));
  // Type names come from the cache by lower-case extension: .txt, .jpg and none.
  EXPECT_EQ(type_lookups, 3);
  EXPECT_EQ(list.Cell(kColType, 9), QStringLiteral("type of .jpg"));
  EXPECT_EQ(list.Cell(kColType, 10), QStringLiteral("type of "));
  EXPECT_EQ(list.Cell(kColFolder, 0), QStringLiteral("C487"));
  EXPECT_EQ(list.Cell(kColMatch, 0), QStringLiteral("C492, %"));
}

TEST_F(DupListTest, NamesThatAreNotUtf8AreShownWrittenOutAndKeptAsBytes) {
  // A Latin-1 folder and name: the cells keep the bytes, the display writes them out.
  Fill({{File("/caf\xE9/\xE0 b.txt", 7), File("/x/ok.txt", 7)}}, true);
  const int row = 4;
  EXPECT_EQ(PathToBytes(list.FullPath(row)), QByteArray("/caf\xE9/\xE0 b.txt"));
  EXPECT_EQ(list.DisplayText(kColFolder, row, list.Cell(kColFolder, row)),
            QStringLiteral("/caf\\xE9/"));
  EXPECT_EQ(list.DisplayText(kColName, row, list.Cell(kColName, row)),
            QStringLiteral("\\xE0 b.txt"));
  EXPECT_EQ(list.DisplayText(kColName, row + 1, list.Cell(kColName, row + 1)),
            QStringLiteral("ok.txt"));
}

TEST_F(DupListTest, MatchColumnStaysEmptyWithoutContentComparison) {
  Fill({{File("/a/x", 1, 50), File("/b/x", 1, 50)}}, false);
  EXPECT_EQ(list.Cell(kColMatch, 4), QString());
}

TEST_F(DupListTest, RemovingAFileCollapsesAGroupLeftWithOne) {
  struct Case {
    int group_size;
    int remove_index;  // file index within the group, from 0
    QStringList expected;
  } cases[] = {
      {2, 0, {"", "", "H", "/z/1", "/z/2", "", ""}},
      {2, 1, {"", "", "H", "/z/1", "/z/2", "", ""}},
      {3, 0, {"", "", "H", "/g/1", "/g/2", "", "H", "/z/1", "/z/2", "", ""}},
      {3, 1, {"", "", "H", "/g/0", "/g/2", "", "H", "/z/1", "/z/2", "", ""}},
      {3, 2, {"", "", "H", "/g/0", "/g/1", "", "H", "/z/1", "/z/2", "", ""}},
  };
  for (const auto& c : cases) {
    std::vector<TDupFile> group;
    for (int i = 0; i < c.group_size; ++i) group.push_back(File("/g/" + std::to_string(i), 1));
    list.ClearList();
    Fill({group, {File("/z/1", 1), File("/z/2", 1)}});
    list.RemoveFileRow(4 + c.remove_index);
    EXPECT_EQ(RowShapes(list), c.expected) << c.group_size << " " << c.remove_index;
  }
  // The last group collapsing keeps the two empty rows at the end.
  list.RemoveFileRow(RowShapes(list).indexOf("/z/2") + 1);
  EXPECT_EQ(RowShapes(list), (QStringList{"", "", "H", "/g/0", "/g/1", "", ""}));
}

TEST_F(DupListTest, CurrentGroupOnlyForFileRows) {
  Fill({{File("/a/1", 1), File("/a/2", 1)}, {File("/b/1", 1), File("/b/2", 1)}});
  struct Case {
    int row;
    bool found;
    int header;
    int separator;
  } cases[] = {{1, false, 0, 0}, {3, false, 0, 0}, {4, true, 3, 6},  {5, true, 3, 6},
               {6, false, 0, 0}, {7, false, 0, 0}, {8, true, 7, 10}, {11, false, 0, 0}};
  for (const auto& c : cases) {
    list.SelectRow(c.row);
    TGroupBounds group;
    ASSERT_EQ(list.CurrentGroup(&group), c.found) << c.row;
    if (c.found) {
      EXPECT_EQ(group.header, c.header) << c.row;
      EXPECT_EQ(group.separator, c.separator) << c.row;
    }
  }
  TGroupBounds second;
  ASSERT_TRUE(list.GroupByNumber(2, &second));
  EXPECT_EQ(second.header, 7);
  EXPECT_FALSE(list.GroupByNumber(3, &second));
}

TEST_F(DupListTest, CountsAndStatusTexts) {
  SetText(tid::kNoDuplicatesFound, "No duplicates");
  SetText(tid::kPluralEnding, "s");
  SetText(tid::kGroupCount, "%s group%s");
  SetText(tid::kTotalInFiles, "%s bytes (%s) in %s files");
  SetText(tid::kCheckedInFiles, "%s (%s) in %s checked");
  SetText(tid::kNothingCheckedStatus, "nothing checked");
  list.ClearList();
  const TListCounts empty = list.CountList();
  EXPECT_EQ(empty.groups, 0);
  EXPECT_EQ(empty.files, 0);
  EXPECT_EQ(empty.bytes, 0);
  EXPECT_EQ(list.RowCount(), 2);
  list.UpdateStatus();
  EXPECT_EQ(list.StatusText(1), QStringLiteral("No duplicates"));
  EXPECT_EQ(list.StatusText(2), QString());

  Fill({{File("/a/1", 1000), File("/b/1", 1000)}});
  list.UpdateStatus();
  EXPECT_EQ(list.StatusText(1), QStringLiteral("1 group."));
  EXPECT_EQ(list.StatusText(2), QStringLiteral("2,000 bytes (") + SimplifySize(2000) +
                                    QStringLiteral(") in 2 files. | nothing checked."));

  Fill({{File("/c/1", 5), File("/d/1", 5)}});  // appended after the first
  list.SetChecked(4, true);
  list.SetChecked(3, true);  // a mark on a header row counts for nothing
  list.SetListCell(kColSize, 5, QStringLiteral("n/a"));
  list.UpdateStatus();
  EXPECT_EQ(list.StatusText(1), QStringLiteral("2 groups."));
  EXPECT_EQ(list.CountList().bytes, 1010);
  EXPECT_EQ(list.CountChecked().files, 1);
  EXPECT_TRUE(list.StatusText(2).endsWith(QStringLiteral(" | 1,000 (") + SimplifySize(1000) +
                                          QStringLiteral(") in 1 checked.")));
}

TEST_F(DupListTest, TruncatedFillEndsCleanly) {
  list.Options().truncate32000 = true;
  // Groups of three files: the cut at 32000 records falls inside a group.
  std::vector<std::vector<TDupFile>> groups;
  for (int g = 0; g < 8000; ++g) {
    groups.push_back({File("/a/" + std::to_string(g), 1), File("/b/" + std::to_string(g), 1),
                      File("/c/" + std::to_string(g), 1)});
  }
  ASSERT_TRUE(list.FillFromScan(testing::ScanResult(groups), false));
  const int rows = list.RowCount();
  EXPECT_LE(rows, 32003);
  EXPECT_GT(rows, 32000);
  EXPECT_FALSE(list.IsGroupHeaderRow(rows - 2));
  EXPECT_TRUE(list.Store().FullPathEmpty(rows - 1));
  EXPECT_TRUE(list.Store().FullPathEmpty(rows - 2));
}

TEST_F(DupListTest, CutAfterAGroupHeaderDropsTheHeaderAndItsFile) {
  list.Options().truncate32000 = true;
  // 1 + 7999 groups of 4 records = 31997, a fifth group header and one file make
  // 31999, the last of 32000 records is that group's second file.
  std::vector<std::vector<TDupFile>> groups(7999, {File("/a/x", 1), File("/b/x", 1)});
  groups.push_back({File("/t/1", 1), File("/t/2", 1), File("/t/3", 1)});
  auto records = testing::ScanResult(groups);
  records.resize(31999);  // ... "GroupBegin", "/t/1"
  records.push_back(TDupFile::GroupBegin(9999));
  records.push_back(File("/t/x", 1));
  ASSERT_TRUE(list.FillFromScan(records, false));
  const int rows = list.RowCount();
  EXPECT_LE(rows, 32003);
  for (int row = rows - 3; row < rows; ++row) EXPECT_FALSE(list.IsGroupHeaderRow(row)) << row;
  EXPECT_TRUE(list.Store().FullPathEmpty(rows - 1));
}

TEST_F(DupListTest, AbortedFillClearsTheListOnEnd) {
  list.BeginListOperation(QStringLiteral("Filling"), true, true);
  host.abort_at = 5;
  EXPECT_FALSE(list.FillFromScan(
      testing::ScanResult({{File("/a/1", 1), File("/a/2", 1)}, {File("/b/1", 1), File("/b/2", 1)}}),
      false));
  EXPECT_EQ(list.RowCount(), 2 + 4);  // four records handled before the break
  list.EndListOperation(true);
  EXPECT_EQ(list.RowCount(), 2);
  EXPECT_FALSE(list.InListOperation());
  EXPECT_EQ(list.Cell(kColFolder, 0), QStringLiteral("C487"));
  EXPECT_EQ(host.started, host.ended);
}

TEST_F(DupListTest, AbortWithoutClearOnAbortKeepsTheRows) {
  Fill({{File("/a/1", 1), File("/a/2", 1)}});
  list.BeginListOperation(QStringLiteral("Working"), false, true);
  EXPECT_EQ(list.StatusText(0), QStringLiteral("Working..."));
  list.Abort();
  SetText(tid::kElapsed, "Done");
  list.EndListOperation(true);
  EXPECT_EQ(list.RowCount(), 8);
  EXPECT_TRUE(list.StatusText(0).startsWith(QStringLiteral("Done - 0:00:0")));
}

TEST_F(DupListTest, MarkAndCompactRemovesFoldersAndSmallGroups) {
  struct Case {
    const char* item;
    QStringList expected;
  } cases[] = {
      // Without subfolders: /p/sub/ files stay; the group /p/1 + /q/1 loses one file
      // and disappears.
      {"/p|NoSubfolders", {"", "", "H", "/p/sub/2", "/q/2", "/r/2", "", ""}},
      {"/p", {"", "", "H", "/q/2", "/r/2", "", ""}},
      // Folder names are exact: /P is another folder.
      {"/P", {"", "", "H", "/p/1", "/q/1", "", "H", "/p/sub/2", "/q/2", "/r/2", "", ""}},
      // Every group goes; the leading empty rows and the last one stay.
      {"/", {"", "", ""}},
  };
  for (const auto& c : cases) {
    list.ClearList();
    Fill({{File("/p/1", 1), File("/q/1", 1)},
          {File("/p/sub/2", 1), File("/q/2", 1), File("/r/2", 1)}});
    EXPECT_TRUE(list.MarkFolderRows(QString::fromUtf8(c.item)));
    EXPECT_TRUE(list.MarkSmallGroups());
    EXPECT_TRUE(list.CompactList());
    EXPECT_EQ(RowShapes(list), c.expected) << c.item;
  }
}

TEST_F(DupListTest, ColumnsWidenToTheirTextsWithinLimits) {
  list.ClearList();
  EXPECT_EQ(list.ColumnWidth(kColSize), 7 * 4 + 26 + 5);  // caption "C489" in row 0
  EXPECT_EQ(list.ColumnWidth(kColCheck), 17 + 5);
  list.SetListCell(kColName, 1, QString(20, QLatin1Char('n')));
  EXPECT_EQ(list.ColumnWidth(kColName), 140 + 5 + 5);
  // Texts widen a column up to 300 pixels; wider columns are the user's doing and
  // are not widened further, but never stay wider than the grid.
  list.SetListCell(kColName, 1, QString(60, QLatin1Char('n')));
  EXPECT_EQ(list.ColumnWidth(kColName), 300);
  list.SetListCell(kColName, 1, QString(80, QLatin1Char('n')));
  EXPECT_EQ(list.ColumnWidth(kColName), 300);
  list.SetColumnWidth(kColName, 400);
  list.SetListCell(kColName, 1, QString(80, QLatin1Char('n')));
  EXPECT_EQ(list.ColumnWidth(kColName), 400);
  list.SetColumnWidth(kColName, 990);
  list.SetListCell(kColName, 1, QStringLiteral("n"));
  EXPECT_EQ(list.ColumnWidth(kColName), 1000 - 30);
  // Folder cells reserve room for the icon; a doubled separator loses one.
  list.SetListCell(kColFolder, 2, QStringLiteral("//"));
  EXPECT_EQ(list.Cell(kColFolder, 2), QStringLiteral("/"));
}

}  // namespace
}  // namespace twinbane

namespace twinbane {
namespace {

using DrawingHelperTest = testing::ListTest;

TEST_F(DrawingHelperTest, CellsShortenFromTheirAlignedSide) {
  Fill({{testing::File("/a/very/long/folder/name/x", 1234567890, 97.5),
         testing::File("/b/x", 1234567890, 100)}},
       true);
  // 7 pixels a character; folder cells reserve 26 pixels, others 5; a text fits
  // only when it needs less than the cell width.
  EXPECT_EQ(list.FitCellText(kColFolder, 4, 26 + 7 * 30),
            QStringLiteral("/a/very/long/folder/name/"));
  EXPECT_EQ(list.FitCellText(kColFolder, 4, 26 + 7 * 12 + 1), QStringLiteral("/a/very/l..."));
  EXPECT_EQ(list.FitCellText(kColSize, 4, 5 + 7 * 9 + 1), QStringLiteral("...67,890"));
  EXPECT_EQ(list.FitCellText(kColSize, 4, 3), QStringLiteral("..."));
  list.Options().simplify_sizes = true;
  EXPECT_EQ(list.FitCellText(kColSize, 4, 500), SimplifySize(1234567890));
  EXPECT_EQ(list.HintText(kColSize, 4), QStringLiteral("1,234,567,890"));
  EXPECT_TRUE(list.BelowFullMatch(4));
  EXPECT_FALSE(list.BelowFullMatch(5));
  EXPECT_FALSE(list.BelowFullMatch(3));  // a header has no number: full colour
}

TEST_F(DrawingHelperTest, FillerTakesTheRestOfTheGrid) {
  for (int col = 0; col < kColMarker; ++col) list.SetColumnWidth(col, 100);
  struct Case {
    int grid_width;
    int left_col;
    int width;
    bool both;
  } cases[] = {{1000, 0, 200, false}, {700, 0, 1, true}, {700, 2, 100, true}, {800, 0, 1, true}};
  for (const auto& c : cases) {
    const auto fit = list.FitLastColumn(c.grid_width, c.left_col);
    EXPECT_EQ(fit.width, c.width) << c.grid_width << " " << c.left_col;
    EXPECT_EQ(fit.both_scroll_bars, c.both) << c.grid_width << " " << c.left_col;
  }
}

}  // namespace
}  // namespace twinbane
