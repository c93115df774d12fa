// List files, the HTML page and JSON written and read by twinbane-scan.

#include "cli/cli_list_io.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTime>
#include <algorithm>
#include <tuple>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "list/list_cells.h"
#include "list/list_fixture.h"
#include "scanner_process.h"
#include "support/temp_home.h"

namespace twinbane {
namespace {

using ::testing::HasSubstr;
using twinbane::testing::CatchesSignal;
using testing::File;
using testing::ReadFile;
using testing::RunScannerProgram;
using testing::ScannerRun;
using testing::TempHome;
using testing::WriteFile;

constexpr time_t kWhen = 1700000000;  // an even second: DOS times hold even seconds

// Scanned files live under Root() and written ones beside it, through Out(). An output of one run
// therefore does not become input of the next scan of the same test.
class ListOutputTest : public ::testing::Test {
 protected:
  QString Root() const { return tree_.path() + QStringLiteral("/tree"); }
  QString Out(const QString& name) const { return tree_.path() + QStringLiteral("/") + name; }

  // Callers give a time only where it should differ. It is set explicitly because the tests
  // compare outputs that contain it.
  void Put(const QString& rel, const QByteArray& bytes, time_t when = kWhen) {
    const QString path = WriteFile(Root() + QStringLiteral("/") + rel, bytes);
    timespec times[2] = {{when, 0}, {when, 0}};
    // A fatal failure here leaves only this helper; the test calling it goes on.
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
  }

  // Two groups; names with a quote, a semicolon, blanks at the ends and markup.
  void MakeTree() {
    // The groups form by size and content alone: two files of 3000 bytes and two of 5. The times
    // within each pair differ on purpose, by an hour and by 400 days. "unique" is 6 bytes, so
    // single.txt has no partner and must appear in no output.
    Put(QStringLiteral("a/we\"ird;name <b>.dat"), QByteArray(3000, 'q'));
    Put(QStringLiteral("b/ spaced .dat"), QByteArray(3000, 'q'), kWhen + 3600);
    Put(QStringLiteral("a/small.txt"), "12345");
    Put(QStringLiteral("c/other.txt"), "12345", kWhen - 86400 * 400);
    Put(QStringLiteral("c/single.txt"), "unique");
  }

  // Scans Root() by size and content, with the given options in between. Name and time are left
  // out because they differ within both pairs.
  ScannerRun Scan(QStringList extra) {
    // Prepending reverses the order, so the value goes in before its option and the result begins
    // with "-c size,content".
    extra.prepend(QStringLiteral("size,content"));
    extra.prepend(QStringLiteral("-c"));
    extra << QStringLiteral("-q") << Root();
    return RunScannerProgram(extra);
  }

  TempHome home_;
  QTemporaryDir tree_;
};

// The scan's JSON and text on stdout are the reference. Each list form is written by a new scan,
// loaded again and printed, and must give the same bytes, so a path, size, time, match or group
// order lost in the file would show.
TEST_F(ListOutputTest, EveryOutputFormReadsBackToTheScansGroups) {
  MakeTree();
  const ScannerRun json = Scan({QStringLiteral("--format"), QStringLiteral("json")});
  ASSERT_EQ(json.exit_code, 0) << json.err.toStdString();
  const ScannerRun text = Scan({});
  ASSERT_EQ(text.exit_code, 0);
  // Checks the reference itself, so that two equally empty results cannot pass: four files in two
  // groups, without single.txt.
  ASSERT_THAT(json.out.toStdString(), HasSubstr("\"group_count\": 2, \"file_count\": 4"));

  // The last two check that the extension is recognised in any case.
  for (const char* ext : {"twl", "csv", "json", "TWL", "Json"}) {
    SCOPED_TRACE(ext);
    const QString file = Out(QStringLiteral("result.") + QLatin1String(ext));
    const ScannerRun written = Scan({QStringLiteral("-o"), file});
    ASSERT_EQ(written.exit_code, 0) << written.err.toStdString();
    EXPECT_TRUE(written.out.isEmpty()) << "the result went to the file, not to stdout";
    // A JSON result is compared directly with stdout and not loaded, since --load refuses the
    // .json extension.
    if (QString::fromLatin1(ext).toLower() == QLatin1String("json")) {
      EXPECT_EQ(ReadFile(file), json.out);
      continue;
    }
    const ScannerRun loaded_json =
        RunScannerProgram({QStringLiteral("--load"), file, QStringLiteral("--format=json")});
    EXPECT_EQ(loaded_json.exit_code, 0) << loaded_json.err.toStdString();
    EXPECT_EQ(loaded_json.out, json.out);
    const ScannerRun loaded_text = RunScannerProgram({QStringLiteral("--load"), file});
    EXPECT_EQ(loaded_text.exit_code, 0);
    EXPECT_EQ(loaded_text.out, text.out);
  }
}

// Converting through --load and -o must give byte for byte what a scan writes directly, in both
// directions between twl and csv. The page has one allowed difference, its export time.
TEST_F(ListOutputTest, ConvertingAListGivesTheFileTheScanWouldHaveWritten) {
  MakeTree();
  for (const char* ext : {"twl", "csv", "html"}) {
    ASSERT_EQ(Scan({QStringLiteral("--output=") + Out(QStringLiteral("scan.") + ext)}).exit_code,
              0);
  }
  const QByteArray twl = ReadFile(Out(QStringLiteral("scan.twl")));
  ASSERT_TRUE(twl.startsWith(TWINBANE_VERSION "\r\n")) << twl.left(40).toStdString();
  // Inside a quoted field a quote is doubled, which is how the semicolon and the quote in this
  // name survive as one field.
  EXPECT_THAT(twl.toStdString(), HasSubstr(";\"we\"\"ird;name <b>.dat\";\"3"));

  const struct {
    const char* from;
    const char* to;
  } kCases[] = {{"scan.twl", "copy.twl"}, {"scan.twl", "copy.csv"}, {"scan.csv", "back.twl"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
    const ScannerRun r = RunScannerProgram({QStringLiteral("--load"), Out(QLatin1String(c.from)),
                                            QStringLiteral("-o"), Out(QLatin1String(c.to))});
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
    // Both "copy" and "back" have four letters, so mid(4) leaves the extension: "copy.csv" is
    // compared with "scan.csv".
    const QString same_kind = QStringLiteral("scan") + QString::fromLatin1(c.to).mid(4);
    EXPECT_EQ(ReadFile(Out(QLatin1String(c.to))), ReadFile(Out(same_kind)));
  }

  // The page: complete, every row there, names escaped rather than taken as markup.
  const QByteArray html = ReadFile(Out(QStringLiteral("scan.html")));
  // The closing tag at the very end shows that the page was not cut short.
  EXPECT_TRUE(html.trimmed().endsWith("</html>")) << html.right(80).toStdString();
  // One heading for each of the two groups.
  EXPECT_EQ(html.count("<b>----- Duplicate File Group -----</b>"), 2);
  EXPECT_THAT(html.toStdString(), HasSubstr("we&quot;ird;name &lt;b&gt;.dat"));
  EXPECT_THAT(html.toStdString(), ::testing::Not(HasSubstr("single.txt")));
  // Made from the list file under the short extension .htm, which selects the same page form as
  // .html.
  const ScannerRun page =
      RunScannerProgram({QStringLiteral("--load"), Out(QStringLiteral("scan.twl")),
                         QStringLiteral("-o"), Out(QStringLiteral("page.htm"))});
  ASSERT_EQ(page.exit_code, 0);
  const QByteArray converted = ReadFile(Out(QStringLiteral("page.htm")));
  // Only the export time in the title and heading may differ.
  auto without_stamp = [](QByteArray page_bytes) {
    QList<QByteArray> lines = page_bytes.split('\n');
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const QByteArray& l) { return l.contains("Created with"); }),
                lines.end());
    return lines;
  };
  EXPECT_EQ(without_stamp(converted), without_stamp(html));
}

// The older files have 7 and 6 fields in a row, where the current layout has 8 because folder and
// name are separate. Loading must recognise the layout, convert each field and keep the check
// mark.
TEST_F(ListOutputTest, OlderListLayoutsComeOutInTheCurrentOne) {
  // 0.7.3 up to 0.8.1: the full path in one field, dates as text.
  const QString middle = WriteFile(
      Out(QStringLiteral("middle.twl")),
      "0.7.5\r\n"
      "\"\";\"\";\"\";\"\";\"\";\"\";\"\";\r\n"
      "\"\";\"----- Duplicate File Group -----\";\"\";\"\";\"\";\"\";\"\";\r\n"
      "\"+\";\"/data/a/one.txt\";\"1 234\";\"Text\";\"15.06.2025 10:30:00\";\"100\";"
      "\"Read-only\";\r\n"
      "\"\";\"/data/b/one.txt\";\"1 234\";\"Text\";\"15.06.2025 10:30:00\";\"100\";\"\";\r\n"
      "\"\";\"\";\"\";\"\";\"\";\"\";\"\";\r\n");
  // Before 0.7.3: no version line, no check field.
  const QString oldest = WriteFile(
      Out(QStringLiteral("oldest.csv")),
      "\"\";\"\";\"\";\"\";\"\";\"\";\r\n"
      "\"----- Duplicate File Group -----\";\"\";\"\";\"\";\"\";\"\";\r\n"
      "\"/data/x/two.txt\";\"99\";\"Text\";\"2024-02-01 08:00:00\";\"\";\"Hidden, Archive\";\r\n"
      "\"/data/y/two.txt\";\"99\";\"Text\";\"2024-02-01 08:00:00\";\"\";\"\";\r\n"
      "\"\";\"\";\"\";\"\";\"\";\"\";\r\n");

  const ScannerRun m = RunScannerProgram(
      {QStringLiteral("--load"), middle, QStringLiteral("-o"), Out(QStringLiteral("m.twl"))});
  ASSERT_EQ(m.exit_code, 0) << m.err.toStdString();
  const QList<QByteArray> lines = ReadFile(Out(QStringLiteral("m.twl"))).split('\n');
  ASSERT_GE(lines.size(), 5);
  // Splitting at "\n" leaves the "\r" of each line ending in place.
  EXPECT_EQ(lines[0], TWINBANE_VERSION "\r");
  // The path is split after its last slash, and the date becomes a day count: 45823 days from 30
  // December 1899 is 15 June 2025, and 10:30 is 10.5 / 24 = 0.4375 of a day.
  EXPECT_EQ(lines[3],
            "\"+\";\"/data/a/\";\"one.txt\";\"1 234\";\"Text\";\"45823.4375\";\"100\";"
            "\"Read-only\";\r");

  const ScannerRun o =
      RunScannerProgram({QStringLiteral("--load"), oldest, QStringLiteral("--format=json")});
  ASSERT_EQ(o.exit_code, 0) << o.err.toStdString();
  // This layout writes the year first, unlike the other one, and its empty match field reads as 0.
  EXPECT_THAT(o.out.toStdString(),
              HasSubstr("{\"path\": \"/data/x/two.txt\", \"size\": 99, \"time\": "
                        "\"2024-02-01T08:00:00\", \"match\": 0},\n    {\"path\": "
                        "\"/data/y/two.txt\""));
  EXPECT_THAT(o.out.toStdString(), HasSubstr("\"group_count\": 1, \"file_count\": 2"));
}

// Exit code 2 is for a request refused for its arguments, 1 for an output that could not be
// written. In both cases stdout stays empty and the existing list keeps its bytes.
TEST_F(ListOutputTest, BadFilesAndUsageAreReportedAndTouchNothing) {
  MakeTree();
  // A real list from a scan, so the cases that load it fail for the reason under test and not
  // because of the list.
  const QString list = Out(QStringLiteral("kept.twl"));
  ASSERT_EQ(Scan({QStringLiteral("-o"), list}).exit_code, 0);
  const QByteArray list_bytes = ReadFile(list);
  const QString missing_folder = Out(QStringLiteral("no/such/folder/"));
  // kept.json does not exist either, yet the message is about its kind: the extension is judged
  // before the file is opened. For kept.twl.txt only the last extension counts, so it is refused
  // as an output.
  const struct {
    QStringList args;
    int exit_code;
    const char* message;
  } kCases[] = {
      {{QStringLiteral("-o"), Out(QStringLiteral("result.txt")), Root()}, 2, "output file"},
      {{QStringLiteral("-o"), Out(QStringLiteral("noextension")), Root()}, 2, "output file"},
      {{QStringLiteral("--load"), list, Root()}, 2, "give no folder"},
      {{QStringLiteral("--load"), Out(QStringLiteral("kept.json"))}, 2, "not a list file"},
      {{QStringLiteral("--load"), Out(QStringLiteral("absent.twl"))}, 2, "absent.twl"},
      {{QStringLiteral("--load"), list, QStringLiteral("-o"), list + QStringLiteral(".txt")},
       2,
       "output file"},
      {{QStringLiteral("-o"), missing_folder + QStringLiteral("r.twl"), Root()},
       1,
       "could not be written"},
      {{QStringLiteral("-o"), missing_folder + QStringLiteral("r.html"), Root()},
       1,
       "could not be written"},
      {{QStringLiteral("-o"), missing_folder + QStringLiteral("r.json"), Root()},
       1,
       "No such file or directory"},
      {{QStringLiteral("--load"), list, QStringLiteral("-o"), Out(QStringLiteral("no/r.csv"))},
       1,
       "could not be written"},
  };
  for (const auto& c : kCases) {
    // A copy, because the table is const; -q is added to each case alike.
    QStringList args = c.args;
    args << QStringLiteral("-q");
    SCOPED_TRACE(args.join(' ').toStdString());
    const ScannerRun r = RunScannerProgram(args);
    ASSERT_FALSE(r.crashed);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err.toStdString();
    EXPECT_THAT(r.err.toStdString(), HasSubstr(c.message));
    EXPECT_TRUE(r.out.isEmpty());
  }
  // Compares content, not just existence: a refused run must not have rewritten the list it
  // loaded.
  EXPECT_EQ(ReadFile(list), list_bytes);
  EXPECT_FALSE(QFile::exists(Out(QStringLiteral("result.txt"))));
  EXPECT_FALSE(QFile::exists(list + QStringLiteral(".txt")));
}

// Only a regular list file is loaded: a pipe would wait for a writer forever, a
// device would never end, and a damaged file would give other names than it holds.
TEST_F(ListOutputTest, LoadingSomethingThatIsNoListFileFails) {
  const QString fifo = Out(QStringLiteral("pipe.twl"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const QString zero = Out(QStringLiteral("zero.twl"));
  // A link, so that an endless device is reached under an acceptable name.
  ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
  // Stops inside a quoted field, after "a. and before the closing quote. Accepting it would list a
  // file named "a.", which may not be the name that was saved.
  const QString cut = WriteFile(Out(QStringLiteral("cut.twl")),
                                "0.9.0.1\r\n\"\";\"----- Duplicate File Group -----\";\"\";\"\";"
                                "\"\";\"\";\"\";\"\";\r\n\"\";\"/y/\";\"a.");
  for (const QString& path : {fifo, zero, cut}) {
    SCOPED_TRACE(path.toStdString());
    const ScannerRun r = RunScannerProgram({QStringLiteral("--load"), path});
    ASSERT_FALSE(r.crashed);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_THAT(r.err.toStdString(), HasSubstr("could not be read"));
    EXPECT_THAT(r.err.toStdString(), HasSubstr("was not read"));
    // No partial result: the rows before the damage are not printed either.
    EXPECT_TRUE(r.out.isEmpty());
  }
}

// Covers both kinds of target, a file that already exists and one that does not. The first must
// keep its content and the second must not be created, so nothing may be opened for writing before
// the scan has finished.
TEST_F(ListOutputTest, AnInterruptedScanLeavesTheOutputFileAlone) {
  // Two sparse files of 1 TiB that agree everywhere: their comparison cannot end
  // before the interrupt.
  QDir().mkpath(Root() + QStringLiteral("/big"));
  for (const char* name : {"/big/a.img", "/big/b.img"}) {
    QFile f(Root() + QLatin1String(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 2^40 bytes each. Growing an empty file this way leaves a hole on file systems with sparse
    // files, so hardly any disk space is used.
    ASSERT_TRUE(f.resize(qint64(1) << 40));
  }
  const QString kept = WriteFile(Out(QStringLiteral("kept.twl")), "an earlier list\r\n");
  for (const QString& target : {kept, Out(QStringLiteral("new.json"))}) {
    SCOPED_TRACE(target.toStdString());
    // Started directly and not through RunScannerProgram, because the test needs the process id
    // while the program runs.
    QProcess p;
    p.start(testing::ScannerProgram(),
            {QStringLiteral("-q"), QStringLiteral("-c"), QStringLiteral("size,content"),
             QStringLiteral("-o"), target, Root()});
    ASSERT_TRUE(p.waitForStarted(10000));
    // Polls for up to 1000 * 10 ms = 10 s until the program has its SIGINT handler. A signal sent
    // earlier would take the default action and kill the process, and the exit status checked
    // below would not be normal.
    for (int i = 0; i < 1000 && !CatchesSignal(p.processId(), SIGINT); ++i) QThread::msleep(10);
    // Asked again because the loop also ends when the time is up.
    ASSERT_TRUE(CatchesSignal(p.processId(), SIGINT));
    // Gives the scan time to get into the comparison, so that the interrupt meets work in
    // progress.
    QThread::msleep(300);
    ::kill(static_cast<pid_t>(p.processId()), SIGINT);
    ASSERT_TRUE(p.waitForFinished(60000));
    // The program must end by itself after the signal, with exit code 1, not be killed by it.
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
  }
  EXPECT_EQ(ReadFile(kept), QByteArray("an earlier list\r\n"));
  EXPECT_FALSE(QFile::exists(Out(QStringLiteral("new.json"))));
}

// ---- The pieces in this process ----

using Row = std::tuple<std::string, int64_t, int32_t, double, int32_t>;

// Reduces records to plain tuples per group, so that two results can be compared with ==. Names
// and group numbers are left out, and so are files outside a group.
std::vector<std::vector<Row>> GroupsOf(const std::vector<TDupFile>& records) {
  std::vector<std::vector<Row>> groups;
  bool open = false;
  for (const TDupFile& f : records) {
    if (f.IsGroupBegin()) {
      groups.emplace_back();
      open = true;
    } else if (f.IsMarker()) {
      // A marker other than a group begin closes the group; repeated end markers, as at the end of
      // a result, change nothing.
      open = false;
    } else if (open) {
      groups.back().emplace_back(f.Path, f.Size, f.Time, f.Match, f.Attr);
    }
  }
  return groups;
}

// Packs a date the way the records store it. Seconds are halved, so 59 and 58 give the same value.
int32_t Dos(int year, int month, int day, int hour, int minute, int second) {
  // The date half is made unsigned before the shift: for 2107 the year field is 127, and moving it
  // to the top would overflow a signed int. The result is then negative, which is expected.
  return static_cast<int32_t>(
      (static_cast<uint32_t>(((year - 1980) << 9) | (month << 5) | day) << 16) |
      static_cast<uint32_t>((hour << 11) | (minute << 5) | (second / 2)));
}

// A round trip from records to list cells and back. The values sit at the edges: a size above 32
// bits, an empty file, all four attributes, the first and last DOS time, and a time of 0, which
// must come back as 0.
TEST(ListRecords, AFilledListGivesBackTheRecords) {
  const std::vector<TDupFile> records = {
      TDupFile::GroupEnd(),
      TDupFile::GroupBegin(1),
      File("/d/a/big.bin", 5000000000, 100, kAttrReadOnly | kAttrArchive,
           Dos(2025, 6, 15, 10, 30, 0)),
      File("/d/b/big.bin", 5000000000, 99.5, kAttrHidden | kAttrSystem, Dos(1980, 1, 1, 0, 0, 0)),
      TDupFile::GroupEnd(),
      TDupFile::GroupBegin(2),
      File("/d/ name ;\"q\".txt", 0, 0, 0, Dos(2107, 12, 31, 23, 59, 58)),
      File("/d/c/name", 12, 0, 0, 0),  // a time the list cannot show
      TDupFile::GroupEnd(),
      TDupFile::GroupEnd(),
  };
  TDupList list;
  // The list is prepared before it is filled, here and in the next test.
  PrepareCliList(list, TListOptions());
  ASSERT_TRUE(FillListFromResult(list, records, true));
  const std::vector<TDupFile> back = RecordsFromList(list);
  EXPECT_EQ(GroupsOf(back), GroupsOf(records));
  // GroupsOf ignores the markers after the last group, so the doubled end marker is checked on its
  // own: the last but one record must be an end marker as well.
  EXPECT_EQ(back[back.size() - 2].Name, "GroupEnd");
}

// Only the digits of a cell count, which is why grouping characters and even a minus sign drop
// out. A cell without digits or with a number beyond 64 bits gives -1, so it differs from an empty
// file's 0.
TEST(ListRecords, SizeCellsAreReadAsTheListReadsThem) {
  const struct {
    const char* cell;
    // The 20-digit case is 2^64 + 5. Arithmetic that wraps would read it as 5, a believable size,
    // so the overflow has to be noticed.
    int64_t size;
  } cases[] = {
      {"1 234", 1234},
      {"1,234", 1234},
      {"-5", 5},  // the sign is no digit
      {"9223372036854775807", INT64_MAX},
      {"9223372036854775808", -1},   // beyond 64 bits
      {"18446744073709551621", -1},  // 20 digits
      {"", -1},
      {"n/a", -1},
  };
  for (const auto& c : cases) {
    TDupList list;
    PrepareCliList(list, TListOptions());
    ASSERT_TRUE(FillListFromResult(
        list,
        {TDupFile::GroupEnd(), TDupFile::GroupBegin(1), File("/d/a", 1, 100, 0, 0),
         File("/d/b", 1, 100, 0, 0), TDupFile::GroupEnd(), TDupFile::GroupEnd()},
        true));
    // Finds the first row that holds a file, passing rows such as the group heading, so the test
    // does not depend on how many there are.
    int row = 1;
    while (row < list.RowCount() && !list.IsFileRow(row)) ++row;
    ASSERT_LT(row, list.RowCount());
    // Overwrites the valid size put there by the fill, which leaves the cell text as the only
    // source for the size read back.
    list.SetListCell(kColSize, row, QString::fromLatin1(c.cell));
    const std::vector<TDupFile> back = RecordsFromList(list);
    // Looks the record up by path because markers stand before it in the result.
    const auto first =
        std::find_if(back.begin(), back.end(), [](const TDupFile& f) { return f.Path == "/d/a"; });
    ASSERT_NE(first, back.end());
    EXPECT_EQ(first->Size, c.size) << c.cell;
  }
}

// The year has 7 bits counted from 1980, so 1980 to 2107 can be stored. One second outside on
// either side gives 0, the value for no time, and does not wrap into another year.
TEST(ListRecords, DayCountsBecomeDosTimesWithinTheirRange) {
  // Goes through the list's own conversion, so the inputs carry the rounding of real day counts,
  // where a second is only about 0.0000116.
  auto day = [](int y, int mo, int d, int h, int mi, int s) {
    return DateTimeToDayCount(QDateTime(QDate(y, mo, d), QTime(h, mi, s)));
  };
  const struct {
    double day_count;
    int32_t expected;
  } kCases[] = {
      {day(1980, 1, 1, 0, 0, 0), Dos(1980, 1, 1, 0, 0, 0)},
      {day(2025, 6, 15, 10, 30, 1), Dos(2025, 6, 15, 10, 30, 0)},  // odd seconds go down
      {day(2107, 12, 31, 23, 59, 59), Dos(2107, 12, 31, 23, 59, 58)},
      {day(1979, 12, 31, 23, 59, 59), 0},
      {day(2108, 1, 1, 0, 0, 0), 0},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(DayCountToDosTime(c.day_count), c.expected) << c.day_count;
  }
}

// Only the last extension of the last path part counts, in any case: the folder in "/x.twl/a" does
// not make "a" a list, and "a.twl.bak" is a .bak file.
TEST(ListOutputKind, ExtensionsDecideTheForm) {
  const struct {
    const char* name;
    std::optional<TListOutputKind> kind;
  } kCases[] = {
      {"/x/a.twl", TListOutputKind::kListFile},
      {"/x/a.CSV", TListOutputKind::kListFile},
      {"/x/a.html", TListOutputKind::kHtml},
      {"/x/a.HtM", TListOutputKind::kHtml},
      {"/x/a.json", TListOutputKind::kJson},
      {"/x/a.txt", std::nullopt},
      {"/x/a", std::nullopt},
      {"/x.twl/a", std::nullopt},
      {"/x/a.twl.bak", std::nullopt},
  };
  for (const auto& c : kCases) EXPECT_EQ(ListOutputKindOf(c.name), c.kind) << c.name;
}

// With nobody to ask, the answer is the most declining button on offer: Cancel before No, No to
// all before Yes, Abort before Retry and Ignore. OK is returned only where it is the sole button.
TEST(StderrMessageBoxes, TheAnswerNeverAgreesToAnything) {
  const struct {
    int32_t flags;
    int answer;
  } kCases[] = {
      {mb::kOk | mb::kIconInformation, mr::kOk},
      {mb::kOk | mb::kCancel, mr::kCancel},
      {mb::kYes | mb::kNo | mb::kIconQuestion, mr::kNo},
      {mb::kYes | mb::kNo | mb::kCancel, mr::kCancel},
      {mb::kYes | mb::kYesToAll | mb::kNoToAll, mr::kNoToAll},
      {mb::kAbort | mb::kRetry | mb::kIgnore, mr::kAbort},
  };
  for (const auto& c : kCases) EXPECT_EQ(SafeMessageBoxAnswer(c.flags), c.answer) << c.flags;

  // A temporary file stands in for stderr so that the printed line can be read back.
  std::FILE* err = std::tmpfile();
  ASSERT_NE(err, nullptr);
  {
    // The host lives in its own block and is gone before the file is read; the file itself stays
    // open and is closed by the test.
    TStderrMessageBoxHost host(err);
    // The cast makes the call through the interface and not the concrete type. The line break in
    // the text must become one blank, so that each message stays on one line.
    EXPECT_EQ(static_cast<TMessageBoxHost&>(host).ShowMessageBox(
                  QStringLiteral("Delete it?\r\nReally?"), QStringLiteral("Twinbane"),
                  mb::kYes | mb::kNo, 0, 0),
              mr::kNo);
    EXPECT_EQ(host.shown(), 1);
  }
  // A stream open for both needs repositioning between writing and reading; this also goes back to
  // the start.
  std::rewind(err);
  char buffer[200] = {};
  ASSERT_NE(std::fgets(buffer, sizeof(buffer), err), nullptr);
  // fgets keeps the line end, so this also proves that the message ends with one. The caption is
  // not part of the output.
  EXPECT_STREQ(buffer, "twinbane-scan: Delete it? Really?\n");
  std::fclose(err);
}

}  // namespace
}  // namespace twinbane
