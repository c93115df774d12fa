// The tips files and the documents of the text viewer, as files on disk.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "settings/tips.h"
#include "support/temp_home.h"

namespace twinbane {
namespace {

TEST(Tips, StepsWrapAtBothEnds) {
  struct Case {
    int number;
    int count;
    int next;
    int previous;
  };
  // Tips count from 0, so with five tips the step after 4 is 0 and the step before 0 is 4. A
  // number outside the file, -1 or 9, leads to the first tip going forward and to the last going
  // back. Without tips both steps give -1.
  const Case cases[] = {
      {-1, 5, 0, 4},                                              // first run: tip 0 next
      {4, 5, 0, 3},  {0, 5, 1, 4},   {2, 5, 3, 1}, {9, 5, 0, 4},  // the file became shorter
      {0, 1, 0, 0},  {3, 0, -1, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NextTipNumber(c.number, c.count), c.next) << c.number << "/" << c.count;
    EXPECT_EQ(PreviousTipNumber(c.number, c.count), c.previous) << c.number << "/" << c.count;
  }
}

TEST(Tips, LinesAreTrimmedAndEmptyOnesLeftOut) {
  QTemporaryDir dir;
  struct Case {
    QByteArray bytes;
    QStringList tips;
  };
  // The <br> stays in the tip, as only the display text replaces it. A UTF-8 byte order mark is
  // dropped. The byte E9 before a line end is not valid UTF-8, so that file must be read in the
  // older code page. Files with nothing but blanks give an empty list, not a failure.
  const Case cases[] = {
      {"  one \r\n\r\n\ttwo<br>three\r\n   \r\n", {"one", "two<br>three"}},
      {"\xEF\xBB\xBF\xD0\xB0\xD0\xB1\n", {QString::fromUtf8("\xD0\xB0\xD0\xB1")}},
      {"caf\xE9\n", {QString::fromUtf8("caf\xC3\xA9")}},  // Windows-1252
      {" \r\n\t\r\n  ", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    const QString file = testing::WriteFile(dir.filePath(QStringLiteral("x.tip")), c.bytes);
    const std::optional<QStringList> tips = ReadTips(file);
    ASSERT_TRUE(tips.has_value());
    EXPECT_EQ(*tips, c.tips) << c.bytes.constData();
  }
  // No value means the file could not be read, which callers can tell apart from a file without
  // tips.
  EXPECT_FALSE(ReadTips(dir.filePath(QStringLiteral("missing.tip"))).has_value());
  EXPECT_FALSE(ReadTips(dir.path()).has_value());  // a folder
  // One <br> becomes two line breaks, which shows as an empty line; the match is case sensitive,
  // so <BR> stays as text.
  EXPECT_EQ(TipDisplayText(QStringLiteral("a<br>b<BR>c")), QStringLiteral("a\n\nb<BR>c"));
}

TEST(Tips, TheLanguagesFileElseEnglishInFolderOrder) {
  QTemporaryDir dir;
  const QString program = dir.filePath(QStringLiteral("program"));
  const QString user = dir.filePath(QStringLiteral("user"));
  testing::WriteFile(program + QStringLiteral("/English.tip"), "e");
  testing::WriteFile(user + QStringLiteral("/English.tip"), "e2");
  testing::WriteFile(user + QStringLiteral("/Russian.tip"), "r");
  QDir().mkpath(program + QStringLiteral("/Folder.tip"));
  // English.tip exists in both folders and the earlier folder wins. The language itself is looked
  // for in every folder before English is tried: Russian is found in the second folder although
  // the first has an English file.
  const QStringList folders = {program, user};
  struct Case {
    const char* base;
    QString file;
  };
  // The row with "../user/Russian" would reach an existing file if the name were simply joined to
  // the program folder, so a name with path parts must fall back to English.
  const Case cases[] = {
      {"Russian", user + QStringLiteral("/Russian.tip")},
      {"English", program + QStringLiteral("/English.tip")},
      {"German", program + QStringLiteral("/English.tip")},
      {"", program + QStringLiteral("/English.tip")},
      {"Folder", program + QStringLiteral("/English.tip")},  // a folder is no file
      {"../user/Russian", program + QStringLiteral("/English.tip")},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TipsFile(folders, QString::fromLatin1(c.base)), c.file) << c.base;
  EXPECT_TRUE(
      TipsFile({dir.filePath(QStringLiteral("none"))}, QStringLiteral("Russian")).isEmpty());
}

TEST(Documents, TheEnglishAndTheRussianSectionsBecomeTheTwoPages) {
  QTemporaryDir dir;
  struct Case {
    QByteArray bytes;
    bool readable;
    const char* english;
    const char* russian;
  };
  // A section starts at its header, in either order, and text before the first header is ignored.
  // The indented "[1.0] first" stays part of the English page. Empty lines around a page go and
  // CRLF becomes LF. One section is enough for a result, with the other page empty; a file with
  // neither gives no value.
  const Case cases[] = {
      {"[English]\r\n\r\nHello\r\n  [1.0] first\r\n\r\n[Russian]\r\n\xD0\x9F\r\n", true,
       "Hello\n  [1.0] first", "\xD0\x9F"},
      {"[Russian]\nR\n[English]\nE\n", true, "E", "R"},
      {"before\n[English]\nonly\n", true, "only", ""},
      {"no sections at all\n", false, "", ""},
      {"", false, "", ""},
  };
  for (const Case& c : cases) {
    const QString file = testing::WriteFile(dir.filePath(QStringLiteral("doc.txt")), c.bytes);
    const std::optional<TDocumentPages> pages = ReadDocumentPages(file);
    ASSERT_EQ(pages.has_value(), c.readable) << c.bytes.constData();
    // Rows expected to be unreadable have no pages to compare, and dereferencing the empty
    // optional would be undefined.
    if (!pages) continue;
    EXPECT_EQ(pages->english, QString::fromUtf8(c.english));
    EXPECT_EQ(pages->russian, QString::fromUtf8(c.russian));
  }
  EXPECT_FALSE(ReadDocumentPages(dir.filePath(QStringLiteral("missing"))).has_value());
}

TEST(Documents, TheShippedDocumentsHaveBothPages) {
  for (const char* name : {"Twinbane.hst", "License.txt", "Twinbane.bug"}) {
    const std::optional<TDocumentPages> pages =
        ReadDocumentPages(QStringLiteral(TWINBANE_SOURCE_DATA_DIR "/") + QString::fromLatin1(name));
    // Must stop the test here, because the next checks dereference the result.
    ASSERT_TRUE(pages.has_value()) << name;
    EXPECT_FALSE(pages->english.isEmpty()) << name;
    EXPECT_FALSE(pages->russian.isEmpty()) << name;
  }
}

}  // namespace
}  // namespace twinbane
