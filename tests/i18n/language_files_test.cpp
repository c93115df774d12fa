/*
 * Writes small language, tips and help files into temporary folders, loads them and checks what
 * arrives in the string table. Most tests share a fixture whose program folder is searched before
 * the user's folder. The first tests cover finding sections, sorting, decoding and filling gaps
 * from English; later ones cover menu hints, the start-up language, help pages and the choice of
 * help and tips. That choice runs in a fixed order: Fill proposes entries for the table's current
 * language, the indexes may then be moved, and Commit writes the result to that language's slots
 * and to the remembered names.
 */
#include "i18n/language_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/dirs.h"
#include "support/temp_home.h"

namespace twinbane {
namespace {

using testing::TempHome;
using testing::WriteFile;

// A private home (UserDir) and a private program folder.
class LanguageFiles : public ::testing::Test {
 protected:
  // The program folder is a setting outside the fixture, so the old value is kept and TearDown
  // puts it back. Otherwise later tests in the same run would look into a temporary folder that is
  // gone.
  void SetUp() override {
    saved_program_dir_ = ProgramDir();
    SetProgramDir(program_.path());
  }
  void TearDown() override { SetProgramDir(saved_program_dir_); }

  QString Program(const QString& name) const { return program_.path() + QLatin1Char('/') + name; }
  QString User(const QString& name) const { return UserDir() + QLatin1Char('/') + name; }

  // Reads the disk at the moment of the call, so a test writes its files first. Each call returns
  // a new table, and tables loaded earlier stay as they were.
  TStringTable Load() {
    TStringTable table;
    LoadLanguages(table, LanguageFolders());
    return table;
  }

  // Languages are numbered from 1 to LanguageCount, while the returned list counts from 0.
  static QStringList SectionNames(const TStringTable& table) {
    QStringList names;
    for (int l = 1; l <= table.LanguageCount; ++l) names << table.LanguageName(l);
    return names;
  }
  // The display name can differ from the section name: [Alpha] with "Name=alpha" is shown as
  // "alpha".
  static QStringList DisplayNames(const TStringTable& table) {
    QStringList names;
    for (int l = 1; l <= table.LanguageCount; ++l) names << table.Slot(l, kSlotName);
    return names;
  }
  // Turns a list position into a language number. An absent section gives -1 + 1 = 0, which is no
  // language, so a result above 0 means the section was loaded.
  static int IndexOf(const TStringTable& table, const QString& section) {
    return SectionNames(table).indexOf(section) + 1;
  }

  TempHome home_;
  QTemporaryDir program_;
  QString saved_program_dir_;
};

// Six sections "<prefix>1".."<prefix>6", each with its own text 1.
QByteArray SixSections(const char* prefix) {
  QByteArray out;
  for (int i = 1; i <= 6; ++i) {
    // With prefix "B" and i = 4 this adds "[B4]" and "1=text of B4", so the text in a slot tells
    // which section it was read from.
    out += QByteArray("[") + prefix + QByteArray::number(i) + "]\r\n";
    out += QByteArray("1=text of ") + prefix + QByteArray::number(i) + "\r\n";
  }
  return out;
}

// Three files offer 18 sections, but only 10 fit: all six of a.lng, four of b.lng and none of
// c.lng. b.lng is written before a.lng, so the expected order does not follow the order of
// creation.
TEST_F(LanguageFiles, TenLanguagesAtMostInFileAndFolderOrder) {
  WriteFile(Program("b.lng"), SixSections("B"));
  WriteFile(Program("a.lng"), SixSections("A"));
  WriteFile(User("c.lng"), SixSections("C"));
  const TStringTable table = Load();
  EXPECT_EQ(SectionNames(table),
            QStringList({"A1", "A2", "A3", "A4", "A5", "A6", "B1", "B2", "B3", "B4"}));
  // The limit falls inside b.lng. The last language that fits must have its texts too, not just
  // its name.
  EXPECT_EQ(table.Slot(IndexOf(table, "B4"), 1), QStringLiteral("text of B4"));

  // With room left, the user's folder adds its languages after the program's.
  QFile::remove(Program("b.lng"));
  // Now 6 + 6 = 12 sections are found, so the limit cuts again, this time after C4.
  const TStringTable fewer = Load();
  EXPECT_EQ(SectionNames(fewer),
            QStringList({"A1", "A2", "A3", "A4", "A5", "A6", "C1", "C2", "C3", "C4"}));
}

// Display names sort byte by byte, so "alpha" (0x61) comes after "Zulu" (0x5A). Missing texts come
// from [English] even for a section that stands before it in the file.
TEST_F(LanguageFiles, SortsByDisplayNameAndFillsGapsFromEnglish) {
  // Keys are found in any case: "name" and "HELPSUBDIR" of [Deutsch] fill the same slots as "Name"
  // and "HelpSubDir" would. Text 19 is written as "_not found_" and must read back as kNotFound.
  WriteFile(Program("main.lng"),
            "[Zulu]\r\n"  // no Name: listed under its section name
            "17=Zulu seventeen\r\n"
            "[English]\r\n"
            "Name=English\r\n"
            "17=Seventeen\r\n"
            "18=Eighteen\r\n"
            "[Alpha]\r\n"
            "Name=alpha\r\n"  // lower case sorts after every upper-case name
            "[Deutsch]\r\n"
            "name=Deutsch\r\n"
            "HELPSUBDIR=Deutsch\r\n"
            "Author=Hans\r\n"
            "Version=1.2\r\n"
            "Tip=Deutsch\r\n"
            "18=Achtzehn\r\n"
            "19=_not found_\r\n");
  // Deutsch.tip exists only in the user's folder. Without it the Tip entry would be replaced by
  // "English", as the next test shows.
  WriteFile(User("Deutsch.tip"), "tips");
  const TStringTable table = Load();
  EXPECT_EQ(DisplayNames(table), QStringList({"Deutsch", "English", "Zulu", "alpha"}));
  // The section names follow the order of the display names; [Alpha] keeps its capital because
  // only its Name entry is in lower case.
  EXPECT_EQ(SectionNames(table), QStringList({"Deutsch", "English", "Zulu", "Alpha"}));

  const int deutsch = IndexOf(table, "Deutsch");
  EXPECT_EQ(table.Slot(deutsch, 17), QStringLiteral("Seventeen"));  // from English
  EXPECT_EQ(table.Slot(deutsch, 18), QStringLiteral("Achtzehn"));
  EXPECT_EQ(table.Slot(deutsch, 19), kNotFound);  // English lacks it too
  EXPECT_EQ(table.Slot(deutsch, kSlotHelpSubDir), QStringLiteral("Deutsch"));
  EXPECT_EQ(table.Slot(deutsch, kSlotAuthor), QStringLiteral("Hans"));
  EXPECT_EQ(table.Slot(deutsch, kSlotVersion), QStringLiteral("1.2"));
  EXPECT_EQ(table.Slot(deutsch, kSlotTip), QStringLiteral("Deutsch"));  // found in UserDir

  const int zulu = IndexOf(table, "Zulu");
  EXPECT_EQ(table.Slot(zulu, 17), QStringLiteral("Zulu seventeen"));
  EXPECT_EQ(table.Slot(zulu, 18), QStringLiteral("Eighteen"));
  // Neither [Zulu] nor [English] has a HelpSubDir or Tip entry, so "English" in these two slots is
  // a default and not a copied text. Author and version have no such default and stay empty.
  EXPECT_EQ(table.Slot(zulu, kSlotHelpSubDir), QStringLiteral("English"));
  EXPECT_EQ(table.Slot(zulu, kSlotAuthor), QString());
  EXPECT_EQ(table.Slot(zulu, kSlotVersion), QString());
  EXPECT_EQ(table.Slot(zulu, kSlotTip), QStringLiteral("English"));
  // Slots of languages that are not loaded keep their initial state.
  EXPECT_EQ(table.Slot(table.LanguageCount + 1, 17), kNotFound);
}

TEST_F(LanguageFiles, WithoutEnglishGapsStayAndTipFallsBack) {
  // The lines end in a plain line feed here, which must load just as CR LF does.
  WriteFile(Program("de.lng"),
            "[Deutsch]\nTip=Deutsch\n17=Siebzehn\n[english]\n18=lower-case section\n");
  const TStringTable table = Load();
  ASSERT_EQ(table.LanguageCount, 2);
  // "english" is not "English": no fallback.
  EXPECT_EQ(table.Slot(IndexOf(table, "Deutsch"), 18), kNotFound);
  // No Deutsch.tip anywhere.
  EXPECT_EQ(table.Slot(IndexOf(table, "Deutsch"), kSlotTip), QStringLiteral("English"));
}

TEST_F(LanguageFiles, DecodesWindows1252AndUtf8Files) {
  // The literals are split after \xE7 because a hex escape takes in every hex digit that follows,
  // and the "a" of "ais" is one. The bytes are no valid UTF-8; in Windows-1252, 0x80 is the euro
  // sign and 0xFB is "û".
  WriteFile(Program("fr.lng"),
            "[Fran\xE7"
            "ais]\r\nName=Fran\xE7"
            "ais\r\n1=\x80 co\xFBt\r\n");
  // This file starts with the UTF-8 byte order mark EF BB BF. If the mark were kept as text, it
  // would stand in front of the first bracket.
  WriteFile(Program("ru.lng"),
            "\xEF\xBB\xBF[Russian]\nName=\xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9\n"
            "1=\xD0\xA4\xD0\xB0\xD0\xB9\xD0\xBB\n");
  const TStringTable table = Load();
  const int french = IndexOf(table, QString::fromUtf8("Français"));
  // A wrongly decoded section name gives 0 here. The test stops then, because reading the slots of
  // language 0 would tell nothing.
  ASSERT_GT(french, 0);
  EXPECT_EQ(table.Slot(french, 1), QString::fromUtf8("€ coût"));
  const int russian = IndexOf(table, "Russian");
  ASSERT_GT(russian, 0);
  EXPECT_EQ(table.Slot(russian, kSlotName), QString::fromUtf8("Русский"));
  EXPECT_EQ(table.Slot(russian, 1), QString::fromUtf8("Файл"));
  // Byte-wise order: "F" (0x46) before the Cyrillic lead byte 0xD0.
  EXPECT_LT(french, russian);
}

TEST_F(LanguageFiles, UnreadableFileIsSkipped) {
  WriteFile(Program("a.lng"), "[First]\n1=one\n");
  // Opens, but every read fails with an I/O error, even for root.
  ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), Program("b.lng")));
  // This name sorts after the file that cannot be read, so finding [Third] proves that loading
  // goes on after the failure.
  WriteFile(Program("c.lng"), "[Third]\n1=three\n");
  // Folders and special files with the extension are not language files.
  QDir().mkpath(Program("d.lng"));
  const TStringTable table = Load();
  EXPECT_EQ(SectionNames(table), QStringList({"First", "Third"}));
  // The skipped file uses up no number: "Third" is language 2.
  EXPECT_EQ(table.Slot(2, 1), QStringLiteral("three"));
}

TEST_F(LanguageFiles, NoFilesLeaveTheEmptyTable) {
  TStringTable table;
  // The table is filled with a count and a text beforehand, so the results below show that
  // LoadLanguages resets it even when it finds no file.
  table.LanguageCount = 3;
  table.Slot(1, 5) = QStringLiteral("stale");
  LoadLanguages(table, LanguageFolders());
  EXPECT_EQ(table.LanguageCount, 0);
  EXPECT_EQ(table.CurrentLanguage, 1);
  EXPECT_EQ(table.Text(5), kNotFound);
  EXPECT_EQ(table.Text(kSlotTip), QString());
}

TEST_F(LanguageFiles, AnyBracketPairInALineAddsALanguage) {
  // A line gives at most one name, taken from the first "[" up to the next "]". "a]b[c]" gives
  // "c", because its first "]" stands before any "[", and "x=[first][second]" gives "first". "[]"
  // gives an empty name, blanks are kept, and a line with only one bracket gives nothing.
  EXPECT_EQ(ScanSectionNames({"[English]", "5=Press [OK] now", "[ Spaced ]", "a]b[c]", "[open only",
                              "close] only", "[]", "x=[first][second]"},
                             10),
            QStringList({"English", "OK", " Spaced ", "c", "", "first"}));
  // The second argument is the limit: with 2, "[c]" is left out.
  EXPECT_EQ(ScanSectionNames({"[a]", "[b]", "[c]"}, 2), QStringList({"a", "b"}));

  WriteFile(Program("en.lng"),
            "[English]\n"
            "5=Press [OK] now\n"
            "6=Six\n"
            "[ Spaced ]\n"
            "Name=Spaced out\n"
            "6=Sechs\n");
  const TStringTable table = Load();
  // The order comes from the display name "Spaced out". Sorted by section name, the leading blank
  // (0x20) would put " Spaced " first.
  EXPECT_EQ(SectionNames(table), QStringList({"English", "OK", " Spaced "}));
  const int ok = IndexOf(table, "OK");
  // No section [OK] exists in the file, so there is no Name entry and the section name serves as
  // the display name.
  EXPECT_EQ(table.Slot(ok, kSlotName), QStringLiteral("OK"));
  EXPECT_EQ(table.Slot(ok, 5), QStringLiteral("Press [OK] now"));  // English texts only
  EXPECT_EQ(table.Slot(ok, 6), QStringLiteral("Six"));
  // The untrimmed name still finds its section through the profile reader.
  const int spaced = IndexOf(table, " Spaced ");
  EXPECT_EQ(table.Slot(spaced, kSlotName), QStringLiteral("Spaced out"));
  EXPECT_EQ(table.Slot(spaced, 6), QStringLiteral("Sechs"));
}

// A hint is the marker "LangHint", the display name and a suffix made of the filled slots only,
// with the version before the author. Both empty means no brackets at all.
TEST(LanguageHints, SuffixFromAuthorAndVersion) {
  const struct {
    const char* author;
    const char* version;
    const char* hint;
  } cases[] = {
      {"", "", "LangHintDeutsch"},
      {"Hans", "", "LangHintDeutsch (Hans)"},
      {"", "1.2", "LangHintDeutsch (v1.2)"},
      {"Hans", "1.2", "LangHintDeutsch (v1.2, Hans)"},
  };
  for (const auto& c : cases) {
    TStringTable table;
    table.LanguageCount = 1;
    table.Slot(1, kSlotName) = QStringLiteral("Deutsch");
    table.Slot(1, kSlotAuthor) = QString::fromUtf8(c.author);
    table.Slot(1, kSlotVersion) = QString::fromUtf8(c.version);
    EXPECT_EQ(LanguageMenuHint(table, 1), QString::fromUtf8(c.hint));
  }
  // The marker is cut off and the suffix stays. An empty hint gives an empty text, but a hint
  // without the exact marker gives nullopt; "langhint" in lower case does not count as the marker.
  EXPECT_EQ(LanguageHintStatusText("LangHintDeutsch (v1.2)"), QStringLiteral("Deutsch (v1.2)"));
  EXPECT_EQ(LanguageHintStatusText(""), QString());
  EXPECT_EQ(LanguageHintStatusText("Scan the drives"), std::nullopt);
  EXPECT_EQ(LanguageHintStatusText("langhintDeutsch"), std::nullopt);
}

TEST(StartupLanguage, StoredNameThenEnglishThenFirst) {
  TStringTable table;
  table.LanguageCount = 3;
  table.LanguageName(1) = QStringLiteral("Deutsch");
  table.LanguageName(2) = QStringLiteral("English");
  table.LanguageName(3) = QStringLiteral("Russian");
  EXPECT_EQ(SelectStartupLanguage(table, "Russian"), 3);
  // Names must match exactly: "russian" finds nothing and ends at "English", number 2.
  EXPECT_EQ(SelectStartupLanguage(table, "russian"), 2);
  EXPECT_EQ(SelectStartupLanguage(table, ""), 2);
  // With no "English" left, a name that is not found ends at language 1.
  table.LanguageName(2) = QStringLiteral("Espanol");
  EXPECT_EQ(SelectStartupLanguage(table, "Klingon"), 1);
  // An empty table still gives 1, the value CurrentLanguage has in a new table.
  EXPECT_EQ(SelectStartupLanguage(TStringTable(), "English"), 1);
}

// Page numbers run from 0 to 7 and stand for fixed file names, here 0 for help.html, 5 for
// removal.html, 6 for statistics.html and 7 for list.html. A number outside that range gives an
// empty path.
TEST_F(LanguageFiles, HelpPageFallsBackToIndexThenEnglish) {
  const QString root = Program("Help");
  WriteFile(root + "/Deutsch/removal.html", "x");
  WriteFile(root + "/Deutsch/help.html", "x");
  WriteFile(root + "/English/list.html", "x");
  WriteFile(root + "/English/help.html", "x");
  // Russian gets neither an index nor page 6 or 7, so its lookups go past its own folder. English
  // has page 7 but not page 6, and for page 6 the path in the Russian folder comes back although
  // no such file exists.
  WriteFile(root + "/Russian/scandrives.html", "x");
  const struct {
    const char* sub_dir;
    int page;
    const char* expected;  // under the help root; empty for none
  } cases[] = {
      {"Deutsch", 5, "/Deutsch/removal.html"},
      {"Deutsch", 7, "/Deutsch/help.html"},        // page missing, index present
      {"Russian", 7, "/English/list.html"},        // neither: the English page
      {"Russian", 6, "/Russian/statistics.html"},  // nowhere: opening fails quietly
      {"Missing", 7, "/English/list.html"},
      {"../Deutsch", 7, "/English/list.html"},  // not a plain folder name
      {"..", 7, "/English/list.html"},
      {"English", 0, "/English/help.html"},
      {"Deutsch", 8, ""},
      {"Deutsch", -1, ""},
  };
  for (const auto& c : cases) {
    // An empty expectation must stay an empty string; joined to the root it would name the help
    // folder itself.
    const QString expected = *c.expected ? root + QString::fromUtf8(c.expected) : QString();
    EXPECT_EQ(ResolveHelpPage(root, QString::fromUtf8(c.sub_dir), c.page), expected)
        << c.sub_dir << " " << c.page;
  }
  EXPECT_EQ(HelpRoot(), root);
}

// The result is a position counted from 0, unlike a language number. An empty remembered name
// counts as none, and -1 comes back only for an empty list.
TEST(LanguageEntries, RememberedThenOwnThenEnglishThenFirst) {
  const QStringList entries = {"Deutsch", "English", "Russian"};
  const struct {
    QStringList entries;
    const char* remembered;
    const char* own;
    int expected;
  } cases[] = {
      {entries, "Russian", "Deutsch", 2},
      {entries, "", "Deutsch", 0},
      {entries, "Klingon", "Deutsch", 0},
      {entries, "Klingon", "russian", 1},  // exact names only
      {entries, "", "", 1},
      {{"Deutsch", "Russian"}, "", "Klingon", 0},
      {{}, "English", "English", -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SelectLanguageEntry(c.entries, c.remembered, c.own), c.expected)
        << c.remembered << " / " << c.own;
  }
}

TEST_F(LanguageFiles, HelpAndTipsChoiceFollowsTheLanguage) {
  WriteFile(Program("lang.lng"),
            "[English]\n1=one\n"
            "[Deutsch]\nHelpSubDir=Deutsch\nTip=Deutsch\n");
  WriteFile(Program("Help/English/help.html"), "x");
  WriteFile(Program("Help/Deutsch/help.html"), "x");
  WriteFile(Program("Help/Empty/readme.txt"), "no index: not a help folder");
  WriteFile(Program("English.tip"), "x");
  WriteFile(Program("Deutsch.tip"), "x");
  WriteFile(User("Deutsch.tip"), "the user's copy adds no second entry");
  WriteFile(User("Eigen.tip"), "x");
  QDir().mkpath(Program("Folder.tip"));

  TStringTable table = Load();
  const QString root = Program("Help");
  EXPECT_EQ(HelpLanguages(root), QStringList({"Deutsch", "English"}));
  // Tips are listed folder by folder, so "Eigen" from the user's folder comes last although it
  // sorts before "English". The folder named Folder.tip is not listed.
  EXPECT_EQ(TipLanguages(LanguageFolders()), QStringList({"Deutsch", "English", "Eigen"}));

  const int deutsch = IndexOf(table, "Deutsch");
  const int english = IndexOf(table, "English");
  TLanguageChoice choice;

  // Start-up with nothing remembered: the language's own help and tips.
  table.CurrentLanguage = deutsch;
  // Fill looks at the slots of the current language, so CurrentLanguage has to be set before it.
  choice.Fill(table, root, LanguageFolders());
  // value() gives an empty string for an index of -1, so a missing proposal fails the comparison
  // instead of reading outside the list.
  EXPECT_EQ(choice.HelpEntries.value(choice.HelpIndex), QStringLiteral("Deutsch"));
  EXPECT_EQ(choice.TipEntries.value(choice.TipIndex), QStringLiteral("Deutsch"));
  choice.Commit(table);
  EXPECT_EQ(choice.HelpLanguageName, QStringLiteral("Deutsch"));
  EXPECT_EQ(choice.TipLanguageName, QStringLiteral("Deutsch"));

  // The user picks English help and the "Eigen" tips.
  choice.Fill(table, root, LanguageFolders());
  // Moving the indexes between Fill and Commit stands for the user's clicks; nothing reaches the
  // table until Commit.
  choice.HelpIndex = choice.HelpEntries.indexOf("English");
  choice.TipIndex = choice.TipEntries.indexOf("Eigen");
  choice.Commit(table);
  // Text() reads the current language, so these checks show that Commit has overwritten Deutsch's
  // own help and tips slots.
  EXPECT_EQ(table.Text(kSlotHelpSubDir), QStringLiteral("English"));
  EXPECT_EQ(table.Text(kSlotTip), QStringLiteral("Eigen"));
  EXPECT_EQ(choice.HelpLanguageName, QStringLiteral("English"));
  EXPECT_EQ(choice.TipLanguageName, QStringLiteral("Eigen"));

  // Clicking the same language keeps the choice; the next start proposes it again.
  choice.LanguageClicked(deutsch, deutsch);
  EXPECT_EQ(choice.TipLanguageName, QStringLiteral("Eigen"));
  // A fresh load has the values of the file again, with Tip=Deutsch. "Eigen" can therefore come
  // only from the names remembered in choice.
  TStringTable restarted = Load();
  restarted.CurrentLanguage = deutsch;
  choice.Fill(restarted, root, LanguageFolders());
  EXPECT_EQ(choice.TipEntries.value(choice.TipIndex), QStringLiteral("Eigen"));
  EXPECT_EQ(choice.HelpEntries.value(choice.HelpIndex), QStringLiteral("English"));

  // Another language forgets it: its own help folder and tips are proposed.
  choice.LanguageClicked(deutsch, english);
  EXPECT_EQ(choice.HelpLanguageName, QString());
  EXPECT_EQ(choice.TipLanguageName, QString());
  // Forgetting the names does not undo the earlier Commit, so this table still proposes "Eigen",
  // now from its slots.
  table.CurrentLanguage = deutsch;
  choice.Fill(table, root, LanguageFolders());  // Deutsch's slots now say English/Eigen
  EXPECT_EQ(choice.TipEntries.value(choice.TipIndex), QStringLiteral("Eigen"));
  // Nothing was committed to this table, so English proposes its own defaults.
  restarted.CurrentLanguage = english;
  choice.Fill(restarted, root, LanguageFolders());
  EXPECT_EQ(choice.HelpEntries.value(choice.HelpIndex), QStringLiteral("English"));
  EXPECT_EQ(choice.TipEntries.value(choice.TipIndex), QStringLiteral("English"));
}

TEST_F(LanguageFiles, StartupAppliesTheStoredLanguageAndItsRememberedChoice) {
  WriteFile(Program("lang.lng"),
            "[English]\n"
            "[Deutsch]\nHelpSubDir=Deutsch\nTip=Deutsch\n");
  WriteFile(Program("Help/English/help.html"), "x");
  WriteFile(Program("Help/Deutsch/help.html"), "x");
  WriteFile(Program("English.tip"), "x");
  WriteFile(Program("Deutsch.tip"), "x");
  TStringTable table = Load();
  TLanguageChoice choice;
  // Only the tips name is remembered. Help must then come from Deutsch's own slot and tips from
  // memory, which tests both sources in one call.
  choice.TipLanguageName = QStringLiteral("English");  // remembered from the last run
  // This one call selects the language, makes it current, and fills and commits the choice, which
  // the test above does step by step.
  const int applied =
      StartupLanguageSelection(table, "Deutsch", choice, Program("Help"), LanguageFolders());
  EXPECT_EQ(applied, IndexOf(table, "Deutsch"));
  EXPECT_EQ(table.CurrentLanguage, applied);
  EXPECT_EQ(table.Text(kSlotHelpSubDir), QStringLiteral("Deutsch"));
  EXPECT_EQ(table.Text(kSlotTip), QStringLiteral("English"));
  EXPECT_EQ(choice.HelpLanguageName, QStringLiteral("Deutsch"));
  EXPECT_EQ(choice.TipLanguageName, QStringLiteral("English"));

  // Without any language the result is 0 and CurrentLanguage stays 1, whereas
  // SelectStartupLanguage answers 1 for an empty table.
  TStringTable none;
  TLanguageChoice empty_choice;
  EXPECT_EQ(
      StartupLanguageSelection(none, "Deutsch", empty_choice, Program("Help"), LanguageFolders()),
      0);
  EXPECT_EQ(none.CurrentLanguage, 1);
}

TEST(LanguageChoice, EmptyListsKeepTheLanguagesOwnValues) {
  TStringTable table;
  table.LanguageCount = 1;
  table.Slot(1, kSlotHelpSubDir) = QStringLiteral("Deutsch");
  table.Slot(1, kSlotTip) = QStringLiteral("English");
  QTemporaryDir empty;
  TLanguageChoice choice;
  // A remembered name with no entry to match it must not survive the Commit below.
  choice.HelpLanguageName = QStringLiteral("Russian");
  choice.Fill(table, empty.path() + "/Help", {empty.path()});
  EXPECT_EQ(choice.HelpIndex, -1);
  EXPECT_EQ(choice.TipIndex, -1);
  // With both indexes at -1, Commit takes the names from the language's slots, so "Deutsch"
  // replaces the remembered "Russian".
  choice.Commit(table);
  EXPECT_EQ(choice.HelpLanguageName, QStringLiteral("Deutsch"));
  EXPECT_EQ(choice.TipLanguageName, QStringLiteral("English"));
}

}  // namespace
}  // namespace twinbane
