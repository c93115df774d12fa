#include "list/fast_array.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace twinbane {
namespace {

TEST(FastArray, ShortColumnsKeepThirtyBytesLongColumnsKeepAll) {
  TFastArray store(9, 1);
  const QString long_text = QString(500, QLatin1Char('x'));
  struct Case {
    int col;
    QString text;
    QString expected;
  } cases[] = {
      {1, long_text, long_text},
      {2, long_text, long_text},
      {4, QStringLiteral("A very long shell type name for files"),
       QStringLiteral("A very long shell type name fo")},
      {7, QString(30, QLatin1Char('a')), QString(30, QLatin1Char('a'))},
      // 29 ASCII bytes and a two-byte character: the character does not fit whole.
      {4, QString(29, QLatin1Char('a')) + QStringLiteral("é"), QString(29, QLatin1Char('a'))},
      // Fifteen two-byte characters fill the thirty bytes exactly.
      {5, QString(16, QChar(0x00E9)), QString(15, QChar(0x00E9))},
  };
  for (const auto& c : cases) {
    store.SetCell(c.col, 0, c.text);
    EXPECT_EQ(store.GetCell(c.col, 0), c.expected) << c.col;
  }
}

TEST(FastArray, OutsideReadsAreEmptyAndWritesGrowOrAreIgnored) {
  TFastArray store(9, 1);
  EXPECT_EQ(store.GetCell(0, 5), QString());
  EXPECT_EQ(store.GetCell(9, 0), QString());
  store.SetCell(9, 0, QStringLiteral("ignored"));
  EXPECT_EQ(store.RowCount(), 1);
  store.SetCell(3, 4, QStringLiteral("1,234"));
  EXPECT_EQ(store.RowCount(), 5);
  EXPECT_EQ(store.GetCell(3, 4), QStringLiteral("1,234"));
  EXPECT_EQ(store.GetCell(3, 3), QString());
}

TEST(FastArray, SwapAndRegrowNeverResurrectRemovedTexts) {
  TFastArray store(9, 0);
  for (int row = 0; row < 6; ++row) {
    store.SetCell(1, row, QStringLiteral("/f%1/").arg(row));
    store.SetCell(3, row, QString::number(row));
  }
  store.SwapRows(1, 4);
  EXPECT_EQ(store.FullPath(1), QStringLiteral("/f4/"));
  EXPECT_EQ(store.GetCell(3, 4), QStringLiteral("1"));
  // Shrink without force, then grow again within the capacity: the rows that come
  // back are empty, and the surviving rows keep their texts.
  store.ResizeRows(3, false);
  EXPECT_EQ(store.Capacity(), 6);
  store.ResizeRows(6, false);
  for (int row = 3; row < 6; ++row) {
    EXPECT_TRUE(store.FullPathEmpty(row)) << row;
    EXPECT_EQ(store.GetCell(3, row), QString()) << row;
  }
  EXPECT_EQ(store.GetCell(3, 1), QStringLiteral("4"));
  // A forced shrink after swapping keeps the logical rows that stay.
  store.SwapRows(0, 2);
  store.ResizeRows(2, true);
  EXPECT_EQ(store.Capacity(), 2);
  EXPECT_EQ(store.FullPath(0), QStringLiteral("/f2/"));
  EXPECT_EQ(store.FullPath(1), QStringLiteral("/f4/"));
  store.ResizeRows(4, false);
  EXPECT_TRUE(store.FullPathEmpty(2));
  EXPECT_TRUE(store.FullPathEmpty(3));
}

TEST(FastArray, MoveRowsToEndKeepsTheOrderOfTheRest) {
  TFastArray store(9, 0);
  for (int row = 0; row < 6; ++row) store.SetCell(2, row, QString::number(row));
  store.MoveRowsToEnd(1, 2);
  QStringList names;
  for (int row = 0; row < 6; ++row) names << store.GetCell(2, row);
  EXPECT_EQ(names, (QStringList{"0", "3", "4", "5", "1", "2"}));
}

}  // namespace
}  // namespace twinbane
