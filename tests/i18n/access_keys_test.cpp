#include <gtest/gtest.h>

#include "i18n/access_keys.h"
#include "i18n/kept_texts.h"
#include "i18n/string_table.h"

namespace twinbane {
namespace {

// Captions given in turn on one menu level, and what each becomes.
struct Level {
  const char* name;
  std::vector<const char*> captions;
  std::vector<const char*> expected;
};

TEST(AccessKeys, EachCaptionTakesTheFirstFreeCharacterOfItsLevel) {
  const Level levels[] = {
      {"first letters", {"Copy", "Help", "Move"}, {"&Copy", "&Help", "&Move"}},
      // c and h are taken, so "check all" falls to its first free letter.
      {"c and h taken", {"Copy", "Help", "check all"}, {"&Copy", "&Help", "ch&eck all"}},
      {"c, h and e taken",
       {"Copy", "Help", "Edit", "check all"},
       {"&Copy", "&Help", "&Edit", "chec&k all"}},
      // Compared in lower case: "C" and "c" are one key.
      {"case", {"Check", "copy"}, {"&Check", "c&opy"}},
      // Blanks and dashes never become keys.
      {"blanks and dashes", {" - x", "a- b"}, {" - &x", "&a- b"}},
      {"own key kept", {"S&ave", "Save"}, {"S&ave", "&Save"}},
      // A key kept from an earlier caption is taken before the others are given theirs.
      {"kept key taken first", {"Check", "&Copy"}, {"C&heck", "&Copy"}},
      // "&&" is a plain ampersand, no key.
      {"plain ampersand", {"Fish && chips", "Fun"}, {"Fish && chips", "&Fun"}},
      {"heading", {":: LIST ::", " :: X", "List"}, {":: LIST ::", " :: X", "&List"}},
      // A lone colon is no heading.
      {"one colon", {": x"}, {"&: x"}},
      {"nothing free", {"ab", "ba", "a b"}, {"&ab", "&ba", "a b"}},
      {"empty", {"", "a"}, {"", "&a"}},
      {"cyrillic", {"Файл", "файлы"}, {"&Файл", "ф&айлы"}},
  };
  for (const Level& level : levels) {
    QStringList captions;
    for (const char* c : level.captions) captions << QString::fromUtf8(c);
    QStringList expected;
    for (const char* c : level.expected) expected << QString::fromUtf8(c);
    EXPECT_EQ(AssignAccessKeys(captions), expected) << level.name;
  }
}

TEST(AccessKeys, ACharacterOutsideTheBasicPlaneIsNeverSplit) {
  const QString clef = QString::fromUtf8("\xF0\x9D\x84\x9E");  // one character, two halves
  TAccessKeySet used;
  // Its halves are never marked, so the first plain character takes the key.
  EXPECT_EQ(AssignAccessKey(clef + QStringLiteral("x"), used), clef + QStringLiteral("&x"));
  EXPECT_EQ(AssignAccessKey(clef, used), clef);
}

TEST(AccessKeys, SeparateSetsAreSeparateLevels) {
  TAccessKeySet top;
  TAccessKeySet file_menu;
  EXPECT_EQ(AssignAccessKey(QStringLiteral("File"), top), QStringLiteral("&File"));
  EXPECT_EQ(AssignAccessKey(QStringLiteral("Find"), file_menu), QStringLiteral("&Find"));
  EXPECT_EQ(AssignAccessKey(QStringLiteral("Find"), top), QStringLiteral("F&ind"));
}

TEST(KeptTexts, AttributeWordsAreTheLowerCaseTextsOfTheCurrentLanguage) {
  TStringTable table;
  table.LanguageCount = 2;
  const char* english[] = {"Read-only", "Hidden", "System", "Archive"};
  const char* russian[] = {"Только чтение", "Скрытый", "Системный", "Архивный"};
  for (int i = 0; i < 4; ++i) {
    table.Slot(1, 55 + i) = QString::fromUtf8(english[i]);
    table.Slot(2, 55 + i) = QString::fromUtf8(russian[i]);
  }
  table.CurrentLanguage = 2;
  KeepAttributeWords(table);
  EXPECT_EQ(AttributeWords()[0], QString::fromUtf8("только чтение"));
  EXPECT_EQ(AttributeWords()[3], QString::fromUtf8("архивный"));
  table.CurrentLanguage = 1;
  KeepAttributeWords(table);
  const std::array<QString, 4> lower = {QStringLiteral("read-only"), QStringLiteral("hidden"),
                                        QStringLiteral("system"), QStringLiteral("archive")};
  EXPECT_EQ(AttributeWords(), lower);
}

}  // namespace
}  // namespace twinbane
