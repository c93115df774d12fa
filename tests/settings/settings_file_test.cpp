/*
 * Sends settings through .tws files, which have the registry editor's text format, and through the
 * program's registry store. Saving and loading both pass through a key named Temp below the
 * settings key: it holds the file's content for the length of one call and must be gone
 * afterwards, whether the call worked or not. Both calls return their failures, and ShowFailures
 * turns these into message boxes that the fixture records. The last tests cover the file extension
 * and the choice between settings and list files.
 */
#include <gtest/gtest.h>

#include <QTextCodec>

#include "i18n/string_table.h"
#include "i18n/text_ids.h"
#include "platform/dirs.h"
#include "platform/reg_file.h"
#include "platform/registry_store.h"
#include "settings/plain_settings.h"
#include "settings/settings_file.h"
#include "settings/settings_store.h"
#include "support/scripted_message_box.h"
#include "support/temp_home.h"
#include "text/message_box.h"

namespace twinbane {
namespace {

using S = TSetting;
using testing::ReadFile;
using testing::ScriptedMessageBox;
using testing::TempHome;
using testing::WriteFile;

const QString kRoot = QStringLiteral("Software\\ZU\\Twinbane\\Settings");
const QString kTemp = QStringLiteral("Software\\ZU\\Twinbane\\Settings\\Temp");
// Has no closing bracket so that subkey names can be appended. The first test removes the opening
// bracket to get the plain path.
const char kTempHeader[] = "[HKEY_CURRENT_USER\\Software\\ZU\\Twinbane\\Settings\\Temp";

class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    Strings().Reset();
    Strings().Slot(1, tid::kSettingsFileNotRead) = QStringLiteral("cannot import");
    Strings().Slot(1, tid::kSettingsFileNotWritten) = QStringLiteral("cannot export");
    Strings().Slot(1, tid::kErrorCaption) = QStringLiteral("Error");
    Strings().Slot(1, tid::kSettingsNotLoaded) = QStringLiteral("load error");
    Strings().Slot(1, tid::kSettingsNotSaved) = QStringLiteral("save error");
    // The store is shared by the whole process. Members are constructed before SetUp runs, so this
    // reload already happens under the temporary home.
    ReloadRegistry();
  }
  void TearDown() override {
    // Drops what the test left in the store, so the next test does not see it.
    ReloadRegistry();
    Strings().Reset();
  }

  static TPlainSettings Fresh() {
    TPlainSettings t;
    // Accepts any path, so that the result of a load does not depend on the drives of the machine
    // running the test.
    t.drive_known = [](const QString&) { return true; };
    t.languages = QStringList{QStringLiteral("English")};
    return t;
  }
  QString File(const char* name) { return home_.Path() + QLatin1Char('/') + QLatin1String(name); }

  TempHome home_;
  // Records each box and gives the queued answers. A test that expects a box queues the answer
  // first, and one that expects silence checks the number of calls.
  ScriptedMessageBox boxes_;
};

TEST_F(SettingsFile, WrittenFileLoadsBackTheSameAndLeavesNoTemp) {
  TRegistryStore& store = Registry();
  TPlainSettings saved = Fresh();
  // The defaults come first, since they would overwrite the values set below.
  ApplyProgramDefaults(saved);
  saved.Bool(S::SameContent) = true;
  saved.Bool(S::SameTime) = false;
  saved.Int(S::Priority) = 5;
  saved.Float(S::Match) = 87.5;
  // The space goes on the way: the value comes back as "4096".
  saved.Str(S::MoreBytes) = QStringLiteral("4 096");
  // Holds a non-ASCII letter, quotes and a backslash, the characters that need care in a quoted
  // value of the file.
  saved.Str(S::CopyToFolderDir) = QStringLiteral("/home/ü/\"quoted\"\\ dir");
  saved.Str(S::SameTypeList) = QStringLiteral("*.mp3 *.ogg | *.avi");
  // The second entry has a | in its text and is unchecked, so both text and mark have to survive
  // the trip separately.
  saved.List(TCheckList::IncludedFolders) = {{QStringLiteral("/data"), true},
                                             {QStringLiteral("/more|NoSubfolders"), false}};
  // One history entry with a line break inside must come back as one entry, not two.
  saved.Lines(TLineList::FindHistory) = QStringList{QStringLiteral("line\nbreak")};
  saved.recent.count = 1;
  saved.recent[1] = QStringLiteral("/lists/a.twl");
  const QString file = File("settings.tws");
  // The spaces around the file name must be trimmed, or the file read below would not be found
  // under its name.
  ShowFailures(boxes_, SaveAllSettings(store, saved,
                                       QStringLiteral("  ") + file + QStringLiteral(" "), false));
  ASSERT_TRUE(boxes_.Calls().empty());

  // The file: the registry editor's format with the key "Temp" and its twelve
  // subkeys, nothing else.
  const QByteArray bytes = ReadFile(file);
  EXPECT_TRUE(bytes.startsWith("REGEDIT4\r\n"));
  const TRegFileContent content = ParseRegFile(bytes);
  EXPECT_TRUE(content.damaged_lines.isEmpty());
  QStringList sections;
  for (const TRegFileKey& k : content.keys) sections.append(k.path);
  // The first expected section is Temp itself, then each subkey in the order of kSubkeys. The
  // lists are compared as a whole, so the order in the file counts too.
  QStringList expected{QString::fromLatin1(kTempHeader).mid(1)};
  for (const QString& sub : settings_keys::kSubkeys) {
    expected.append(expected.first() + QLatin1Char('\\') + sub);
  }
  EXPECT_EQ(sections, expected);
  // "Temp" is gone from the store and from its file.
  EXPECT_FALSE(store.KeyExists(kTemp));
  EXPECT_FALSE(ReadFile(store.FilePath()).contains("\\Temp"));

  // A new object, so the values below can only come from the file.
  TPlainSettings loaded = Fresh();
  ShowFailures(boxes_, LoadAllSettings(store, loaded, file, false));
  ASSERT_TRUE(boxes_.Calls().empty());
  EXPECT_TRUE(loaded.Bool(S::SameContent));
  EXPECT_FALSE(loaded.Bool(S::SameTime));
  EXPECT_EQ(loaded.Int(S::Priority), 5);
  // Exact comparison works because 87.5 has an exact binary form.
  EXPECT_EQ(loaded.Float(S::Match), 87.5);
  EXPECT_EQ(loaded.Str(S::MoreBytes), QStringLiteral("4096"));
  EXPECT_EQ(loaded.Str(S::CopyToFolderDir), saved.Str(S::CopyToFolderDir));
  EXPECT_EQ(loaded.Str(S::SameTypeList), saved.Str(S::SameTypeList));
  ASSERT_EQ(loaded.List(TCheckList::IncludedFolders).size(), 2u);
  EXPECT_EQ(loaded.List(TCheckList::IncludedFolders)[1].text, QStringLiteral("/more|NoSubfolders"));
  EXPECT_FALSE(loaded.List(TCheckList::IncludedFolders)[1].checked);
  EXPECT_EQ(loaded.Lines(TLineList::FindHistory), saved.Lines(TLineList::FindHistory));
  EXPECT_EQ(loaded.recent[1], QStringLiteral("/lists/a.twl"));
  // The plug-ins see the file's key, and the live settings are not touched.
  EXPECT_TRUE(loaded.events.contains(QStringLiteral("LoadPluginSettings ") + kTemp +
                                     QStringLiteral("\\Plugins")));
  // SameTime was saved as false, so a value under the live Options key would mean that saving or
  // loading had written there.
  EXPECT_FALSE(store.ValueExists(kRoot + QStringLiteral("\\Options"), QStringLiteral("SameTime")));
  EXPECT_FALSE(store.KeyExists(kTemp));
  EXPECT_FALSE(ReadFile(store.FilePath()).contains("\\Temp"));
}

TEST_F(SettingsFile, ImportTakesNothingOutsideTheSettingsKey) {
  TRegistryStore& store = Registry();
  // These values stand for data of other programs and for live settings. Each has a section in the
  // file that tries to change or delete it.
  store.SetString(QStringLiteral("Software\\Other"), QStringLiteral("Keep"),
                  QStringLiteral("mine"));
  store.SetDword(QStringLiteral("Software\\Doomed"), QStringLiteral("Stay"), 1);
  store.SetDword(kRoot + QStringLiteral("\\Options"), QStringLiteral("SameSize"), 1);
  // Begins with the same letters as Temp but is a sibling key. A check for the prefix without the
  // following backslash would let it through.
  store.SetDword(QStringLiteral("Software\\ZU\\Twinbane\\Settings\\TempOther"),
                 QStringLiteral("Near"), 1);
  // The sections are, in order: a foreign key, the deletion of a key, the live settings, the
  // sibling of Temp, another root key, and last the only one that may be imported.
  const QString file =
      WriteFile(File("foreign.tws"),
                "REGEDIT4\r\n\r\n"
                "[HKEY_CURRENT_USER\\Software\\Other]\r\n"
                "\"Keep\"=\"overwritten\"\r\n\"Added\"=dword:00000001\r\n\r\n"
                "[-HKEY_CURRENT_USER\\Software\\Doomed]\r\n\r\n"
                "[HKEY_CURRENT_USER\\Software\\ZU\\Twinbane\\Settings\\Options]\r\n"
                "\"SameSize\"=dword:00000000\r\n\r\n"
                "[HKEY_CURRENT_USER\\Software\\ZU\\Twinbane\\Settings\\TempOther]\r\n"
                "\"Near\"=dword:00000000\r\n\r\n"
                "[HKEY_LOCAL_MACHINE\\Software\\Evil]\r\n\"x\"=\"y\"\r\n\r\n"
                "[HKEY_CURRENT_USER\\Software\\ZU\\Twinbane\\Settings\\Temp\\Options]\r\n"
                "\"SameContent\"=dword:00000001\r\n");
  TPlainSettings t = Fresh();
  ShowFailures(boxes_, LoadAllSettings(store, t, file, false));
  // Sections outside Temp are skipped silently; they do not count as a failed import.
  EXPECT_TRUE(boxes_.Calls().empty());
  // Comes from the last section, so the import went on after those it skipped.
  EXPECT_TRUE(t.Bool(S::SameContent));
  EXPECT_TRUE(t.Bool(S::SameSize));  // the live value in the file was not taken
  // Also shows that the new value "Added" was not created beside "Keep".
  EXPECT_EQ(store.ValueNames(QStringLiteral("Software\\Other")), QStringList{"Keep"});
  EXPECT_EQ(store.Value(QStringLiteral("Software\\Other"), QStringLiteral("Keep"))->text,
            QStringLiteral("mine"));
  EXPECT_TRUE(store.ValueExists(QStringLiteral("Software\\Doomed"), QStringLiteral("Stay")));
  EXPECT_EQ(store.Value(kRoot + QStringLiteral("\\Options"), QStringLiteral("SameSize"))->dword, 1);
  EXPECT_EQ(store.Value(kRoot + QStringLiteral("\\TempOther"), QStringLiteral("Near"))->dword, 1);
  EXPECT_FALSE(store.KeyExists(QStringLiteral("Software\\Evil")));
  EXPECT_FALSE(store.KeyExists(kTemp));
  // Reloading the program's store shows the same: nothing foreign reached the disk.
  ReloadRegistry();
  EXPECT_EQ(Registry().Value(QStringLiteral("Software\\Other"), QStringLiteral("Keep"))->text,
            QStringLiteral("mine"));
  EXPECT_TRUE(Registry().KeyExists(QStringLiteral("Software\\Doomed")));
}

TEST_F(SettingsFile, ReadsUnicodeFilesOfTheRegistryEditor) {
  // Kept as text here and encoded below, so the Cyrillic path goes through the UTF-16 decoding as
  // well.
  const QString text = QStringLiteral(
      "Windows Registry Editor Version 5.00\r\n\r\n"
      "[HKEY_CURRENT_USER\\Software\\ZU\\Twinbane\\Settings\\Temp\\Others]\r\n"
      "\"MoveToFolderDir\"=\"/home/Юлия/Фото\"\r\n\r\n"
      "[HKEY_CURRENT_USER\\Software\\ZU\\Twinbane\\Settings\\Temp\\Options]\r\n"
      "\"SameName\"=dword:00000000\r\n"
      "\"Match\"=hex:00,00,00,00,00,c0,57,40\r\n");
  // The byte order mark of UTF-16 little endian, put before the encoded text. The length is given
  // so that exactly these two bytes are taken.
  QByteArray bytes("\xFF\xFE", 2);
  bytes += QTextCodec::codecForName("UTF-16LE")->fromUnicode(text);
  const QString file = WriteFile(File("unicode.tws"), bytes);
  TPlainSettings t = Fresh();
  ShowFailures(boxes_, LoadAllSettings(Registry(), t, file, false));
  EXPECT_TRUE(boxes_.Calls().empty());
  EXPECT_EQ(t.Str(S::MoveToFolderDir), QStringLiteral("/home/Юлия/Фото"));
  EXPECT_FALSE(t.Bool(S::SameName));
  // The eight hex bytes are a double with its lowest byte first: read from the end they give
  // 0x4057C00000000000, which is 64 * 1.484375 = 95.
  EXPECT_EQ(t.Float(S::Match), 95.0);
}

TEST_F(SettingsFile, WrongTypeIsTheLoadErrorAndTempStillGoes) {
  // "Compare" is written as a string although a number is wanted there. The values before and
  // after it show how far the load gets. The lines end in a bare newline, which must be read as
  // well as CR LF.
  const QString file =
      WriteFile(File("wrong.tws"),
                "REGEDIT4\n\n"
                "[HKEY_CURRENT_USER\\Software\\ZU\\Twinbane\\Settings\\Temp\\ScanDrives]\n"
                "\"ShowRam\"=dword:00000001\n"
                "[HKEY_CURRENT_USER\\Software\\ZU\\Twinbane\\Settings\\Temp\\Options]\n"
                "\"SameTime\"=dword:00000000\n"
                "\"Compare\"=\"1\"\n"
                "\"SkipZeroLens\"=dword:00000000\n");
  TPlainSettings t = Fresh();
  // Queued before the call, because the failure will open exactly one box.
  boxes_.Answer(mr::kOk);
  ShowFailures(boxes_, LoadAllSettings(Registry(), t, file, false));
  ASSERT_EQ(boxes_.Calls().size(), 1u);
  EXPECT_EQ(boxes_.Calls()[0].text, QStringLiteral("load error"));
  EXPECT_EQ(boxes_.Calls()[0].flags, 129);
  // Values read before the bad one are kept; the load does not fall back to the defaults.
  EXPECT_TRUE(t.Bool(S::ShowRam));
  EXPECT_FALSE(t.Bool(S::SameTime));
  // The file says 0, so true here is the value from before the load reached this setting.
  EXPECT_TRUE(t.Bool(S::SkipZeroLens));  // after the bad value: not read
  EXPECT_FALSE(Registry().KeyExists(kTemp));
}

TEST_F(SettingsFile, LeftoverTempNeverJoinsTheNextFile) {
  // Puts a value in Temp as if an earlier call had left it there. Unless Temp is emptied before
  // the import, this 0 would be read as part of the next file.
  Registry().SetDword(kTemp + QStringLiteral("\\Options"), QStringLiteral("SameSize"), 0);
  const QString file =
      WriteFile(File("small.tws"),
                "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\ZU\\Twinbane\\Settings\\Temp\\Options]\n"
                "\"SameType\"=dword:00000001\n");
  TPlainSettings t = Fresh();
  ShowFailures(boxes_, LoadAllSettings(Registry(), t, file, false));
  EXPECT_TRUE(t.Bool(S::SameType));
  // The file does not mention SameSize, so it must have its default and not the leftover 0.
  EXPECT_TRUE(t.Bool(S::SameSize));
}

TEST_F(SettingsFile, UnreadableOrUnwritableFilesAreReported) {
  TPlainSettings t = Fresh();
  // Set to the opposite of its default, so that the check below can show the reset.
  t.Bool(S::SameContent) = true;
  boxes_.Answer(mr::kOk);
  ShowFailures(boxes_, LoadAllSettings(Registry(), t, File("missing.tws"), false));
  ASSERT_EQ(boxes_.Calls().size(), 1u);
  EXPECT_EQ(boxes_.Calls()[0].text, QStringLiteral("cannot import"));
  EXPECT_FALSE(t.Bool(S::SameContent));  // program defaults
  EXPECT_FALSE(Registry().KeyExists(kTemp));

  // Not a registry file at all: nothing is imported, nothing is said.
  const QString junk = WriteFile(File("junk.tws"),
                                 "hello\n[HKEY_CURRENT_USER\\Software\\ZU\\"
                                 "Twinbane\\Settings\\Temp\\Options]\n"
                                 "\"SameType\"=dword:00000001\n");
  // The first line is not a registry file header, so the valid-looking section after it must be
  // ignored too. No answer is queued, as no box may open.
  ShowFailures(boxes_, LoadAllSettings(Registry(), t, junk, false));
  // The calls add up over the test: this is still the box from the missing file.
  EXPECT_EQ(boxes_.Calls().size(), 1u);
  EXPECT_FALSE(t.Bool(S::SameType));

  boxes_.Answer(mr::kOk);
  ShowFailures(boxes_, SaveAllSettings(Registry(), t, home_.Path(),
                                       false));  // a folder cannot become a file
  ASSERT_EQ(boxes_.Calls().size(), 2u);
  EXPECT_EQ(boxes_.Calls()[1].text, QStringLiteral("cannot export"));
  // The settings had to go through Temp before the export could fail, so the key must be removed
  // on this path as well.
  EXPECT_FALSE(Registry().KeyExists(kTemp));
}

TEST_F(SettingsFile, SettingsExtensionIsAppendedWhenMissing) {
  // Only the last part of the path counts: the dot in the folder "b.d" is no extension. Another
  // extension, such as .reg, is kept and gets nothing appended.
  const struct {
    const char* chosen;
    const char* used;
  } cases[] = {
      {"/a/b/settings", "/a/b/settings.tws"},
      {"/a/b/settings.tws", "/a/b/settings.tws"},
      {"/a/b/settings.reg", "/a/b/settings.reg"},
      {"/a/b.d/settings", "/a/b.d/settings.tws"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WithSettingsExtension(QString::fromUtf8(c.chosen)), QString::fromUtf8(c.used));
  }
}

// Takes the place of the code that opens lists and only notes the names, so the test sees which
// files were handed over and that the name was not changed.
class RecordingOpener : public TListFileOpener {
 public:
  void OpenListFile(const QString& file_name) override { opened.append(file_name); }
  QStringList opened;
};

TEST_F(SettingsFile, PassedFilesOpenAsSettingsOrLists) {
  // The upper-case extension must still be taken as a settings file. SameType is the sign that the
  // file was really loaded.
  const QString tws =
      WriteFile(File("UPPER.TWS"),
                "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\ZU\\Twinbane\\Settings\\Temp\\Options]\n"
                "\"SameType\"=dword:00000001\n");
  // An argument starting with "-" is neither kind, even when it ends in .tws. Everything else
  // without that extension goes to the list opener, including a name with no extension and one
  // where .tws belongs only to the folder. The list files are never created, so the choice rests
  // on the name alone.
  const struct {
    QString argument;
    bool settings;
    bool list;
  } cases[] = {
      {QStringLiteral("-r"), false, false},
      {QStringLiteral("-x.tws"), false, false},
      {tws, true, false},
      {File("list.twl"), false, true},
      {File("export.csv"), false, true},
      {File("dir.tws/list"), false, true},
      {File("noextension"), false, true},
  };
  for (const auto& c : cases) {
    // New settings and a new opener for each case, so that an earlier load of SameType cannot show
    // in a later one.
    TPlainSettings t = Fresh();
    RecordingOpener lists;
    OpenPassedFile(c.argument, Registry(), t, lists);
    EXPECT_EQ(t.Bool(S::SameType), c.settings) << c.argument.toStdString();
    EXPECT_EQ(lists.opened, c.list ? QStringList{c.argument} : QStringList())
        << c.argument.toStdString();
  }
}

}  // namespace
}  // namespace twinbane
