/*
 * Pins down how FormatText puts a list of strings into a "%s" template, and how a TStringTable
 * answers before anything is loaded and exchanges two languages.
 */
#include <gtest/gtest.h>

#include "i18n/string_table.h"

namespace twinbane {
namespace {

// Values go in by list order. With {"one"}, "missing %s and %s" gives "missing one and ", so a
// placeholder without a value vanishes, and surplus values are ignored.
TEST(FormatText, FillsPlaceholdersInOrder) {
  struct Case {
    const char* format;
    QStringList args;
    const char* expected;
  } cases[] = {
      {"%s files", {"12"}, "12 files"},
      {"%s of %s", {"3", "7"}, "3 of 7"},
      {"no placeholder", {"x"}, "no placeholder"},
      {"missing %s and %s", {"one"}, "missing one and "},
      {"100%% sure: %s", {"yes"}, "100% sure: yes"},
      {"trailing %", {}, "trailing %"},
      {"%d stays", {"x"}, "%d stays"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatText(QString::fromUtf8(c.format), c.args), QString::fromUtf8(c.expected))
        << c.format;
  }
}

TEST(StringTable, EmptyTableAnswersNotFoundButTipIsEmpty) {
  TStringTable table;
  EXPECT_EQ(table.LanguageCount, 0);
  EXPECT_EQ(table.CurrentLanguage, 1);
  EXPECT_EQ(table.Text(17), kNotFound);
  EXPECT_EQ(table.Text(0), kNotFound);
  EXPECT_EQ(table.Text(kSlotTip), QString());
}

TEST(StringTable, SwapMovesNamesAndEverySlot) {
  TStringTable table;
  table.LanguageName(1) = "A";
  table.LanguageName(2) = "B";
  // Slots -4 and 600 lie on both sides of zero, so a swap that covers only part of the range
  // fails.
  table.Slot(1, -4) = "tipA";
  table.Slot(1, 600) = "lastA";
  table.Slot(2, 1) = "firstB";
  table.SwapLanguages(1, 2);
  EXPECT_EQ(table.LanguageName(1), "B");
  EXPECT_EQ(table.Slot(1, 1), "firstB");
  EXPECT_EQ(table.Slot(2, -4), "tipA");
  EXPECT_EQ(table.Slot(2, 600), "lastA");
}

}  // namespace
}  // namespace twinbane
