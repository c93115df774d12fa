/*
 * Checks how a duplicate list is written to list files and read back, from splitting one line into
 * fields up to whole files on disk. The ListFieldTest cases call the parsing and naming helpers
 * directly, while the ListFileTest cases save or load the fixture's list through a TListFile
 * inside a temporary home folder and compare cells as joined strings. Failures go to a scripted
 * message box that records the text shown. The fixture's host is shared state: it holds the recent
 * files and counts pumps, and setting abort_at ahead of that count breaks off a read or write
 * partway.
 */
#include "list/list_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <atomic>
#include <chrono>
#include <thread>

#include "i18n/text_ids.h"
#include "list/html_export.h"
#include "list/list_cells.h"
#include "list_fixture.h"
#include "platform/dirs.h"
#include "support/scripted_message_box.h"
#include "support/temp_home.h"
#include "text/message_box.h"

namespace twinbane {
namespace {

using testing::File;
using testing::ReadFile;
using testing::RowShapes;
using testing::ScriptedMessageBox;
using testing::TempHome;
using testing::WriteFile;

// Columns 0..7 of every row after the caption row.
QStringList Rows(const TDupList& list) {
  // Row 0 is left out so that a loaded list compares equal whether or not ApplyCaptions was called
  // on it. A checked file gives a string such as "+|/old/|a b.txt|1,024|Text|...", and a blank row
  // gives seven bars.
  QStringList rows;
  for (int row = 1; row < list.RowCount(); ++row) {
    QStringList cells;
    for (int col = kColCheck; col <= kColAttr; ++col) cells << list.Cell(col, row);
    rows << cells.join(QLatin1Char('|'));
  }
  return rows;
}

// Switches the default locale for one block. The destructor also runs when an ASSERT returns from
// the test early, so a German locale cannot leak into later tests.
class LocaleScope {
 public:
  // The current default has to be copied into saved_ before setDefault replaces it; the member
  // initializer runs ahead of the constructor body, which gives that order.
  explicit LocaleScope(const QLocale& locale) : saved_(QLocale()) { QLocale::setDefault(locale); }
  ~LocaleScope() { QLocale::setDefault(saved_); }

 private:
  QLocale saved_;
};

// A data line of the current layout: each cell quoted, inner quotes doubled.
QByteArray DataLine(const std::vector<QByteArray>& cells) {
  // Cells that are not given become empty ones, so DataLine({}) is a complete blank row of eight
  // empty quoted fields. Cells past the eighth are dropped.
  QByteArray line;
  for (int col = 0; col < 8; ++col) {
    QByteArray cell = col < static_cast<int>(cells.size()) ? cells[col] : QByteArray();
    line += '"' + cell.replace('"', "\"\"") + "\";";
  }
  return line + "\r\n";
}

// Lets writes of this process grow a file to at most limit bytes; a write beyond
// fails (instead of ending the process) while the object lives.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t limit) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    // The default action of SIGXFSZ ends the process. With the signal ignored, a write past the
    // limit returns an error instead, which is the failure the code under test has to handle.
    saved_handler_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = saved_;
    // Only the soft limit goes down. The hard limit stays as it was, so the destructor may raise
    // the soft limit again without special rights.
    lowered.rlim_cur = limit;
    ok_ = ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
  }
  // The limit is lifted before the old signal handler returns, so there is no moment in which the
  // low limit meets a handler that ends the process.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::signal(SIGXFSZ, saved_handler_);
  }
  // False when the limit could not be set; a test has to check it, because without the limit the
  // write would simply succeed.
  bool ok() const { return ok_; }

 private:
  rlimit saved_{};
  sighandler_t saved_handler_ = SIG_DFL;
  bool ok_ = false;
};

// Ties a TListFile to the list of the base fixture, which is already built when the members here
// are initialized. Since home is declared before file, it is also built first and destroyed last.
class ListFileTest : public testing::ListTest {
 protected:
  ListFileTest() : file(list) {
    // The message tests compare whole texts, so the wording is fixed here. The path takes the
    // place of %s, while the unknown type message gets "!", a line break and the extension added.
    SetText(tid::kNotAListFile, "Unknown list file type");
    SetText(tid::kListFileDamaged, "Cannot read %s");
    SetText(tid::kFileNotWritten, "Cannot write %s");
  }
  QString Path(const char* name) const { return home.Path() + QStringLiteral("/") + name; }
  // Every entry of the home folder except the test's own folders.
  QStringList HomeFiles() const {
    // Hidden entries are included so that a leftover temporary file with a leading dot would be
    // noticed, and sorting by name makes two snapshots comparable.
    return QDir(home.Path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  }

  // A list with quotes and blanks in names, a checked file, a root file and a
  // content match below 100.
  void FillSample() {
    Fill({{File("/data/say \"hi\".txt", 1234567, 97.5, kAttrReadOnly),
           File("/ lead and trail .txt", 1234567, 100)},
          {File("/x/b;c.JPG", 5, 100, kAttrHidden), File("/y/c.jpg", 5), File("/y/noext", 5)}},
         true);
    // Rows 5 and 9 are the second file of each group: the first group has its header on row 3 and
    // files on rows 4 and 5, and the second has its files on rows 8 to 10.
    list.SetChecked(5, true);
    list.SetChecked(9, true);
  }

  TempHome home;
  TListFile file;
  // A reference, not a copy, so it follows the host's list even after a test clears it.
  const QStringList& recent = host.recent_files;
};

TEST(ListFieldTest, FieldsAndUnquoting) {
  struct Case {
    const char* line;
    int n;
    const char* field;
    const char* unquoted;
  };
  // Fields count from 0, and a semicolon inside quotes does not end a field, so field 1 of
  // "a";"b;c";"d"; is "b;c" with its quotes still on. An index past the last field gives an empty
  // string.
  const Case cases[] = {
      {"\"+\";\"/a/\";\"b.txt\";", 0, "\"+\"", "+"},
      {"\"+\";\"/a/\";\"b.txt\";", 2, "\"b.txt\"", "b.txt"},
      {"\"+\";\"/a/\";\"b.txt\";", 3, "", ""},
      {"  \"a\";\"b;c\";\"d\";  ", 1, "\"b;c\"", "b;c"},
      {"\"say \"\"hi\"\"\";\"x\";", 0, "\"say \"\"hi\"\"\"", "say \"hi\""},
      {"\"\";\"\"\"\";", 0, "\"\"", ""},
      {"\"\";\"\"\"\";", 1, "\"\"\"\"", "\""},
      // A last field without its semicolon loses its last character.
      {"\"a\";\"bcd\"", 1, "\"bcd", "bcd"},
      {"\"a\";xyz", 1, "xy", "xy"},
      {"a;b", 5, "", ""},
      {"\" padded \";", 0, "\" padded \"", "padded"},
  };
  for (const Case& c : cases) {
    const QString line = QString::fromUtf8(c.line);
    const QString field = ListFieldOf(line, c.n);
    EXPECT_EQ(field, QString::fromUtf8(c.field)) << c.line << " #" << c.n;
    // Unquote removes the outer quotes, turns each doubled quote into one and also trims blanks
    // that stood inside the quotes, so " padded " becomes padded. UnquoteCell below keeps those
    // blanks, which file names need.
    EXPECT_EQ(Unquote(field), QString::fromUtf8(c.unquoted)) << c.line << " #" << c.n;
    // The one-pass split gives the same fields; only blanks inside quotes survive.
    const QStringList split = SplitListLine(line, 9);
    // The split is asked for nine fields and has to fill up the missing ones with empty strings:
    // the line a;b is looked up at index 5. The condition keeps the index within those nine.
    if (c.n < 9) {
      EXPECT_EQ(split[c.n], UnquoteCell(field)) << c.line << " #" << c.n;
    }
  }
  EXPECT_EQ(UnquoteCell(QStringLiteral("  \" padded \"  ")), QStringLiteral(" padded "));
  EXPECT_EQ(UnquoteCell(QStringLiteral(" x ")), QStringLiteral("x"));
  // The closing semicolon is part of the quoted field, so a line can be built by appending fields
  // without a separator.
  EXPECT_EQ(QuoteField(QStringLiteral("say \"hi\"")), QStringLiteral("\"say \"\"hi\"\"\";"));
}

TEST(ListFieldTest, VersionComparisonAndWrittenVersion) {
  struct Case {
    const char* version;
    bool below_073;
    bool below_081;
  };
  const Case cases[] = {{"0.0.0", true, true},      {"0.7.2.9", true, true},
                        {"0.7.3", false, true},     {"0.7.3.1", false, true},
                        {"0.8.0.1", false, true},   {"0.8.1", false, false},
                        {"0.8.3.405", false, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(ListVersionBelow(QString::fromUtf8(c.version), QStringLiteral("0.7.3")), c.below_073)
        << c.version;
    EXPECT_EQ(ListVersionBelow(QString::fromUtf8(c.version), QStringLiteral("0.8.1")), c.below_081)
        << c.version;
  }
  const QString own = ListFileVersion();
  EXPECT_EQ(own.split(QLatin1Char('.')).size(), 4);
  // If the program's own version counted as below 0.8.1, the files it writes would be read back
  // with an older layout.
  EXPECT_FALSE(ListVersionBelow(own, QStringLiteral("0.8.1")));
}

TEST(ListFieldTest, SaveTargetsFollowTheFilter) {
  struct Case {
    const char* name;
    int filter;
    const char* result;
    TSaveKind kind;
  };
  // Filters 3 and 2 insist on their extension, compared without regard to case, and append it
  // after a different one: list.txt becomes list.txt.csv. Filter 1 keeps an extension that is
  // already there. The last case has a dot in the folder only, which must not count as an
  // extension of the name.
  const Case cases[] = {{"/t/list", 3, "/t/list.html", TSaveKind::kHtml},
                        {"/t/list.HTML", 3, "/t/list.HTML", TSaveKind::kHtml},
                        {"/t/list.txt", 2, "/t/list.txt.csv", TSaveKind::kList},
                        {"/t/list.Csv", 2, "/t/list.Csv", TSaveKind::kList},
                        {"/t/list", 1, "/t/list.twl", TSaveKind::kList},
                        {"/t/list.txt", 1, "/t/list.txt", TSaveKind::kList},
                        {"/t.d/list", 4, "/t.d/list.twl", TSaveKind::kList}};
  for (const Case& c : cases) {
    const TSaveTarget target = SaveTargetForFilter(QString::fromUtf8(c.name), c.filter);
    EXPECT_EQ(target.file_name, QString::fromUtf8(c.result)) << c.name;
    EXPECT_EQ(target.kind, c.kind) << c.name;
  }
}

TEST(ListFieldTest, WindowsBytesAreDecodedAsWindows1252) {
  // Bytes that form valid UTF-8 are read as UTF-8. In the next line E9 is followed by a blank,
  // which UTF-8 does not allow, so the text is read as Windows-1252, where E9 is é and 80 is €. A
  // leading byte order mark is dropped.
  EXPECT_EQ(DecodeListFileBytes("caf\xC3\xA9 \xE2\x82\xAC"), QStringLiteral("café €"));
  EXPECT_EQ(DecodeListFileBytes("caf\xE9 \x80"), QStringLiteral("café €"));
  EXPECT_EQ(DecodeListFileBytes("\xEF\xBB\xBFplain"), QStringLiteral("plain"));
}

TEST_F(ListFileTest, TwlRoundTripKeepsEveryCellInAnyLocale) {
  // German writes a decimal comma, so a date or match value formatted through the default locale
  // would show up as a difference here.
  for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::German, QLocale::Germany)}) {
    LocaleScope scope(locale);
    list.ClearList();
    FillSample();
    const QStringList before = Rows(list);
    const QString path = Path("list.twl");
    ASSERT_TRUE(file.SaveListFile(path, false));

    const QByteArray bytes = ReadFile(path);
    EXPECT_TRUE(bytes.startsWith(QByteArray(TWINBANE_VERSION) + "\r\n"));
    // Splitting at the line feed leaves the carriage return at the end of each piece, which is why
    // the expected lines end in \r.
    const QList<QByteArray> lines = bytes.split('\n');
    // Line 0 is the version; line n is row n.
    EXPECT_EQ(lines[1], QByteArray("\"\";\"\";\"\";\"\";\"\";\"\";\"\";\"\";\r"));
    EXPECT_EQ(lines[3], QByteArray("\"\";\"----- Duplicate File Group -----\";\"\";\"\";\"\";\"\";"
                                   "\"\";\"\";\r"));
    // Row 5 is the checked file in the root folder: its folder cell is a single slash, and the
    // blanks around its name must reach the file untouched.
    EXPECT_TRUE(lines[5].startsWith("\"+\";\"/\";\" lead and trail .txt\";\"1")) << lines[5].data();
    EXPECT_TRUE(lines[4].contains("\"say \"\"hi\"\".txt\";")) << lines[4].data();
    // Dates are stored as days since 1899-12-30. 2025-06-15 is day 45823, and 10:30 is 10.5 / 24 =
    // 0.4375 of a day.
    EXPECT_TRUE(lines[4].contains("\"45823.4375\";")) << lines[4].data();  // "." in any locale

    // Loading into a second list makes sure that the cells come from the file and not from what
    // the first list still holds.
    TDupList loaded;
    TListFile reader(loaded);
    loaded.ApplyCaptions();
    ASSERT_TRUE(reader.LoadListFile(path, false, false));
    EXPECT_EQ(Rows(loaded), before) << locale.name().toStdString();
  }
  // One entry for the save in each of the two passes, although the path is the same. The loads ran
  // on a list that was not connected to the host and added nothing.
  EXPECT_EQ(recent.size(), 2);
}

TEST_F(ListFileTest, CsvDatesAreReadableAndComeBack) {
  for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::German, QLocale::Germany),
                                QLocale(QLocale::English, QLocale::UnitedStates)}) {
    LocaleScope scope(locale);
    list.ClearList();
    FillSample();
    const QString path = Path("list.csv");
    ASSERT_TRUE(file.SaveListFile(path, false));
    const QString text = QString::fromUtf8(ReadFile(path));
    // The CSV shows the date as the locale writes it, so the same locale has to be in force for
    // the save, this expected text and the load.
    const QString shown = DateTimeDisplayText(QDateTime(QDate(2025, 6, 15), QTime(10, 30)));
    EXPECT_TRUE(text.contains(QLatin1Char('"') + shown + QStringLiteral("\";")))
        << shown.toStdString();

    TDupList loaded;
    TListFile reader(loaded);
    ASSERT_TRUE(reader.LoadListFile(path, false, false));
    EXPECT_EQ(Rows(loaded), Rows(list)) << locale.name().toStdString();
  }
}

TEST_F(ListFileTest, OlderLayoutsAreRead) {
  // The old file must contain the date as the current locale displays it, so the text is built at
  // run time rather than written out.
  const QString shown = DateTimeDisplayText(QDateTime(QDate(2006, 12, 23), QTime(21, 44, 38)));
  // 0.7.3 up to 0.8.1: check, full path, size, type, date text, match, attributes.
  const QByteArray v080 =
      "0.8.0.1\r\n"
      "\"\";\"\";\"\";\"\";\"\";\"\";\"\";\"\";\r\n"
      "\"\";\"----- Duplicate File Group -----\";\"\";\"\";\"\";\"\";\"\";\"\";\r\n"
      "\"+\";\"/old/a b.txt\";\"1,024\";\"Text\";\"" +
      shown.toUtf8() +
      "\";\"99.5\";\"Read-only\";\"\";\r\n"
      "\"\";\"/a.txt\";\"1,024\";\"Text\";\"garbage\";\"\";\"\";\"\";\r\n"
      "\"\";\"\";\"\";\"\";\"\";\"\";\"\";\"\";\r\n";
  // Before 0.7.3 there is no version line and no check field; this one has what a
  // list from a Windows machine has besides its folders (which are not absolute here):
  // Windows-1252 bytes, a European date and LF line ends.
  const QByteArray oldest =
      "\"\";\"\";\"\";\"\";\"\";\"\";\n"
      "\"----- Duplicate File Group -----\";\"\";\"\";\"\";\"\";\"\";\n"
      "\"/Daten/Caf\xE9.doc\";\"12\";\"Word\";\"23.12.2006 21:44:38\";"
      "\"\";\"Archive\";\n"
      "\"/Caf\xE9.doc\";\"12\";\"Word\";\"23.12.2006\";\"\";\"\";\n"
      "\"\";\"\";\"\";\"\";\"\";\"\";\n";
  // 2006-12-23 21:44:38 and 0:00 as day counts.
  const QString day = QStringLiteral("39074.9059953704");
  // A date without a time is read as the start of that day, a whole number with no fraction.
  const QString midnight = QStringLiteral("39074");
  struct Case {
    const char* name;
    QByteArray bytes;
    QStringList rows;
  };
  // The older layouts hold one full path, which is split after its last slash: "/old/a b.txt"
  // becomes "/old/" and "a b.txt". The date text "garbage" gives an empty cell, not a failed load.
  // Both files end in one blank line, and loading adds a second blank row.
  const Case cases[] = {
      {"v080.twl",
       v080,
       {"|||||||", "|----- Duplicate File Group -----||||||",
        "+|/old/|a b.txt|1,024|Text|" + day + "|99.5|Read-only", "|/|a.txt|1,024|Text|||",
        "|||||||", "|||||||"}},
      {"oldest.twl",
       oldest,
       {"|||||||", "|----- Duplicate File Group -----||||||",
        "|/Daten/|Café.doc|12|Word|" + day + "||Archive", "|/|Café.doc|12|Word|" + midnight + "||",
        "|||||||", "|||||||"}},
  };
  // Both files are loaded into the same list, so the second result also shows that nothing of the
  // first remains.
  for (const Case& c : cases) {
    const QString path = WriteFile(Path(c.name), c.bytes);
    ASSERT_TRUE(file.LoadListFile(path, false, false)) << c.name;
    EXPECT_EQ(Rows(list), c.rows) << c.name;
  }
}

TEST_F(ListFileTest, WrongExtensionAndUnreadableFileAreReportedAndChangeNothing) {
  FillSample();
  const QStringList before = Rows(list);
  ScriptedMessageBox box;
  box.Answers({mr::kOk, mr::kOk});
  // The content starts with a well-formed version line, so only the extension can be the reason
  // for the refusal.
  WriteFile(Path("x.txt"), "0.9.0.1\r\n");
  EXPECT_FALSE(box.Report(file.LoadListFile(Path("x.txt"), false, true)));
  EXPECT_FALSE(box.Report(file.LoadListFile(Path("missing.twl"), false, true)));
  ASSERT_EQ(box.Calls().size(), 2u);
  EXPECT_EQ(box.Calls()[0].text, QStringLiteral("Unknown list file type!\r\n.txt"));
  EXPECT_EQ(box.Calls()[1].text, QStringLiteral("Cannot read ") + Path("missing.twl"));
  EXPECT_EQ(box.Calls()[1].flags, mb::kOk | mb::kIconInformation);
  // Both failures have to come before the list is touched.
  EXPECT_EQ(Rows(list), before);
  EXPECT_TRUE(recent.isEmpty());
}

TEST_F(ListFileTest, LoadsTellTheWindowOfRecentFilesAndTheListPage) {
  FillSample();
  const QString good = Path("good.twl");
  // The second argument marks an autosave, which also keeps this path out of the recent files
  // before the cases start.
  ASSERT_TRUE(file.SaveListFile(good, true));  // as the autosave file: not a recent file
  WriteFile(Path("bad.txt"), "0.9.0.1\r\n");
  struct Case {
    const char* name;
    bool autosave;
    bool show_list;
    bool recent;
    bool page;
  } cases[] = {
      {"good.twl", false, true, true, true},
      {"good.twl", false, false, true, false},
      {"good.twl", true, false, false, false},
      {"bad.txt", false, true, false, false},
  };
  // A recent entry needs a load that succeeds and is not an autosave; the list page needs one that
  // succeeds with show_list set. Both records are reset for each case because the host keeps them
  // across loads.
  for (const Case& c : cases) {
    host.recent_files.clear();
    host.list_page_shown = 0;
    const TResult result = file.LoadListFile(Path(c.name), c.autosave, c.show_list);
    // The conversion to std::string makes this a comparison of characters; two plain char pointers
    // would be compared by address.
    EXPECT_EQ(result.Ok(), c.name == std::string("good.twl")) << c.name;
    EXPECT_EQ(recent, c.recent ? QStringList{Path(c.name)} : QStringList{})
        << c.name << c.autosave << c.show_list;
    EXPECT_EQ(host.list_page_shown, c.page ? 1 : 0) << c.name << c.autosave << c.show_list;
  }
}

TEST_F(ListFileTest, WriteErrorAndAbortedWrite) {
  FillSample();
  ScriptedMessageBox box;
  box.Answer(mr::kOk);
  // The parent folder does not exist, so the file cannot be created.
  const QString unwritable = Path("no/such/folder/list.twl");
  EXPECT_FALSE(box.Report(file.SaveListFile(unwritable, false)));
  ASSERT_EQ(box.Calls().size(), 1u);
  EXPECT_EQ(box.Calls()[0].text, QStringLiteral("Cannot write ") + unwritable);

  // The break is set relative to the pumps counted so far, because filling the list and the failed
  // save may already have used some.
  host.abort_at = host.pumps + 3;
  EXPECT_FALSE(file.SaveListFile(Path("aborted.twl"), false));
  // A save that is broken off must not leave a partial file under the target name, nor add it to
  // the recent files.
  EXPECT_FALSE(QFile::exists(Path("aborted.twl")));
  EXPECT_TRUE(recent.isEmpty());
}

TEST_F(ListFileTest, AbortedReadEmptiesTheList) {
  FillSample();
  ASSERT_TRUE(file.SaveListFile(Path("l.twl"), false));
  host.abort_at = host.pumps + 3;
  EXPECT_FALSE(file.LoadListFile(Path("l.twl"), false, false));
  // Unlike a damaged file, which leaves the old list in place, a read broken off by the user ends
  // with a list that has no groups.
  EXPECT_EQ(RowShapes(list), (QStringList{"", ""}));
  EXPECT_EQ(recent.size(), 1);  // the save only
}

TEST_F(ListFileTest, TruncationStopsReadingAfter32000Rows) {
  // 12000 groups of two files: 48002 data lines.
  QByteArray bytes = "0.9.0.1\r\n\"\";\"\";\"\";\"\";\"\";\"\";\"\";\"\";\r\n";
  // Each group takes four lines: a header, two files and a blank line.
  for (int g = 0; g < 12000; ++g) {
    bytes += "\"\";\"----- Duplicate File Group -----\";\"\";\"\";\"\";\"\";\"\";\"\";\r\n";
    for (int f = 0; f < 2; ++f) {
      bytes += "\"\";\"/d" + QByteArray::number(f) + "/\";\"f" + QByteArray::number(g) +
               "\";\"1\";\"\";\"\";\"\";\"\";\r\n";
    }
    bytes += "\"\";\"\";\"\";\"\";\"\";\"\";\"\";\"\";\r\n";
  }
  const QString path = WriteFile(Path("big.twl"), bytes);
  for (bool truncate : {false, true}) {
    list.Options().truncate32000 = truncate;
    ASSERT_TRUE(file.LoadListFile(path, true, false));
    const int rows = list.RowCount();
    if (!truncate) {
      // The caption row, the leading blank row, 12000 groups of four rows and one blank row added
      // at the end make 48003.
      EXPECT_EQ(rows, 1 + 1 + 12000 * 4 + 1);
      continue;
    }
    // The limit can fall anywhere within a group, so the exact count is left open by a few rows.
    // What must hold is the shape of the end: two blank rows, and before them no header left
    // without files.
    EXPECT_LE(rows, 32003);
    EXPECT_GE(rows, 32000);
    EXPECT_TRUE(list.FullPath(rows - 1).isEmpty());
    EXPECT_TRUE(list.FullPath(rows - 2).isEmpty());
    EXPECT_FALSE(list.IsGroupHeaderRow(rows - 3));
  }
  EXPECT_TRUE(recent.isEmpty());  // autosave loads are not recent files
}

TEST_F(ListFileTest, SaveCommandWritesWhatTheFilterSays) {
  FillSample();
  ASSERT_TRUE(SaveWithFilter(file, list, Path("list"), 3, THtmlColors{}));
  EXPECT_TRUE(ReadFile(Path("list.html")).startsWith("<!DOCTYPE HTML"));
  ASSERT_TRUE(SaveWithFilter(file, list, Path("list.txt"), 2, THtmlColors{}));
  EXPECT_TRUE(ReadFile(Path("list.txt.csv")).startsWith(TWINBANE_VERSION "\r\n"));
  // The CSV extension was appended, so nothing may appear under the name that was typed. The HTML
  // page does not become a recent file; only the list file does.
  EXPECT_FALSE(QFile::exists(Path("list.txt")));
  EXPECT_EQ(recent, QStringList{Path("list.txt.csv")});
}

TEST_F(ListFileTest, AutosaveWritesReadsAndDeletes) {
  const QString autosave = TListFile::AutosavePath();
  // Makes sure that the autosave path lies inside the temporary home before anything is written or
  // deleted there.
  EXPECT_TRUE(autosave.startsWith(home.DataHome()));
  FillSample();
  const QStringList before = Rows(list);
  file.SaveAutosave();
  ASSERT_TRUE(QFile::exists(autosave));

  TDupList restored;
  TListFile restored_file(restored);
  // The first argument is the row to make current again, checked two lines below.
  ASSERT_TRUE(restored_file.LoadAutosave(5, 3));
  EXPECT_EQ(Rows(restored), before);
  EXPECT_EQ(restored.CurrentRow(), 5);

  // An empty list makes SaveAutosave delete the file, so the list is emptied first with the option
  // off to show that the option blocks deleting as well as writing.
  file.SetAutosave(false);
  list.ClearList();
  file.SaveAutosave();
  EXPECT_TRUE(QFile::exists(autosave));  // the option is off: nothing happens
  file.SetAutosave(true);
  file.SaveAutosave();
  EXPECT_FALSE(QFile::exists(autosave));
  EXPECT_TRUE(recent.isEmpty());
}

// A quoted cell may run over several lines, so the reader cannot split the file at line ends
// first. The names hold a lone line feed, a carriage return with line feed, quotes and a
// semicolon, and one consists of just a line feed.
TEST_F(ListFileTest, NamesWithLineEndsQuotesAndSemicolonsSurviveSaveAndLoad) {
  Fill({{File("/data/two\nlines.txt", 10), File("/data/cr\r\nlf \"q\";.txt", 10),
         File("/data/line\nfolder/\"\n", 10)},
        {File("/e/plain", 7), File("/e/\n", 7)}});
  list.SetChecked(5, true);
  for (const char* name : {"names.twl", "names.csv"}) {
    const QStringList before = Rows(list);
    ASSERT_TRUE(file.SaveListFile(Path(name), false)) << name;
    TDupList loaded;
    TListFile reader(loaded);
    loaded.ApplyCaptions();
    ASSERT_TRUE(reader.LoadListFile(Path(name), false, false)) << name;
    EXPECT_EQ(Rows(loaded), before) << name;
    EXPECT_EQ(loaded.FullPath(4), QStringLiteral("/data/two\nlines.txt")) << name;
  }
}

TEST_F(ListFileTest, DamagedFilesAreReportedAndKeepTheList) {
  // Every case built on head starts with a good row, so a loader that filled the list while still
  // reading would be caught by the comparison with the old rows.
  const QByteArray head = "0.9.0.1\r\n" + DataLine({}) +
                          DataLine({"", "----- Duplicate File Group -----"}) +
                          DataLine({"", "/y/", "good.txt", "1"});
  // The length has to be given because a plain C string would end at the NUL: keep is 4 bytes, the
  // NUL 1 and -not-this.txt 13, which makes 18.
  const QByteArray nul_in_name = DataLine({"", "/y/", QByteArray("keep\0-not-this.txt", 18)});
  const QByteArray nul_in_folder = DataLine({"", QByteArray("/y\0/", 4), "a.txt"});
  struct Case {
    const char* name;
    QByteArray bytes;
  };
  const Case cases[] = {
      {"nul in name", head + nul_in_name + DataLine({})},
      {"nul in folder", head + nul_in_folder + DataLine({})},
      {"empty name", head + DataLine({"+", "/y/", "", "1"}) + DataLine({})},
      {"cut in a name", head + "\"\";\"/y/\";\"a."},
      {"cut in the size", head + "\"\";\"/y/\";\"a.txt\";\"12"},
      {"quote left open in the middle", head + "\"\";\"/y/\";\"a.txt;\r\n" + DataLine({})},
      {"older layout, nul in path",
       "0.8.0.1\r\n\"\";\"/y/" + QByteArray("a\0b", 3) + "\";\"1\";\"\";\"\";\"\";\"\";\"\";\r\n"},
      {"oldest layout, cut", "\"/y/a.txt\";\"1\";\"\";\"\";\"\";\"\";\r\n\"/y/b.txt"},
  };
  FillSample();
  const QStringList before = Rows(list);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedMessageBox box;
    box.Answer(mr::kOk);
    const QString path = WriteFile(Path("damaged.twl"), c.bytes);
    EXPECT_FALSE(box.Report(file.LoadListFile(path, false, true)));
    ASSERT_EQ(box.Calls().size(), 1u);
    EXPECT_EQ(box.Calls()[0].text, QStringLiteral("Cannot read ") + path);
    EXPECT_EQ(Rows(list), before);
  }
  EXPECT_TRUE(recent.isEmpty());
  // The same file without its damaged line loads.
  const QString path = WriteFile(Path("good.twl"), head + DataLine({}));
  // Shows that the shared head is accepted by itself, so the cases above failed because of their
  // damaged lines.
  ASSERT_TRUE(file.LoadListFile(path, false, false));
  EXPECT_EQ(list.FullPath(3), QStringLiteral("/y/good.txt"));
}

TEST_F(ListFileTest, AFileRowWithoutAnAbsoluteFolderMakesTheListDamaged) {
  // Such a row would name a file below whatever folder the program runs in, and a
  // command on it would act there.
  const QByteArray head = "0.9.0.1\r\n" + DataLine({}) +
                          DataLine({"", "----- Duplicate File Group -----"}) +
                          DataLine({"", "/y/", "good.txt", "1"});
  // Puts one row with the given folder between a good group start and a closing blank row, so the
  // folder is the only thing that differs between these cases.
  auto with_row = [&head](const QByteArray& folder) {
    return head + DataLine({"", folder, "victim.txt", "1"}) + DataLine({});
  };
  struct Case {
    const char* name;
    QByteArray bytes;
    bool loads;
  };
  // The case that loads has to stay last: it replaces the list, and the refused cases compare the
  // list with the rows saved before the loop. The group header in head has text in its folder cell
  // as well and is still accepted.
  const Case cases[] = {
      {"relative folder", with_row("sub/"), false},
      {"folder from here", with_row("./x/"), false},
      {"folder from above", with_row("../x/"), false},
      {"no folder, a name", with_row(""), false},
      {"a Windows folder", with_row("C:\\x\\"), false},
      {"older layout, relative path",
       "0.8.0.1\r\n\"\";\"sub/victim.txt\";\"1\";\"\";\"\";\"\";\"\";\"\";\r\n", false},
      {"absolute folder", with_row("/x/"), true},
  };
  FillSample();
  const QStringList before = Rows(list);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedMessageBox box;
    box.Answer(mr::kOk);
    const QString path = WriteFile(Path("rows.twl"), c.bytes);
    EXPECT_EQ(box.Report(file.LoadListFile(path, false, true)), c.loads);
    if (c.loads) {
      EXPECT_TRUE(box.Calls().empty());
      // The good file is on row 3 (blank row, header, file), so the added one is on row 4.
      EXPECT_EQ(list.FullPath(4), QStringLiteral("/x/victim.txt"));
      continue;
    }
    ASSERT_EQ(box.Calls().size(), 1u);
    EXPECT_EQ(box.Calls()[0].text, QStringLiteral("Cannot read ") + path);
    EXPECT_EQ(Rows(list), before);
  }
}

TEST_F(ListFileTest, LoadingAnOlderLayoutReplacesEveryRow) {
  // A previous list whose first rows are checked file rows (the list is read as
  // it is; a list edited by hand may start with anything).
  for (int row = 1; row <= 3; ++row) {
    // Grows the list only when the row does not exist yet; max keeps it from being cut shorter.
    list.ResizeRows(std::max(list.RowCount(), row + 1), false);
    list.SetListCell(kColFolder, row, QStringLiteral("/previous/"));
    list.SetListCell(kColName, row, QStringLiteral("old%1").arg(row));
    list.SetListCell(kColSize, row, QStringLiteral("9"));
    list.SetChecked(row, true);
  }
  struct Case {
    const char* name;
    QByteArray bytes;
    QStringList rows;
  };
  // The first file starts with a file row, which lands on row 1, where a checked row was before.
  // Loading fills up to two blank rows at the end: the first file brings one of them, the second
  // none.
  const Case cases[] = {
      {"v080.twl",
       "0.8.0.1\r\n\"\";\"/n/a.txt\";\"\";\"\";\"\";\"\";\"\";\"\";\r\n"
       "\"\";\"\";\"\";\"\";\"\";\"\";\"\";\"\";\r\n",
       {"|/n/|a.txt|||||", "|||||||", "|||||||"}},
      {"oldest.twl",
       "\"\";\"\";\"\";\"\";\"\";\"\";\r\n\"/n/b.txt\";\"\";\"\";\"\";\"\";\"\";\r\n",
       {"|||||||", "|/n/|b.txt|||||", "|||||||", "|||||||"}},
  };
  for (const Case& c : cases) {
    const QString path = WriteFile(Path(c.name), c.bytes);
    ASSERT_TRUE(file.LoadListFile(path, false, false)) << c.name;
    EXPECT_EQ(Rows(list), c.rows) << c.name;
    // A check mark left over from the previous list would make a file count as chosen that the
    // loaded list does not mark.
    EXPECT_EQ(list.CountChecked().files, 0) << c.name;
  }
}

TEST_F(ListFileTest, OnlyRegularFilesOfAListsSizeAreRead) {
  FillSample();
  const QStringList before = Rows(list);
  const QString fifo = Path("pipe.twl");
  // Opening a pipe for reading normally waits until someone opens it for writing, so a loader that
  // opened it without care would hang.
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  // Reading from this device never reaches an end, and the link gives it a name with an accepted
  // extension.
  const QString zero = Path("zero.twl");
  ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
  const QString folder = Path("folder.twl");
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString huge = Path("huge.twl");
  {
    QFile sparse(huge);
    ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
    // One byte above the limit, so the size alone has to lead to the refusal.
    ASSERT_TRUE(sparse.resize(kMaxListFileBytes + 1));  // sparse: no data written
  }
  // A reader that waits for a writer on the pipe is freed after a while, so that
  // the test ends either way.
  std::atomic<bool> done{false};
  std::thread unblock([&] {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // With O_NONBLOCK the open fails at once if nobody is reading the pipe, so this thread cannot
    // get stuck itself. If a reader is waiting, opening and closing the pipe gives it an end of
    // file.
    const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
  });
  for (const QString& path : {fifo, zero, folder, huge}) {
    SCOPED_TRACE(path.toStdString());
    ScriptedMessageBox box;
    box.Answer(mr::kOk);
    // Starts out filled to show that a failed read empties the buffer instead of leaving old bytes
    // in it.
    QByteArray bytes = "not empty";
    EXPECT_FALSE(ReadListFileBytes(path, &bytes));
    EXPECT_TRUE(bytes.isEmpty());
    EXPECT_FALSE(box.Report(file.LoadListFile(path, false, false)));
    ASSERT_EQ(box.Calls().size(), 1u);
    EXPECT_EQ(box.Calls()[0].text, QStringLiteral("Cannot read ") + path);
    EXPECT_EQ(Rows(list), before);
  }
  // Has to be set before the join, or the test would wait for the full ten seconds.
  done = true;
  unblock.join();
  // A link to a list file is read like the file.
  ASSERT_TRUE(file.SaveListFile(Path("real.twl"), false));
  // What counts is the file a link leads to: the link to the device was refused above, this one is
  // accepted.
  ASSERT_TRUE(QFile::link(Path("real.twl"), Path("link.twl")));
  TDupList loaded;
  TListFile reader(loaded);
  ASSERT_TRUE(reader.LoadListFile(Path("link.twl"), false, false));
  EXPECT_EQ(Rows(loaded), before);
}

// A list file or page that cannot be written in full leaves the file it was to
// replace as it was (a broken-off page is still written, without its closing
// lines, as the export says).
TEST_F(ListFileTest, AFailedWriteLeavesThePreviousFile) {
  // Enough rows that the writers write more than once and pump many times.
  std::vector<std::vector<TDupFile>> groups;
  // Even a blank list line takes 8 * 3 + 2 = 26 bytes, so 4000 groups of at least three rows need
  // over 300000 bytes, far more than the 64 KiB allowed below.
  for (int g = 0; g < 4000; ++g) {
    const std::string n = std::to_string(g);
    groups.push_back({File("/a/" + n + ".dat", g + 1), File("/b/" + n + ".dat", g + 1)});
  }
  Fill(groups);
  enum class Failure { kFullDisk, kBreakButton };
  struct Case {
    const char* name;
    Failure failure;
  };
  const Case cases[] = {
      {"l.twl", Failure::kFullDisk},    {"l.csv", Failure::kFullDisk},
      {"l.html", Failure::kFullDisk},   {"l.twl", Failure::kBreakButton},
      {"l.csv", Failure::kBreakButton},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.failure == Failure::kFullDisk ? " disk" : " break"));
    const QString path = WriteFile(Path(c.name), "previous content");
    // Taken after the old file is written, so that file belongs to the snapshot and only an
    // additional one shows up as a difference.
    const QStringList files = HomeFiles();
    const bool html = QString::fromUtf8(c.name).endsWith(QStringLiteral(".html"));
    auto save = [&] {
      return html ? ExportHtml(list, path, QStringLiteral("Exporting"), THtmlColors{})
                  : file.SaveListFile(path, false);
    };
    ScriptedMessageBox box;
    if (c.failure == Failure::kFullDisk) {
      box.Answer(mr::kOk);
      // The limit ends with this block, so the complete save further down is not held back by it.
      FileSizeLimit limit(64 * 1024);
      ASSERT_TRUE(limit.ok());
      EXPECT_FALSE(box.Report(save()));
    } else {
      // Far enough in that writing is under way, so the break has to undo work already done.
      host.abort_at = host.pumps + 1000;
      EXPECT_FALSE(box.Report(save()));
      host.abort_at = 0;
    }
    EXPECT_EQ(ReadFile(path), QByteArray("previous content"));
    EXPECT_EQ(HomeFiles(), files);  // no temporary file left behind
    // A full disk is reported to the user; a break the user asked for is not.
    ASSERT_EQ(box.Calls().size(), c.failure == Failure::kFullDisk ? 1u : 0u);
    if (!box.Calls().empty()) {
      EXPECT_EQ(box.Calls()[0].text, QStringLiteral("Cannot write ") + path);
    }
    // Written in full, the new content replaces the old with the same permissions.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    ASSERT_TRUE(save());
    EXPECT_NE(ReadFile(path), QByteArray("previous content"));
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // st_mode also holds the file type; the mask leaves the permission and special bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(HomeFiles(), files);
  }
}

}  // namespace
}  // namespace twinbane
