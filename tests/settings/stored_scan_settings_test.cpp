/*
 * Checks how stored settings become the record a scan runs with, from the program defaults, a
 * settings file and the user's store. The tests work in a TempHome, prepare a source, call
 * ReadStoredSettings and compare the TDupFilesSettings it fills. A source with odd values is still
 * expected to succeed with defaults in their place, while a missing file or a value of the wrong
 * type has to give false and an error text.
 */
#include <gtest/gtest.h>

#include <limits>

#include "platform/dirs.h"
#include "platform/registry_store.h"
#include "settings/settings_store.h"
#include "settings/stored_scan_settings.h"
#include "support/temp_home.h"

namespace twinbane {
namespace {

using S = TSetting;
using testing::ReadFile;
using testing::TempHome;
using testing::WriteFile;

std::vector<std::string> V(std::initializer_list<const char*> items) {
  return std::vector<std::string>(items.begin(), items.end());
}

TEST(StoredScanSettings, ProgramDefaultsGiveTheEnginesDefaults) {
  TempHome home;
  TPlainSettings values;
  TDupFilesSettings scan;
  QString error;
  ASSERT_TRUE(
      ReadStoredSettings(TSettingsSource::ProgramDefaults, QString(), &values, &scan, &error));
  // A default-constructed record is the reference for most fields, so those follow the engine; the
  // literal numbers below pin values that must not drift unnoticed.
  const TDupFilesSettings engine_defaults;
  EXPECT_EQ(scan.SameTime, engine_defaults.SameTime);
  EXPECT_EQ(scan.SameName, engine_defaults.SameName);
  EXPECT_EQ(scan.SameSize, engine_defaults.SameSize);
  EXPECT_EQ(scan.SimilarNameValue, 80);
  EXPECT_EQ(scan.SameTypeList, engine_defaults.SameTypeList);
  EXPECT_EQ(scan.Match, 100.0);
  EXPECT_EQ(scan.IncludedFiles, engine_defaults.IncludedFiles);
  EXPECT_EQ(scan.ExcludedFiles, std::vector<std::string>{});  // list unchecked as a whole
  EXPECT_EQ(scan.ExcludedFolders, V({"/usr", "/etc", "/boot"}));
  EXPECT_EQ(scan.Priority, 3);
  EXPECT_EQ(scan.AttrReadOnly, -1);
  EXPECT_EQ(scan.FolderArchive, -1);
  EXPECT_TRUE(scan.Roots.empty());
  // Nothing was written.
  EXPECT_FALSE(QFile::exists(ConfigDir() + QStringLiteral("/registry.reg")));
}

TEST(StoredScanSettings, SettingsFileAndStoreGiveTheRecordAndThePrintout) {
  TempHome home;
  TRegistryStore store;
  TPlainSettings saved;
  // Start from the defaults so that the settings not changed below hold known values.
  ApplyProgramDefaults(saved);
  saved.Bool(S::SameTime) = false;
  saved.Bool(S::SameSize) = false;
  saved.Bool(S::SameContent) = true;
  saved.Bool(S::DifferChecked) = true;
  // The space groups thousands: the scan has to get the number 1024.
  saved.Str(S::DifferBytes) = QStringLiteral("1 024");
  saved.Float(S::Match) = 97.5;
  // The stored number is not the engine's number: 6 here must arrive as priority 0, just as the
  // untouched default arrives as 3.
  saved.Int(S::Priority) = 6;  // idle
  saved.Int(S::AttrHidden) = 0;
  saved.Int(S::AttrReadOnly) = 1;
  // Parts are split at the bar and trimmed, and an empty part ends the list. This gives "*.mp3"
  // and "*.ogg *.oga"; the space inside the second does not split it, and "*.lost" after the
  // double bar is dropped.
  saved.Str(S::SameTypeList) = QStringLiteral(" *.mp3 | *.ogg *.oga || *.lost");
  saved.Bool(S::ExcludeFiles) = true;
  // Each entry carries its check mark, and only checked ones may reach the scan, so desktop.ini
  // must be missing from the result.
  saved.List(TCheckList::ExcludedFiles) = {{QStringLiteral("thumbs.db"), true},
                                           {QStringLiteral("desktop.ini"), false}};
  saved.Bool(S::AllFiles) = false;
  saved.Bool(S::FilesNamed) = true;
  saved.List(TCheckList::IncludedFiles) = {{QStringLiteral("*.JPG"), true}};
  saved.Bool(S::AllFolders) = false;
  saved.Bool(S::AlsoFoldersNamed) = true;
  const QString root = home.Path() + QStringLiteral("/disk");
  const QString mounted = home.Path() + QStringLiteral("/mnt");
  QDir().mkpath(root);
  QDir().mkpath(mounted);
  // Only the checked drive becomes a root. The unchecked one is there so that a folder below it
  // has to be listed on its own: Roots ends up as the drive followed by the music folder, with its
  // "|NoSubfolders" suffix still attached.
  saved.List(TCheckList::Drives) = {{root, true}, {mounted, false}};
  saved.List(TCheckList::IncludedFolders) = {
      {root + QStringLiteral("/photos"), true},  // on a checked drive: walked anyway
      {mounted + QStringLiteral("/music|NoSubfolders"), true},
      {mounted + QStringLiteral("/off"), false}};
  const QString file = home.Path() + QStringLiteral("/scan.tws");
  SaveAllSettings(store, saved, file, false);

  TPlainSettings values;
  TDupFilesSettings scan;
  QString error;
  ASSERT_TRUE(ReadStoredSettings(TSettingsSource::SettingsFile, file, &values, &scan, &error))
      << error.toStdString();
  EXPECT_FALSE(scan.SameTime);
  EXPECT_TRUE(scan.SameContent);
  EXPECT_TRUE(scan.DifferChecked);
  EXPECT_EQ(scan.DifferBytes, 1024);
  EXPECT_EQ(scan.Match, 97.5);
  EXPECT_EQ(scan.Priority, 0);
  EXPECT_EQ(scan.AttrHidden, 0);
  EXPECT_EQ(scan.AttrReadOnly, 1);
  EXPECT_EQ(scan.SameTypeList, V({"*.mp3", "*.ogg *.oga"}));
  EXPECT_EQ(scan.ExcludedFiles, V({"thumbs.db"}));
  EXPECT_EQ(scan.IncludedFiles, V({"*.JPG"}));
  const std::string music = (mounted + QStringLiteral("/music|NoSubfolders")).toStdString();
  EXPECT_EQ(scan.IncludedFolders, std::vector<std::string>{music});
  EXPECT_EQ(scan.Roots, (std::vector<std::string>{root.toStdString(), music}));

  const QString text = ScanSettingsText(scan);
  // The text is split into lines and each entry must equal a whole line, so a longer value that
  // merely starts the same does not pass. Lists print a count and then entries counted from 0,
  // which makes the second root Roots[1].
  for (const QString& line :
       {QStringLiteral("SameTime=false"), QStringLiteral("SameContent=true"),
        QStringLiteral("Match=97.5"), QStringLiteral("DifferBytes=1024"),
        QStringLiteral("Priority=0"), QStringLiteral("SameTypeList.Count=2"),
        QStringLiteral("SameTypeList[1]=*.ogg *.oga"), QStringLiteral("Roots.Count=2"),
        QStringLiteral("Roots[1]=") + QString::fromStdString(music),
        QStringLiteral("RescanFiles.Count=0"), QStringLiteral("BufferSize=4096")}) {
    EXPECT_TRUE(text.split(QLatin1Char('\n')).contains(line)) << line.toStdString();
  }

  // The same values saved as the live settings read back from the store file.
  SaveAllSettings(Registry(), saved, QString(), false);
  ReloadRegistry();
  // Taken after saving and before reading, so that the comparison at the end shows that reading
  // leaves the store file as it was.
  const QByteArray store_before = ReadFile(ConfigDir() + QStringLiteral("/registry.reg"));
  TPlainSettings from_store;
  TDupFilesSettings scan2;
  ASSERT_TRUE(
      ReadStoredSettings(TSettingsSource::UserStore, QString(), &from_store, &scan2, &error));
  EXPECT_EQ(ScanSettingsText(scan2), text);
  EXPECT_EQ(ReadFile(ConfigDir() + QStringLiteral("/registry.reg")), store_before);
}

TEST(StoredScanSettings, ValuesOutOfRangeInASettingsFileNeverReachTheScan) {
  TempHome home;
  TRegistryStore store;
  TPlainSettings saved;
  ApplyProgramDefaults(saved);
  // A valid value among the odd ones: it must still arrive, which shows that one bad value does
  // not discard the rest of the file.
  saved.Bool(S::SameContent) = true;
  // NaN is neither below nor above any limit, so a check that only rejects values outside the
  // limits would let it through. The scan has to get 100 instead.
  saved.Float(S::Match) = std::numeric_limits<double>::quiet_NaN();
  saved.Int(S::Compare) = 5;
  saved.Int(S::Priority) = -3;
  saved.Int(S::Removal) = 9;
  saved.Int(S::AttrHidden) = 4;
  const QString file = home.Path() + QStringLiteral("/odd.tws");
  SaveAllSettings(store, saved, file, false);

  TPlainSettings values;
  TDupFilesSettings scan;
  QString error;
  ASSERT_TRUE(ReadStoredSettings(TSettingsSource::SettingsFile, file, &values, &scan, &error))
      << error.toStdString();
  const TDupFilesSettings engine_defaults;
  EXPECT_TRUE(scan.SameContent);
  EXPECT_EQ(scan.Match, 100.0);
  EXPECT_EQ(scan.Compare, 0);
  EXPECT_EQ(scan.Priority, 3);
  EXPECT_EQ(scan.RemovalMode, 0);
  EXPECT_EQ(scan.AttrHidden, engine_defaults.AttrHidden);
}

TEST(StoredScanSettings, UnreadableOrWrongFilesAreErrors) {
  TempHome home;
  TPlainSettings values;
  TDupFilesSettings scan;
  QString error;
  EXPECT_FALSE(ReadStoredSettings(TSettingsSource::SettingsFile,
                                  home.Path() + QStringLiteral("/none.tws"), &values, &scan,
                                  &error));
  EXPECT_FALSE(error.isEmpty());
  // A file that cannot be opened leaves the match value at its default.
  EXPECT_EQ(scan.Match, 100.0);

  // The first value is a proper number; the second is a string where a number belongs, so reading
  // fails halfway through the section.
  const QString bad =
      WriteFile(home.Path() + QStringLiteral("/bad.tws"),
                "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\ZU\\Twinbane\\Settings\\Temp\\Options]\n"
                "\"SameName\"=dword:00000000\n\"SameSize\"=\"yes\"\n");
  TPlainSettings values2;
  // Cleared so that the text checked below can only come from the second call.
  error.clear();
  EXPECT_FALSE(ReadStoredSettings(TSettingsSource::SettingsFile, bad, &values2, &scan, &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(scan.SameName);  // read before the wrong value
  // The wrong value leaves its field at the default. A failed read can thus leave the record
  // partly filled, and callers must look at the result before using it.
  EXPECT_TRUE(scan.SameSize);
}

}  // namespace
}  // namespace twinbane
