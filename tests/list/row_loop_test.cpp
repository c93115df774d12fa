/*
 * Checks ForEachRow on a small filled list: which rows reach the body, in what order, and what the
 * return value says about the end of the walk. Visit records the rows of an undisturbed walk,
 * while the tests that stop, jump or remove rows pass their own body. The body gets the row by
 * reference, so a change to it moves the walk itself. The expected row numbers all rest on the
 * layout that SetUp builds.
 */
#include "list/row_loop.h"

#include <gtest/gtest.h>

#include <vector>

#include "list_fixture.h"

namespace twinbane {
namespace {

using testing::File;
using testing::ListTest;
using testing::RowShapes;

// Rows after the fill: 1 and 2 empty, 3 header, 4-5 first group, 6 separator,
// 7 header, 8-10 second group, 11 separator, 12 empty.
class RowLoopTest : public ListTest {
 protected:
  void SetUp() override {
    Fill({{File("/g/a", 1), File("/g/b", 1)}, {File("/h/c", 2), File("/h/d", 2), File("/h/e", 2)}});
    // The count takes in the caption row 0, so the last row is 12.
    ASSERT_EQ(list.RowCount(), 13);
  }

  // The body never ends the walk itself, so a false in completed can only mean that the walk was
  // broken off from outside.
  std::vector<int> Visit(const TRowWalk& walk, bool* completed = nullptr) {
    std::vector<int> rows;
    const bool done = ForEachRow(list, walk, [&](int& row) {
      rows.push_back(row);
      return TRowStep::kNext;
    });
    if (completed) *completed = done;
    return rows;
  }
};

TEST_F(RowLoopTest, VisitsTheRowsOfTheWalkInItsOrder) {
  struct Case {
    int first, last;
    bool backward, files_only;
    std::vector<int> expected;
  };
  // A bound of -1 stands for the end of the list in the walk's direction: row 12 going down, row 1
  // going up. Both bounds are inclusive, so 5 to 8 with files_only gives 5 and 8, passing over
  // separator 6 and header 7. The caption row is visited only when first names it.
  const Case cases[] = {
      {-1, -1, false, true, {4, 5, 8, 9, 10}},
      {-1, -1, true, true, {10, 9, 8, 5, 4}},
      {0, -1, false, false, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
      {-1, -1, true, false, {12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}},
      {5, 8, false, true, {5, 8}},
      {10, 8, true, false, {10, 9, 8}},
      {0, -1, true, true, {}},  // nothing above the caption row
  };
  for (const Case& c : cases) {
    TRowWalk walk;
    walk.first = c.first;
    walk.last = c.last;
    walk.backward = c.backward;
    walk.files_only = c.files_only;
    bool completed = false;
    EXPECT_EQ(Visit(walk, &completed), c.expected)
        << c.first << ".." << c.last << (c.backward ? " backward" : "");
    EXPECT_TRUE(completed);
  }
}

// The break is set relative to host.pumps, so pumps made while filling the list do not shift it.
TEST_F(RowLoopTest, BreakButtonStopsBeforeTheNextRowAndSkippedRowsPumpToo) {
  // Rows 1..5 pump once each; the break at row 5's pump leaves row 5 undone.
  host.abort_at = host.pumps + 5;
  list.BeginListOperation(QStringLiteral("x"), false, true);
  bool completed = true;
  EXPECT_EQ(Visit({}, &completed), std::vector<int>{4});
  EXPECT_FALSE(completed);
  list.EndListOperation(false);
}

TEST_F(RowLoopTest, BodyEndsTheWalkOrMovesItsPosition) {
  std::vector<int> rows;
  // A stop asked for by the body still returns true; false is kept for a walk that was broken off.
  EXPECT_TRUE(ForEachRow(list, {}, [&](int& row) {
    rows.push_back(row);
    return row == 8 ? TRowStep::kStop : TRowStep::kNext;
  }));
  EXPECT_EQ(rows, (std::vector<int>{4, 5, 8}));

  // Jumping to a group's separator goes on after that group.
  rows.clear();
  ForEachRow(list, {}, [&](int& row) {
    rows.push_back(row);
    // The walk steps on from the changed value: after 6 comes header 7, which is skipped, and then
    // file row 8.
    if (row == 4) row = 6;
    return TRowStep::kNext;
  });
  EXPECT_EQ(rows, (std::vector<int>{4, 8, 9, 10}));
}

TEST_F(RowLoopTest, RemovingRowsFromTheEndVisitsEachRemainingFileOnce) {
  // Every visited file row goes; collapsing groups pull the later rows up, past
  // the list's end, and those rows are not visited again.
  TRowWalk walk;
  walk.backward = true;
  std::vector<QString> removed;
  EXPECT_TRUE(ForEachRow(list, walk, [&](int& row) {
    removed.push_back(list.FullPath(row));
    list.RemoveFileRow(row);
    return TRowStep::kNext;
  }));
  // Going up, /h/e and then /h/d are removed. That leaves /h/c alone, so its group collapses and
  // /h/c is never visited. In the first group, removing /g/b does the same to /g/a.
  EXPECT_EQ(removed, (std::vector<QString>{"/h/e", "/h/d", "/g/b"}));
  for (const QString& shape : RowShapes(list)) EXPECT_EQ(shape, QString());
}

TEST_F(RowLoopTest, ProgressShowsFromTheFirstRowUnlessTheWalkKeepsQuiet) {
  for (const bool shown : {true, false}) {
    // A known text beforehand shows whether the walk wrote to the status at all.
    list.SetStatusText(2, QStringLiteral("before"));
    TRowWalk walk;
    walk.style.shown = shown;
    QString at_first_row;
    ForEachRow(list, walk, [&](int& row) {
      if (at_first_row.isEmpty()) at_first_row = list.StatusText(2);
      (void)row;
      return TRowStep::kNext;
    });
    if (shown) {
      EXPECT_TRUE(at_first_row.endsWith(QLatin1Char('%'))) << at_first_row.toStdString();
    } else {
      EXPECT_EQ(at_first_row, QStringLiteral("before"));
    }
  }
}

}  // namespace
}  // namespace twinbane
