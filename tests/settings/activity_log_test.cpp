/*
 * Checks how the activity log carries lines from run to run. A test writes the log file,
 * LoadLogFile reads it into TempLog as the old part, new lines go into a TLogLines, and
 * SaveLogFile joins the two, keeps the newest that fit the limit and writes them back. Loading
 * therefore has to come before saving. Other tests compare the exact text of the entries, for
 * which the fixture fixes the clock, the string table and the locale. The last test stands apart:
 * it checks which page the statistics options choose when a scan starts or ends.
 */
#include "settings/activity_log.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include "i18n/string_table.h"
#include "i18n/text_ids.h"
#include "support/scripted_message_box.h"
#include "support/temp_home.h"
#include "text/log_lines.h"

// GoogleTest looks these printers up in the namespace of the printed type, so they must stay in
// the global one, outside twinbane. They make a failed comparison show readable text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) {
  *os << "[\n";
  for (const QString& s : l) *os << "  \"" << s.toStdString() << "\"\n";
  *os << ']';
}

namespace twinbane {
namespace {

using testing::ReadFile;
using testing::ScriptedMessageBox;
using testing::TempHome;
using testing::WriteFile;

const QString kDouble(85, QLatin1Char('='));
const QString kSingle(85, QLatin1Char('-'));

class ActivityLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QLocale::setDefault(QLocale::c());
    SetDebugLogEnabled(false);
    Strings().Reset();
    const std::pair<int, const char*> texts[] = {
        {tid::kUnitKilobytes, "KB"},
        {tid::kLogNotWritten, "The activity log file could not be written."},
        {tid::kPluralEnding, "s"},
        {tid::kLogFilesInGroups, "Files in groups: %s"},
        {tid::kLogTotalSize, "Total size: %s"},
        {tid::kLogElapsedTime, "Elapsed time: %s"},
        {tid::kNoDuplicatesFound, "No duplicates found"},
        {tid::kLogProgramClosed, "Twinbane closed"},
        {tid::kLogProgramStarted, "Twinbane started"},
        {tid::kLogScanStarted, "Scan started"},
        {tid::kLogBuildingList, "Building the list"},
        {tid::kLogEndOfScan, "End of scan"},
        {tid::kLogCleared, "Log cleared"},
        {tid::kUnitBytes, "bytes"},
        {tid::kUnitMegabytes, "MB"},
        {tid::kUnitGigabytes, "GB"},
        {tid::kLogGroupsFound, "Found %s group%s of duplicates"},
        {tid::kFilesRemovedSummary, "Removed %s file%s (%s bytes, %s)"},
        {tid::kLogAverageSpeed, "Average comparison speed:"},
        {tid::kLogPreparingScan, "Preparing the scan"},
        {tid::kPerSecond, "s"},
    };
    for (const auto& [id, text] : texts) Strings().Slot(1, id) = QString::fromUtf8(text);
    // Stamped uses the same moment; the two must be changed together, or the stamped lines would
    // no longer compare equal.
    mem_log_.SetClock([] { return QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)); });
  }
  // What SetUp changes outside the fixture is shared by the whole process, so it is put back for
  // the tests that run later.
  void TearDown() override {
    Strings().Reset();
    QLocale::setDefault(QLocale::system());
    SetDebugLogEnabled(true);
  }

  static QString Stamped(const QString& message) {
    return TLogLines::TimeStamped(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)), message);
  }
  static QByteArray FileBytes() { return ReadFile(TActivityLog::LogFilePath()); }

  TempHome home_;
  TLogLines mem_log_;
};

TEST_F(ActivityLogTest, SaveWritesTheNewestLinesThatFitTheLimit) {
  // Each line counts its length plus 2: 98 characters cost 100 bytes.
  auto line = [](int n) { return QString::number(n).rightJustified(98, QLatin1Char('.')); };
  const QString e_acute = QString::fromUtf8("\xc3\xa9");
  // Each line costs two bytes more than its length, and 1 KB is 1,024. So 22 + 1,002 fits exactly,
  // 23 + 1,002 is one over and drops the older line, and of the forty lines at 100 bytes ten fit,
  // because an eleventh would make 1,100.
  struct Case {
    const char* name;
    QStringList old_lines;
    QStringList run_lines;
    int64_t kb;
    QStringList expected;
  } cases[] = {
      {"ten of forty fit in 1 KB",
       {},
       [&] {
         QStringList l;
         for (int i = 0; i < 40; ++i) l << line(i);
         return l;
       }(),
       1,
       [&] {
         QStringList l;
         for (int i = 30; i < 40; ++i) l << line(i);
         return l;
       }()},
      {"an exact fit is kept",
       {QString(20, 'a')},
       {QString(1000, 'b')},
       1,
       {QString(20, 'a'), QString(1000, 'b')}},
      {"one byte over drops the older line",
       {QString(21, 'a')},
       {QString(1000, 'b')},
       1,
       {QString(1000, 'b')}},
      {"old lines come before this run's",
       {"old 1", "old 2"},
       {"new 1"},
       100,
       {"old 1", "old 2", "new 1"}},
      {"a last line longer than the limit leaves the file empty",
       {"old"},
       {QString(1023, 'x')},
       1,
       {}},
      {"lengths are counted in bytes",
       {QString(10, 'a')},
       {e_acute.repeated(510)},  // 1020 bytes + 2
       1,
       {e_acute.repeated(510)}},
      {"a limit of 0 writes nothing", {"old"}, {"new"}, 0, {}},
  };
  // A line of 1,023 costs 1,025, and the choice stops there: "old" would fit but is not taken in
  // its place, so no gap arises in the log. In the byte case 510 two-byte letters cost 1,022,
  // leaving 2 for a line that needs 12; counted in characters both would have fitted.
  for (const Case& c : cases) {
    QByteArray old_file;
    for (const QString& l : c.old_lines) old_file += l.toUtf8() + "\r\n";
    WriteFile(TActivityLog::LogFilePath(), old_file);
    // Made anew for each case, since lines left in the shared mem_log_ would be saved again in the
    // next.
    TLogLines mem_log;
    TActivityLog log(mem_log);
    log.LoadLogFile();
    for (const QString& l : c.run_lines) mem_log.AddRawLogLine(l);
    ASSERT_TRUE(log.SaveLogFile(c.kb)) << c.name;
    QByteArray expected;
    for (const QString& l : c.expected) expected += l.toUtf8() + "\r\n";
    EXPECT_EQ(FileBytes(), expected) << c.name;
    EXPECT_EQ(log.TempLog2(), c.expected) << c.name;
    EXPECT_LE(FileBytes().size(), c.kb * 1024) << c.name;
  }
}

TEST_F(ActivityLogTest, LoadReadsEitherLineEndAndWindowsText) {
  TActivityLog log(mem_log_);
  log.LoadLogFile();  // no file yet
  EXPECT_TRUE(log.TempLog().isEmpty());

  // The byte F6 is not valid UTF-8 here, so the line has to be read as Windows text, where it is
  // ö. The two empty lines are kept, while the final line end does not add a third.
  WriteFile(TActivityLog::LogFilePath(), "first\r\nsecond\nK\xf6ln\r\n\r\n\r\n");
  log.LoadLogFile();
  EXPECT_EQ(log.TempLog(),
            (QStringList{"first", "second", QString::fromUtf8("K\xc3\xb6ln"), "", ""}));
  EXPECT_TRUE(mem_log_.Lines().isEmpty());

  // A file that cannot be read gives an empty old part.
  QFile::remove(TActivityLog::LogFilePath());
  // A folder in the file's place makes reading fail whatever rights the user has.
  QDir().mkpath(TActivityLog::LogFilePath());
  TLogLines other_lines;
  TActivityLog other(other_lines);
  other.LoadLogFile();
  EXPECT_TRUE(other.TempLog().isEmpty());
}

TEST_F(ActivityLogTest, ViewEntireLogShowsTheOldLinesFirstOnce) {
  WriteFile(TActivityLog::LogFilePath(), "old 1\r\nold 2\r\n");
  TActivityLog log(mem_log_);
  log.LoadLogFile();
  mem_log_.AddRawLogLine("run 1");
  ASSERT_TRUE(log.CanViewEntireLog());
  log.ViewEntireLog();
  EXPECT_FALSE(log.CanViewEntireLog());
  EXPECT_EQ(mem_log_.Lines(), (QStringList{"old 1", "old 2", "run 1"}));
  // The old part is emptied once its lines have moved to mem_log_; otherwise the save below would
  // write them twice.
  EXPECT_TRUE(log.TempLog().isEmpty());

  mem_log_.AddRawLogLine("run 2");
  log.ViewEntireLog();  // disabled: changes nothing
  EXPECT_EQ(mem_log_.Lines(), (QStringList{"old 1", "old 2", "run 1", "run 2"}));

  // The file written at exit holds every line once.
  ASSERT_TRUE(log.SaveLogFile(100));
  EXPECT_EQ(FileBytes(), "old 1\r\nold 2\r\nrun 1\r\nrun 2\r\n");
}

TEST_F(ActivityLogTest, ClearLogEmptiesTheFileAtOnce) {
  WriteFile(TActivityLog::LogFilePath(), "old 1\r\nold 2\r\n");
  TActivityLog log(mem_log_);
  log.LoadLogFile();
  mem_log_.AddRawLogLine("run 1");
  log.ClearLog();
  // The file is emptied, but the entry that records the clearing stays in memory; it reaches the
  // file with the next save.
  EXPECT_EQ(FileBytes(), QByteArray());
  EXPECT_TRUE(QFileInfo::exists(TActivityLog::LogFilePath()));
  EXPECT_TRUE(log.TempLog().isEmpty());
  EXPECT_EQ(mem_log_.Lines(), (QStringList{kDouble, Stamped("Log cleared"), kSingle}));

  ASSERT_TRUE(log.SaveLogFile(100));
  EXPECT_EQ(FileBytes(),
            (QStringList{kDouble, Stamped("Log cleared"), kSingle, ""}.join("\r\n").toUtf8()));
}

TEST_F(ActivityLogTest, FailedWritesReturnTheInformationText) {
  // The extra folder inside keeps the log's path from being an empty folder, which a plain removal
  // could clear out of the way.
  QDir().mkpath(TActivityLog::LogFilePath() + "/blocked");  // a folder where the file goes
  TActivityLog log(mem_log_);
  mem_log_.AddRawLogLine("line");
  const TResult saved = log.SaveLogFile(100);
  const TResult cleared = log.ClearLog();
  for (const TResult* result : {&saved, &cleared}) {
    EXPECT_FALSE(result->Ok());
    ASSERT_EQ(result->Failures().size(), 1u);
    EXPECT_FALSE(result->Failures()[0].error);
    EXPECT_EQ(FailureText(result->Failures()[0]), "The activity log file could not be written.");
  }
  EXPECT_TRUE(QFileInfo(TActivityLog::LogFilePath() + "/blocked").isDir());
}

TEST_F(ActivityLogTest, WritesTheProgramsEntries) {
  TActivityLog log(mem_log_);
  log.LogStart("1.2.3.4");
  EXPECT_EQ(mem_log_.Lines(),
            (QStringList{kDouble, "                     ~~~~~ Twinbane 1.2.3.4 ~~~~~", kSingle,
                         Stamped("Twinbane started"), kSingle}));

  struct Case {
    const char* name;
    std::function<void()> write;
    QStringList expected;
  } cases[] = {
      {"scan cannot start",
       [&] {
         log.LogScanPreparing();
         log.LogScanNotStarted("No drive or folder is chosen");
       },
       {Stamped("Preparing the scan..."), Stamped("No drive or folder is chosen"), kSingle}},
      {"scan starts",
       [&] {
         log.LogScanPreparing();
         log.LogScanStarted();
       },
       {Stamped("Preparing the scan..."), Stamped("Scan started")}},
      {"one group found",
       [&] {
         log.LogScanEnded(false, "The scan was interrupted");
         log.LogScanResult(false, "The scan was interrupted", 1, 2, 1536);
         // 3,723,500 ms are 3,723.5 seconds: one hour, two minutes and three seconds, the half
         // second being dropped. The interruption text passed above is not logged, because the
         // first argument of both calls is false.
         log.LogScanClosing(3723500, false, 0);
       },
       {Stamped("Building the list..."), Stamped("Found 1 group of duplicates"),
        Stamped("Files in groups: 2"), Stamped("Total size: 1.50 KB"),
        Stamped("Elapsed time: 1:02:03"), Stamped("End of scan"), kSingle}},
      {"many groups with a comparison speed",
       [&] {
         log.LogScanEnded(false, "");
         log.LogScanResult(false, "", 1234, 5678, 3000000);
         // 3,000,000 / 1,048,576 gives 2.86 MB for the size, and 2,097,152 bytes a second give
         // 2.00 MB/s.
         log.LogScanClosing(59000, true, 2097152);
       },
       {Stamped("Building the list..."), Stamped("Found 1,234 groups of duplicates"),
        Stamped("Files in groups: 5,678"), Stamped("Total size: 2.86 MB"),
        Stamped("Elapsed time: 0:00:59"), Stamped("Average comparison speed: 2.00 MB/s"),
        Stamped("End of scan"), kSingle}},
      {"nothing found; content compared without a measured speed",
       [&] {
         log.LogScanEnded(false, "");
         log.LogScanResult(false, "", 0, 0, 0);
         // A speed of 0 counts as not measured, so the speed line is left out although content was
         // compared.
         log.LogScanClosing(0, true, 0);
       },
       {Stamped("Building the list..."), Stamped("No duplicates found"),
        Stamped("Elapsed time: 0:00:00"), Stamped("End of scan"), kSingle}},
      {"stopped, and building the list broken off",
       [&] {
         log.LogScanEnded(true, "The scan was interrupted");
         // With the first argument true the reason takes the place of the counts, so 5, 10 and 100
         // appear nowhere.
         log.LogScanResult(true, "The scan was interrupted", 5, 10, 100);
       },
       {Stamped("The scan was interrupted"), Stamped("Building the list..."),
        Stamped("The scan was interrupted")}},
      {"exit after removing one file",
       [&] { log.LogExit(1, 1536); },
       {Stamped("Removed 1 file (1,536 bytes, 1.50 KB)"), Stamped("Twinbane closed"), kDouble, "",
        ""}},
      {"exit after removing none",
       [&] { log.LogExit(0, 0); },
       {Stamped("Removed 0 files (0 bytes, 0.00 bytes)"), Stamped("Twinbane closed"), kDouble, "",
        ""}},
  };
  for (const Case& c : cases) {
    // Each case expects its own lines alone, so those of LogStart and of the case before are
    // dropped. The log object itself is shared by all cases.
    mem_log_.Clear();
    c.write();
    EXPECT_EQ(mem_log_.Lines(), c.expected) << c.name;
  }
}

TEST(StatisticsOptions, FinishOptionsExcludeEachOtherAndChooseThePages) {
  TStatisticsOptions options;
  // The first checks also pin the defaults: the statistics page at the start, the list page at the
  // end.
  EXPECT_EQ(PageOnScanStart(options), kStatisticsPage);
  EXPECT_EQ(PagesOnScanFinish(options, true), std::vector<int>{kListPage});
  EXPECT_EQ(PagesOnScanFinish(options, false), std::vector<int>{});  // nothing found

  options.StatisticsFinish = true;
  // The click function is called with the option already at its new value; it then clears the
  // other one if this one was turned on.
  StatisticsFinishClicked(options);
  EXPECT_FALSE(options.ListFinish);
  EXPECT_EQ(PagesOnScanFinish(options, true), std::vector<int>{kStatisticsPage});

  options.ListFinish = true;
  ListFinishClicked(options);
  EXPECT_FALSE(options.StatisticsFinish);

  // Unchecking one leaves the other alone; both may be off.
  options.ListFinish = false;
  ListFinishClicked(options);
  EXPECT_FALSE(options.StatisticsFinish);
  EXPECT_TRUE(PagesOnScanFinish(options, true).empty());

  options.StatisticsStart = false;
  EXPECT_EQ(PageOnScanStart(options), -1);
}

}  // namespace
}  // namespace twinbane
