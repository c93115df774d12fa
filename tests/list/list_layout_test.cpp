#include "list/list_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "list_fixture.h"

namespace twinbane {
namespace {

TEST(ListLayoutTest, TopRowMovesOnlyAsFarAsTheCurrentRowNeeds) {
  struct Case {
    int current, top, visible, expected;
  } cases[] = {
      {5, 1, 20, 1},    // already in view
      {3, 10, 20, 3},   // above the view: it becomes the top row
      {30, 1, 20, 12},  // below the view: it shows near the bottom
      {20, 1, 20, 1},   // the last row of the view
      {21, 1, 20, 3},   // the first row below it
      {0, 4, 20, 1},    // never above the first list row
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TopRowShowing(c.current, c.top, c.visible), c.expected)
        << c.current << " " << c.top << " " << c.visible;
  }
}

TEST(ListLayoutTest, ColumnsWidenUpTo300PixelsAndNeverPastTheGrid) {
  struct Case {
    int width, needed, grid_width, expected;
  } cases[] = {
      {100, 50, 1000, 100},   // wide enough
      {100, 150, 1000, 155},  // widened with a margin
      {100, 400, 1000, 300},  // texts widen to 300 at most
      {400, 900, 1000, 400},  // the user's width stays
      {990, 0, 1000, 970},    // the grid limits every column
      {50, 0, 20, 1},         // a tiny grid still leaves one pixel
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WidenedColumnWidth(c.width, c.needed, c.grid_width), c.expected)
        << c.width << " " << c.needed << " " << c.grid_width;
  }
}

using ListViewTest = testing::ListTest;

TEST_F(ListViewTest, ScrollingMovesTheTopRowTheGridKeeps) {
  std::vector<TDupFile> files;
  for (int k = 0; k < 40; ++k) files.push_back(testing::File("/f/" + std::to_string(k), 1));
  Fill({files});
  host.visible_rows = 5;
  list.SelectRow(30);
  list.ScrollToRow();
  EXPECT_EQ(host.TopRow(), 27);
  list.SelectRow(2);
  list.ScrollToRow();
  EXPECT_EQ(host.TopRow(), 2);
  host.SetTopRow(12);  // the user scrolled the grid
  list.SelectRow(14);
  list.ScrollToRow();
  EXPECT_EQ(host.TopRow(), 12);
  list.ClearList();
  EXPECT_EQ(host.TopRow(), 1);
}

TEST_F(ListViewTest, StoredTextsWidenTheGridsColumnsAndANewListResetsThem) {
  list.SetListCell(kColName, 1, QString(20, QLatin1Char('n')));
  EXPECT_EQ(host.ColumnWidth(kColName), 7 * 20 + 5 + 5);
  host.SetColumnWidth(kColType, 250);  // the user widened a column in the grid
  list.SetListCell(kColType, 1, QStringLiteral("t"));
  EXPECT_EQ(host.ColumnWidth(kColType), 250);
  list.ClearList();
  EXPECT_EQ(host.ColumnWidth(kColName), 7 * 4 + 26 + 5);  // caption "C488" in row 0
  EXPECT_EQ(host.ColumnWidth(kColType), 7 * 4 + 26 + 5);
}

}  // namespace
}  // namespace twinbane
