// twinbane-scan --load LIST --act: the real program acting on the checked files of a
// list file in a temporary folder.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "list/dup_list.h"
#include "list/list_file.h"
#include "platform/file_ops.h"
#include "scanner_process.h"
#include "support/temp_home.h"

namespace twinbane {
namespace {

using testing::ReadFile;
using testing::RunScannerProgram;
using testing::ScannerRun;
using testing::TempHome;
using testing::WriteFile;

// Each test gets its own temporary tree: Put creates files with known bytes and times, MakeList
// turns a scan of data/ into a list file, and the test then runs the program on that list.
class ActCliTest : public ::testing::Test {
 protected:
  // Writes bytes to rel below the tree and returns the full path, which tests later compare with
  // paths in the program's output.
  QString Put(const QString& rel, const QByteArray& bytes) {
    const QString path = WriteFile(tree_.path() + "/" + rel, bytes);
    // Access and modification time are the same fixed second for each file, so "time" as a
    // criterion matches between files written at different moments.
    const timespec times[2] = {{1'700'000'000, 0}, {1'700'000'000, 0}};
    ::utimensat(AT_FDCWD, path.toUtf8().constData(), times, 0);
    return path;
  }
  // Scans the tree with the given criteria into a list file and checks the files
  // named.
  QString MakeList(const QString& criteria, const QStringList& checked) {
    // The list lies beside data/, not in it, so the scan does not pick it up.
    const QString list_path = tree_.path() + "/list.twl";
    const ScannerRun r = RunScannerProgram(
        {"-q", "--no-settings", "-c", criteria, "-o", list_path, tree_.path() + "/data"});
    // EXPECT rather than ASSERT: a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_EQ(r.exit_code, 0) << r.err.toStdString();
    TDupList list;
    TListFile file(list);
    EXPECT_TRUE(file.LoadListFile(list_path, false, false));
    // Paths are compared as exact text, and a name in checked that the scan did not list is passed
    // over silently; it shows up only in the test's later counts.
    for (int row = 1; row < list.RowCount(); ++row) {
      if (checked.contains(list.FullPath(row))) list.SetChecked(row, true);
    }
    EXPECT_TRUE(file.SaveListFile(list_path, false));
    return list_path;
  }
  QJsonObject Json(const ScannerRun& r) { return QJsonDocument::fromJson(r.out).object(); }

  TempHome home_;
  QTemporaryDir tree_;
};

// The criteria leave out content, so the two notes.txt form a group although their bytes differ.
// That gives the run one true duplicate to act on and one file to refuse.
TEST_F(ActCliTest, ActsOnSoundFilesSkipsTheRestAndSaysWhy) {
  const QString keep = Put("data/a/photo.jpg", "picture bytes");
  const QString dup = Put("data/b/photo.jpg", "picture bytes");
  const QString draft = Put("data/a/notes.txt", "draft one");
  Put("data/b/notes.txt", "draft two");  // same name, size and time, other bytes
  const QString list = MakeList("name,time,size", {dup, draft});

  // A dry run checks everything and changes nothing.
  const ScannerRun dry = RunScannerProgram(
      {"--no-settings", "--load", list, "--act", "delete", "--dry-run", "--format", "json"});
  // The dry run already reports the skipped draft through exit code 1, just as the real run does.
  EXPECT_EQ(dry.exit_code, 1) << dry.err.toStdString();
  EXPECT_TRUE(PathExists(dup) && PathExists(draft));
  // Only dup counts: "picture bytes" is 13 bytes, and the 9 bytes of the skipped draft are not
  // added.
  EXPECT_EQ(Json(dry)["freed"].toInt(), 13);

  const ScannerRun r =
      RunScannerProgram({"--no-settings", "--load", list, "--act", "delete", "--format", "json"});
  EXPECT_EQ(r.exit_code, 1);  // one file was skipped
  const QJsonObject json = Json(r);
  // Fatal, because the lines below index into the array.
  ASSERT_EQ(json["done"].toArray().size(), 1) << r.out.toStdString();
  EXPECT_EQ(json["done"][0]["path"].toString(), dup);
  EXPECT_EQ(json["done"][0]["action"].toString(), "delete");
  EXPECT_EQ(json["done"][0]["freed"].toInt(), 13);
  ASSERT_EQ(json["skipped"].toArray().size(), 1);
  EXPECT_EQ(json["skipped"][0]["path"].toString(), draft);
  EXPECT_EQ(json["skipped"][0]["reason"].toString(), "differs");
  EXPECT_EQ(json["freed"].toInt(), 13);
  EXPECT_FALSE(PathExists(dup));
  EXPECT_EQ(ReadFile(keep), "picture bytes");
  EXPECT_EQ(ReadFile(draft), "draft one");

  // Asked for, different bytes go too; the text form is one line per file.
  const ScannerRun forced = RunScannerProgram(
      {"-q", "--no-settings", "--load", list, "--act", "trash", "--force-different"});
  // The list file on disk still has both files checked, so the second run meets dup again and
  // reports it as missing.
  EXPECT_EQ(forced.exit_code, 1);  // dup is gone already
  // "draft one" is 9 bytes, the number at the end of the line.
  EXPECT_TRUE(forced.out.contains(("trash " + draft + " 9\n").toUtf8()))
      << forced.out.toStdString();
  EXPECT_TRUE(forced.out.contains(("skipped " + dup + ": missing\n").toUtf8()));
  EXPECT_FALSE(PathExists(draft));
}

// The target folder holds a file with the duplicate's name, so copy and move must both refuse.
// Both leave dup in place, which lets the same list serve the link run at the end.
TEST_F(ActCliTest, LinksCopiesAndMovesNeverOverwrite) {
  const QString keep = Put("data/a/song.ogg", "music");
  const QString dup = Put("data/b/song.ogg", "music");
  const QString list = MakeList("size,content", {dup});
  QDir().mkpath(tree_.path() + "/to");
  const QString taken = Put("to/song.ogg", "someone else's song");
  for (const char* action : {"copy", "move"}) {
    const ScannerRun r = RunScannerProgram(
        {"-q", "--no-settings", "--load", list, "--act", action, "--to", tree_.path() + "/to"});
    EXPECT_EQ(r.exit_code, 1) << action;
    EXPECT_TRUE(r.out.contains(": target-exists\n")) << r.out.toStdString();
    EXPECT_EQ(ReadFile(taken), "someone else's song");
    // A refused move must also leave its source where it was.
    EXPECT_EQ(ReadFile(dup), "music");
  }
  const ScannerRun linked =
      RunScannerProgram({"-q", "--no-settings", "--load", list, "--act", "link"});
  EXPECT_EQ(linked.exit_code, 0) << linked.out.toStdString() << linked.err.toStdString();
  // dup still exists as a name but now leads to the kept file.
  EXPECT_EQ(ResolveShortcut(dup), keep);
}

// Exit code 2 stands for a command line that is refused, unlike 1, which the tests above get when
// files were skipped. The list exists but is empty, and serves in the last case as a path that is
// a file.
TEST_F(ActCliTest, UsageErrors) {
  const QString list = Put("l.twl", "");
  const QStringList bad[] = {
      {"--act", "delete", tree_.path()},                    // no list
      {"--load", list, "--act", "shred"},                   // unknown action
      {"--load", list, "--act", "move"},                    // no --to
      {"--load", list, "--act", "delete", "--to", "/tmp"},  // --to without move or copy
      {"--load", list, "--dry-run"},                        // --dry-run without --act
      {"--load", list, "--act", "copy", "--to", list},      // --to is not a folder
  };
  for (const QStringList& args : bad) {
    const ScannerRun r = RunScannerProgram(args);
    EXPECT_EQ(r.exit_code, 2) << args.join(' ').toStdString() << r.err.toStdString();
  }
}

}  // namespace
}  // namespace twinbane
