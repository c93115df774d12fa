#include "list/list_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

#include "list/dup_list.h"
#include "list_fixture.h"

namespace twinbane {
namespace {

using testing::File;
using testing::ListTest;
using testing::RowShapes;

// The partitioning exactly as the list defines it, recursive and without any
// shortcut: the reference the fast version must agree with.
void ReferenceSort(std::vector<int>& keys, std::vector<int>& ids, int lo, int hi) {
  if (lo >= hi) return;
  int i = lo - 1;
  int j = hi + 1;
  do {
    do ++i;
    while (keys[i] < keys[lo]);
    do --j;
    while (keys[lo] < keys[j]);
    if (j > i) {
      std::swap(keys[i], keys[j]);
      std::swap(ids[i], ids[j]);
    }
  } while (j > i);
  ReferenceSort(keys, ids, lo, j);
  ReferenceSort(keys, ids, j + 1, hi);
}

std::vector<int> FastSortIds(const std::vector<int>& values) {
  std::vector<TSortKey> keys(values.size());
  std::vector<int> ids(values.size());
  for (size_t k = 0; k < values.size(); ++k) {
    keys[k].size = values[k];
    ids[k] = static_cast<int>(k);
  }
  const bool done = ListQuickSort(
      TSortKeyKind::kSize, keys, 0, static_cast<int>(values.size()) - 1,
      [&](int a, int b) { std::swap(ids[a], ids[b]); },
      [&](int first, const std::vector<int>& order) {
        std::vector<int> moved;
        for (int k : order) moved.push_back(ids[first + k]);
        std::copy(moved.begin(), moved.end(), ids.begin() + first);
      },
      [] { return true; });
  EXPECT_TRUE(done);
  return ids;
}

TEST(ListQuickSort, ExchangesExactlyLikeThePlainPartitioning) {
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    // Sorted inputs with equal keys degenerate; they stay short here so that the
    // partitioning never hands over to the stable fallback.
    const int n = 1 + static_cast<int>(random() % (round % 5 == 0 ? 16 : 60));
    const int spread = 1 + static_cast<int>(random() % 10);  // many equal keys
    std::vector<int> values(n);
    for (int& v : values) v = static_cast<int>(random() % spread);
    if (round % 5 == 0) std::sort(values.begin(), values.end());
    if (round % 7 == 0) {  // strictly ascending runs take the shortcut
      std::iota(values.begin(), values.end(), 0);
      std::rotate(values.begin(), values.begin() + n / 3, values.end());
    }
    std::vector<int> keys = values;
    std::vector<int> ids(n);
    std::iota(ids.begin(), ids.end(), 0);
    ReferenceSort(keys, ids, 0, n - 1);
    EXPECT_EQ(FastSortIds(values), ids) << "round " << round;
  }
}

TEST(ListQuickSort, LargeDegenerateInputsEndSorted) {
  for (int pattern = 0; pattern < 3; ++pattern) {
    std::vector<int> values(50000);
    for (int k = 0; k < 50000; ++k) {
      values[k] = pattern == 0 ? k / 2 : pattern == 1 ? 50000 - k : 7;
    }
    const std::vector<int> ids = FastSortIds(values);
    for (size_t k = 1; k < ids.size(); ++k) {
      ASSERT_LE(values[ids[k - 1]], values[ids[k]]) << pattern << " at " << k;
    }
  }
}

using ListSortTest = ListTest;

QStringList Names(const TDupList& list) {
  QStringList names;
  for (int row = 1; row < list.RowCount(); ++row) {
    names << (list.IsGroupHeaderRow(row) ? QStringLiteral("|") : list.Cell(kColName, row));
  }
  return names.join(QString()).split(QStringLiteral("|"));
}

TEST_F(ListSortTest, SizeSortsFilesAndGroupsAndSortingAgainReverses) {
  Fill({{File("/a/b3", 30), File("/a/b1", 10), File("/a/b2", 20)},
        {File("/a/a9", 9), File("/a/a5", 5)},
        {File("/a/c7", 70), File("/a/c2", 2), File("/a/c8", 80)}});
  list.SortList(kColSize, false);
  EXPECT_EQ(Names(list), (QStringList{"", "c2c7c8", "a5a9", "b1b2b3"}));
  EXPECT_TRUE(list.SortState().ascending);
  list.SortList(kColSize, false);
  // Files largest first; groups ordered by their first (now largest) file, largest
  // first.
  EXPECT_EQ(Names(list), (QStringList{"", "c8c7c2", "b3b2b1", "a9a5"}));
  EXPECT_FALSE(list.SortState().ascending);
  // The structure survives: groups, separators and the two empty rows at the end.
  EXPECT_EQ(RowShapes(list).mid(0, 3), (QStringList{"", "", "H"}));
  EXPECT_EQ(RowShapes(list).mid(RowShapes(list).size() - 2), (QStringList{"", ""}));
  EXPECT_EQ(list.CountList().files, 8);
}

TEST_F(ListSortTest, MatchSortsHighestFirstAndAgainReversesOnlyTheGroups) {
  Fill({{File("/m/x1", 1, 100), File("/m/x2", 1, 50), File("/m/x3", 1, 97.5)},
        {File("/m/y1", 1, 100), File("/m/y2", 1, 99)},
        {File("/m/z1", 1, 100), File("/m/z2", 1, 10), File("/m/z3", 1, 100)}},
       true);
  list.SortList(kColMatch, false);
  // Groups are ordered by their lowest match, files by match highest first.
  EXPECT_EQ(Names(list).mid(1), (QStringList{"z1z3z2", "x1x3x2", "y1y2"}));
  list.SortList(kColMatch, false);
  EXPECT_EQ(Names(list).mid(1), (QStringList{"y1y2", "x1x3x2", "z1z3z2"}));
}

TEST_F(ListSortTest, TextColumnsIgnoreCaseAndEmptyNumbersCountAsZero) {
  Fill({{File("/d/b", 1), File("/d/C", 1), File("/d/a", 1)}, {File("/e/B", 1), File("/e/A", 1)}});
  list.SortList(kColName, false);
  EXPECT_EQ(Names(list).mid(1), (QStringList{"AB", "abC"}));
  // Without content comparison the match cells are empty and all equal: the file
  // order inside each group only reverses, as the match column sorts descending.
  list.SortList(kColMatch, false);
  EXPECT_EQ(list.SortState().column, kColMatch);
  EXPECT_EQ(list.CountList().files, 5);
}

TEST_F(ListSortTest, CurrentRowFollowsItsFile) {
  Fill({{File("/s/3", 3), File("/s/1", 1)}, {File("/t/2", 2), File("/t/0", 0)}});
  list.SelectRow(4);  // /s/3
  list.SortList(kColSize, false);
  EXPECT_EQ(list.FullPath(list.CurrentRow()), QStringLiteral("/s/3"));
  for (int row = 0; row < list.RowCount(); ++row) {
    EXPECT_EQ(list.Cell(kColMarker, row), QString()) << row;
  }
}

TEST_F(ListSortTest, AbortKeepsGroupsWholeAndForgetsTheSortColumn) {
  std::vector<std::vector<TDupFile>> groups;
  for (int g = 0; g < 40; ++g) {
    groups.push_back({File("/g/" + std::to_string(g) + "b", 100 - g),
                      File("/g/" + std::to_string(g) + "a", 200 - g)});
  }
  Fill(groups);
  const QStringList before_shapes = RowShapes(list);
  host.abort_at = host.pumps + 10;
  list.SortList(kColSize, false);
  EXPECT_FALSE(list.SortState().Sorted());
  EXPECT_TRUE(list.SortState().ascending);
  EXPECT_EQ(list.CountList().groups, 40);
  // Every group still holds its own two files.
  TGroupBounds group;
  for (int n = 1; list.GroupByNumber(n, &group); ++n) {
    ASSERT_EQ(group.separator - group.header, 3);
    EXPECT_EQ(list.FullPath(group.header + 1).chopped(1),
              list.FullPath(group.header + 2).chopped(1));
  }
  EXPECT_EQ(RowShapes(list).size(), before_shapes.size());
}

}  // namespace
}  // namespace twinbane
