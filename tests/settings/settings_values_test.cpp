/*
 * Exercises the settings code in both directions: values written to a registry store are loaded
 * into a TPlainSettings, and a filled TPlainSettings is saved and read back through the store. A
 * plain load first puts the program defaults in place and then lays the stored values over them,
 * while a load of a named user set changes just what the set holds. Load and save hand their
 * outcome to ShowFailures, which reports trouble through a scripted message box, so an empty call
 * list there means success. Steps that leave no value behind, such as loading languages or plugin
 * settings, are followed through the events list, and progress through the splash list. The string
 * table and the default locale are shared between tests, so the fixture resets both before and
 * after each one.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <QLocale>
#include <algorithm>
#include <limits>
#include <set>
#include <string>

#include "i18n/string_table.h"
#include "i18n/text_ids.h"
#include "platform/registry_store.h"
#include "settings/plain_settings.h"
#include "settings/settings_store.h"
#include "support/scripted_message_box.h"
#include "text/message_box.h"

namespace twinbane {
namespace {

using S = TSetting;
using testing::ScriptedMessageBox;

// Root of the current settings. The twelve subkeys lie directly below it, and named user sets
// repeat the same subkeys below UserSettings and the set's name.
const QString kRoot = QStringLiteral("Software\\ZU\\Twinbane\\Settings");
// Full path of one settings subkey: Key("Options") gives the root, a backslash and Options. The
// name is read as Latin-1, which the subkey names used here fit into.
QString Key(const char* sub) { return kRoot + QLatin1Char('\\') + QLatin1String(sub); }

// Gives each test its own store and message box script, since gtest builds a new fixture object
// per test. Tests that need a second, independent store create a local one.
class SettingsValues : public ::testing::Test {
 protected:
  // Fills in just the caption and the two failure texts. A test that expects another message must
  // set that slot itself, or the text it compares with will not be there.
  void SetUp() override {
    Strings().Reset();
    Strings().Slot(1, tid::kErrorCaption) = QStringLiteral("Error");
    Strings().Slot(1, tid::kSettingsNotLoaded) = QStringLiteral("Settings could not be loaded");
    Strings().Slot(1, tid::kSettingsNotSaved) = QStringLiteral("Settings could not be saved");
    // ShortestDecimalText follows the default locale, so the decimal separator has to be fixed
    // here and not taken from the machine running the tests.
    QLocale::setDefault(QLocale::c());
  }
  // The German locale set in one of the tests, and the texts set in several, would otherwise stay
  // in force for whatever runs next in the same process.
  void TearDown() override {
    Strings().Reset();
    QLocale::setDefault(QLocale::c());
  }

  // Settings as they stand before any load. The drive_known callback accepts every drive, so a
  // stored drive entry is not dropped unless a test installs a stricter callback. No program
  // defaults are applied here; tests that save without loading first call ApplyProgramDefaults
  // where they need them.
  static TPlainSettings Fresh() {
    TPlainSettings t;
    t.drive_known = [](const QString&) { return true; };
    t.languages = QStringList{QStringLiteral("English"), QStringLiteral("Deutsch")};
    return t;
  }

  // Starts empty and is kept for the whole test, so a second load or save in the same test sees
  // what the earlier calls left in it.
  TRegistryStore store_;
  // Records each box shown and takes its answers from a queue. Answers must be queued before the
  // call that shows the box.
  ScriptedMessageBox boxes_;
};

// Loading from a store with nothing in it is how a first start looks, so the values below pin down
// the program defaults one by one.
TEST_F(SettingsValues, EmptyStoreGivesEveryProgramDefault) {
  TPlainSettings t = Fresh();
  // The default text colour is an input and not a constant: 4242 is put in here and must come out
  // as ColorText in the table of integers below.
  t.default_text_color = 4242;
  ShowFailures(boxes_, LoadAllSettings(store_, t, QString(), false));
  EXPECT_TRUE(boxes_.Calls().empty());

  const struct {
    TSetting id;
    bool value;
  } bools[] = {{S::ShowFdd, false},         {S::AllFiles, true},
               {S::FilesNamed, false},      {S::AllFolders, true},
               {S::FoldersUnchecked, true}, {S::ExcludeFiles, false},
               {S::SameTime, true},         {S::SameName, true},
               {S::SameSize, true},         {S::SimilarNameIgnoreExt, true},
               {S::QuickCompare, true},     {S::UseViewerPlugins, true},
               {S::SkipZeroLens, true},     {S::Truncate32000, false},
               {S::StatisticsStart, true},  {S::StatisticsFinish, false},
               {S::ListFinish, true},       {S::CheckMRU, false},
               {S::AssociateLists, true},   {S::AssociateSettings, true},
               {S::DeleteFolders, true},    {S::ConfirmRemoval, true},
               {S::ConfirmRemovalRO, true}, {S::ConfirmContainingFiles, false},
               {S::FormMaximized, false},   {S::PlainTextAutoCharTable, true},
               {S::SaveOnExit, true}};
  // The setting's number is printed on failure because the loop gives the same source position for
  // each row.
  for (const auto& c : bools) EXPECT_EQ(t.Bool(c.id), c.value) << static_cast<int>(c.id);
  const struct {
    TSetting id;
    int32_t value;
  } ints[] = {{S::SimilarNameValue, 80},
              {S::Compare, 0},
              {S::ColorSelection, 16772055},
              {S::ColorSorted, 16316664},
              {S::ColorBackground, -16777211},
              {S::ColorCaption, -16777201},
              {S::ColorText, 4242},
              {S::ColorTextLess100, 16711680},
              {S::ColorNotFound, 8421504},
              {S::AttrReadOnly, 2},
              {S::FolderArchive, 2},
              {S::Priority, 3},
              {S::TipNumber, -1},
              {S::AppendBytes, 100},
              {S::SelectedRow, 1},
              {S::TopRow, 1},
              {S::PageIndex, 0}};
  for (const auto& c : ints) EXPECT_EQ(t.Int(c.id), c.value) << static_cast<int>(c.id);
  EXPECT_EQ(t.Float(S::Match), 100.0);
  EXPECT_EQ(t.Str(S::ViewerMaxSizeBytes), QStringLiteral("1048576"));
  EXPECT_EQ(t.Str(S::MoreBytes), QStringLiteral("0"));
  EXPECT_EQ(t.Str(S::SameTypeList), QStringLiteral("*.jpg *.jpe *.jpeg | *.bmp *.wbmp"));
  EXPECT_TRUE(t.Str(S::PlainTextExts).startsWith(QStringLiteral("diz pas cfg dfm")));
  EXPECT_TRUE(t.Str(S::PlainTextExts).endsWith(QStringLiteral("xsl xslt dtd")));
  EXPECT_EQ(t.Str(S::CurrentLanguageName), QStringLiteral("English"));
  EXPECT_EQ(t.Str(S::CurrentTipText), QStringLiteral("_not found_"));
  // Checked returns the texts of the ticked entries, whereas List returns ticked and unticked ones
  // alike. Comparing both the texts and the size therefore also catches an extra entry that is
  // present but not ticked.
  EXPECT_EQ(t.Checked(TCheckList::IncludedFiles), DefaultIncludedFileMasks());
  EXPECT_EQ(t.List(TCheckList::IncludedFiles).size(), 15u);
  EXPECT_EQ(t.Checked(TCheckList::ExcludedFiles).size(), 12u);
  EXPECT_EQ(t.Checked(TCheckList::ExcludedFolders),
            (QStringList{QStringLiteral("/usr"), QStringLiteral("/etc"), QStringLiteral("/boot")}));
  EXPECT_TRUE(t.List(TCheckList::IncludedFolders).empty());

  // Even a load leaves the twelve subkeys behind, in their order.
  EXPECT_EQ(store_.SubkeyNames(kRoot), settings_keys::kSubkeys);
  // Progress reported during a load starts at 16 and ends at 89. It may repeat a value but must
  // not step back, which is what is_sorted verifies.
  EXPECT_EQ(t.splash.front(), 16);
  EXPECT_EQ(t.splash.back(), 89);
  EXPECT_TRUE(std::is_sorted(t.splash.begin(), t.splash.end()));
  EXPECT_TRUE(t.events.contains(QStringLiteral("RebuildDriveList")));
  // The plugins receive the full path of their subkey, so a change of root or subkey name shows up
  // here as well.
  EXPECT_TRUE(t.events.contains(QStringLiteral("LoadPluginSettings ") + Key("Plugins")));
}

// The defaults are applied before the stored values are read. Because of that, SameTime and
// Priority return to true and 3 even though the settings object held something else, and the one
// stored value, SameSize, wins over its default.
TEST_F(SettingsValues, OneStoredValueOverlaysTheProgramDefaults) {
  store_.SetDword(Key("Options"), QStringLiteral("SameSize"), 0);
  TPlainSettings t = Fresh();
  t.Bool(S::SameTime) = false;  // whatever the controls held before
  t.Int(S::Priority) = 6;
  ShowFailures(boxes_, LoadAllSettings(store_, t, QString(), false));
  EXPECT_FALSE(t.Bool(S::SameSize));
  EXPECT_TRUE(t.Bool(S::SameTime));
  EXPECT_EQ(t.Int(S::Priority), 3);
  EXPECT_EQ(t.List(TCheckList::IncludedFiles).size(), 15u);
}

// Puts every stored setting away from its program default.
TPlainSettings Customised() {
  // The defaults have to come first: the loop below inverts each flag relative to what
  // ApplyProgramDefaults put there, so starting from unset flags would not guarantee a difference
  // from the defaults.
  TPlainSettings t;
  t.drive_known = [](const QString&) { return true; };
  ApplyProgramDefaults(t);
  // Both arrays are indexed by the setting's number, so a slot is changed in each, whichever kind
  // the setting really is. Adding the index makes the integers differ from one another: a load
  // that mixed up two value names would bring back the wrong number and be noticed.
  for (int i = 0; i < TPlainSettings::kCount; ++i) {
    t.bools[i] = !t.bools[i];
    t.ints[i] = 1000 + i;
  }
  // Values with a range or a fixed set of choices: away from the default, inside
  // the range (a value outside it loads as the program default).
  t.Int(S::SimilarNameValue) = 55;
  // Compare accepts 0 and 1 with 0 as default, so 1 is the one value that is both accepted and
  // different. For the attribute settings below the default is 2, which leaves 0 and 1 to choose
  // from.
  t.Int(S::Compare) = 1;
  t.Int(S::AttrReadOnly) = 0;
  t.Int(S::AttrHidden) = 1;
  t.Int(S::AttrSystem) = 0;
  t.Int(S::AttrArchive) = 1;
  t.Int(S::FolderReadOnly) = 1;
  t.Int(S::FolderHidden) = 0;
  t.Int(S::FolderSystem) = 1;
  t.Int(S::FolderArchive) = 0;
  // The highest priority that is accepted; 7 would load as the default 3. AppendBytes, PageIndex
  // and CharTableIndex below sit on their upper limits in the same way, at 1024, 7 and 3.
  t.Int(S::Priority) = 6;
  t.Int(S::Removal) = 1;
  t.Int(S::AppendBytes) = 1024;
  t.Int(S::PageIndex) = 7;
  t.Int(S::CharTableIndex) = 3;
  t.Bool(S::FilesNamed) = true;
  t.Bool(S::AllFiles) = false;
  t.Str(S::SameTypeList) = QStringLiteral("*.mp3 | *.ogg *.flac");
  t.Str(S::PlainTextExts) = QStringLiteral("txt md");
  t.Str(S::HelpLanguageName) = QStringLiteral("Deutsch");
  t.Str(S::TipLanguageName) = QStringLiteral("Français");
  // Quotes, a backslash and letters outside ASCII have to pass through the store unchanged, since
  // these texts are compared exactly after the load.
  t.Str(S::CopyToFolderDir) = QStringLiteral("/home/ü/copy \"to\"");
  t.Str(S::MoveToFolderDir) = QStringLiteral("/srv/move\\back");
  // Byte edits may hold separators as typed. They are saved as numbers, so this text comes back as
  // 2000 and cannot be compared with what was put in.
  t.Str(S::MoreBytes) = QStringLiteral("2 000");
  t.Str(S::LessBytes) = QStringLiteral("1,048,576");
  t.Str(S::DifferBytes) = QStringLiteral("12");
  t.Str(S::ViewerMaxSizeBytes) = QStringLiteral("64");
  t.Float(S::Match) = 99.25;
  // Each pair of ticked and unticked entries makes sure that the tick is stored per entry and not
  // assumed.
  t.List(TCheckList::Drives) = {{QStringLiteral("/"), true}, {QStringLiteral("/home"), false}};
  t.List(TCheckList::IncludedFiles) = {{QStringLiteral("*.png"), true},
                                       {QStringLiteral("*.txt"), false}};
  // The part after the bar belongs to the entry's text and must come back with it.
  t.List(TCheckList::IncludedFolders) = {{QStringLiteral("/data|NoSubfolders"), true}};
  t.List(TCheckList::ExcludedFiles) = {{QStringLiteral("thumbs.db"), false}};
  t.List(TCheckList::ExcludedFolders) = {{QStringLiteral("/proc"), true},
                                         {QStringLiteral("/tmp"), false}};
  t.Lines(TLineList::EnabledPlugins) = QStringList{QStringLiteral("Crc32")};
  t.Lines(TLineList::EnabledViewerPlugins) =
      QStringList{QStringLiteral("Hex"), QStringLiteral("Mp3")};
  // An entry containing a bar must remain one entry; a history stored as a single text joined with
  // bars would split it in two.
  t.Lines(TLineList::FindHistory) = QStringList{QStringLiteral("holiday"), QStringLiteral("a|b")};
  t.Lines(TLineList::ExcludeHistory) = QStringList{QStringLiteral("*.bak")};
  // Recent files are numbered from 1 up to count, matching the value names mru1, mru2 and so on.
  t.recent.count = 2;
  t.recent[1] = QStringLiteral("/home/u/new.twl");
  t.recent[2] = QStringLiteral("/home/u/old.twl");
  return t;
}

// A full round trip: save the customised settings, load them into a fresh object and compare.
// Since Customised moves the stored settings off their defaults, a value that is not saved or not
// read comes back as its default and fails the comparison.
TEST_F(SettingsValues, SavedSettingsLoadBackTheSame) {
  TPlainSettings saved = Customised();
  // The windows must fit on the screen as Fresh leaves it, because a load moves a window that
  // sticks out and the bounds would then no longer compare equal.
  saved.bounds = {TBounds{10, 20, 800, 600}, TBounds{30, 40, 200, 250}, TBounds{50, 60, 640, 480}};
  // Replaces the large number given by Customised with a plausible width, which is compared
  // separately after the load.
  saved.Int(S::NavigatorWidth) = 150;
  ShowFailures(boxes_, SaveAllSettings(store_, saved, QString(), false));
  ASSERT_TRUE(boxes_.Calls().empty());
  EXPECT_TRUE(saved.events.contains(QStringLiteral("SavePluginSettings ") + Key("Plugins")));

  TPlainSettings loaded = Fresh();
  // The stored help and tip language names have to come back even when no language is available to
  // match them against.
  loaded.languages.clear();
  ShowFailures(boxes_, LoadAllSettings(store_, loaded, QString(), false));
  ASSERT_TRUE(boxes_.Calls().empty());

  // The settings are listed by name because a loop over the whole array would fail: some flags,
  // such as the confirmations, are inverted in the saved object but never written, so the two
  // objects differ there by design. A newly stored flag has to be added here to be covered.
  const TSetting stored_bools[] = {S::ShowFdd,
                                   S::ShowRemovable,
                                   S::ShowCDRom,
                                   S::ShowRemote,
                                   S::ShowVirtual,
                                   S::ShowRam,
                                   S::NoRemoteAndNetworkDrivesUpdate,
                                   S::AllFiles,
                                   S::FilesNamed,
                                   S::AllFolders,
                                   S::AlsoFoldersNamed,
                                   S::OnlyFoldersNamed,
                                   S::FoldersUnchecked,
                                   S::ExcludeFiles,
                                   S::SameTime,
                                   S::SameName,
                                   S::IgnoreExt,
                                   S::SimilarName,
                                   S::SimilarNameIgnoreExt,
                                   S::IgnoreExactNames,
                                   S::SameSize,
                                   S::SameType,
                                   S::SameContent,
                                   S::QuickCompare,
                                   S::UseScanPlugins,
                                   S::UseViewerPlugins,
                                   S::MoreChecked,
                                   S::LessChecked,
                                   S::DifferChecked,
                                   S::SkipZeroLens,
                                   S::Truncate32000,
                                   S::ResolveShortcutsScan,
                                   S::StatisticsStart,
                                   S::StatisticsFinish,
                                   S::ListFinish,
                                   S::Viewer,
                                   S::Autosave,
                                   S::AutoCheckForUpdates,
                                   S::CheckMRU,
                                   S::ResolveShortcuts,
                                   S::DeleteAfterCopy,
                                   S::Tip,
                                   S::SimplifySizes,
                                   S::ListCheckFiles,
                                   S::ShowIcons,
                                   S::AssociateLists,
                                   S::AssociateSettings,
                                   S::RestoreAssociations,
                                   S::ViewerMaxSizeChecked,
                                   S::DeleteFolders,
                                   S::DeleteFoldersWHSFiles,
                                   S::RemoveMissingFilesBeforeDeleteSelected,
                                   S::FormMaximized,
                                   S::ViewerDocked,
                                   S::PlainTextWordWrap,
                                   S::PlainTextAutoCharTable};
  for (TSetting id : stored_bools) {
    EXPECT_EQ(loaded.Bool(id), saved.Bool(id)) << "bool " << static_cast<int>(id);
  }
  const TSetting stored_ints[] = {
      S::SimilarNameValue, S::Compare,        S::ColorSelection, S::ColorSorted,
      S::ColorBackground,  S::ColorCaption,   S::ColorText,      S::ColorTextLess100,
      S::ColorNotFound,    S::AttrReadOnly,   S::AttrHidden,     S::AttrSystem,
      S::AttrArchive,      S::FolderReadOnly, S::FolderHidden,   S::FolderSystem,
      S::FolderArchive,    S::Priority,       S::TipNumber,      S::Removal,
      S::AppendBytes,      S::SelectedRow,    S::TopRow,         S::PageIndex,
      S::CharTableIndex};
  for (TSetting id : stored_ints) {
    EXPECT_EQ(loaded.Int(id), saved.Int(id)) << "int " << static_cast<int>(id);
  }
  // Never stored: the load leaves the confirmations at their defaults.
  EXPECT_TRUE(loaded.Bool(S::ConfirmRemoval));
  // Customised had switched this one on and ConfirmRemoval off, so the values seen here can only
  // come from the defaults.
  EXPECT_FALSE(loaded.Bool(S::ConfirmContainingFiles));
  EXPECT_EQ(loaded.Int(S::NavigatorWidth), 150);
  for (TSetting id : {S::SameTypeList, S::PlainTextExts, S::HelpLanguageName, S::TipLanguageName,
                      S::CopyToFolderDir, S::MoveToFolderDir}) {
    EXPECT_EQ(loaded.Str(id), saved.Str(id)) << static_cast<int>(id);
  }
  // Compared with literals and not with the saved texts, because the separators are gone after the
  // round trip: "1,048,576" returns as "1048576".
  EXPECT_EQ(loaded.Str(S::MoreBytes), QStringLiteral("2000"));
  EXPECT_EQ(loaded.Str(S::LessBytes), QStringLiteral("1048576"));
  EXPECT_EQ(loaded.Str(S::DifferBytes), QStringLiteral("12"));
  EXPECT_EQ(loaded.Str(S::ViewerMaxSizeBytes), QStringLiteral("64"));
  EXPECT_EQ(loaded.Float(S::Match), 99.25);
  // The five check lists are drives, included files, included folders, excluded files and excluded
  // folders. The size is asserted first so that a shorter loaded list ends the test before the
  // inner loop indexes past its end.
  for (int l = 0; l < 5; ++l) {
    ASSERT_EQ(loaded.check_lists[l].size(), saved.check_lists[l].size()) << "list " << l;
    for (size_t i = 0; i < saved.check_lists[l].size(); ++i) {
      EXPECT_EQ(loaded.check_lists[l][i].text, saved.check_lists[l][i].text);
      EXPECT_EQ(loaded.check_lists[l][i].checked, saved.check_lists[l][i].checked);
    }
  }
  EXPECT_EQ(loaded.line_lists, saved.line_lists);
  EXPECT_EQ(loaded.recent.count, 2);
  EXPECT_EQ(loaded.recent[1], saved.recent[1]);
  EXPECT_EQ(loaded.recent[2], saved.recent[2]);
  EXPECT_EQ(loaded.bounds, saved.bounds);
  EXPECT_EQ(store_.SubkeyNames(kRoot), settings_keys::kSubkeys);
}

// A stored count is taken as an upper bound and not as a promise. Each list below has a different
// mismatch between its count and its entries.
TEST_F(SettingsValues, StoredCountsAreLimitedAndMissingEntriesSkipped) {
  const QString others = Key("Others");
  // All 30 entries really exist, so the 20 that arrive show the limit on the history at work and
  // not a shortage of entries.
  store_.SetDword(others, QStringLiteral("FindItemCount"), 30);
  for (int i = 1; i <= 30; ++i) {
    store_.SetString(others, QStringLiteral("FindItem%1").arg(i), QStringLiteral("f%1").arg(i));
  }
  // A negative count must give an empty list.
  store_.SetDword(others, QStringLiteral("ExcludeItemCount"), -4);
  store_.SetDword(Key("MRU"), QStringLiteral("Count"), 50);
  for (int i = 1; i <= 12; ++i) {
    store_.SetString(Key("MRU"), QStringLiteral("mru%1").arg(i), QStringLiteral("/l%1.twl").arg(i));
  }
  // A gap in the recent files keeps its place: slot 3 comes back empty and the later files keep
  // their numbers. The check lists behave differently and close up over a gap.
  store_.DeleteValue(Key("MRU"), QStringLiteral("mru3"));
  // A huge count with sparse entries: the entries that exist, in index order.
  const QString drives = Key("ScanDrives");
  // The largest 32-bit count. Trying every index below it would mean more than two thousand
  // million lookups, so reading has to go by the names that exist.
  store_.SetDword(drives, QStringLiteral("DriveCount"), 2147483647);
  // Written before Drive0, so the expected order, "/" first, has to come from the index and not
  // from the order of writing. It has no CheckedDrive70000 value, which must read as unticked.
  store_.SetString(drives, QStringLiteral("Drive70000"), QStringLiteral("/media/late"));
  store_.SetString(drives, QStringLiteral("Drive0"), QStringLiteral("/"));
  store_.SetDword(drives, QStringLiteral("CheckedDrive0"), 1);
  // With its leading zero this name is not how index 5 is written, so it must be ignored and not
  // loaded as a drive.
  store_.SetString(drives, QStringLiteral("Drive05"), QStringLiteral("/not/an/index"));
  // A proper name within the count, yet it has to disappear: the drive_known callback installed
  // below rejects this one path.
  store_.SetString(drives, QStringLiteral("Drive2"), QStringLiteral("/gone"));
  const QString files = Key("FilesAndFolders");
  // A count of 3 covers the indexes 0 to 2. File0 and File1 are absent and skipped, File2 is
  // taken, and File3 lies just outside. The one loaded entry also replaces the 15 default masks
  // instead of being added to them.
  store_.SetDword(files, QStringLiteral("FileCount"), 3);
  store_.SetString(files, QStringLiteral("File2"), QStringLiteral("*.iso"));
  store_.SetString(files, QStringLiteral("File3"), QStringLiteral("*.beyond"));

  TPlainSettings t = Fresh();
  t.drive_known = [](const QString& d) { return d != QStringLiteral("/gone"); };
  ShowFailures(boxes_, LoadAllSettings(store_, t, QString(), false));
  ASSERT_TRUE(boxes_.Calls().empty());
  EXPECT_EQ(t.Lines(TLineList::FindHistory).size(), 20);
  // History names start at FindItem1, so a limit of 20 ends with f20; counting from 0 by mistake
  // would end with f19.
  EXPECT_EQ(t.Lines(TLineList::FindHistory).last(), QStringLiteral("f20"));
  EXPECT_TRUE(t.Lines(TLineList::ExcludeHistory).isEmpty());
  // The count is cut from 50 to 9 and still includes the empty slot 3.
  EXPECT_EQ(t.recent.count, 9);
  EXPECT_EQ(t.recent[1], QStringLiteral("/l1.twl"));
  EXPECT_EQ(t.recent[3], QString());
  EXPECT_EQ(t.recent[9], QStringLiteral("/l9.twl"));
  ASSERT_EQ(t.List(TCheckList::Drives).size(), 2u);
  EXPECT_EQ(t.List(TCheckList::Drives)[0].text, QStringLiteral("/"));
  EXPECT_TRUE(t.List(TCheckList::Drives)[0].checked);
  EXPECT_EQ(t.List(TCheckList::Drives)[1].text, QStringLiteral("/media/late"));
  EXPECT_FALSE(t.List(TCheckList::Drives)[1].checked);
  ASSERT_EQ(t.List(TCheckList::IncludedFiles).size(), 1u);
  EXPECT_EQ(t.List(TCheckList::IncludedFiles)[0].text, QStringLiteral("*.iso"));
}

// The subkeys are read in a fixed order: ScanDrives, FilesAndFolders, Options, then
// AdvancedOptions. One text where a number belongs, in the middle of Options, splits the values
// into those read before it, which stay, and those after it, which keep their defaults.
TEST_F(SettingsValues, WrongTypeStopsTheLoadButKeepsWhatWasRead) {
  store_.SetDword(Key("ScanDrives"), QStringLiteral("ShowRam"), 1);
  store_.SetDword(Key("FilesAndFolders"), QStringLiteral("FileCount"), 1);
  store_.SetString(Key("FilesAndFolders"), QStringLiteral("File0"), QStringLiteral("*.iso"));
  store_.SetDword(Key("FilesAndFolders"), QStringLiteral("CheckedFile0"), 1);
  store_.SetDword(Key("Options"), QStringLiteral("SameName"), 0);
  // The value that stops the load. SameName above is read before it, SameContent below after it,
  // although both are stored properly.
  store_.SetString(Key("Options"), QStringLiteral("SameSize"), QStringLiteral("no"));
  store_.SetDword(Key("Options"), QStringLiteral("SameContent"), 1);
  // In a later subkey, to show that the error ends the whole load and not just the reading of
  // Options.
  store_.SetDword(Key("AdvancedOptions"), QStringLiteral("Priority"), 6);
  TPlainSettings t = Fresh();
  boxes_.Answer(mr::kOk);
  ShowFailures(boxes_, LoadAllSettings(store_, t, QString(), false));

  // One failure gives one box, however many values were left unread. The size is asserted because
  // the lines below index the first call.
  ASSERT_EQ(boxes_.Calls().size(), 1u);
  EXPECT_EQ(boxes_.Calls()[0].text, QStringLiteral("Settings could not be loaded"));
  EXPECT_EQ(boxes_.Calls()[0].caption, QStringLiteral("Error"));
  EXPECT_EQ(boxes_.Calls()[0].flags, 129);
  EXPECT_EQ(boxes_.Calls()[0].focus_button, 0);
  EXPECT_EQ(boxes_.Calls()[0].cancel_button, 0);
  EXPECT_TRUE(t.Bool(S::ShowRam));
  EXPECT_EQ(t.Checked(TCheckList::IncludedFiles), QStringList{QStringLiteral("*.iso")});
  EXPECT_FALSE(t.Bool(S::SameName));
  EXPECT_TRUE(t.Bool(S::SameSize));      // the bad value keeps its default
  EXPECT_FALSE(t.Bool(S::SameContent));  // read after the error: never reached
  EXPECT_EQ(t.Int(S::Priority), 3);
  // Plugin settings belong to the part that is skipped once an error has occurred.
  EXPECT_FALSE(t.events.contains(QStringLiteral("LoadPluginSettings ") + Key("Plugins")));
  // The closing steps still run.
  EXPECT_TRUE(t.events.contains(QStringLiteral("RebuildDriveList")));
  // Progress must reach its final value after a failed load too.
  EXPECT_EQ(t.splash.back(), 89);
}

// Match is stored as the raw bytes of the double, so a file saved where the decimal separator is a
// comma loads unchanged where it is a point. The test saves under the German locale and loads
// under the C locale.
TEST_F(SettingsValues, MatchIsAnEightByteDoubleUnderAnyLocale) {
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(ShortestDecimalText(99.5), QStringLiteral("99,5"));
  TPlainSettings saved = Fresh();
  ApplyProgramDefaults(saved);
  saved.Float(S::Match) = 99.5;
  ShowFailures(boxes_, SaveAllSettings(store_, saved, QString(), false));
  const auto stored = store_.Value(Key("Options"), QStringLiteral("Match"));
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->type, reg::kBinary);
  // 99.5 is 0x4058E00000000000 as an IEEE double. The bytes are stored lowest first, which puts 40
  // at the end and e0 58 just before it.
  EXPECT_EQ(stored->data, QByteArray::fromHex("0000000000e05840"));

  QLocale::setDefault(QLocale::c());
  EXPECT_EQ(ShortestDecimalText(99.5), QStringLiteral("99.5"));
  TPlainSettings loaded = Fresh();
  ShowFailures(boxes_, LoadAllSettings(store_, loaded, QString(), false));
  EXPECT_EQ(loaded.Float(S::Match), 99.5);
  // The sum is not exactly 0.3, so a text of "0.3" would read back as a neighbouring double. The
  // shortest text still has to carry enough digits to give the very same value.
  EXPECT_EQ(ShortestDecimalText(0.1 + 0.2).toDouble(), 0.1 + 0.2);

  // Anything but exactly eight bytes of binary data is a load error.
  for (const TRegValue& bad :
       {TRegValue::Binary(QByteArray(4, '\0')), TRegValue::Binary(QByteArray(9, '\0')),
        TRegValue::Dword(100), TRegValue::Text(QStringLiteral("99.5"))}) {
    // Each round overwrites the same stored value and loads into a fresh object. Even the number
    // 100 and the text 99.5 are refused: the type and the length decide, not whether a sensible
    // value could be made of it.
    store_.SetValue(Key("Options"), QStringLiteral("Match"), bad);
    TPlainSettings t = Fresh();
    boxes_.Answer(mr::kOk);
    ShowFailures(boxes_, LoadAllSettings(store_, t, QString(), false));
    EXPECT_EQ(t.Float(S::Match), 100.0);
  }
  // One box for each of the four bad values; the valid load further up showed none.
  EXPECT_EQ(boxes_.Calls().size(), 4u);
}

// A value of the right type but outside its range is quietly replaced by the default, unlike a
// wrong type, which stops the load. The rows sit on and just beyond the limits, for example 1024
// and 1025 for AppendBytes.
TEST_F(SettingsValues, StoredValuesOutsideTheirRangeTakeTheProgramDefault) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Decides how a row is written to the store and which member is compared: eight bytes and Float,
  // a number and Int, or a number and the text of a byte edit.
  enum Kind { kInt, kFloat, kBytes };
  const struct {
    const char* subkey;
    const char* name;
    TSetting id;
    Kind kind;
    // A double holds each 32-bit integer exactly, INT32_MAX included, so one column type serves
    // all kinds of row and the cast back loses nothing.
    double stored;
    double loaded;
  } cases[] = {
      {"Options", "Match", S::Match, kFloat, nan, 100},
      {"Options", "Match", S::Match, kFloat, inf, 100},
      {"Options", "Match", S::Match, kFloat, -inf, 100},
      {"Options", "Match", S::Match, kFloat, -0.5, 100},
      {"Options", "Match", S::Match, kFloat, 100.5, 100},
      {"Options", "Match", S::Match, kFloat, 1e300, 100},
      {"Options", "Match", S::Match, kFloat, 0, 0},
      {"Options", "Match", S::Match, kFloat, 99.5, 99.5},
      {"Options", "SimilarNameValue", S::SimilarNameValue, kInt, -1, 80},
      {"Options", "SimilarNameValue", S::SimilarNameValue, kInt, 101, 80},
      {"Options", "SimilarNameValue", S::SimilarNameValue, kInt, 0, 0},
      {"Options", "SimilarNameValue", S::SimilarNameValue, kInt, 100, 100},
      {"Options", "Compare", S::Compare, kInt, 2, 0},
      {"Options", "Compare", S::Compare, kInt, -1, 0},
      {"Options", "Compare", S::Compare, kInt, 1, 1},
      {"Options", "MoreBytes", S::MoreBytes, kBytes, -5, 0},
      {"Options", "LessBytes", S::LessBytes, kBytes, INT32_MIN, 0},
      {"Options", "DifferBytes", S::DifferBytes, kBytes, INT32_MAX, INT32_MAX},
      {"AdvancedOptions", "AttrHidden", S::AttrHidden, kInt, 3, 2},
      {"AdvancedOptions", "AttrReadOnly", S::AttrReadOnly, kInt, -1, 2},
      {"AdvancedOptions", "FolderArchive", S::FolderArchive, kInt, 7, 2},
      {"AdvancedOptions", "FolderSystem", S::FolderSystem, kInt, 0, 0},
      {"AdvancedOptions", "Priority", S::Priority, kInt, 7, 3},
      {"AdvancedOptions", "Priority", S::Priority, kInt, -1, 3},
      {"AdvancedOptions", "Priority", S::Priority, kInt, 0, 0},
      {"AdvancedOptions", "ViewerMaxSizeBytes", S::ViewerMaxSizeBytes, kBytes, -1, 1048576},
      {"Removal", "Removal", S::Removal, kInt, 2, 0},
      {"Removal", "Removal", S::Removal, kInt, 1, 1},
      {"Statistics", "AppendBytes", S::AppendBytes, kInt, 0, 100},
      {"Statistics", "AppendBytes", S::AppendBytes, kInt, 1025, 100},
      {"Statistics", "AppendBytes", S::AppendBytes, kInt, 1, 1},
      {"Statistics", "AppendBytes", S::AppendBytes, kInt, 1024, 1024},
      {"Others", "PageIndex", S::PageIndex, kInt, 8, 0},
      {"Others", "PageIndex", S::PageIndex, kInt, -1, 0},
      {"Others", "PageIndex", S::PageIndex, kInt, 7, 7},
      {"Others", "CharTableIndex", S::CharTableIndex, kInt, 4, 0},
      {"Others", "CharTableIndex", S::CharTableIndex, kInt, 3, 3},
  };
  for (const auto& c : cases) {
    // Several rows share a name, so the stored value is added to tell them apart in a failure
    // message.
    SCOPED_TRACE(std::string(c.name) + " stored as " + std::to_string(c.stored));
    // A new store per row keeps an earlier row's value from being loaded along with the one under
    // test.
    TRegistryStore store;
    if (c.kind == kFloat) {
      store.SetBinary(Key(c.subkey), QLatin1String(c.name), EncodeStoredFloat(c.stored));
    } else {
      store.SetDword(Key(c.subkey), QLatin1String(c.name), static_cast<int32_t>(c.stored));
    }
    TPlainSettings t = Fresh();
    ShowFailures(boxes_, LoadAllSettings(store, t, QString(), false));
    switch (c.kind) {
      case kFloat:
        EXPECT_EQ(t.Float(c.id), c.loaded);
        break;
      case kInt:
        EXPECT_EQ(t.Int(c.id), c.loaded);
        break;
      case kBytes:
        // Byte settings are kept as text, so the expected number is turned into plain decimal
        // digits first; a stored -5 must appear as "0".
        EXPECT_EQ(t.Str(c.id), QString::number(static_cast<int64_t>(c.loaded)));
        break;
    }
  }
  EXPECT_TRUE(boxes_.Calls().empty());  // a value out of range is no load error
}

// ByteEditValue reads the digits and passes over everything else: "1.048.576" gives 1048576, and
// "-5" gives 5 because the minus sign is dropped as well. Numbers too large for 32 bits stop at
// 2147483647 and do not wrap round.
TEST_F(SettingsValues, ByteEditsAreStoredIn32Bits) {
  const struct {
    const char* text;
    // The result when the text holds no number at all, as with "abc". The row "0" with 7 here
    // shows that a typed zero counts as a number and does not fall back.
    int32_t unreadable;
    int32_t stored;
  } cases[] = {
      {"1 048 576", 0, 1048576},
      {"1.048.576", 0, 1048576},
      {"", 0, 0},
      {"abc", 1048576, 1048576},
      {"-5", 0, 5},
      {"0", 7, 0},
      {"000123", 0, 123},
      {"2147483647", 0, 2147483647},
      {"2147483648", 0, 2147483647},
      {"99999999999999999999999", 0, 2147483647},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ByteEditValue(QString::fromUtf8(c.text), c.unreadable), c.stored) << c.text;
  }
}

// Loading a user set does not apply the program defaults first. A value absent from the set
// therefore leaves the setting as it stands, where a plain load would reset it.
TEST_F(SettingsValues, UserDefaultsSetKeepsWhatItLacks) {
  TPlainSettings t = Fresh();
  ApplyProgramDefaults(t);
  t.Bool(S::SameContent) = true;
  // The spaces round the name are trimmed: the set is expected below the key "1", and it is later
  // loaded under that plain name.
  ShowFailures(boxes_, SaveAllSettings(store_, t, QStringLiteral(" 1 "), true));
  const QString set = kRoot + QStringLiteral("\\UserSettings\\1");
  EXPECT_EQ(store_.SubkeyNames(set), settings_keys::kSubkeys);
  // Saving a user set must not create or touch the current settings.
  EXPECT_FALSE(store_.KeyExists(Key("Options")));
  // Makes a set with a gap, like one written before the setting existed. Both flags are then set
  // to false, so that SameContent can only become true from the set, while SameTime shows what
  // happens to the value that was removed.
  store_.DeleteValue(set + QStringLiteral("\\Options"), QStringLiteral("SameTime"));

  t.Bool(S::SameContent) = false;
  t.Bool(S::SameTime) = false;
  t.events.clear();
  ShowFailures(boxes_, LoadAllSettings(store_, t, QStringLiteral("1"), true));
  EXPECT_TRUE(t.Bool(S::SameContent));
  EXPECT_FALSE(t.Bool(S::SameTime));  // not in the set: stays as it was
  EXPECT_FALSE(t.events.contains(QStringLiteral("LoadPluginDefaultSettings")));
  EXPECT_FALSE(t.events.filter(QStringLiteral("LoadLanguages")).size());

  // A user set without a name does nothing at all.
  TPlainSettings untouched = Fresh();
  // A name of blanks is empty once trimmed, and the save below passes an empty name directly. Both
  // return without reporting progress or events, and the set "1" remains the only one.
  ShowFailures(boxes_, LoadAllSettings(store_, untouched, QStringLiteral("  "), true));
  ShowFailures(boxes_, SaveAllSettings(store_, untouched, QString(), true));
  EXPECT_TRUE(untouched.splash.empty());
  EXPECT_TRUE(untouched.events.isEmpty());
  EXPECT_EQ(store_.SubkeyNames(kRoot + QStringLiteral("\\UserSettings")), QStringList{"1"});
}

// Each command asks first and reports afterwards. The first half answers No and expects false with
// nothing changed; the second half answers Yes and follows one setting through all three commands.
TEST_F(SettingsValues, UserDefaultsButtonsAskFirst) {
  Strings().Slot(1, tid::kConfirmSaveDefaults) = QStringLiteral("Save as defaults?");
  Strings().Slot(1, tid::kConfirmRestoreUserDefaults) = QStringLiteral("Restore your defaults?");
  Strings().Slot(1, tid::kConfirmRestoreProgramDefaults) =
      QStringLiteral("Restore program defaults?");
  // Given without a full stop: the restore commands join the question, an empty line and this
  // text, and add the stop themselves, as the expected texts below show.
  Strings().Slot(1, tid::kUnsavedSettingsLost) = QStringLiteral("Current settings will be lost");
  Strings().Slot(1, tid::kSettingsSavedAsDefaults) = QStringLiteral("Saved");
  Strings().Slot(1, tid::kSettingsRestored) = QStringLiteral("Restored");
  const QString set = kRoot + QStringLiteral("\\UserSettings\\1\\AdvancedOptions");
  TPlainSettings t = Fresh();
  ApplyProgramDefaults(t);

  // No: nothing happens.
  boxes_.Answers({mr::kNo, mr::kNo, mr::kNo});
  EXPECT_FALSE(SaveUserDefaultsCommand(store_, t, boxes_));
  EXPECT_FALSE(RestoreUserDefaultsCommand(store_, t, boxes_));
  EXPECT_FALSE(RestoreProgramDefaultsCommand(t, boxes_));
  EXPECT_FALSE(store_.KeyExists(set));
  ASSERT_EQ(boxes_.Calls().size(), 3u);
  EXPECT_EQ(boxes_.Calls()[0].text, QStringLiteral("Save as defaults?"));
  EXPECT_EQ(boxes_.Calls()[0].flags, 96);
  // The save question has its focus on Yes, while the restore question, which would discard the
  // current settings, has it on No.
  EXPECT_EQ(boxes_.Calls()[0].focus_button, mr::kYes);
  EXPECT_EQ(boxes_.Calls()[1].text,
            QStringLiteral("Restore your defaults?\n\nCurrent settings will be lost."));
  EXPECT_EQ(boxes_.Calls()[1].focus_button, mr::kNo);
  EXPECT_EQ(boxes_.Calls()[2].text,
            QStringLiteral("Restore program defaults?\n\nCurrent settings will be lost."));
  // Closing any of the three questions without choosing must count as No.
  for (const auto& call : boxes_.Calls()) EXPECT_EQ(call.cancel_button, mr::kNo);

  // Yes: save the set, change a setting, restore the set, then the program defaults.
  t.Int(S::Priority) = 5;
  // Two answers per command, Yes to the question and OK to the closing message. With the three
  // refusals before them that makes nine calls, so the closing messages have the indexes 4, 6 and
  // 8.
  boxes_.Answers({mr::kYes, mr::kOk, mr::kYes, mr::kOk, mr::kYes, mr::kOk});
  EXPECT_TRUE(SaveUserDefaultsCommand(store_, t, boxes_));
  EXPECT_EQ(store_.Value(set, QStringLiteral("Priority"))->dword, 5);
  // Moves away from the saved 5, so that finding 5 again after the restore proves it came from the
  // set.
  t.Int(S::Priority) = 1;
  EXPECT_TRUE(RestoreUserDefaultsCommand(store_, t, boxes_));
  EXPECT_EQ(t.Int(S::Priority), 5);
  t.events.clear();
  // Takes no store: the defaults come from the program itself, and the saved set keeps its 5.
  EXPECT_TRUE(RestoreProgramDefaultsCommand(t, boxes_));
  EXPECT_EQ(t.Int(S::Priority), 3);
  EXPECT_TRUE(t.events.contains(QStringLiteral("RebuildDriveList")));
  EXPECT_EQ(store_.Value(set, QStringLiteral("Priority"))->dword, 5);  // store untouched
  ASSERT_EQ(boxes_.Calls().size(), 9u);
  EXPECT_EQ(boxes_.Calls()[4].text, QStringLiteral("Saved"));
  EXPECT_EQ(boxes_.Calls()[6].text, QStringLiteral("Restored"));
  EXPECT_EQ(boxes_.Calls()[8].text, QStringLiteral("Restored"));
}

// After a failed write the user must see the failure text and not the confirmation.
TEST_F(SettingsValues, UserDefaultsNotWrittenAreNotReportedAsSaved) {
  Strings().Slot(1, tid::kSettingsSavedAsDefaults) = QStringLiteral("Saved");
  Strings().Slot(1, tid::kSettingsNotSaved) = QStringLiteral("Not saved");
  // The store's file lies below a plain file, so it can never be written.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // An ordinary file stands where the store's path needs a folder, so neither opening nor creating
  // registry.reg below it can succeed, whatever rights the user running the test has.
  QFile blocker(dir.filePath(QStringLiteral("blocker")));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  TRegistryStore store(dir.filePath(QStringLiteral("blocker/registry.reg")));
  TPlainSettings t = Fresh();
  ApplyProgramDefaults(t);
  boxes_.Answers({mr::kYes, mr::kOk, mr::kOk});
  // The result says that the question was answered with Yes, so it is true here although the write
  // fails; the outcome of the write is told by the message box alone.
  EXPECT_TRUE(SaveUserDefaultsCommand(store, t, boxes_));
  // The texts are searched as a set, so neither the number nor the order of the boxes matters
  // here.
  QStringList texts;
  for (const auto& call : boxes_.Calls()) texts.append(call.text);
  EXPECT_TRUE(texts.contains(QStringLiteral("Not saved")))
      << texts.join(QLatin1Char('|')).toStdString();
  EXPECT_FALSE(texts.contains(QStringLiteral("Saved")))
      << texts.join(QLatin1Char('|')).toStdString();
}

// The language is requested once, during the plain load. A stored name is passed on, an absent one
// becomes the default English, and a stored empty name is passed on empty, so absent and empty are
// not the same.
TEST_F(SettingsValues, LanguageIsChosenOnlyAtStartUp) {
  const struct {
    const char* stored;  // nullptr: not stored
    const char* asked;
  } cases[] = {{"Deutsch", "Deutsch"}, {nullptr, "English"}, {"", ""}};
  for (const auto& c : cases) {
    TRegistryStore store;
    if (c.stored) {
      store.SetString(Key("Others"), QStringLiteral("CurrentLanguageName"),
                      QString::fromUtf8(c.stored));
    }
    TPlainSettings t = Fresh();
    ShowFailures(boxes_, LoadAllSettings(store, t, QString(), false));
    EXPECT_EQ(t.events.filter(QStringLiteral("LoadLanguages")),
              QStringList{QStringLiteral("LoadLanguages ") + QString::fromUtf8(c.asked)});
    // Neither a user set nor a settings file changes the language.
    t.events.clear();
    ShowFailures(boxes_, SaveAllSettings(store, t, QStringLiteral("1"), true));
    ShowFailures(boxes_, LoadAllSettings(store, t, QStringLiteral("1"), true));
    EXPECT_TRUE(t.events.filter(QStringLiteral("LoadLanguages")).isEmpty());
  }
}

// Window bounds depend on the screen size given in the settings, so each part sets the screen
// before it loads.
TEST_F(SettingsValues, WindowPlacement) {
  // First start on a wide screen: 97% of 1024 pixels, centred.
  TPlainSettings first = Fresh();
  first.bounds[0] = TBounds{0, 0, 700, 500};
  first.screen_width = 1920;
  first.screen_height = 1080;
  ShowFailures(boxes_, LoadAllSettings(store_, first, QString(), false));
  // 97% of 1024 is 993.28, cut to 993. Centred on 1920 pixels, the left edge is (1920 - 993) / 2 =
  // 463.5, cut to 463. The top and the height stay as they were.
  EXPECT_EQ(first.bounds[0], (TBounds{463, 0, 993, 500}));
  EXPECT_EQ(first.Int(S::NavigatorWidth), 170);
  // The second window is placed relative to the first: its left edge is 230 pixels in from the
  // main window's right edge, which with a width of 200 leaves a margin of 30.
  EXPECT_EQ(first.bounds[1], (TBounds{463 + 993 - 230, 30, 200, 150}));

  // A maximised window keeps its normal bounds; a window beyond the right edge of
  // a smaller screen comes back with its right edge on the screen's edge.
  TPlainSettings saved = Fresh();
  // The right edge is at 1500 + 800 = 2300, far beyond the 1280 pixels of the screen used for
  // loading. Keeping the width gives a left edge of 1280 - 800 = 480.
  saved.bounds = {TBounds{1500, 100, 800, 600}, TBounds{0, 0, 200, 250}, TBounds{5, 5, 300, 300}};
  saved.Bool(S::FormMaximized) = true;
  ShowFailures(boxes_, SaveAllSettings(store_, saved, QString(), false));
  TPlainSettings loaded = Fresh();
  loaded.screen_width = 1280;
  loaded.screen_height = 1024;
  ShowFailures(boxes_, LoadAllSettings(store_, loaded, QString(), false));
  EXPECT_TRUE(loaded.Bool(S::FormMaximized));
  EXPECT_EQ(loaded.bounds[0], (TBounds{480, 100, 800, 600}));
}

// A window is moved before it is made smaller: as long as it fits, it keeps its size, so 1000 +
// 400 on a width of 1024 shifts to 624. It shrinks only where it is larger than the screen itself.
TEST_F(SettingsValues, FitFormToScreen) {
  const struct {
    TBounds wanted;
    TBounds fitted;
  } cases[] = {
      {{100, 100, 400, 300}, {100, 100, 400, 300}},
      {{1000, 100, 400, 300}, {624, 100, 400, 300}},  // right edge on the screen's edge
      {{-50, -20, 400, 300}, {0, 0, 400, 300}},
      {{10, 700, 400, 300}, {10, 468, 400, 300}},
      {{0, 0, 1500, 900}, {0, 0, 1024, 768}},  // larger than the screen
      {{0, 0, 100, 50}, {0, 0, 100, 50}},
  };
  for (const auto& c : cases) {
    // The last two arguments are the minimum size. They limit how far a window is shrunk and do
    // not enlarge a small one, as the 100 by 50 row shows.
    EXPECT_EQ(FitFormToScreen(c.wanted, 1024, 768, 200, 100), c.fitted)
        << c.wanted.left << "," << c.wanted.top << "," << c.wanted.width;
  }
  // On a screen smaller than the minimum, the minimum wins: the window stays 200 by 100 and is
  // placed at the top left corner, reaching past the screen.
  EXPECT_EQ(FitFormToScreen({0, 0, 900, 700}, 150, 80, 200, 100), (TBounds{0, 0, 200, 100}));
}

// SaveOnExit has its own load and save functions. It lies in AdvancedOptions beside ordinary
// settings, yet a full load does not read it, so callers have to call LoadExitFlag as well.
TEST_F(SettingsValues, ExitFlagIsKeptOnItsOwn) {
  TPlainSettings t = Fresh();
  LoadExitFlag(store_, t);
  EXPECT_TRUE(t.Bool(S::SaveOnExit));  // the form's default when never stored
  t.Bool(S::SaveOnExit) = false;
  SaveExitFlag(store_, t);
  EXPECT_EQ(store_.Value(Key("AdvancedOptions"), QStringLiteral("SaveOnExit"))->dword, 0);
  TPlainSettings again = Fresh();
  ShowFailures(boxes_, LoadAllSettings(store_, again, QString(), false));
  EXPECT_TRUE(again.Bool(S::SaveOnExit));  // the settings load leaves it alone
  LoadExitFlag(store_, again);
  EXPECT_FALSE(again.Bool(S::SaveOnExit));
  // A full save writes to the same subkey and removes outdated list entries elsewhere; the exit
  // flag must still be there afterwards.
  ShowFailures(boxes_, SaveAllSettings(store_, again, QString(), false));
  EXPECT_EQ(store_.Value(Key("AdvancedOptions"), QStringLiteral("SaveOnExit"))->dword, 0);
}

// Entries are separate numbered values, so lowering the count alone would leave the old texts
// readable in the store. The second save has to remove them.
TEST_F(SettingsValues, ShorterListsLeaveNoOldEntriesBehind) {
  TPlainSettings t = Fresh();
  ApplyProgramDefaults(t);
  t.recent.count = 3;
  for (int k = 1; k <= 3; ++k) t.recent[k] = QStringLiteral("/secret/%1.twl").arg(k);
  t.Lines(TLineList::FindHistory) = QStringList{"a", "b", "c"};
  ShowFailures(boxes_, SaveAllSettings(store_, t, QString(), false));
  t.recent.count = 0;  // "clean MRU"
  t.Lines(TLineList::FindHistory) = QStringList{"z"};
  ShowFailures(boxes_, SaveAllSettings(store_, t, QString(), false));
  // With no recent files left, the count is the only value that may remain under the key.
  EXPECT_EQ(store_.ValueNames(Key("MRU")), QStringList{QStringLiteral("Count")});
  // The first entry is overwritten with the new text, while the second and third, for which the
  // shorter list has no replacement, have to be deleted.
  EXPECT_EQ(store_.Value(Key("Others"), QStringLiteral("FindItem1"))->text, QStringLiteral("z"));
  EXPECT_FALSE(store_.ValueExists(Key("Others"), QStringLiteral("FindItem2")));
}

}  // namespace
}  // namespace twinbane
