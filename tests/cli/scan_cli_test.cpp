// twinbane-scan as a user runs it: the built program on temporary trees.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <set>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "list/dup_list.h"
#include "list/list_file.h"
#include "scanner_process.h"
#include "support/temp_home.h"

namespace twinbane {
namespace {

using ::testing::HasSubstr;
using twinbane::testing::CatchesSignal;
using twinbane::testing::RunScannerProgram;
using twinbane::testing::ScannerProgram;
using twinbane::testing::ScannerRun;
using twinbane::testing::TempHome;
using twinbane::testing::WriteFile;

using Group = std::multiset<std::string>;  // a path printed twice shows twice
using Groups = std::multiset<Group>;

// Groups of the text output, paths made relative to root; also the groups in the
// order printed.
Groups ParseGroups(const QByteArray& out, const QString& root,
                   std::vector<std::vector<std::string>>* ordered = nullptr) {
  Groups groups;
  std::vector<std::string> current;
  const std::string prefix = (root + "/").toStdString();
  auto close = [&] {
    if (current.empty()) return;
    groups.insert(Group(current.begin(), current.end()));
    if (ordered) ordered->push_back(current);
    current.clear();
  };
  for (const QByteArray& line : out.split('\n')) {
    if (line.isEmpty()) {
      close();
      continue;
    }
    std::string path = line.toStdString();
    if (path.compare(0, prefix.size(), prefix) == 0) path = path.substr(prefix.size());
    current.push_back(path);
  }
  close();
  return groups;
}

void SetTime(const QString& path, time_t when) {
  timespec times[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

class ScanCliTest : public ::testing::Test {
 protected:
  QString Root() const { return tree_.path(); }
  QString Put(const QString& rel, const QByteArray& bytes, time_t when = 1700000000) {
    const QString path = WriteFile(Root() + "/" + rel, bytes);
    SetTime(path, when);
    return path;
  }

  // A tree with every kind of pair the criteria tell apart.
  void MakeMixedTree() {
    const QByteArray same(3000, 'a');
    QByteArray end_differs = same;
    end_differs[2999] = 'b';
    Put("one/report.txt", same);
    Put("two/Report.TXT", same);                       // same name in other case
    Put("three/report.txt", same, 1700000100);         // same name, other time
    Put("four/copy of report.doc", same, 1600000000);  // other name, same content
    Put("four/end.bin", end_differs);                  // same size, differs at the end
    Put("five/small.txt", "12345");
    Put("six/small.txt", "67890");  // same name, time, size; other content
    Put("five/empty.log", "");
    Put("six/empty.log", "");
    ASSERT_EQ(::symlink(QFile::encodeName(Root() + "/one/report.txt").constData(),
                        QFile::encodeName(Root() + "/six/link.txt").constData()),
              0);
  }

  TempHome home_;
  QTemporaryDir tree_;
};

TEST_F(ScanCliTest, CriteriaAndFiltersDecideTheGroups) {
  MakeMixedTree();
  const struct {
    QStringList args;
    Groups expected;
  } kCases[] = {
      // The program defaults: name, time and size; names compare without case.
      {{}, {{"one/report.txt", "two/Report.TXT"}, {"five/small.txt", "six/small.txt"}}},
      {{"--criteria", "size,content", "--no-quick"},
       {{"one/report.txt", "two/Report.TXT", "three/report.txt", "four/copy of report.doc"}}},
      {{"--criteria", "size,content", "--no-quick", "--keep-empty"},
       {{"one/report.txt", "two/Report.TXT", "three/report.txt", "four/copy of report.doc"},
        {"five/empty.log", "six/empty.log"}}},
      // 2999 of 3000 bytes agree: 99.97 %.
      {{"--criteria=size,content", "--match", "99.9"},
       {{"one/report.txt", "two/Report.TXT", "three/report.txt", "four/copy of report.doc",
         "four/end.bin"}}},
      {{"-c", "name", "--include", "*.txt"},
       {{"one/report.txt", "two/Report.TXT", "three/report.txt"},
        {"five/small.txt", "six/small.txt"}}},
      {{"-c", "name", "--exclude", "small*"},
       {{"one/report.txt", "two/Report.TXT", "three/report.txt"}}},
      {{"-c", "name", "--exclude-dir", Root() + "/three", "--exclude-dir", Root() + "/six"},
       {{"one/report.txt", "two/Report.TXT"}}},
      // Without its subfolders: only the folder's own files are skipped.
      {{"-c", "name", "--exclude-dir", Root() + "|NoSubfolders", "--exclude-dir", Root() + "/six"},
       {{"one/report.txt", "two/Report.TXT", "three/report.txt"}}},
      {{"-c", "size", "--min-size", "6", "--max-size", "3K"},
       {{"one/report.txt", "two/Report.TXT", "three/report.txt", "four/copy of report.doc",
         "four/end.bin"}}},
      {{"-c", "size", "--max-size", "5"}, {{"five/small.txt", "six/small.txt"}}},
      // A link to a file adds its target once, never the link as a second copy.
      {{"-c", "size,content", "--follow-links", "--include", "*.txt"},
       {{"one/report.txt", "two/Report.TXT", "three/report.txt"}}},
  };
  for (const auto& c : kCases) {
    QStringList args = c.args;
    args << QStringLiteral("--quiet") << Root();
    const ScannerRun r = RunScannerProgram(args);
    ASSERT_FALSE(r.crashed) << args.join(' ').toStdString();
    EXPECT_EQ(r.exit_code, 0) << args.join(' ').toStdString() << r.err.toStdString();
    EXPECT_EQ(ParseGroups(r.out, Root()), c.expected) << args.join(' ').toStdString();
  }
}

// Content digests are kept in the cache folder between runs unless --no-cache says
// no; the groups are the same either way.
TEST_F(ScanCliTest, NoCacheNeitherUsesNorMakesTheHashCache) {
  MakeMixedTree();
  const QString database = home_.CacheHome() + "/twinbane/hashes.sqlite";
  const QStringList args = {"-q", "-c", "size,content", "--no-quick"};
  const ScannerRun off = RunScannerProgram(QStringList(args) << "--no-cache" << Root());
  ASSERT_FALSE(off.crashed);
  EXPECT_EQ(off.exit_code, 0) << off.err.toStdString();
  EXPECT_FALSE(QFile::exists(database));
  const ScannerRun on = RunScannerProgram(QStringList(args) << Root());
  ASSERT_FALSE(on.crashed);
  EXPECT_EQ(on.exit_code, 0) << on.err.toStdString();
  EXPECT_TRUE(QFile::exists(database));
  const Groups expected = {
      {"one/report.txt", "two/Report.TXT", "three/report.txt", "four/copy of report.doc"}};
  EXPECT_EQ(ParseGroups(off.out, Root()), expected);
  EXPECT_EQ(ParseGroups(on.out, Root()), expected);
}

TEST_F(ScanCliTest, GroupsComeInTheScanOrderAndRelativePathsWork) {
  // Size order: the 2-byte group before the 3-byte group, whatever the names.
  Put("b/zz", "xy");
  Put("a/zz", "xy");
  Put("c/aa", "abc");
  Put("d/aa", "abc");
  QProcess p;
  p.setWorkingDirectory(Root());
  p.start(ScannerProgram(), {"-q", "-c", "size,content", "b", "./a/", "c", "d"});
  ASSERT_TRUE(p.waitForFinished(60000));
  EXPECT_EQ(p.exitCode(), 0);
  std::vector<std::vector<std::string>> ordered;
  ParseGroups(p.readAllStandardOutput(), Root(), &ordered);
  ASSERT_EQ(ordered.size(), 2u);
  EXPECT_THAT(ordered[0], ::testing::UnorderedElementsAre("b/zz", "a/zz"));
  EXPECT_THAT(ordered[1], ::testing::UnorderedElementsAre("c/aa", "d/aa"));
}

TEST_F(ScanCliTest, JsonHasSizesTimesMatchesAndSurvivesBadNames) {
  const QByteArray content(100, 'z');
  Put("x/good \"name\".dat", content);
  // A name in Latin-1, not UTF-8: the bytes must come back exactly.
  const QByteArray bad_name = QByteArray(QFile::encodeName(Root())) + "/y/caf\xe9.dat";
  QDir().mkpath(Root() + "/y");
  {
    const int fd = ::open(bad_name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, content.constData(), content.size()), content.size());
    ::close(fd);
  }
  const ScannerRun r = RunScannerProgram({"-q", "-c", "size,content", "--format", "json", Root()});
  ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(r.out, &error);
  ASSERT_EQ(error.error, QJsonParseError::NoError) << r.out.toStdString();
  EXPECT_FALSE(doc["interrupted"].toBool());
  const QJsonArray groups = doc["groups"].toArray();
  ASSERT_EQ(groups.size(), 1);
  const QJsonArray files = groups[0].toObject()["files"].toArray();
  ASSERT_EQ(files.size(), 2);
  std::multiset<std::string> paths;
  for (const QJsonValue& v : files) {
    const QJsonObject f = v.toObject();
    EXPECT_EQ(f["size"].toInt(), 100);
    EXPECT_DOUBLE_EQ(f["match"].toDouble(), 100);
    EXPECT_EQ(f["time"].toString().size(), 19) << f["time"].toString().toStdString();
    if (f.contains("path_base64")) {
      paths.insert(QByteArray::fromBase64(f["path_base64"].toString().toLatin1()).toStdString());
    } else {
      paths.insert(f["path"].toString().toStdString());
    }
  }
  EXPECT_EQ(paths, (std::multiset<std::string>{(Root() + "/x/good \"name\".dat").toStdString(),
                                               bad_name.toStdString()}));
  // Qt cannot name it when the temporary folder is removed.
  ::unlink(bad_name.constData());
}

// More files of one size than the content pass keeps open at once, each content
// twice and once more with its last byte changed: only the exact copies may pair up,
// however the pass reopens files for their later blocks.
TEST_F(ScanCliTest, ContentGroupsStayExactInLargeSameSizeGroups) {
  constexpr int kContents = 150;
  constexpr int kSize = 3 * 4096 + 100;
  Groups expected;
  for (int c = 0; c < kContents; ++c) {
    QByteArray bytes(kSize, '\0');
    uint32_t x = 2463534242u + static_cast<uint32_t>(c) * 7919u;
    for (char& b : bytes) {
      x ^= x << 13;
      x ^= x >> 17;
      x ^= x << 5;
      b = static_cast<char>(x);
    }
    const QString a = QStringLiteral("d%1/copy%2").arg(c % 7).arg(c);
    const QString b = QStringLiteral("e%1/again%2").arg(c % 5).arg(c);
    Put(a, bytes);
    Put(b, bytes);
    bytes[kSize - 1] = static_cast<char>(bytes[kSize - 1] ^ 1);
    Put(QStringLiteral("f%1/end%2").arg(c % 3).arg(c), bytes);
    expected.insert({a.toStdString(), b.toStdString()});
  }
  // The full comparison: every file against every group leader.
  const ScannerRun r = RunScannerProgram({"-q", "-c", "size,content", "--no-quick", Root()});
  ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
  EXPECT_EQ(ParseGroups(r.out, Root()), expected);
}

TEST_F(ScanCliTest, SettingsFileGivesTheCriteriaAndOptionsChangeThem) {
  // The same content under two names and times: only a content scan pairs them.
  Put("a/first.dat", QByteArray(500, 'q'), 1600000000);
  Put("b/second.dat", QByteArray(500, 'q'), 1700000000);
  const QString tws = Root() + "/content.tws";
  WriteFile(tws,
            "REGEDIT4\r\n\r\n"
            "[HKEY_CURRENT_USER\\Software\\ZU\\Twinbane\\Settings\\Temp\\Options]\r\n"
            "\"SameName\"=dword:00000000\r\n"
            "\"SameTime\"=dword:00000000\r\n"
            "\"SameContent\"=dword:00000001\r\n\r\n");
  const QString tree = Root() + "/a";
  const Groups pair = {{"a/first.dat", "b/second.dat"}};

  const ScannerRun plain = RunScannerProgram({"-q", Root()});
  EXPECT_EQ(ParseGroups(plain.out, Root()), Groups{});
  const ScannerRun stored = RunScannerProgram({"-q", "--settings", tws, Root()});
  EXPECT_EQ(stored.exit_code, 0) << stored.err.toStdString();
  EXPECT_EQ(ParseGroups(stored.out, Root()), pair);
  // Options given after the file win; --no-settings goes back to the defaults.
  const ScannerRun changed = RunScannerProgram({"-q", "--settings", tws, "--criteria", "name", Root()});
  EXPECT_EQ(ParseGroups(changed.out, Root()), Groups{});
  const ScannerRun reset = RunScannerProgram({"-q", "--settings", tws, "--no-settings", Root()});
  EXPECT_EQ(ParseGroups(reset.out, Root()), Groups{});

  const ScannerRun printed =
      RunScannerProgram({"--settings", tws, "--print-settings", "--min-size=7", tree});
  EXPECT_EQ(printed.exit_code, 0);
  const std::string text = printed.out.toStdString();
  EXPECT_THAT(text, HasSubstr("SameContent=true\n"));
  EXPECT_THAT(text, HasSubstr("SameName=false\n"));
  EXPECT_THAT(text, HasSubstr("MoreBytes=7\n"));
  EXPECT_THAT(text, HasSubstr("Roots[0]=" + tree.toStdString() + "\n"));
  EXPECT_THAT(text, ::testing::Not(HasSubstr("first.dat")));

  const ScannerRun missing = RunScannerProgram({"--settings", Root() + "/none.tws", Root()});
  EXPECT_EQ(missing.exit_code, 2);
  EXPECT_THAT(missing.err.toStdString(), HasSubstr("none.tws"));
}

TEST_F(ScanCliTest, ListFileHoldsTheSameGroupsForTheProgramToOpen) {
  MakeMixedTree();
  for (const char* name : {"out.twl", "out.csv"}) {
    const QString list_path = Root() + "/" + name;
    const QStringList args = {"-q",
                              "-c",
                              "size,content",
                              "--no-quick",
                              Root() + "/one",
                              Root() + "/two",
                              Root() + "/three",
                              Root() + "/four",
                              Root() + "/five"};
    const ScannerRun r = RunScannerProgram(args);
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
    const Groups printed = ParseGroups(r.out, Root());
    ASSERT_FALSE(printed.empty());
    // With -o the groups go to the file instead.
    const ScannerRun saved = RunScannerProgram(QStringList{"-o", list_path} + args);
    ASSERT_EQ(saved.exit_code, 0) << saved.err.toStdString();
    EXPECT_TRUE(saved.out.isEmpty());

    TDupList list;
    TListFile file(list);
    ASSERT_TRUE(file.LoadListFile(list_path, false, false)) << name;
    Groups loaded;
    TGroupBounds group;
    for (int from = 0; list.NextGroup(from, &group); from = group.separator) {
      Group paths;
      for (int row = group.FirstFile(); row <= group.LastFile(); ++row) {
        paths.insert(list.FullPath(row).mid(Root().size() + 1).toStdString());
      }
      loaded.insert(paths);
    }
    EXPECT_EQ(loaded, printed) << name;
  }
  // A list file that cannot be written fails the run.
  const ScannerRun bad = RunScannerProgram({"-q", "-o", Root() + "/no/such/folder/x.twl", Root()});
  EXPECT_EQ(bad.exit_code, 1);
  EXPECT_FALSE(bad.err.isEmpty());
}

TEST_F(ScanCliTest, AFileReachedTwiceIsNeverItsOwnDuplicate) {
  // real/ holds one pair of equal files (a hard link is a second name, so a pair too)
  // and one file of its own; alias is a link to real, la a link to real/a.txt.
  Put("real/a.txt", "alone");
  Put("real/b.txt", "paired");
  ASSERT_EQ(::link(QFile::encodeName(Root() + "/real/b.txt").constData(),
                   QFile::encodeName(Root() + "/real/h.txt").constData()),
            0);
  ASSERT_TRUE(QFile::link(Root() + "/real", Root() + "/alias"));
  ASSERT_TRUE(QFile::link(Root() + "/real/a.txt", Root() + "/real/la"));
  ASSERT_TRUE(QFile::link(Root() + "/real/a.txt", Root() + "/la"));
  Put("copy/a.txt", "alone");
  const QString r = Root();
  const Groups hard_pair = {{"real/b.txt", "real/h.txt"}};
  const struct {
    QStringList args;
    Groups expected;
    const char* warns;  // a skipped link named on stderr
  } kCases[] = {
      {{"--follow-links", r + "/alias"}, hard_pair, nullptr},
      {{"--follow-links", r + "/alias", r + "/real"}, hard_pair, nullptr},
      {{r + "/real/a.txt", r + "/alias/a.txt", r + "/real/../real/a.txt"}, {}, nullptr},
      {{"--follow-links", r + "/la", r + "/real/a.txt"}, {}, nullptr},
      {{"--follow-links", r + "/la", r + "/copy/a.txt"}, {{"real/a.txt", "copy/a.txt"}}, nullptr},
      {{r + "/alias/b.txt", r + "/real/h.txt"}, {{"alias/b.txt", "real/h.txt"}}, nullptr},
      // A named link that is not followed is said to be skipped.
      {{r + "/alias"}, {}, "alias' is a symbolic link and was skipped"},
      {{r + "/la", r + "/real/b.txt"}, {}, "la' is a symbolic link and was skipped"},
      // Named files ignore "--no-subfolders", which concerns folders.
      {{"--no-subfolders", r + "/real/b.txt", r + "/real/h.txt"}, hard_pair, nullptr},
  };
  for (const auto& c : kCases) {
    QStringList args = c.args;
    args << QStringLiteral("-q") << QStringLiteral("-c") << QStringLiteral("size,content");
    const ScannerRun run = RunScannerProgram(args);
    const std::string what = args.join(' ').toStdString();
    ASSERT_FALSE(run.crashed) << what;
    EXPECT_EQ(run.exit_code, 0) << what << run.err.toStdString();
    EXPECT_EQ(ParseGroups(run.out, Root()), c.expected) << what;
    if (c.warns) {
      EXPECT_THAT(run.err.toStdString(), HasSubstr(c.warns)) << what;
    } else {
      EXPECT_THAT(run.err.toStdString(), ::testing::Not(HasSubstr("symbolic link"))) << what;
    }
  }
}

TEST_F(ScanCliTest, ExitCodesAndUsageMessages) {
  Put("a/one", "1");
  Put("b/two", "22");
  const ScannerRun none = RunScannerProgram({"-q", Root()});
  EXPECT_EQ(none.exit_code, 0);
  EXPECT_TRUE(none.out.isEmpty());

  const ScannerRun help = RunScannerProgram({"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_THAT(help.out.toStdString(), HasSubstr("Usage: twinbane-scan"));
  const ScannerRun version = RunScannerProgram({"--version"});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_THAT(version.out.toStdString(), HasSubstr(TWINBANE_VERSION));

  const struct {
    QStringList args;
    const char* says;
  } kBad[] = {
      {{}, "no folder"},
      {{"--frobnicate", "/tmp"}, "--frobnicate"},
      {{"--criteria", "size,smell", "/tmp"}, "smell"},
      {{"--match"}, "needs a value"},
      {{"/nonexistent/folder/for/sure"}, "/nonexistent/folder/for/sure"},
  };
  for (const auto& c : kBad) {
    const ScannerRun r = RunScannerProgram(c.args);
    EXPECT_EQ(r.exit_code, 2) << c.args.join(' ').toStdString();
    EXPECT_THAT(r.err.toStdString(), HasSubstr(c.says));
    EXPECT_THAT(r.err.toStdString(), HasSubstr("--help"));
    EXPECT_TRUE(r.out.isEmpty());
  }
}

TEST_F(ScanCliTest, InterruptStopsTheScanWithExitCodeOne) {
  // Many small files, and two sparse files of 1 TiB that agree everywhere: no
  // content comparison can finish them before the interrupt.
  for (int i = 0; i < 3000; ++i) {
    Put(QStringLiteral("many/%1/f%2.txt").arg(i % 30).arg(i), QByteArray::number(i % 700));
  }
  for (const char* name : {"/big/a.img", "/big/b.img"}) {
    QDir().mkpath(Root() + "/big");
    QFile f(Root() + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(qint64(1) << 40));
  }
  for (const QString& format : {QStringLiteral("text"), QStringLiteral("json")}) {
    QProcess p;
    p.start(ScannerProgram(), {"-q", "-c", "size,content", "--format", format, Root()});
    ASSERT_TRUE(p.waitForStarted(10000));
    for (int i = 0; i < 1000 && !CatchesSignal(p.processId(), SIGINT); ++i) QThread::msleep(10);
    ASSERT_TRUE(CatchesSignal(p.processId(), SIGINT));
    QThread::msleep(300);
    ::kill(static_cast<pid_t>(p.processId()), SIGINT);
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 1);
    const QByteArray out = p.readAllStandardOutput();
    EXPECT_FALSE(out.contains("a.img")) << out.toStdString();
    if (format == QStringLiteral("json")) {
      const QJsonDocument doc = QJsonDocument::fromJson(out);
      EXPECT_TRUE(doc["interrupted"].toBool()) << out.toStdString();
    }
  }
}

}  // namespace
}  // namespace twinbane
