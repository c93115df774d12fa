/*
 * Checks the conversions between raw values and the texts of list cells: packed DOS times, day
 * counts, numbers, match percentages, attributes and the parts of a path. Dates are held as day
 * counts, with the time of day as the fraction.
 */
#include "list/list_cells.h"

#include <gtest/gtest.h>

#include "list_fixture.h"

namespace twinbane {
namespace {

TEST(ListCells, DosTimesBecomeDayCounts) {
  struct Case {
    int date;  // packed: years since 1980 << 9 | month << 5 | day
    int time;  // packed: hour << 11 | minute << 5 | seconds / 2
    bool valid;
    // Day 0 is 30 December 1899, and 10:30 is 10.5 / 24 = 0.4375 of a day.
    const char* cell;
  } cases[] = {
      {45 << 9 | 6 << 5 | 15, 10 << 11 | 30 << 5, true, "45823.4375"},
      {0 << 9 | 1 << 5 | 1, 0, true, "29221"},                                     // 1 January 1980
      {20 << 9 | 2 << 5 | 29, 23 << 11 | 59 << 5 | 29, true, "36585.9999768519"},  // leap day
      {45 << 9 | 0 << 5 | 15, 0, false, ""},                                       // month 0
      {45 << 9 | 2 << 5 | 30, 0, false, ""},                                       // 30 February
      {45 << 9 | 6 << 5 | 15, 24 << 11, false, ""},                                // hour 24
  };
  for (const auto& c : cases) {
    double day_count = -1;
    // The date goes in the upper 16 bits. Years in the table must stay below 64 after 1980, or the
    // shift no longer fits a 32-bit int.
    const bool valid = DosTimeToDayCount(static_cast<int32_t>(c.date << 16 | c.time), &day_count);
    EXPECT_EQ(valid, c.valid) << c.cell;
    if (valid) {
      EXPECT_EQ(FormatFloatCell(day_count), QString::fromUtf8(c.cell));
    }
  }
}

TEST(ListCells, NumbersAndTextsOfCells) {
  EXPECT_EQ(FormatFloatCell(1234567.5), QStringLiteral("1234567.5"));  // never grouped
  // Cut, not rounded: rounding would give 100, the text of a full match.
  EXPECT_EQ(FormatMatchCell(99.999), QStringLiteral("99.99"));
  EXPECT_EQ(FormatMatchCell(100), QStringLiteral("100"));
  double value = 0;
  EXPECT_TRUE(ParseFloatCell(QStringLiteral("97.5"), &value));
  EXPECT_EQ(value, 97.5);
  EXPECT_FALSE(ParseFloatCell(QString(), &value));
  EXPECT_FALSE(ParseFloatCell(QStringLiteral("1,234.5"), &value));
  EXPECT_EQ(DateCellDisplayText(QStringLiteral("not a date")), QStringLiteral("not a date"));
  // Only the time is compared, since the date's form depends on the locale, which this test does
  // not set.
  EXPECT_TRUE(
      DateCellDisplayText(QStringLiteral("45823.4375")).contains(QStringLiteral("10:30:00")));
  const QDateTime back = DayCountToDateTime(45823.4375);
  EXPECT_EQ(back.date(), QDate(2025, 6, 15));
  EXPECT_EQ(back.time(), QTime(10, 30));
  // Exact comparison works because 0.4375 is 7/16, which a double holds without error.
  EXPECT_EQ(DateTimeToDayCount(back), 45823.4375);
  // Below zero the fraction still counts forward from midnight: -1 is 29 December and .25 is 6:00
  // on that day, not 18:00 the day before.
  EXPECT_EQ(DayCountToDateTime(-1.25).date(), QDate(1899, 12, 29));
  EXPECT_EQ(DayCountToDateTime(-1.25).time(), QTime(6, 0));
  EXPECT_EQ(AttributeText(1 | 2 | 4 | 16 | 32),
            QStringLiteral("Read-only, Hidden, System, Archive"));
  // A bit without a text adds nothing, not even a separator.
  EXPECT_EQ(AttributeText(16), QString());
  // The folder keeps its closing slash.
  EXPECT_EQ(FolderOfPath(QStringLiteral("/x")), QStringLiteral("/"));
  EXPECT_EQ(NameOfPath(QStringLiteral("/a/b.TXT")), QStringLiteral("b.TXT"));
  EXPECT_EQ(LowerExtension(QStringLiteral("b.TXT")), QStringLiteral(".txt"));
}

}  // namespace
}  // namespace twinbane
