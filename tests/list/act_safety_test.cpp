// What the file commands do when the disk no longer looks as it did when the list
// was made: every case acts on real files in a temporary folder, changes the disk
// after the list was filled, runs the command as the command line runs it, and
// checks that nothing outside the list changed and no group lost its last copy.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QMap>
#include <QTemporaryDir>
#include <functional>

#include "list/file_operations.h"
#include "list/list_cells.h"
#include "list_fixture.h"
#include "platform/file_attrs.h"
#include "platform/file_ops.h"
#include "support/scripted_message_box.h"
#include "support/temp_home.h"

namespace twinbane {
namespace {

using testing::ReadFile;
using testing::ScriptedMessageBox;
using testing::TempHome;
using testing::WriteFile;

// System calls get the path as UTF-8 bytes. The array is a temporary, so its constData() may be
// used only within the same full expression.
QByteArray Bytes(const QString& path) { return path.toUtf8(); }

// Every entry below a folder (links as links) with what it holds.
QMap<QString, QByteArray> Snapshot(const QString& root) {
  // The map is sorted by path, so two snapshots can be compared directly. Times and permissions
  // are not recorded: a change in them alone goes unnoticed.
  QMap<QString, QByteArray> tree;
  // QDir::System is needed to list links whose target is gone. The walk does not follow links to
  // folders, so nothing is recorded twice through them.
  QDirIterator it(root, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QFileInfo info = it.fileInfo();
    // Links come first because isFile() follows them; a link to a file would otherwise be recorded
    // with the bytes of its target.
    if (info.isSymLink()) {
      tree[path] = "link:" + info.symLinkTarget().toUtf8();
    } else if (info.isFile()) {
      tree[path] = ReadFile(path);
    } else {
      tree[path] = "folder";
    }
  }
  return tree;
}

// Sets access and modification time to the same whole second, and for a link changes the link
// itself and not its target.
void SetTime(const QString& path, time_t seconds) {
  const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
  // A failed ASSERT leaves only this function; the test that called it is marked as failed but
  // runs on.
  ASSERT_EQ(::utimensat(AT_FDCWD, Bytes(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// The members are public because the case functions below are plain lambdas that reach the fixture
// through a reference.
class ActSafetyTest : public testing::ListTest {
 public:
  ActSafetyTest() : ops(list, box) {
    // Each path counts as local, so the results do not depend on where the temporary home lies.
    ops.is_remote = [](const QString&) { return false; };
    // Both folders lie below the home folder, so one snapshot of it also shows a change made
    // outside the listed files.
    root = home.Path() + QStringLiteral("/t");
    outside = home.Path() + QStringLiteral("/elsewhere");
  }

  // The default time gives all copies the same date. Rewriting a file without naming a time also
  // puts the old date back, which several cases need to hide a change from a look at the date.
  QString Make(const QString& path, const QByteArray& content, time_t when = 1'600'000'000) {
    WriteFile(path, content);
    // Writing the file sets its time to now, so the wanted time has to be set afterwards.
    SetTime(path, when);
    return path;
  }
  // One group per list of paths, as a scan hands them over (times and sizes read
  // from the disk); content: the scan compared the bytes.
  void FillFiles(const std::vector<std::vector<QString>>& groups, bool content) {
    std::vector<std::vector<TDupFile>> records;
    for (const auto& group : groups) {
      records.emplace_back();
      for (const QString& path : group) {
        struct stat st {};
        ::lstat(Bytes(path).constData(), &st);
        // Size and time are those on the disk at this moment. A case must change the disk only
        // after this call, or the list would already describe the new state.
        records.back().push_back(
            testing::File(path.toStdString(), st.st_size, 100, 0, PackDosTime(st.st_mtime)));
      }
    }
    Fill(records, content);
  }
  // The folder moves aside and a link to target takes its name.
  void SwapForLink(const QString& folder, const QString& target) {
    // The rename comes first because symlink() fails on a name that exists. The listed files live
    // on under ".old", but their listed paths now lead into target.
    ASSERT_EQ(::rename(Bytes(folder).constData(), Bytes(folder + ".old").constData()), 0);
    ASSERT_EQ(::symlink(Bytes(target).constData(), Bytes(folder).constData()), 0);
  }
  // Gives -1 for a path that is not listed. The row is looked up for each use because a refilled
  // list may hold the file in another row.
  int RowOf(const QString& path) const {
    for (int row = 1; row < list.RowCount(); ++row) {
      if (list.FullPath(row) == path) return row;
    }
    return -1;
  }
  // The path has to be listed, since a -1 from RowOf would be passed on as it is.
  void Check(const QString& path) { list.SetChecked(RowOf(path), true); }
  // Gives null when the report has no outcome for the path, so a test asserts on that before it
  // reads the reason.
  const TFileOutcome* OutcomeOf(const TActReport& report, const QString& path) {
    for (const TFileOutcome& o : report.Outcomes()) {
      if (o.path == path) return &o;
    }
    return nullptr;
  }

  TempHome home;
  ScriptedMessageBox box;
  // Has to stay below box: members are built in the order of their declaration, and ops is given
  // box in the constructor.
  TFileOperations ops;
  QString root;
  QString outside;
};

struct TChangedDiskCase {
  const char* name;
  bool content_compared;  // the scan compared the bytes
  // Makes the files; returns the groups to list, the file to check and the paths
  // that must still hold their bytes afterwards.
  std::function<void(ActSafetyTest&, std::vector<std::vector<QString>>&, QString& checked)> make;
  // Changes the disk after the list was made.
  std::function<void(ActSafetyTest&)> change;
  // The reason for which the checked file must be skipped, the same for deleting, moving to the
  // trash and linking.
  TSkipReason expected;
};

// Runs 12 cases with three commands each, 36 runs in all. In each run the one checked file must be
// refused for exactly the expected reason, and the disk must stay as the case left it.
TEST_F(ActSafetyTest, TheDiskChangedSinceTheScan) {
  const TChangedDiskCase cases[] = {
      {"a folder of the path replaced by a link to elsewhere", true,
       [](ActSafetyTest& t, auto& groups, QString& checked) {
         // A file of the same name waits elsewhere, so after the swap the listed path still opens
         // a file, only a foreign one.
         checked = t.Make(t.root + "/dir/notes.txt", "listed notes");
         groups = {{checked, t.Make(t.root + "/keep/notes.txt", "listed notes")}};
         t.Make(t.outside + "/notes.txt", "someone else's notes, longer");
       },
       [](ActSafetyTest& t) { t.SwapForLink(t.root + "/dir", t.outside); },
       TSkipReason::kLinkInPath},
      {"the same, with a same-sized file of the same time elsewhere", true,
       [](ActSafetyTest& t, auto& groups, QString& checked) {
         // "other things" has 12 bytes, as "listed notes" has, and both files get the default
         // time. Size and date therefore match the list, and the link in the path has to give the
         // change away.
         checked = t.Make(t.root + "/dir/notes.txt", "listed notes");
         groups = {{checked, t.Make(t.root + "/keep/notes.txt", "listed notes")}};
         t.Make(t.outside + "/notes.txt", "other things");
       },
       [](ActSafetyTest& t) { t.SwapForLink(t.root + "/dir", t.outside); },
       TSkipReason::kLinkInPath},
      {"the kept copy rewritten at the same size", true,
       [](ActSafetyTest& t, auto& groups, QString& checked) {
         // Both texts have 17 bytes, so the size stays the same and the new time shows the change.
         // The rewritten file no longer counts as a copy, which makes the checked file the last
         // one.
         checked = t.Make(t.root + "/a/doc.txt", "the original text");
         groups = {{checked, t.Make(t.root + "/b/doc.txt", "the original text")}};
       },
       [](ActSafetyTest& t) { t.Make(t.root + "/b/doc.txt", "another text here", 1'700'000'000); },
       TSkipReason::kLastCopy},
      {"the kept copy rewritten at the same size, its time set back", true,
       [](ActSafetyTest& t, auto& groups, QString& checked) {
         // Here the second Make also sets the old time again, so size and date match the list.
         // Only reading the bytes shows the difference, and it must be noticed although the scan
         // had compared them.
         checked = t.Make(t.root + "/a/doc.txt", "the original text");
         groups = {{checked, t.Make(t.root + "/b/doc.txt", "the original text")}};
       },
       [](ActSafetyTest& t) { t.Make(t.root + "/b/doc.txt", "another text here"); },
       TSkipReason::kDiffers},
      {"the unchecked row reached through a link to the checked file's folder", true,
       [](ActSafetyTest& t, auto& groups, QString& checked) {
         // After the swap both rows lead to the same picture. Removing the checked file would
         // empty the kept row as well, so that row does not count as another copy.
         checked = t.Make(t.root + "/one/pic.jpg", "picture");
         groups = {{checked, t.Make(t.root + "/two/pic.jpg", "picture")}};
       },
       [](ActSafetyTest& t) { t.SwapForLink(t.root + "/two", t.root + "/one"); },
       TSkipReason::kLastCopy},
      {"the checked file grew", true,
       [](ActSafetyTest& t, auto& groups, QString& checked) {
         // The file grows from 4 to 13 bytes while Make keeps its time, so the size alone must be
         // enough for a refusal.
         checked = t.Make(t.root + "/a/log.txt", "line");
         groups = {{checked, t.Make(t.root + "/b/log.txt", "line")}};
       },
       [](ActSafetyTest& t) { t.Make(t.root + "/a/log.txt", "line and more"); },
       TSkipReason::kChanged},
      {"the checked file touched", true,
       [](ActSafetyTest& t, auto& groups, QString& checked) {
         // Bytes and size stay as they were; the new time alone must be enough for a refusal.
         checked = t.Make(t.root + "/a/log.txt", "line");
         groups = {{checked, t.Make(t.root + "/b/log.txt", "line")}};
       },
       [](ActSafetyTest& t) { SetTime(t.root + "/a/log.txt", 1'650'000'000); },
       TSkipReason::kChanged},
      {"another file took the checked file's name", true,
       [](ActSafetyTest& t, auto& groups, QString& checked) {
         // The new file has the same name, bytes, size and time as the listed one, so none of
         // these can tell the two apart.
         checked = t.Make(t.root + "/a/x.bin", "same");
         groups = {{checked, t.Make(t.root + "/b/x.bin", "same")}};
       },
       [](ActSafetyTest& t) {
         // The listed file is renamed and not deleted. While it exists, the file system cannot
         // give its inode number to the new file.
         ASSERT_EQ(::rename(Bytes(t.root + "/a/x.bin").constData(),
                            Bytes(t.root + "/a/x.old").constData()),
                   0);
         t.Make(t.root + "/a/x.bin", "same");
       },
       TSkipReason::kReplaced},
      {"the checked file became a link to the kept copy", true,
       [](ActSafetyTest& t, auto& groups, QString& checked) {
         // Read through the link, the path would still show the expected bytes, so the entry
         // itself has to be examined and not its target.
         checked = t.Make(t.root + "/a/x.bin", "same");
         groups = {{checked, t.Make(t.root + "/b/x.bin", "same")}};
       },
       [](ActSafetyTest& t) {
         ASSERT_EQ(::unlink(Bytes(t.root + "/a/x.bin").constData()), 0);
         ASSERT_EQ(::symlink(Bytes(t.root + "/b/x.bin").constData(),
                             Bytes(t.root + "/a/x.bin").constData()),
                   0);
       },
       TSkipReason::kNotRegular},
      {"the checked file and the kept copy are one file under two names", true,
       [](ActSafetyTest& t, auto& groups, QString& checked) {
         checked = t.Make(t.root + "/a/x.bin", "same");
         // link() does not make missing folders.
         QDir().mkpath(t.root + "/b");
         // A hard link makes two rows out of one file. They always hold equal bytes, yet there is
         // no second copy of the data.
         ASSERT_EQ(::link(Bytes(checked).constData(), Bytes(t.root + "/b/x.bin").constData()), 0);
         groups = {{checked, t.root + "/b/x.bin"}};
       },
       [](ActSafetyTest&) {}, TSkipReason::kSameFile},
      {"names, dates and sizes alike but other bytes (no content compared)", false,
       [](ActSafetyTest& t, auto& groups, QString& checked) {
         // Both texts have 11 bytes, so name, date and size agree. The scan did not compare the
         // contents, which leaves it to the command to read the bytes.
         checked = t.Make(t.root + "/a/report.doc", "first draft");
         groups = {{checked, t.Make(t.root + "/b/report.doc", "final draft")}};
       },
       [](ActSafetyTest&) {}, TSkipReason::kDiffers},
      {"the only other copy is gone", true,
       [](ActSafetyTest& t, auto& groups, QString& checked) {
         checked = t.Make(t.root + "/a/song.ogg", "music");
         groups = {{checked, t.Make(t.root + "/b/song.ogg", "music")}};
       },
       [](ActSafetyTest& t) { ASSERT_EQ(::unlink(Bytes(t.root + "/b/song.ogg").constData()), 0); },
       TSkipReason::kLastCopy},
  };
  for (const TChangedDiskCase& c : cases) {
    for (const TActKind kind : {TActKind::kDelete, TActKind::kTrash, TActKind::kLink}) {
      SCOPED_TRACE(std::string(c.name) + " / " + TActReport::ActionWord(kind).toStdString());
      // The home folder is deleted and made anew, so nothing one run leaves behind, in the trash
      // for instance, can reach the next.
      QDir(home.Path()).removeRecursively();
      QDir().mkpath(home.Path());
      list.ClearList();
      std::vector<std::vector<QString>> groups;
      QString checked;
      // The order matters. The list is filled and the row checked while the disk is still as the
      // scan saw it, then the change follows. The snapshot comes last, so each difference found
      // later is the command's doing.
      c.make(*this, groups, checked);
      FillFiles(groups, c.content_compared);
      Check(checked);
      c.change(*this);
      const QMap<QString, QByteArray> before = Snapshot(home.Path());

      TFileOperations::TActRequest request;
      request.kind = kind;
      const TActReport report = ops.ActOnChecked(request);

      // An ASSERT, since the next line reads the first outcome; a failure here ends the remaining
      // cases too.
      ASSERT_EQ(report.Outcomes().size(), 1u);
      const TFileOutcome& outcome = report.Outcomes()[0];
      EXPECT_EQ(outcome.path, checked);
      EXPECT_EQ(outcome.reason, c.expected);
      EXPECT_EQ(report.DoneCount(), 0);
      // Nothing at all changed on the disk (the trash included).
      EXPECT_EQ(Snapshot(home.Path()), before);
    }
  }
}

TEST_F(ActSafetyTest, SoundFilesAreActedOnAndTheirSpaceCountedOnce) {
  // Three copies checked down to one; a fourth copy with a second hard link frees
  // nothing when removed.
  const QString keep = Make(root + "/keep/a.dat", "0123456789");
  const QString one = Make(root + "/one/a.dat", "0123456789");
  const QString two = Make(root + "/two/a.dat", "0123456789");
  const QString linked = Make(root + "/three/a.dat", "0123456789");
  ASSERT_EQ(::link(Bytes(linked).constData(), Bytes(root + "/three/second-name").constData()), 0);
  // Dry runs leave the files in place, so the same four serve both passes and the real run after
  // them.
  for (const bool content : {true, false}) {
    SCOPED_TRACE(content ? "content compared" : "bytes compared now");
    list.ClearList();
    FillFiles({{keep, one, two, linked}}, content);
    Check(one);
    Check(two);
    Check(linked);
    TFileOperations::TActRequest request;
    request.kind = TActKind::kDelete;
    request.dry_run = true;
    const TActReport dry = ops.ActOnChecked(request);
    EXPECT_EQ(dry.DoneCount(), 3);
    // "one" and "two" free 10 bytes each. "linked" frees none, because its bytes live on under
    // second-name, which makes 20 and not 30.
    EXPECT_EQ(dry.Freed(), 20);
    EXPECT_TRUE(PathExists(one) && PathExists(two) && PathExists(linked));
  }
  // The real run uses the list from the last pass of the loop, with its three check marks still
  // set.
  TFileOperations::TActRequest request;
  request.kind = TActKind::kDelete;
  const TActReport report = ops.ActOnChecked(request);
  EXPECT_EQ(report.DoneCount(), 3);
  EXPECT_EQ(report.Freed(), 20);
  // Still 20 after three runs, so the dry runs were not added to the total.
  EXPECT_EQ(ops.RemovedBytes(), 20);
  EXPECT_FALSE(PathExists(one) || PathExists(two) || PathExists(linked));
  EXPECT_EQ(ReadFile(keep), "0123456789");
  EXPECT_EQ(ReadFile(root + "/three/second-name"), "0123456789");
  EXPECT_EQ(list.CountList().files, 0);  // the group went: one file was left
}

TEST_F(ActSafetyTest, AFullyCheckedGroupKeepsOneFileAndDifferentBytesNeedForce) {
  // All three texts have 9 bytes, and only b and c are equal. The scan is said not to have
  // compared contents, so the command has to find the difference itself.
  const QString a = Make(root + "/a/r.txt", "draft one");
  const QString b = Make(root + "/b/r.txt", "draft two");
  const QString c = Make(root + "/c/r.txt", "draft two");
  FillFiles({{a, b, c}}, false);
  Check(a);
  Check(b);
  Check(c);
  TFileOperations::TActRequest request;
  request.kind = TActKind::kTrash;
  TActReport report = ops.ActOnChecked(request);
  EXPECT_EQ(report.DoneCount(), 0);
  // All three files are refused; the command does not pick one to stay.
  for (const TFileOutcome& o : report.Outcomes()) EXPECT_EQ(o.reason, TSkipReason::kLastCopy);

  list.SetChecked(RowOf(a), false);  // a stays; b and c differ from it
  request.kind = TActKind::kDelete;
  report = ops.ActOnChecked(request);
  EXPECT_EQ(report.DoneCount(), 0);
  ASSERT_NE(OutcomeOf(report, c), nullptr);
  // That c equals b does not help it: b is checked as well, and the file that stays is a.
  EXPECT_EQ(OutcomeOf(report, c)->reason, TSkipReason::kDiffers);
  // This lifts the comparison of bytes, so both checked files go, while the unchecked a remains.
  request.force_different = true;
  report = ops.ActOnChecked(request);
  EXPECT_EQ(report.DoneCount(), 2);
  EXPECT_TRUE(PathExists(a));
  EXPECT_FALSE(PathExists(b) || PathExists(c));
}

TEST_F(ActSafetyTest, AnOverwriteReplacesTheTargetOnlyWhenTheMoveSucceeds) {
  const QString source = Make(root + "/src/movie.mkv", "the listed movie");
  const QString twin = Make(root + "/twin/movie.mkv", "the listed movie");
  const QString target_folder = root + "/target/";
  const QString target = Make(target_folder + "movie.mkv", "a different movie already there");
  // The list is filled before the source is edited, so it holds the old size and time.
  FillFiles({{source, twin}}, true);
  Check(source);
  // The source changes before the move: the move is refused, and the file that
  // was to be overwritten is still there.
  Make(source, "the listed movie, edited", 1'700'000'000);
  // The answers have to be lined up before the command asks: first the folder, then the question
  // about overwriting.
  box.AnswerFolder(target_folder);
  box.Answer(mr::kYes);  // overwrite
  ops.Options().confirm_removal_ro = false;
  ops.CopyOrMoveSelected(kMoveChecked);
  EXPECT_EQ(ReadFile(target), "a different movie already there");
  EXPECT_EQ(ReadFile(source), "the listed movie, edited");
  ASSERT_EQ(box.OutcomeReports().size(), 1u);
  EXPECT_EQ(ops.LastReport().Outcomes()[0].reason, TSkipReason::kChanged);

  // A sound move replaces the target in one step.
  list.ClearList();
  // Make puts back the old bytes and the default time, and the list is filled anew from them, so
  // nothing stands against the move now.
  Make(source, "the listed movie");
  FillFiles({{source, twin}}, true);
  Check(source);
  box.AnswerFolder(target_folder);
  box.Answer(mr::kYes);
  ops.CopyOrMoveSelected(kMoveChecked);
  EXPECT_EQ(ReadFile(target), "the listed movie");
  EXPECT_FALSE(PathExists(source));
}

TEST_F(ActSafetyTest, AMoveToAnotherFileSystemReplacesTheTargetInOneStep) {
  const QString shm = QStringLiteral("/dev/shm");
  struct stat shm_st {
  }, home_st{};
  // rename() cannot cross file systems, so this test says something only if the two folders lie on
  // different devices; otherwise it is skipped.
  if (::stat("/dev/shm", &shm_st) != 0 || ::stat(Bytes(home.Path()).constData(), &home_st) != 0 ||
      shm_st.st_dev == home_st.st_dev)
    GTEST_SKIP() << "/dev/shm is missing or on the temporary folder's own file system";
  // The X's are replaced by random characters, and the folder is removed with its contents when
  // the test ends.
  QTemporaryDir other(shm + QStringLiteral("/twinbane-act-XXXXXX"));
  ASSERT_TRUE(other.isValid());
  const QString source = Make(root + "/src/a.iso", "image bytes");
  const QString twin = Make(root + "/twin/a.iso", "image bytes");
  const QString target = Make(other.path() + "/a.iso", "older image");
  FillFiles({{source, twin}}, true);
  Check(source);
  box.AnswerFolder(other.path());
  box.Answer(mr::kYes);
  ops.Options().confirm_removal_ro = false;
  ops.CopyOrMoveSelected(kMoveChecked);
  EXPECT_EQ(ReadFile(target), "image bytes");
  EXPECT_FALSE(PathExists(source));
  // Hidden entries are listed too, so a temporary file left beside the target would show up even
  // under a dot name.
  EXPECT_EQ(QDir(other.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("a.iso")});
}

TEST_F(ActSafetyTest, ARenameNeverGoesOverAnExistingName) {
  const QString a = Make(root + "/a/one.txt", "one");
  const QString b = Make(root + "/b/one.txt", "one");
  // It lies in the folder of the file to be renamed, so the new name is already in use there. It
  // is not in the list.
  const QString taken = Make(root + "/a/two.txt", "someone's two");
  FillFiles({{a, b}}, true);
  // The rename works on the selected row; no check mark is set.
  list.SelectRow(RowOf(a));
  box.AnswerRename(QStringLiteral("two.txt"));
  ops.RenameCurrent();
  // Both files keep their bytes, and the refusal reaches the user as one report.
  EXPECT_EQ(ReadFile(taken), "someone's two");
  EXPECT_EQ(ReadFile(a), "one");
  ASSERT_EQ(box.OutcomeReports().size(), 1u);
  EXPECT_EQ(ops.LastReport().Outcomes()[0].reason, TSkipReason::kTargetExists);
}

}  // namespace
}  // namespace twinbane
