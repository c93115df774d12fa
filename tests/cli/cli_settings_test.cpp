// Where twinbane-scan takes its settings from and how the command line changes them.

#include "cli/cli_settings.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <map>
#include <set>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/dirs.h"
#include "platform/registry_store.h"
#include "scanner_process.h"
#include "settings/plain_settings.h"
#include "settings/settings_store.h"
#include "settings/stored_scan_settings.h"
#include "support/temp_home.h"

namespace twinbane {
namespace {

using S = TSetting;
using ::testing::HasSubstr;
using testing::ReadFile;
using testing::RunScannerProgram;
using testing::ScannerRun;
using testing::TempHome;
using testing::WriteFile;

// Settings as a user might have left them: content compared, a size floor, own
// exclusions, an idle priority.
TPlainSettings UserSettings() {
  TPlainSettings saved;
  // The defaults go in first, so every field not set below has a defined value and the stored
  // printout differs from the default one just by what follows.
  ApplyProgramDefaults(saved);
  saved.Bool(S::SameTime) = false;
  saved.Bool(S::SameContent) = true;
  saved.Float(S::Match) = 97.5;
  saved.Bool(S::MoreChecked) = true;
  // The size floor is kept as text, not as a number, and it counts together with MoreChecked. The
  // printout shows it as MoreBytes=10.
  saved.Str(S::MoreBytes) = QStringLiteral("10");
  // The stored number is not the one the scan settings print: 6 here comes out as Priority=0,
  // while --priority normal prints Priority=3.
  saved.Int(S::Priority) = 6;  // idle
  saved.Int(S::AttrHidden) = 0;
  saved.Bool(S::ExcludeFiles) = true;
  // The flag beside each name says whether the entry is in force. desktop.ini is off, so the scan
  // settings hold one excluded file and print ExcludedFiles.Count=1.
  saved.List(TCheckList::ExcludedFiles) = {{QStringLiteral("thumbs.db"), true},
                                           {QStringLiteral("desktop.ini"), false}};
  saved.List(TCheckList::ExcludedFolders) = {{QStringLiteral("/srv/backup"), true}};
  return saved;
}

// Reads a settings source inside the test process and returns its printout, which the tests then
// hold against that of a separately started scanner. The file is given for SettingsFile; the other
// two sources get an empty name. A failed read is recorded with EXPECT, because ASSERT cannot be
// used in a function that returns a value.
std::string Expected(TSettingsSource source, const QString& file) {
  TPlainSettings values;
  TDupFilesSettings scan;
  QString error;
  EXPECT_TRUE(ReadStoredSettings(source, file, &values, &scan, &error)) << error.toStdString();
  return ScanSettingsText(scan).toStdString();
}

// The lines of a printout that are not in another one.
std::set<std::string> LinesNotIn(const std::string& text, const std::string& other) {
  // The difference is one-sided: a line that vanished from text goes unreported. With
  // --no-exclusions the stored ExcludedFiles[0] line is gone, yet just the changed Count lines
  // come back.
  std::set<std::string> theirs;
  auto split = [](const std::string& t) {
    std::vector<std::string> lines;
    size_t start = 0;
    // Each pass takes the text up to the next newline and moves start behind it. Text after the
    // last newline is dropped, so "a\nb" gives the single line "a".
    for (size_t nl; (nl = t.find('\n', start)) != std::string::npos; start = nl + 1) {
      lines.push_back(t.substr(start, nl - start));
    }
    return lines;
  };
  for (const std::string& l : split(other)) theirs.insert(l);
  std::set<std::string> mine;
  for (const std::string& l : split(text)) {
    if (!theirs.count(l)) mine.insert(l);
  }
  return mine;
}

// Gives each test a private home and two ways to put settings on disk: as the user store, which a
// scanner started without a source option reads, or as a separate file to be named with
// --settings. Both have to be written before the scanner is started, as it runs in a process of
// its own.
class CliSettingsTest : public ::testing::Test {
 protected:
  QString SaveUserStore(const TPlainSettings& saved) {
    const QString file = ConfigDir() + QStringLiteral("/registry.reg");
    TRegistryStore store(file);
    // SaveAllSettings works on a copy, so the caller's values stay usable for a second save, as in
    // the test that writes the same settings to both places.
    TPlainSettings copy = saved;
    // The empty file name keeps the values in the store itself; SaveSettingsFile passes a path
    // here and gets a separate file instead.
    SaveAllSettings(store, copy, QString(), false);
    // The scanner process sees what is on disk, not this object, so the values must be written out
    // before the path is returned.
    EXPECT_TRUE(store.Flush());
    return file;
  }
  QString SaveSettingsFile(const TPlainSettings& saved, const QString& name) {
    const QString file = home_.Path() + QStringLiteral("/") + name;
    // This store is tied to no file, so saving a settings file leaves registry.reg alone. A test
    // that checks for the absence of registry.reg relies on that.
    TRegistryStore store;
    TPlainSettings copy = saved;
    SaveAllSettings(store, copy, file, false);
    EXPECT_TRUE(QFile::exists(file));
    return file;
  }

  TempHome home_;
};

TEST_F(CliSettingsTest, ASettingsFileIsShownAsTheProgramReadsIt) {
  const QString file = SaveSettingsFile(UserSettings(), QStringLiteral("mine.tws"));
  const std::string expected = Expected(TSettingsSource::SettingsFile, file);
  const ScannerRun r =
      RunScannerProgram({QStringLiteral("--settings"), file, QStringLiteral("--print-settings")});
  ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
  EXPECT_EQ(r.out.toStdString(), expected);
  // The comparison above would still pass if both sides misread a value in the same way. These
  // literal lines tie the printout to the values set in UserSettings.
  for (const char* line :
       {"SameTime=false\n", "SameContent=true\n", "Match=97.5\n", "MoreChecked=true\n",
        "MoreBytes=10\n", "Priority=0\n", "AttrHidden=0\n", "ExcludedFiles.Count=1\n",
        "ExcludedFiles[0]=thumbs.db\n", "ExcludedFolders[0]=/srv/backup\n"}) {
    EXPECT_THAT(r.out.toStdString(), HasSubstr(line));
  }
  // Nothing of it went into the user's store.
  EXPECT_FALSE(QFile::exists(ConfigDir() + QStringLiteral("/registry.reg")));
}

TEST_F(CliSettingsTest, TheUserStoreIsTheDefaultAndTheCommandLineChangesOnlyWhatItNames) {
  const QString store = SaveUserStore(UserSettings());
  // Taken before any run, so that the comparison at the end shows that none of the command lines
  // wrote its changes back to the store.
  const QByteArray store_bytes = ReadFile(store);
  const std::string stored = Expected(TSettingsSource::UserStore, QString());
  const std::string defaults = Expected(TSettingsSource::ProgramDefaults, QString());
  // If both printouts were equal, the --no-settings case could not show that the store is passed
  // over.
  ASSERT_NE(stored, defaults);

  const struct {
    QStringList args;
    std::string base;               // the printout the changes are measured against
    std::set<std::string> changed;  // lines that differ from it
  } kCases[] = {
      {{}, stored, {}},
      {{QStringLiteral("--no-settings")}, defaults, {}},
      {{QStringLiteral("--match"), QStringLiteral("80")}, stored, {"Match=80"}},
      {{QStringLiteral("-c"), QStringLiteral("name")},
       stored,
       {"SameContent=false", "SameSize=false"}},
      {{QStringLiteral("--min-size"), QStringLiteral("1K")}, stored, {"MoreBytes=1024"}},
      {{QStringLiteral("--max-size"), QStringLiteral("1M"), QStringLiteral("--priority"),
        QStringLiteral("normal")},
       stored,
       {"LessChecked=true", "LessBytes=1048576", "Priority=3"}},
      // A list option replaces the stored list.
      {{QStringLiteral("--exclude"), QStringLiteral("*.tmp"), QStringLiteral("--exclude"),
        QStringLiteral("*.bak")},
       stored,
       {"ExcludedFiles.Count=2", "ExcludedFiles[0]=*.tmp", "ExcludedFiles[1]=*.bak"}},
      {{QStringLiteral("--no-exclusions")},
       stored,
       {"ExcludedFiles.Count=0", "ExcludedFolders.Count=0"}},
      {{QStringLiteral("--exclude-dir"), QStringLiteral("/srv/other")},
       stored,
       {"ExcludedFolders[0]=/srv/other"}},
      {{QStringLiteral("--no-settings"), QStringLiteral("--attr"), QStringLiteral("hidden=yes")},
       defaults,
       {"AttrHidden=1"}},
  };
  // A line is listed in a case just when it differs from the base. --min-size 1K lists
  // MoreBytes=1024 alone because MoreChecked is already true, while --max-size 1M also has to
  // switch LessChecked on. In the same way --exclude-dir swaps one folder for another, so
  // ExcludedFolders.Count stays 1 and is not listed.
  for (const auto& c : kCases) {
    QStringList args = c.args;
    args << QStringLiteral("--print-settings");
    SCOPED_TRACE(args.join(' ').toStdString());
    const ScannerRun r = RunScannerProgram(args);
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
    // Comparing for equality catches both a change that failed to happen and a setting that
    // changed without being named.
    EXPECT_EQ(LinesNotIn(r.out.toStdString(), c.base), c.changed);
  }
  EXPECT_EQ(ReadFile(store), store_bytes);
}

TEST_F(CliSettingsTest, TheStoredSettingsDecideWhatAScanFinds) {
  QTemporaryDir tree;
  // Writes a file below the tree and gives it a fixed time. With the same time on every file, a
  // comparison by time cannot split a pair, whichever settings a run uses. The ASSERT inside
  // leaves just this lambda, not the test.
  auto put = [&](const QString& rel, const QByteArray& bytes) {
    const QString path = WriteFile(tree.path() + QStringLiteral("/") + rel, bytes);
    timespec times[2] = {{1700000000, 0}, {1700000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
  };
  // Each stored rule removes a pair of its own: the 5-byte files fall below the 10-byte floor, and
  // thumbs.db has 50 bytes, so that the exclusion alone can hide it. The large pair passes both.
  put(QStringLiteral("a/small.txt"), "12345");
  put(QStringLiteral("b/small.txt"), "12345");
  put(QStringLiteral("a/large.txt"), QByteArray(50, 'x'));
  put(QStringLiteral("b/large.txt"), QByteArray(50, 'x'));
  put(QStringLiteral("a/thumbs.db"), QByteArray(50, 'y'));
  put(QStringLiteral("b/thumbs.db"), QByteArray(50, 'y'));
  SaveUserStore(UserSettings());

  // Runs a scan and returns the found paths relative to the tree. The multiset makes the order of
  // the output irrelevant but still shows a file that is listed twice.
  auto files_found = [&](QStringList args) {
    args << QStringLiteral("-q") << tree.path();
    const ScannerRun r = RunScannerProgram(args);
    EXPECT_EQ(r.exit_code, 0) << r.err.toStdString();
    std::multiset<std::string> names;
    for (const QByteArray& line : r.out.split('\n')) {
      // Splitting leaves an empty piece after the last newline, which is no path. The 1 added to
      // the length removes the slash after the tree's path.
      if (!line.isEmpty()) names.insert(line.mid(tree.path().size() + 1).toStdString());
    }
    return names;
  };
  const std::multiset<std::string> large = {"a/large.txt", "b/large.txt"};
  const std::multiset<std::string> all = {"a/small.txt", "b/small.txt", "a/large.txt",
                                          "b/large.txt", "a/thumbs.db", "b/thumbs.db"};
  // Stored: at least 10 bytes, thumbs.db excluded.
  EXPECT_EQ(files_found({}), large);
  // Without the store both the floor and the exclusion are gone, so all six files appear.
  EXPECT_EQ(files_found({QStringLiteral("--no-settings")}), all);
  std::multiset<std::string> with_small = large;
  with_small.insert({"a/small.txt", "b/small.txt"});
  // Lifting the floor brings back the small pair alone; thumbs.db stays hidden because the stored
  // exclusion still holds.
  EXPECT_EQ(files_found({QStringLiteral("--min-size"), QStringLiteral("0")}), with_small);
  with_small.insert({"a/thumbs.db", "b/thumbs.db"});
  // Both stored rules are lifted here, which gives the six files again. The value is joined with
  // an equals sign this time, so that spelling is covered too.
  EXPECT_EQ(files_found({QStringLiteral("--min-size=0"), QStringLiteral("--no-exclusions")}),
            with_small);

  // A named folder inside an excluded one finds nothing, and the user is told why.
  const ScannerRun inside =
      RunScannerProgram({QStringLiteral("--exclude-dir"), tree.path(),
                         tree.path() + QStringLiteral("/a"), tree.path() + QStringLiteral("/b")});
  EXPECT_EQ(inside.exit_code, 0);
  EXPECT_TRUE(inside.out.isEmpty());
  EXPECT_THAT(inside.err.toStdString(),
              HasSubstr("'" + tree.path().toStdString() + "/a' lies in the excluded folder '" +
                        tree.path().toStdString() + "'"));
}

TEST_F(CliSettingsTest, AFolderNamedInsideASavedExclusionIsScanned) {
  QTemporaryDir temp;
  const QString root = temp.path() + QStringLiteral("/root");
  for (const char* rel : {"a/dup.bin", "b/dup.bin", "a/inner/dup.bin", "b/inner/dup.bin"}) {
    WriteFile(root + QStringLiteral("/") + QString::fromUtf8(rel), QByteArray(64, 'd'));
  }
  const std::string r = root.toStdString();
  TPlainSettings saved;
  ApplyProgramDefaults(saved);
  // The files are written one after the other without a fixed time, so times must not count in the
  // comparison.
  saved.Bool(S::SameTime) = false;
  // The named folders lie in the first folder, the second lies inside a named
  // folder, the third elsewhere.
  saved.List(TCheckList::ExcludedFolders) = {{root, true},
                                             {root + QStringLiteral("/a/inner"), true},
                                             {QStringLiteral("/srv/backup"), true}};
  SaveUserStore(saved);
  // The same settings are saved in both places, so the loop below can show that the rule holds for
  // the user store and for a settings file alike.
  const QString file = SaveSettingsFile(saved, QStringLiteral("mine.tws"));
  const QStringList named = {root + QStringLiteral("/a"), root + QStringLiteral("/b")};
  // The excluded root holds both named folders, but the note mentions the first one only: there is
  // one note for each item left out, not for each named path.
  const std::string note = "note: the excluded folder '" + r + "' is not applied to '" + r +
                           "/a', which was named on the command line\n";

  for (const QStringList& source :
       {QStringList{}, QStringList{QStringLiteral("--settings"), file}}) {
    SCOPED_TRACE(source.join(' ').toStdString());
    const ScannerRun scan = RunScannerProgram(source + named);
    ASSERT_EQ(scan.exit_code, 0) << scan.err.toStdString();
    std::multiset<std::string> found;
    for (const QByteArray& line : scan.out.split('\n')) {
      if (!line.isEmpty()) found.insert(line.toStdString());
    }
    // a/inner/dup.bin is missing because its exclusion lies below the named folder a and so stays
    // in force. b/inner has no such entry and is scanned.
    EXPECT_EQ(found, (std::multiset<std::string>{r + "/a/dup.bin", r + "/b/dup.bin",
                                                 r + "/b/inner/dup.bin"}));
    // One note for the one item left out; none for the others.
    EXPECT_EQ(scan.err.toStdString(), "twinbane-scan: " + note);

    const ScannerRun quiet = RunScannerProgram(source + named + QStringList{QStringLiteral("-q")});
    EXPECT_EQ(quiet.exit_code, 0);
    EXPECT_EQ(quiet.out, scan.out);
    EXPECT_TRUE(quiet.err.isEmpty()) << quiet.err.toStdString();

    // The printout shows what the scan runs with.
    const ScannerRun print =
        RunScannerProgram(source + named + QStringList{QStringLiteral("--print-settings")});
    ASSERT_EQ(print.exit_code, 0) << print.err.toStdString();
    // Three folders are saved and the root is left out, which makes two. The two checks below
    // start at the equals sign, so they do not depend on the index an entry gets.
    EXPECT_THAT(print.out.toStdString(), HasSubstr("ExcludedFolders.Count=2\n"));
    EXPECT_THAT(print.out.toStdString(), HasSubstr("=" + r + "/a/inner\n"));
    EXPECT_THAT(print.out.toStdString(), HasSubstr("=/srv/backup\n"));
    // Without paths nothing is left out.
    const ScannerRun all =
        RunScannerProgram(source + QStringList{QStringLiteral("--print-settings")});
    EXPECT_THAT(all.out.toStdString(), HasSubstr("ExcludedFolders.Count=3\n"));
  }

  // An exclusion given on this command line applies to what it holds.
  const ScannerRun own =
      RunScannerProgram(named + QStringList{QStringLiteral("--exclude-dir"), root});
  // The stored list is replaced by the root given here. It holds both named folders, so nothing is
  // found, and the run still counts as a success.
  EXPECT_EQ(own.exit_code, 0);
  EXPECT_TRUE(own.out.isEmpty()) << own.out.toStdString();
  EXPECT_THAT(own.err.toStdString(), ::testing::Not(HasSubstr("is not applied")));
}

TEST_F(CliSettingsTest, ADamagedUserStoreIsReportedOnceAndSetAside) {
  QTemporaryDir tree;
  for (const char* rel : {"a/dup.bin", "b/dup.bin"}) {
    const QString path = WriteFile(tree.path() + QStringLiteral("/") + rel, QByteArray(64, 'd'));
    // The times are far apart, so the pair is found only if times are not compared. That makes the
    // scan result depend on the SameTime line that stands before the garbage.
    const time_t when = rel[0] == 'a' ? 1700000000 : 1600000000;
    const timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
  }
  const QString store = ConfigDir() + QStringLiteral("/registry.reg");
  // Two kinds of damage follow one good value: a line that is no entry at all and a dword whose
  // digits are not hexadecimal. The space after \x02 ends that escape; a hex digit in its place
  // would become part of it.
  const QByteArray damaged =
      "REGEDIT4\r\n[HKEY_CURRENT_USER\\Software\\ZU\\Twinbane\\Settings\\Options]\r\n"
      "\"SameTime\"=dword:00000000\r\n"
      "garbage \x01\x02 line\r\n"
      "\"SameName\"=dword:zz\r\n";
  WriteFile(store, damaged);

  const ScannerRun first = RunScannerProgram({tree.path()});
  ASSERT_FALSE(first.crashed);
  EXPECT_EQ(first.exit_code, 0) << first.err.toStdString();
  // What could be read is used: the times differ, the files are still found.
  EXPECT_EQ(first.out.count('\n'), 2) << first.out.toStdString();
  const QStringList copies =
      QDir(ConfigDir()).entryList({QStringLiteral("registry.reg.damaged*")}, QDir::Files);
  // This has to stop the test when it fails, since copies[0] is read next. The file is looked up
  // by pattern because the end of its name is not fixed here.
  ASSERT_EQ(copies.size(), 1);
  const QString copy = ConfigDir() + QStringLiteral("/") + copies[0];
  EXPECT_EQ(ReadFile(copy), damaged);
  const std::string err = first.err.toStdString();
  const std::string message = "The settings file was damaged.";
  ASSERT_THAT(err, HasSubstr(message));
  // The first and the last occurrence are at the same place, so the message appears exactly once.
  EXPECT_EQ(err.find(message), err.rfind(message));
  EXPECT_THAT(err, HasSubstr(" saved as " + copy.toStdString() + "."));

  // The clean store left in its place reads without a word.
  const ScannerRun again = RunScannerProgram({QStringLiteral("--print-settings")});
  EXPECT_EQ(again.exit_code, 0);
  EXPECT_TRUE(again.err.isEmpty()) << again.err.toStdString();
  // The value that could be read has to show up in this second run too, now from the store that
  // took the damaged one's place.
  EXPECT_THAT(again.out.toStdString(), HasSubstr("SameTime=false\n"));
}

TEST_F(CliSettingsTest, ThePageAndTheListTakeTheirOptionsFromTheSettings) {
  QTemporaryDir tree;
  WriteFile(tree.path() + QStringLiteral("/a/big.bin"), QByteArray(5000, 'x'));
  WriteFile(tree.path() + QStringLiteral("/b/big.bin"), QByteArray(5000, 'x'));
  TPlainSettings saved;
  ApplyProgramDefaults(saved);
  saved.Bool(S::SameTime) = false;
  saved.Int(S::ColorBackground) = 0x00336699;  // red 0x99, green 0x66, blue 0x33
  // Three different bytes reveal any mix-up of the channels: red is the lowest byte, 0x03, then
  // green 0x02 and blue 0x01, which gives #030201 on the page.
  saved.Int(S::ColorCaption) = 0x00010203;
  saved.Bool(S::SimplifySizes) = true;
  SaveUserStore(saved);
  const QString page = tree.path() + QStringLiteral("/page.html");
  const QString list = tree.path() + QStringLiteral("/list.twl");
  // The format follows from the extension of the -o file. The scans name the folders a and b
  // rather than the tree, because page.html is written into the tree and would otherwise be among
  // the files of the second run.
  for (const QString& out : {page, list}) {
    const ScannerRun r =
        RunScannerProgram({QStringLiteral("-q"), QStringLiteral("-o"), out,
                           tree.path() + QStringLiteral("/a"), tree.path() + QStringLiteral("/b")});
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
  }
  const std::string html = ReadFile(page).toStdString();
  EXPECT_THAT(html, HasSubstr("<body bgcolor=#996633 "));
  EXPECT_THAT(html, HasSubstr("<th align=center bgcolor=#030201>"));
  // Sizes shown simplified on the page, stored exactly in the list file.
  EXPECT_THAT(html, ::testing::Not(HasSubstr(">5,000<")));
  // The exact size is ruled out both with and without the thousands separator.
  EXPECT_THAT(html, ::testing::Not(HasSubstr(">5000<")));
  EXPECT_THAT(ReadFile(list).toStdString(), HasSubstr("\"big.bin\";\"5,000\";"));
}

TEST_F(CliSettingsTest, BadSettingsFilesStopTheRun) {
  TPlainSettings saved = UserSettings();
  const QString good = SaveSettingsFile(saved, QStringLiteral("good.tws"));
  // The file has a valid header and the right key, but SameName is text where a dword belongs.
  const QString wrong_type = WriteFile(
      home_.Path() + QStringLiteral("/wrong.tws"),
      "REGEDIT4\r\n[HKEY_CURRENT_USER\\Software\\ZU\\Twinbane\\Settings\\Temp\\Options]\r\n"
      "\"SameName\"=\"yes\"\r\n");
  const QString not_settings =
      WriteFile(home_.Path() + QStringLiteral("/notes.tws"), "SameName=false\n");
  // This one is well-formed as well, yet it holds nothing under the Twinbane key, so it gets the
  // same message as a file without the header.
  const QString other_key = WriteFile(
      home_.Path() + QStringLiteral("/other.tws"),
      "REGEDIT4\r\n[HKEY_CURRENT_USER\\Software\\Other]\r\n\"SameName\"=dword:00000000\r\n");
  // A folder with a fitting name exists but cannot be read as a file, which sets this case apart
  // from the absent one.
  QDir().mkpath(home_.Path() + QStringLiteral("/folder.tws"));
  const struct {
    QStringList args;
    int exit_code;
    const char* message;
  } kCases[] = {
      {{QStringLiteral("--settings"), home_.Path() + QStringLiteral("/absent.tws")},
       2,
       "does not exist"},
      {{QStringLiteral("--settings"), home_.Path() + QStringLiteral("/folder.tws")},
       2,
       "cannot be read"},
      {{QStringLiteral("--settings")}, 2, "needs a value"},
      {{QStringLiteral("--settings"), wrong_type}, 1, "wrong type"},
      {{QStringLiteral("--settings"), not_settings}, 1, "not a Twinbane settings file"},
      {{QStringLiteral("--settings"), other_key}, 1, "not a Twinbane settings file"},
  };
  // The exit code separates two groups: 2 when the option has no value or its path cannot be read,
  // 1 when the file was read but its content is no good.
  for (const auto& c : kCases) {
    for (const QString& last : {QStringLiteral("--print-settings"), home_.Path()}) {
      QStringList args = c.args;
      // The extra argument goes in front. Behind a bare --settings it would be taken as the
      // missing value, and the "needs a value" case would test something else.
      args.insert(0, last);
      SCOPED_TRACE(args.join(' ').toStdString());
      const ScannerRun r = RunScannerProgram(args);
      ASSERT_FALSE(r.crashed);
      EXPECT_EQ(r.exit_code, c.exit_code) << r.err.toStdString();
      EXPECT_THAT(r.err.toStdString(), HasSubstr(c.message));
      EXPECT_TRUE(r.out.isEmpty());
    }
  }
}

// The same wrong type that ends the run with exit code 1 in a file named by --settings is just a
// warning here: the exit code is 0 and the settings are still printed.
TEST_F(CliSettingsTest, ADamagedValueInTheUserStoreIsAWarning) {
  // As the window does, what was read before the bad value is kept.
  WriteFile(ConfigDir() + QStringLiteral("/registry.reg"),
            "REGEDIT4\r\n[HKEY_CURRENT_USER\\Software\\ZU\\Twinbane\\Settings\\Options]\r\n"
            "\"SameName\"=\"yes\"\r\n");
  const ScannerRun r = RunScannerProgram({QStringLiteral("--print-settings")});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_THAT(r.err.toStdString(), HasSubstr("warning"));
  EXPECT_THAT(r.out.toStdString(), HasSubstr("Match=100\n"));
}

// ---- Pieces in this process ----

TEST(CliSettingsPieces, ExcludedFoldersHoldingAPath) {
  // The list has the three spellings an entry can take: plain, limited to the folder itself, and
  // with a trailing slash.
  const std::vector<std::string> excluded = {"/usr", "/srv/data|NoSubfolders", "/home/u/"};
  const struct {
    const char* path;
    const char* holder;
  } kCases[] = {
      {"/usr", "/usr"},        {"/usr/share/doc", "/usr"},
      {"/usrlocal", ""},       {"/srv/data", "/srv/data|NoSubfolders"},
      {"/srv/data/inner", ""}, {"/home/u/music", "/home/u/"},
      {"/home", ""},
  };
  // A match has to end at a path separator, so /usr does not hold /usrlocal. A NoSubfolders entry
  // holds its own folder but not /srv/data/inner, and no entry holds its parent. The result is the
  // entry as spelled in the list, with its suffix or slash, or an empty string.
  for (const auto& c : kCases)
    EXPECT_EQ(ExcludedFolderHolding(c.path, excluded), c.holder) << c.path;
  // The root already ends in the separator that other entries need after them, so it is checked on
  // its own.
  EXPECT_EQ(ExcludedFolderHolding("/anything", {"/"}), "/");
}

TEST(CliSettingsPieces, ExclusionsHoldingNamedPathsAreLeftOut) {
  std::vector<std::string> excluded = {
      "/usr",    "/usr/share/doc", "/",         "/usr/share|NoSubfolders", "/usr|NoSubfolders",
      "/srv/x/", "//usr/./share/", "/usrshare", "/srv/x|NoSubfolders",     "/srv/x/y/..",
  };
  // An item is dropped when it holds a named path, compared after cleaning both: //usr/./share/
  // counts as /usr/share and /srv/x/y/.. as /srv/x. /usr|NoSubfolders stays, since it covers /usr
  // alone, and so does /usr/share/doc, which lies below the named folder. The list is changed in
  // place.
  const std::vector<TDroppedExclusion> dropped =
      DropExclusionsHoldingNamedPaths({"/usr/share", "/srv/x|NoSubfolders"}, &excluded);
  const std::vector<std::pair<std::string, std::string>> expected_dropped = {
      {"/usr", "/usr/share"},
      {"/", "/usr/share"},
      {"/usr/share|NoSubfolders", "/usr/share"},
      {"/srv/x/", "/srv/x"},
      {"//usr/./share/", "/usr/share"},
      {"/srv/x|NoSubfolders", "/srv/x"},
      {"/srv/x/y/..", "/srv/x"},
  };
  std::vector<std::pair<std::string, std::string>> got;
  for (const TDroppedExclusion& d : dropped) got.emplace_back(d.item, d.named);
  // The order is that of the list, items keep their original spelling, and each is paired with the
  // first named path it holds: "/" holds both but is reported with /usr/share. The named path
  // appears without its NoSubfolders suffix.
  EXPECT_EQ(got, expected_dropped);
  EXPECT_EQ(excluded,
            (std::vector<std::string>{"/usr/share/doc", "/usr|NoSubfolders", "/usrshare"}));
}

TEST(CliSettingsPieces, StoredColoursBecomeRgb) {
  // 16711680 is 0xFF0000. The stored high byte is blue, so swapping the outer bytes gives
  // 0x0000FF.
  EXPECT_EQ(StoredColorToRgb(16711680, 1), 0x0000FFu);  // blue, stored blue-green-red
  EXPECT_EQ(StoredColorToRgb(0x00123456, 1), 0x563412u);
  // As 32 bits this number is 0xFF000005. Its top byte is not zero, so it is no blue-green-red
  // value and the second argument is returned instead.
  EXPECT_EQ(StoredColorToRgb(-16777211, 0xABCDEF), 0xABCDEFu);  // a system colour
}

TEST(CliSettingsPieces, CommandLineOnTopOfStoredValues) {
  TDupFilesSettings base;
  base.SameContent = true;
  base.QuickCompare = false;
  base.IncludedFiles = {"*.jpg"};
  base.ExcludedFiles = {"thumbs.db"};
  base.ExcludedFolders = {"/srv"};
  base.LessChecked = true;
  base.LessBytes = 100;
  // Nothing named: the stored values stand.
  TCliParseResult r = ParseCommandLine({"/x"}, "/", &base);
  ASSERT_TRUE(r.ok()) << r.error;
  // Comparing the printouts covers all the printed settings at once, not just the ones set above.
  EXPECT_EQ(ScanSettingsText(r.options.settings), ScanSettingsText(base));

  // The lower limit of 200 is checked against the stored upper limit of 100, although that one is
  // not on this command line. The error names --min-size, the option that was given here.
  r = ParseCommandLine({"/x", "--include", "*.png", "--exclude", "*.tmp", "--min-size", "200"}, "/",
                       &base);
  ASSERT_FALSE(r.ok());  // the stored upper limit is below the new lower one
  EXPECT_THAT(r.error, HasSubstr("--min-size"));

  r = ParseCommandLine({"/x", "--include", "*.png", "--include", "*.gif", "--exclude", "*.tmp",
                        "--exclude-dir", "a", "--exclude-dir", "b", "--quick"},
                       "/w", &base);
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.options.settings.IncludedFiles, (std::vector<std::string>{"*.png", "*.gif"}));
  EXPECT_EQ(r.options.settings.ExcludedFiles, std::vector<std::string>{"*.tmp"});
  // Relative folders are resolved against the second argument of ParseCommandLine, so "a" becomes
  // /w/a. The stored /srv is gone, as with the other lists.
  EXPECT_EQ(r.options.settings.ExcludedFolders, (std::vector<std::string>{"/w/a", "/w/b"}));
  EXPECT_TRUE(r.options.settings.QuickCompare);
  // These two were not named, so they keep their stored values next to the changed ones.
  EXPECT_TRUE(r.options.settings.SameContent);
  EXPECT_EQ(r.options.settings.LessBytes, 100);
}

TEST(CliSettingsPieces, FileOptionsAndWhatTheyAllow) {
  const struct {
    std::vector<std::string> args;
    const char* error;  // "" when usable
  } kCases[] = {
      {{"--print-settings"}, ""},
      {{"--load", "l.twl"}, ""},
      {{"--load", "l.twl", "-o", "x.csv"}, ""},
      {{"--load", "l.twl", "/x"}, "give no folder"},
      {{"--load", "l.twl", "--print-settings"}, "exclude each other"},
      {{"--user-settings"}, ""},  // the stored folders stand in for PATH
      {{"--settings", "s.tws"}, ""},
      {{"--settings", "s.tws", "--no-settings"}, "no folder or file"},
      {{"-o"}, "needs a value"},
      {{"-o", "", "/x"}, "wants a file name"},
      {{"-o", "x.json"}, "no folder or file"},
  };
  for (const auto& c : kCases) {
    const TCliParseResult r = ParseCommandLine(c.args, "/w");
    // Each string contains the empty one, so the HasSubstr check below says nothing about the
    // usable cases. This line is what requires their error to be empty.
    EXPECT_EQ(r.error.empty(), std::string(c.error).empty()) << r.error;
    EXPECT_THAT(r.error, HasSubstr(c.error));
  }
  // Three short spellings are covered: a value after an equals sign, a value attached to -o, and
  // --sett as an abbreviation of --settings. Paths are made absolute and cleaned, so
  // lists/../l.twl becomes /w/l.twl. None of these files is created, so parsing does not depend on
  // their being there.
  const TCliParseResult r =
      ParseCommandLine({"--load=lists/../l.twl", "-ojson/out.json", "--sett", "s.tws"}, "/w");
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.options.load_file, "/w/l.twl");
  EXPECT_EQ(r.options.output_file, "/w/json/out.json");
  EXPECT_EQ(r.options.settings_file, "/w/s.tws");
  EXPECT_EQ(r.options.settings_source, TCliSettingsSource::kFile);
  // The last source named wins.
  const TCliParseResult reset =
      ParseCommandLine({"--settings", "s.tws", "--no-settings", "/x"}, "/w");
  // The folder /x is needed here: with --no-settings as the last source there are no stored
  // folders to stand in for it, as the table above shows.
  ASSERT_TRUE(reset.ok()) << reset.error;
  EXPECT_EQ(reset.options.settings_source, TCliSettingsSource::kProgramDefaults);
  EXPECT_EQ(ParseCommandLine({"/x"}, "/w").options.settings_source, TCliSettingsSource::kUserStore);
}

}  // namespace
}  // namespace twinbane
