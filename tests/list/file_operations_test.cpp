/*
 * Runs the delete, copy, move, rename and replace-by-link commands of the duplicate list on real
 * files in a temporary home. A test creates files, fills the list from their paths, selects or
 * checks rows and queues the answers before it gives the command, because the command asks its
 * questions while it runs. Afterwards the files on disk, the rows left in the list and the
 * questions shown are compared with what the answers allow. The scripted box keeps its calls for
 * as long as it lives, so steps that share a box count from the calls already made or look at the
 * last one.
 */
#include "list/file_operations.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>

#include "i18n/text_ids.h"
#include "list/list_cells.h"
#include "list_fixture.h"
#include "platform/file_attrs.h"
#include "platform/file_ops.h"
#include "support/scripted_message_box.h"
#include "support/temp_home.h"
#include "text/message_box.h"
#include "text/number_texts.h"

namespace twinbane {
namespace {

using testing::ReadFile;
using testing::ScriptedMessageBox;
using testing::TempHome;
using testing::WriteFile;

// Flags of a question about a single file. In a run over checked files the expectations add
// Cancel, "Yes to all" and "No to all" to this value.
constexpr int32_t kQuestion = mb::kYes | mb::kNo | mb::kIconWarning;  // 608

// Row numbers in the tests follow from the list's layout: row 0 has the captions, rows 1 and 2 are
// empty, row 3 is the first group's header and row 4 its first file. A group takes a header, its
// files and one separator, so after a first group of two files the second header is on row 7 and
// its first file on row 8.
class FileOperationsTest : public testing::ListTest {
 protected:
  FileOperationsTest() : ops(list, box) {
    // Some of these texts stand without their end mark, which the operations add: "%s is missing"
    // is shown with "!", and "Uncheck one" with ".". An expectation that quotes a whole message
    // therefore has more characters than the entry here.
    const std::pair<int, const char*> texts[] = {
        {tid::kPluralEnding, "s"},
        {tid::kConfirmTrashFile, "Move %s to the trash?"},
        {tid::kConfirmDeleteFile, "Delete %s for good?"},
        {tid::kConfirmRemovalCaption, "Confirm"},
        {tid::kItemReadOnly, "It is read-only."},
        {tid::kFilesRemovedSummary, "%s file%s removed, %s bytes (%s)"},
        {tid::kConfirmTrashEmptyFolder, "Move empty folder %s to the trash?"},
        {tid::kConfirmDeleteEmptyFolder, "Delete empty folder %s?"},
        {tid::kFolderNotEmpty, "Folder %s is not empty"},
        {tid::kFolderContains, "It holds"},
        {tid::kConfirmTrashFolder, "Move folder %s to the trash?"},
        {tid::kConfirmDeleteFolder, "Delete folder %s?"},
        {tid::kDeleteCheckedCaption, "Delete checked"},
        {tid::kNothingRemoved, "Nothing was removed"},
        {tid::kWholeGroupChecked, "All files of a group are checked"},
        {tid::kUncheckOneOfGroup, "Uncheck one"},
        {tid::kConfirmDeleteChecked, "Delete the checked files?"},
        {tid::kFileExists, "%s exists"},
        {tid::kConfirmOverwrite, "Overwrite it?"},
        {tid::kFileReadOnly, "%s is read-only"},
        {tid::kFileAlreadyInFolder, "%s is the file itself"},
        {tid::kFileMissing, "%s is missing"},
        {tid::kSaveAsButton, "Use"},
        {tid::kRenameButton, "Rename"},
        {tid::kCopyFileCaption, "Copy"},
        {tid::kMoveFileCaption, "Move"},
        {tid::kCopyCheckedCaption, "Copy checked"},
        {tid::kChooseCopyCheckedFolder, "Copy checked to"},
        {tid::kMoveCheckedCaption, "Move checked"},
        {tid::kCopyFailed, "Cannot copy %s"},
        {tid::kMoveFailed, "Cannot move %s"},
        {tid::kCurrentFileChecked, "The current file is checked"},
        {tid::kReplaceWithLinksCaption, "Links"},
        {tid::kConfirmReplaceWithLinks, "Replace the checked files by links?"},
        {tid::kNothingReplaced, "Nothing replaced"},
        {tid::kFilesReplaced, "%s replaced"},
        {tid::kSameFileThroughLink, "%s is the current file"},
    };
    for (const auto& [id, text] : texts) SetText(id, QString::fromUtf8(text));
    // The prefix is read at each call, so a test can turn a folder remote after the fixture is
    // built. The check for an empty prefix is needed because startsWith() is true for an empty
    // string, which would make every path remote.
    ops.is_remote = [this](const QString& path) {
      return !remote_prefix.isEmpty() && path.startsWith(remote_prefix);
    };
    // Stands in for the lookup of type names and puts the file's name into the result, so that the
    // rename test can tell that the type was asked for again with the new name.
    ops.type_name = [](const QString& path) { return QStringLiteral("type:") + NameOf(path); };
  }

  // An empty argument gives the work folder itself, with its final slash. One test uses that to
  // remove the files of the previous case.
  QString At(const QString& relative) const {
    return home.Path() + QStringLiteral("/w/") + relative;
  }
  // The default content is 4 bytes long, and the deletion summary "1 file removed, 4 bytes"
  // depends on it. Returns the full path, which is also what RowOf() and Check() take.
  QString Make(const QString& relative, const QByteArray& content = "data") {
    return WriteFile(At(relative), content);
  }
  // One group per list of paths, files as they are on disk.
  void FillFiles(const std::vector<std::vector<QString>>& groups) {
    // The files should exist by now, since size and time are read from the disk. Tests about
    // missing files remove them after this call, so that the list has a row for a file that is
    // gone.
    std::vector<std::vector<TDupFile>> records;
    for (const auto& group : groups) {
      records.emplace_back();
      for (const QString& path : group) {
        // lstat() gives a link's own time instead of its target's. The structure starts zeroed, so
        // a path that cannot be read gets time 0 and not a random value.
        struct stat st {};
        ::lstat(path.toUtf8().constData(), &st);
        records.back().push_back(
            testing::File(path.toStdString(), FileSizeOf(path), 100, 0, PackDosTime(st.st_mtime)));
      }
    }
    Fill(records);
  }
  // Starts at row 1 because row 0 has captions instead of a file. The result is looked up anew
  // after a command, as rows move up when a group above them collapses; -1 means that the path is
  // no longer listed.
  int RowOf(const QString& path) const {
    for (int row = 1; row < list.RowCount(); ++row) {
      if (list.FullPath(row) == path) return row;
    }
    return -1;
  }
  // The path has to be in the list: RowOf() would otherwise pass -1 on as the row.
  void Check(const QString& path) { list.SetChecked(RowOf(path), true); }
  // Looks into the trash of the fixture's own home; tests with a fresh home look there instead.
  // Folders and dot names are not listed, and QDir::System adds links whose target is gone.
  QStringList Trashed() const {
    return QDir(home.DataHome() + QStringLiteral("/Trash/files"))
        .entryList(QDir::Files | QDir::System);
  }
  QString Caption(int i) const { return box.Calls()[i].text; }

  // The order matters: ops is built from box, so box has to be declared before it, and is then
  // also destroyed after it.
  TempHome home;
  ScriptedMessageBox box;
  TFileOperations ops;
  QString remote_prefix;
};

// The group had two files, so removing one leaves a single file, which is no duplicate any more.
// The whole group goes from the list, while the other file stays on disk.
TEST_F(FileOperationsTest, DeleteToTrashDropsTheGroupAndKeepsTheOtherFile) {
  const QString a = Make(QStringLiteral("a/x.txt"), "12345");
  const QString b = Make(QStringLiteral("b/x.txt"), "12345");
  FillFiles({{a, b}});
  list.SelectRow(RowOf(a));
  box.Answer(mr::kYes);
  ops.DeleteCurrent(false);

  ASSERT_EQ(box.Calls().size(), 1u);
  EXPECT_EQ(box.Calls()[0].text, QStringLiteral("Move ") + a + QStringLiteral(" to the trash?"));
  EXPECT_EQ(box.Calls()[0].caption, QStringLiteral("Confirm"));
  EXPECT_EQ(box.Calls()[0].flags, kQuestion);
  EXPECT_EQ(box.Calls()[0].focus_button, mb::kNo);
  EXPECT_FALSE(PathExists(a));
  EXPECT_TRUE(PathExists(b));
  EXPECT_EQ(Trashed(), QStringList{QStringLiteral("x.txt")});
  EXPECT_TRUE(QFile::exists(home.DataHome() + QStringLiteral("/Trash/info/x.txt.trashinfo")));
  // With no group left, the two leading empty rows and one row at the end remain.
  EXPECT_EQ(testing::RowShapes(list), (QStringList{"", "", ""}));
  EXPECT_EQ(ops.RemovedFiles(), 1);
  EXPECT_EQ(ops.RemovedBytes(), 5);
  // The emptied folder went too, without a question (it held no files).
  EXPECT_FALSE(PathExists(At(QStringLiteral("a"))));
}

// Three conditions each make a deletion permanent by themselves: a remote path, the shift argument
// and removal mode 1. Only the first case, which has none of them, may reach the trash, and the
// wording of the question has to agree with what happens to the file.
TEST_F(FileOperationsTest, RemoteAndShiftDeletionsArePermanent) {
  struct Case {
    bool remote;
    bool shift;
    int removal_mode;
    bool trashed;
  } cases[] = {{false, false, 0, true},
               {true, false, 0, false},
               {false, true, 0, false},
               {false, false, 1, false}};
  for (const Case& c : cases) {
    TempHome fresh;
    const QString file = WriteFile(fresh.Path() + QStringLiteral("/d/f.bin"), "x");
    const QString other = WriteFile(fresh.Path() + QStringLiteral("/e/f.bin"), "x");
    list.ClearList();
    FillFiles({{file, other}});
    list.SelectRow(RowOf(file));
    // The prefix is the whole fresh home, so both files count as remote. A null string makes them
    // local again for the next case.
    remote_prefix = c.remote ? fresh.Path() : QString();
    ops.Options().removal_mode = c.removal_mode;
    box.Answer(mr::kYes);
    // The box is shared by the four cases, so this count is the index of the first question the
    // coming command asks.
    const size_t calls = box.Calls().size();
    ops.DeleteCurrent(c.shift);
    EXPECT_FALSE(PathExists(file));
    const bool in_trash = QFile::exists(fresh.DataHome() + QStringLiteral("/Trash/files/f.bin"));
    EXPECT_EQ(in_trash, c.trashed) << c.remote << c.shift << c.removal_mode;
    EXPECT_EQ(box.Calls()[calls].text.startsWith(QStringLiteral("Delete ")), !c.trashed);
  }
}

// After the file is gone, B is empty, and once B is gone, A is empty too. The climb goes from the
// inner folder outwards and ends at the first No. The folder "top" still has "keep" in it and is
// not a candidate.
TEST_F(FileOperationsTest, EmptiedFoldersAreRemovedUpTheTree) {
  struct Case {
    bool confirm_containing_files;
    std::vector<int> answers;  // after the file question: folder questions
    bool b_gone;
    // In the third case Yes removes B and No keeps A. In the last one No keeps B, so A is not
    // empty and no second folder question is expected. With confirm_containing_files on, both
    // folders go without a question.
    bool a_gone;
  } cases[] = {
      {true, {}, true, true},
      {false, {mr::kYes, mr::kYes}, true, true},
      {false, {mr::kYes, mr::kNo}, true, false},
      {false, {mr::kNo}, false, false},
  };
  for (const Case& c : cases) {
    TempHome fresh;
    const QString file = WriteFile(fresh.Path() + QStringLiteral("/top/A/B/f.txt"), "x");
    const QString keep = WriteFile(fresh.Path() + QStringLiteral("/top/keep/f.txt"), "x");
    list.ClearList();
    FillFiles({{file, keep}});
    list.SelectRow(RowOf(file));
    ops.Options().confirm_containing_files = c.confirm_containing_files;
    ScriptedMessageBox local;
    local.Answer(mr::kYes);
    for (int a : c.answers) local.Answer(a);
    // The fixture's ops is tied to the shared box, so each case gets operations of its own on a
    // new box. Options and the remote check have to be copied over, as a new object starts with
    // its own.
    TFileOperations local_ops(list, local);
    local_ops.Options() = ops.Options();
    local_ops.is_remote = ops.is_remote;
    local_ops.DeleteCurrent(true);
    // An answer left over would mean that a folder question was not asked.
    EXPECT_EQ(local.Remaining(), 0);
    const QString b = fresh.Path() + QStringLiteral("/top/A/B");
    EXPECT_EQ(!PathExists(b), c.b_gone);
    EXPECT_EQ(!PathExists(fresh.Path() + QStringLiteral("/top/A")), c.a_gone);
    EXPECT_TRUE(PathExists(keep));
    // Call 0 is the file question, so call 1 is about B, the inner folder. It says "Delete" and
    // not "Move" because the command was given with shift.
    if (local.Calls().size() > 1) {
      EXPECT_EQ(local.Calls()[1].text,
                QStringLiteral("Delete empty folder ") + b + QStringLiteral("?"));
    }
  }
}

// RemoveFile() is called directly with a folder's path, so no list rows are needed. One Yes covers
// the folder and the files in it, which the question has to name first.
TEST_F(FileOperationsTest, FolderWithFilesListsThemAndRemovesThem) {
  Make(QStringLiteral("f/.thumbs"));
  Make(QStringLiteral("f/plain.txt"));
  ops.Options().removal_mode = 1;
  box.Answer(mr::kYes);
  const QString folder = At(QStringLiteral("f"));
  // Despite the kKeepFolder flag the folder is expected to be gone after the Yes, as checked
  // below.
  EXPECT_TRUE(ops.RemoveFile(folder, rf::kFolder | rf::kKeepFolder));
  ASSERT_EQ(box.Calls().size(), 1u);
  const QString text = box.Calls()[0].text;
  EXPECT_TRUE(text.startsWith(QStringLiteral("Folder ") + folder +
                              QStringLiteral(" is not empty!\r\n\r\nIt holds:\r\n")));
  // Each file is listed with its attributes in brackets. A name with a leading dot counts as
  // hidden, and a file without attributes still gets the empty brackets. The order of the two
  // lines is left open.
  EXPECT_TRUE(text.contains(QStringLiteral(".thumbs (Hidden)\r\n")));
  EXPECT_TRUE(text.contains(QStringLiteral("plain.txt ()\r\n")));
  EXPECT_TRUE(text.endsWith(QStringLiteral("\r\nDelete folder ") + folder + QStringLiteral("?")));
  EXPECT_FALSE(PathExists(folder));
  // Counts the two files; the folder itself does not add to the number.
  EXPECT_EQ(ops.RemovedFiles(), 2);
}

// Four answers are used up: one for the run, one for linked.txt and two for ro.txt, whose second
// question repeats the first with the read-only notice in front.
TEST_F(FileOperationsTest, ReadOnlyFileAsksTwiceInARunAndHardLinksFreeNothing) {
  const QString ro = Make(QStringLiteral("r/ro.txt"), "0123456789");
  const QString other = Make(QStringLiteral("s/ro.txt"), "0123456789");
  ASSERT_TRUE(MakeReadOnly(ro));
  const QString linked = Make(QStringLiteral("l/linked.txt"), "abc");
  const QString twin = Make(QStringLiteral("m/linked.txt"), "abc");
  // Gives linked.txt a second name outside the list. Its 3 bytes stay in use through that name
  // after the listed one is removed.
  ASSERT_EQ(
      ::link(linked.toUtf8().constData(), At(QStringLiteral("elsewhere")).toUtf8().constData()), 0);
  FillFiles({{ro, other}, {linked, twin}});
  Check(ro);
  Check(linked);
  box.Answers({mr::kYes, mr::kYes, mr::kYes, mr::kYes});
  ops.DeleteSelected();

  ASSERT_EQ(box.Calls().size(), 4u);
  // The question that starts the run has the question icon; those about single files have the
  // warning icon.
  EXPECT_EQ(box.Calls()[0].flags, mb::kYes | mb::kNo | mb::kIconQuestion);
  // linked.txt, walked first; a run offers "Yes to all" and "No to all"
  EXPECT_EQ(box.Calls()[1].flags, kQuestion | mb::kCancel | mb::kYesToAll | mb::kNoToAll);
  EXPECT_EQ(box.Calls()[2].text, QStringLiteral("Move ") + ro + QStringLiteral(" to the trash?"));
  EXPECT_EQ(box.Calls()[3].text,
            QStringLiteral("It is read-only.\r\nMove ") + ro + QStringLiteral(" to the trash?"));
  // Removing one of two names of a file frees nothing: 10 bytes, not 13.
  ASSERT_EQ(box.OutcomeReports().size(), 1u);
  EXPECT_TRUE(box.OutcomeReports()[0].summary.startsWith(
      QStringLiteral("2 files removed, 10 bytes (") + SimplifySize(10) + ")"))
      << box.OutcomeReports()[0].summary.toStdString();
  EXPECT_FALSE(PathExists(ro));
  EXPECT_FALSE(PathExists(linked));
  EXPECT_EQ(ops.RemovedFiles(), 2);
  EXPECT_EQ(ops.RemovedBytes(), 10);  // the linked file freed nothing
}

// One full group stops the whole run. File c could go by itself, because d in its group is
// unchecked, but it has to stay as well. The current row moves to the header of the offending
// group, here row 7, so that the user sees which one it is.
TEST_F(FileOperationsTest, FullGroupIsRefused) {
  const QString a = Make(QStringLiteral("a/1"));
  const QString b = Make(QStringLiteral("b/1"));
  const QString c = Make(QStringLiteral("a/2"));
  const QString d = Make(QStringLiteral("b/2"));
  FillFiles({{c, d}, {a, b}});
  Check(a);
  Check(b);
  Check(c);
  box.Answers({mr::kYes, mr::kOk});
  ops.DeleteSelected();
  ASSERT_EQ(box.Calls().size(), 2u);
  EXPECT_EQ(box.Calls()[1].text,
            QStringLiteral("All files of a group are checked!\r\nUncheck one."));
  EXPECT_EQ(list.CurrentRow(), RowOf(a) - 1);  // the header of the full group
  for (const QString& f : {a, b, c, d}) EXPECT_TRUE(PathExists(f));
}

TEST_F(FileOperationsTest, AVanishedUncheckedCopyDoesNotLetTheLastCopiesGo) {
  // The only unchecked file of the group has gone from the disk: once its row is
  // dropped, the group is full and nothing may be deleted.
  const QString a = Make(QStringLiteral("a/1"));
  const QString b = Make(QStringLiteral("b/1"));
  const QString gone = Make(QStringLiteral("c/1"));
  FillFiles({{a, b, gone}});
  Check(a);
  Check(b);
  // Removed after the list was filled, so the list still shows three files with one of them
  // unchecked. A check of the marks alone would let a and b go, the last two copies.
  ASSERT_TRUE(QFile::remove(gone));
  box.Answers({mr::kYes, mr::kOk});
  ops.DeleteSelected();
  ASSERT_EQ(box.Calls().size(), 2u);
  EXPECT_EQ(box.Calls()[1].text,
            QStringLiteral("All files of a group are checked!\r\nUncheck one."));
  EXPECT_TRUE(PathExists(a));
  EXPECT_TRUE(PathExists(b));
}

// At first a1 and a2 are on rows 4 and 5, b1 and b2 on rows 8 and 9. Removing a2 takes away the
// four rows of its group, and b1 moves from row 8 to row 4, which the upward walk is still to
// visit. A walk that went by row numbers alone would ask about b1 a second time.
TEST_F(FileOperationsTest, DeclinedFileIsAskedOnceWhenAGroupAboveCollapses) {
  const QString a1 = Make(QStringLiteral("a/1"));
  const QString a2 = Make(QStringLiteral("a/2"));
  const QString b1 = Make(QStringLiteral("b/1"));
  const QString b2 = Make(QStringLiteral("b/2"));
  FillFiles({{a1, a2}, {b1, b2}});
  Check(a2);
  Check(b1);
  // Walk from the end: b1 is declined, a2 removed; its group collapses and the rows
  // of the next group move up into rows the walk has not reached yet.
  box.Answers({mr::kYes, mr::kNo, mr::kYes});
  ops.DeleteSelected();
  // Three calls and no answer left: the run, b1 and a2 were asked about once each.
  EXPECT_EQ(box.Remaining(), 0);
  ASSERT_EQ(box.Calls().size(), 3u);
  ASSERT_EQ(box.OutcomeReports().size(), 1u);
  EXPECT_TRUE(box.OutcomeReports()[0].summary.startsWith(
      QStringLiteral("1 file removed, 4 bytes (") + SimplifySize(4) + ")"));
  EXPECT_TRUE(PathExists(b1));
  EXPECT_FALSE(PathExists(a2));
  EXPECT_EQ(RowOf(b1), 4);
}

// The walk begins at the end, so the Cancel answers the question about c, and b is not asked about
// at all. The outcome is still reported, although nothing was removed.
TEST_F(FileOperationsTest, CancelStopsTheRun) {
  const QString a = Make(QStringLiteral("a/1"));
  const QString b = Make(QStringLiteral("b/1"));
  const QString c = Make(QStringLiteral("c/1"));
  FillFiles({{a, b, c}});
  Check(b);
  Check(c);
  box.Answers({mr::kYes, mr::kCancel});
  ops.DeleteSelected();
  ASSERT_EQ(box.Calls().size(), 2u);
  ASSERT_EQ(box.OutcomeReports().size(), 1u);
  EXPECT_TRUE(box.OutcomeReports()[0].summary.startsWith(QStringLiteral("Nothing was removed")));
  for (const QString& f : {a, b, c}) EXPECT_TRUE(PathExists(f));
}

TEST_F(FileOperationsTest, MissingCurrentFileIsReported) {
  const QString a = Make(QStringLiteral("a/1"));
  const QString b = Make(QStringLiteral("b/1"));
  FillFiles({{a, b}});
  QFile::remove(a);
  list.SelectRow(RowOf(a));
  box.Answer(mr::kOk);
  ops.DeleteCurrent(false);
  ASSERT_EQ(box.Calls().size(), 1u);
  EXPECT_EQ(box.Calls()[0].text, a + QStringLiteral(" is missing!"));
  EXPECT_EQ(box.Calls()[0].caption, QStringLiteral("Twinbane"));
  EXPECT_EQ(box.Calls()[0].flags, 129);
  // For a single file the command only reports that it is missing. The row stays where it was, on
  // the first file row.
  EXPECT_EQ(RowOf(a), 4);
}

TEST_F(FileOperationsTest, CopyOffersFreeNamesAndKeepsTheRowWhenAsked) {
  const QString src = Make(QStringLiteral("src/a.txt"), "source");
  const QString twin = Make(QStringLiteral("twin/a.txt"), "source");
  Make(QStringLiteral("dst/a.txt"), "taken");
  // The second entry is the modification time, which the copy has to take over; the first is the
  // access time. The values lie far in the past, so a copy stamped with the current time would
  // fail the comparison.
  const struct timespec times[2] = {{1000, 0}, {1500000000, 0}};
  ::utimensat(AT_FDCWD, src.toUtf8().constData(), times, 0);
  FillFiles({{src, twin}});
  // Keeps the row after a copy, so that the same file can be copied three times in this test. With
  // the option on, the row would go and the group of two with it.
  ops.Options().delete_after_copy = false;
  list.SelectRow(RowOf(src));

  box.AnswerFolder(At(QStringLiteral("dst")));
  box.Answer(mr::kButton2);
  ops.CopyOrMoveCurrent(kCopyCurrent);
  ASSERT_EQ(box.Calls().size(), 1u);
  const auto& q = box.Calls()[0];
  EXPECT_EQ(q.text, At(QStringLiteral("dst/a.txt")) + QStringLiteral(" exists.\r\nOverwrite it?"));
  EXPECT_EQ(q.flags, 98912);
  EXPECT_EQ(q.focus_button, mb::kButton1);
  EXPECT_EQ(q.buttons[0], QStringLiteral("Rename..."));
  // The free name is the base name plus a four-digit counter that starts at 0000, followed by the
  // extension. Once a0000.txt has been written, the next copy is offered a0001.txt.
  EXPECT_EQ(q.buttons[1], QStringLiteral("Use ") + At(QStringLiteral("dst/a0000.txt")));
  EXPECT_EQ(ReadFile(At(QStringLiteral("dst/a0000.txt"))), QByteArray("source"));
  EXPECT_EQ(QFileInfo(At(QStringLiteral("dst/a0000.txt"))).lastModified().toSecsSinceEpoch(),
            1500000000);
  EXPECT_EQ(ops.copy_folder, At(QStringLiteral("dst/")));
  EXPECT_EQ(RowOf(src), 4);  // kept

  // The next free name, the dialog opening at the folder chosen last; then the
  // rename button with a taken and a free name.
  box.AnswerFolder(At(QStringLiteral("dst")));
  box.Answer(mr::kButton2);
  ops.CopyOrMoveCurrent(kCopyCurrent);
  EXPECT_EQ(box.Calls()[1].buttons[1],
            QStringLiteral("Use ") + At(QStringLiteral("dst/a0001.txt")));
  // The third copy goes round twice. The first rename answer, a0000.txt, is taken, so the
  // overwrite question returns and the rename dialog then opens with that name instead of a.txt.
  // The second answer is trimmed to b.txt, which is free. That adds two calls to the two made
  // before, hence 4.
  box.AnswerFolder(At(QStringLiteral("dst")));
  box.AnswerRename(QStringLiteral("a0000.txt"));
  box.AnswerRename(QStringLiteral(" b.txt "));
  box.Answers({mr::kButton1, mr::kButton1});
  ops.CopyOrMoveCurrent(kCopyCurrent);
  EXPECT_EQ(box.Calls().size(), 4u);
  EXPECT_EQ(box.RemainingDialogs(), 0);
  EXPECT_EQ(box.RenameQuestions(), (QStringList{"a.txt", "a0000.txt"}));
  ASSERT_EQ(box.FolderQuestions().size(), 3u);
  // No folder had been chosen before the first copy. Later dialogs start at the remembered folder,
  // which is kept with a final slash.
  EXPECT_EQ(box.FolderQuestions()[0].start, QString());
  EXPECT_EQ(box.FolderQuestions()[2].start, At(QStringLiteral("dst/")));
  EXPECT_EQ(ReadFile(At(QStringLiteral("dst/b.txt"))), QByteArray("source"));
}

TEST_F(FileOperationsTest, OverwriteAndSamePlace) {
  const QString src = Make(QStringLiteral("src/a.txt"), "new");
  const QString twin = Make(QStringLiteral("twin/a.txt"), "new");
  const QString old = Make(QStringLiteral("dst/a.txt"), "old");
  ASSERT_TRUE(MakeReadOnly(old));
  FillFiles({{src, twin}});
  list.SelectRow(RowOf(src));
  box.AnswerFolder(At(QStringLiteral("dst")));
  // Two separate consents are needed here: one because the target exists and one because it is
  // read-only.
  box.Answers({mr::kYes, mr::kYes});
  ops.CopyOrMoveCurrent(kCopyCurrent);
  ASSERT_EQ(box.Calls().size(), 2u);
  EXPECT_EQ(box.Calls()[1].text, old + QStringLiteral(" is read-only.\r\nOverwrite it?"));
  EXPECT_EQ(ReadFile(old), QByteArray("new"));
  EXPECT_EQ(RowOf(src), -1);   // "remove file from list after copying" is on
  EXPECT_EQ(RowOf(twin), -1);  // and its group went with it

  // Copying into the file's own folder, also through a link to that folder.
  list.ClearList();
  FillFiles({{src, twin}});
  list.SelectRow(RowOf(src));
  ASSERT_TRUE(CreateShortcut(At(QStringLiteral("src")), At(QStringLiteral("alias"))));
  // The second folder is another path to the same place, so comparing path texts would not notice
  // it. The message names the source in both rounds. A refused copy keeps its row, so the second
  // round still has a current file.
  for (const QString& folder : {At(QStringLiteral("src")), At(QStringLiteral("alias"))}) {
    box.AnswerFolder(folder);
    box.Answer(mr::kOk);
    ops.CopyOrMoveCurrent(kCopyCurrent);
    EXPECT_EQ(box.Calls().back().text, src + QStringLiteral(" is the file itself!"));
  }
  // A copy onto itself could empty the file when the target is opened for writing, so the content
  // is read back.
  EXPECT_EQ(ReadFile(src), QByteArray("new"));
}

TEST_F(FileOperationsTest, MoveRemovesTheRowAndAsksFirstForReadOnlySources) {
  const QString src = Make(QStringLiteral("src/a.txt"), "moved");
  const QString twin = Make(QStringLiteral("twin/a.txt"), "moved");
  const QString third = Make(QStringLiteral("third/a.txt"), "moved");
  QDir().mkpath(At(QStringLiteral("dst")));
  FillFiles({{src, twin, third}});
  // Made read-only after the fill; the command has to look at the file on disk and not at the
  // attributes in the list.
  ASSERT_TRUE(MakeReadOnly(twin));

  list.SelectRow(RowOf(twin));
  box.AnswerFolder(At(QStringLiteral("dst")));
  box.Answer(mr::kNo);
  ops.CopyOrMoveCurrent(kMoveCurrent);
  EXPECT_EQ(box.Calls()[0].text, twin + QStringLiteral(" is read-only.\r\nDelete ") + twin +
                                     QStringLiteral(" for good?"));
  EXPECT_TRUE(PathExists(twin));
  // The question comes before any data is written. Asked after the copy, a No would leave a second
  // copy behind in the target folder.
  EXPECT_FALSE(PathExists(At(QStringLiteral("dst/a.txt"))));

  // No answer is queued, because the target name is free and the source is writable. The group had
  // three files, so it survives the loss of this row.
  list.SelectRow(RowOf(src));
  box.AnswerFolder(At(QStringLiteral("dst")));
  ops.CopyOrMoveCurrent(kMoveCurrent);
  EXPECT_FALSE(PathExists(src));
  EXPECT_EQ(ReadFile(At(QStringLiteral("dst/a.txt"))), QByteArray("moved"));
  EXPECT_EQ(RowOf(src), -1);
  EXPECT_EQ(ops.move_folder, At(QStringLiteral("dst/")));
}

// Both c and d are checked, which is a full group. That blocks a deletion but not a copy, since a
// copy leaves the sources where they are.
TEST_F(FileOperationsTest, CopySelectedAsksTheFolderOnceAndStopsOnCancel) {
  const QString e = Make(QStringLiteral("e/z"));
  const QString f = Make(QStringLiteral("f/z"));
  const QString a = Make(QStringLiteral("a/x"));
  const QString b = Make(QStringLiteral("b/x"));
  const QString c = Make(QStringLiteral("c/y"));
  const QString d = Make(QStringLiteral("d/y"));
  Make(QStringLiteral("dst/x"), "taken");
  FillFiles({{e, f}, {a, b}, {c, d}});
  for (const QString& path : {e, a, c, d}) Check(path);
  QFile::remove(d);  // the first file of the walk is missing: reported, skipped
  box.AnswerFolder(At(QStringLiteral("dst")));
  // d is missing; c is copied; a meets dst/x and Cancel ends the run before e.
  box.Answers({mr::kOk, mr::kCancel});
  ops.CopyOrMoveSelected(kCopyChecked);
  EXPECT_EQ(box.Remaining(), 0);
  ASSERT_EQ(box.Calls().size(), 2u);
  ASSERT_EQ(box.FolderQuestions().size(), 1u);
  EXPECT_EQ(box.FolderQuestions()[0].title, QStringLiteral("Copy checked to"));
  // In a run even a plain error message has a Cancel button, so the user can stop there instead of
  // meeting the same error for the files that follow.
  EXPECT_EQ(box.Calls()[0].flags, mb::kOk | mb::kIconError | mb::kCancel);
  EXPECT_EQ(box.Calls()[0].caption, QStringLiteral("Copy checked"));
  EXPECT_EQ(box.Calls()[1].flags, 98912 | mb::kCancel);
  EXPECT_EQ(ReadFile(At(QStringLiteral("dst/y"))), QByteArray("data"));
  EXPECT_EQ(ReadFile(At(QStringLiteral("dst/x"))), QByteArray("taken"));
  // File e is in the topmost group and would have been the last one of the walk.
  EXPECT_FALSE(PathExists(At(QStringLiteral("dst/z"))));
  EXPECT_EQ(RowOf(c), -1);
  EXPECT_NE(RowOf(a), -1);
}

// Besides the slash, which no file name can have, the colon, the question mark and the double
// quotes are refused, as is a name that is empty after trimming. The refusals show no message box,
// which the last check of the test confirms.
TEST_F(FileOperationsTest, RenameChecksTheName) {
  const QString a = Make(QStringLiteral("a/old.txt"));
  const QString b = Make(QStringLiteral("b/old.txt"));
  FillFiles({{a, b}});
  const int row = RowOf(a);
  list.SelectRow(row);
  for (const char* bad : {"x:y.txt", "x/y.txt", "what?.txt", "\"q\".txt", "   "}) {
    box.AnswerRename(QString::fromUtf8(bad));
    ops.RenameCurrent();
    EXPECT_TRUE(PathExists(a)) << bad;
  }
  box.AnswerRename(QStringLiteral(" new.md "));
  ops.RenameCurrent();
  EXPECT_EQ(box.RenameQuestions().back(), QStringLiteral("old.txt"));
  EXPECT_FALSE(PathExists(a));
  EXPECT_TRUE(PathExists(At(QStringLiteral("a/new.md"))));
  // The row is updated in place: the folder stays, while the name and the type are set anew. The
  // spaces around the typed name are gone from both disk and list.
  EXPECT_EQ(list.Cell(kColFolder, row), At(QStringLiteral("a/")));
  EXPECT_EQ(list.Cell(kColName, row), QStringLiteral("new.md"));
  EXPECT_EQ(list.Cell(kColType, row), QStringLiteral("type:new.md"));
  EXPECT_TRUE(box.Calls().empty());
}

TEST_F(FileOperationsTest, CheckedFilesBecomeLinksToTheCurrentFile) {
  const QString keep = Make(QStringLiteral("k/f.txt"), "payload");
  const QString d1 = Make(QStringLiteral("d1/f.txt"), "payload");
  const QString d2 = Make(QStringLiteral("d2/f.txt"), "payload");
  const QString elsewhere = Make(QStringLiteral("other/f.txt"), "payload");
  const QString d3 = At(QStringLiteral("d3/f.txt"));
  QDir().mkpath(At(QStringLiteral("d3")));
  ASSERT_TRUE(CreateShortcut(elsewhere, d3));  // a link to another file is protected
  FillFiles({{keep, d1, d2, d3}});
  Check(d1);
  Check(d2);
  Check(d3);
  list.SelectRow(RowOf(keep));
  // Leaves only the question that starts the run, so the single Yes is enough for three checked
  // files.
  ops.Options().confirm_removal = false;
  box.Answer(mr::kYes);
  ops.ReplaceSelectedWithShortcuts();
  ASSERT_EQ(box.Calls().size(), 1u);
  ASSERT_EQ(box.OutcomeReports().size(), 1u);
  EXPECT_TRUE(box.OutcomeReports()[0].summary.startsWith(QStringLiteral("2 replaced\r\n")));
  // The link that leads elsewhere was skipped, and the outcome says which.
  EXPECT_TRUE(box.OutcomeReports()[0].details.contains(d3));
  for (const QString& d : {d1, d2}) {
    // Resolving the link shows that it leads to the kept file; equal content alone would also be
    // true of the untouched original.
    EXPECT_EQ(ResolveShortcut(d), QFileInfo(keep).canonicalFilePath()) << d.toStdString();
    EXPECT_EQ(ReadFile(d), QByteArray("payload"));
  }
  EXPECT_EQ(ResolveShortcut(d3), QFileInfo(elsewhere).canonicalFilePath());
  // The replaced originals went to the trash instead of being lost. Both are called f.txt, so a
  // count of 2 also shows that the second did not overwrite the first.
  EXPECT_EQ(Trashed().size(), 2);
  // Hidden and system entries are included, so that a temporary name left over from the
  // replacement would show up here.
  EXPECT_EQ(QDir(At(QStringLiteral("d1")))
                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden),
            QStringList{QStringLiteral("f.txt")});
  EXPECT_NE(RowOf(d3), -1);
}

// The current file and a checked one that are a single file on disk: replacing
// the checked one would remove the only data and leave a link that leads to itself.
TEST_F(FileOperationsTest, AFileThatIsTheCurrentFileIsSkipped) {
  // Each case builds the same situation in a different way: two rows in the list, but one set of
  // data on disk.
  struct Case {
    const char* name;
    // Makes the current file's path from the checked file's path.
    std::function<QString(const QString& checked)> make_current;
    // The user is told that the two are one file (otherwise the current file fails
    // its own checks, and the outcome says so).
    bool told = true;
  };
  const Case cases[] = {
      {"current file is a link to the checked one",
       [this](const QString& checked) {
         const QString link = At(QStringLiteral("link/f.txt"));
         QDir().mkpath(At(QStringLiteral("link")));
         EXPECT_TRUE(CreateShortcut(checked, link));
         return link;
       },
       false},
      {"checked file reached through a linked folder",
       [this](const QString&) {
         EXPECT_TRUE(CreateShortcut(At(QStringLiteral("d")), At(QStringLiteral("alias"))));
         return At(QStringLiteral("alias/f.txt"));
       }},
      {"a second hard link",
       [this](const QString& checked) {
         // Two hard links are both regular files with different resolved paths. Only the identity
         // of the file on disk shows that they are one.
         const QString hard = At(QStringLiteral("hard/f.txt"));
         QDir().mkpath(At(QStringLiteral("hard")));
         EXPECT_EQ(
             ::link(QFile::encodeName(checked).constData(), QFile::encodeName(hard).constData()),
             0);
         return hard;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share the fixture's home, so links and folders of the previous case have to go
    // before the next one is built.
    QDir(At(QString())).removeRecursively();
    const QString checked = Make(QStringLiteral("d/f.txt"), "payload");
    const QString current = c.make_current(checked);
    list.ClearList();
    FillFiles({{current, checked}});
    Check(checked);
    list.SelectRow(RowOf(current));
    // Runs with the trash and with permanent removal. The first round must change nothing, so the
    // second can use the same files, rows and marks.
    for (int mode : {0, 1}) {
      ops.Options().removal_mode = mode;
      ops.Options().confirm_removal = false;
      const size_t shown = box.Calls().size();
      // The Yes starts the run. The OK is queued only where a message about the single file is
      // expected; otherwise it would be left over for the next round.
      box.Answer(mr::kYes);
      if (c.told) box.Answer(mr::kOk);
      ops.ReplaceSelectedWithShortcuts();
      ASSERT_EQ(box.Calls().size(), shown + (c.told ? 2 : 1));
      if (c.told) {
        EXPECT_EQ(box.Calls()[shown + 1].text, checked + QStringLiteral(" is the current file"));
      }
      EXPECT_TRUE(
          box.OutcomeReports().back().summary.startsWith(QStringLiteral("Nothing replaced")));
      EXPECT_FALSE(IsSymbolicLink(checked));
      EXPECT_EQ(ReadFile(checked), QByteArray("payload"));
      EXPECT_EQ(ReadFile(current), QByteArray("payload"));
      EXPECT_NE(RowOf(checked), -1);
      EXPECT_TRUE(Trashed().isEmpty());
      EXPECT_EQ(
          QDir(At(QStringLiteral("d")))
              .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden),
          QStringList{QStringLiteral("f.txt")});
    }
  }
}

// Replacing d1 takes its row away and leaves keep alone, so that group collapses. The other group
// moves up, x1 from row 8 to row 4, where keep had been. Going on by row numbers would now reach
// x1, which has different content, and turn it into a link to keep.
TEST_F(FileOperationsTest, ReplacingStopsWhenTheGroupCollapses) {
  const QString keep = Make(QStringLiteral("k/f"), "one");
  const QString d1 = Make(QStringLiteral("d1/f"), "one");
  const QString x1 = Make(QStringLiteral("x1/g"), "two");
  const QString x2 = Make(QStringLiteral("x2/g"), "two");
  FillFiles({{keep, d1}, {x1, x2}});
  Check(d1);
  Check(x1);  // checked in another group: never to become a link to keep
  list.SelectRow(RowOf(keep));
  ops.Options().confirm_removal = false;
  box.Answer(mr::kYes);
  ops.ReplaceSelectedWithShortcuts();
  EXPECT_TRUE(box.OutcomeReports().back().summary.startsWith(QStringLiteral("1 replaced")));
  EXPECT_FALSE(IsSymbolicLink(x1));
  EXPECT_EQ(ReadFile(x1), QByteArray("two"));

  // The current file itself checked: refused.
  list.SelectRow(RowOf(x1));
  box.Answers({mr::kYes, mr::kOk});
  ops.ReplaceSelectedWithShortcuts();
  EXPECT_EQ(box.Calls().back().text, QStringLiteral("The current file is checked"));
  EXPECT_FALSE(IsSymbolicLink(x2));
}

TEST_F(FileOperationsTest, AnsweringNoChangesNothing) {
  const QString a = Make(QStringLiteral("a/x"), "one");
  const QString b = Make(QStringLiteral("b/x"), "one");
  const QString taken = Make(QStringLiteral("dst/x"), "taken");
  FillFiles({{a, b}});
  Check(b);
  list.SelectRow(RowOf(a));
  box.AnswerFolder(At(QStringLiteral("dst")));  // for the move
  // The commands share one pair of files and run in turn, so each also depends on the ones before
  // it having changed nothing.
  const std::vector<std::function<void()>> commands{
      [this] { ops.DeleteSelected(); },
      [this] { ops.ReplaceSelectedWithShortcuts(); },
      [this] { ops.CopyOrMoveCurrent(kMoveCurrent); },  // dst/x exists: No skips the file
      [this] { ops.DeleteCurrent(false); },
  };
  for (const auto& command : commands) {
    box.Answer(mr::kNo);
    command();
  }
  // One question per command: the No has to end it without a further one.
  EXPECT_EQ(box.Calls().size(), commands.size());
  EXPECT_EQ(box.RemainingDialogs(), 0);
  EXPECT_EQ(ReadFile(a), QByteArray("one"));
  EXPECT_EQ(ReadFile(b), QByteArray("one"));
  EXPECT_EQ(ReadFile(taken), QByteArray("taken"));
  EXPECT_EQ(RowOf(a), 4);
  EXPECT_EQ(RowOf(b), 5);
  EXPECT_TRUE(Trashed().isEmpty());
}

// A cancelled dialog is an empty optional, not an empty string. Except for the rename button,
// these cases end before any question appears, so the number of calls has to equal the number of
// queued answers, which is 0 for them.
TEST_F(FileOperationsTest, CancelledDialogsChangeNothing) {
  struct Case {
    const char* what;
    std::function<void(TFileOperations&)> command;
    int folder_dialogs;
    int rename_dialogs;
    std::vector<int> answers;
  };
  const Case cases[] = {
      {"copy", [](TFileOperations& o) { o.CopyOrMoveCurrent(kCopyCurrent); }, 1, 0, {}},
      {"move", [](TFileOperations& o) { o.CopyOrMoveCurrent(kMoveCurrent); }, 1, 0, {}},
      {"move checked", [](TFileOperations& o) { o.CopyOrMoveSelected(kMoveChecked); }, 1, 0, {}},
      {"rename", [](TFileOperations& o) { o.RenameCurrent(); }, 0, 1, {}},
      // The rename button of the overwrite question, the dialog cancelled: the
      // question comes back, and No skips the file.
      {"copy, rename button",
       [](TFileOperations& o) { o.CopyOrMoveCurrent(kCopyCurrent); },
       1,
       1,
       {mr::kButton1, mr::kNo}},
  };
  for (const Case& c : cases) {
    TempHome fresh;
    const QString a = WriteFile(fresh.Path() + QStringLiteral("/a/x"), "one");
    const QString b = WriteFile(fresh.Path() + QStringLiteral("/b/x"), "one");
    const QString taken = WriteFile(fresh.Path() + QStringLiteral("/dst/x"), "taken");
    list.ClearList();
    FillFiles({{a, b}});
    Check(b);
    list.SelectRow(RowOf(a));
    ScriptedMessageBox local;
    TFileOperations local_ops(list, local);
    const QString dst = fresh.Path() + QStringLiteral("/dst");
    // The rename-button case gets as far as the overwrite question.
    const bool reaches_target = !c.answers.empty();
    // A folder is given only where the copy has to reach the taken name dst/x. The other folder
    // dialogs are cancelled.
    for (int i = 0; i < c.folder_dialogs; ++i) {
      local.AnswerFolder(reaches_target ? std::optional<QString>(dst) : std::nullopt);
    }
    for (int i = 0; i < c.rename_dialogs; ++i) local.AnswerRename(std::nullopt);
    for (int r : c.answers) local.Answer(r);
    c.command(local_ops);
    EXPECT_EQ(local.Remaining(), 0) << c.what;
    EXPECT_EQ(local.RemainingDialogs(), 0) << c.what;
    EXPECT_EQ(local.Calls().size(), c.answers.size()) << c.what;
    EXPECT_EQ(ReadFile(a), QByteArray("one")) << c.what;
    EXPECT_EQ(ReadFile(b), QByteArray("one")) << c.what;
    EXPECT_EQ(ReadFile(taken), QByteArray("taken")) << c.what;
    // The target folder has just the file it had before, so no partly written or renamed copy was
    // left in it.
    EXPECT_EQ(QDir(dst).entryList(QDir::Files), QStringList{"x"}) << c.what;
    EXPECT_EQ(RowOf(a), 4) << c.what;
    EXPECT_EQ(RowOf(b), 5) << c.what;
  }
}

TEST_F(FileOperationsTest, AFolderInAFilesPlaceIsNeitherRemovedNorMoved) {
  const QString a = Make(QStringLiteral("a/x"));
  const QString b = Make(QStringLiteral("b/x"));
  FillFiles({{a, b}});
  // The list still has a/x as a file, while on disk a folder with that name now takes its place.
  // Removing or moving by path alone would carry off everything inside it.
  ASSERT_TRUE(QFile::remove(a));
  Make(QStringLiteral("a/x/inside.txt"), "precious");
  list.SelectRow(RowOf(a));
  // Without a confirmation, nothing but the operation's own look at the disk stands between the
  // command and the folder.
  ops.Options().confirm_removal = false;
  ops.DeleteCurrent(false);
  QDir().mkpath(At(QStringLiteral("dst")));
  box.AnswerFolder(At(QStringLiteral("dst")));
  ops.CopyOrMoveCurrent(kMoveCurrent);
  // Both are skipped, and each command says why in its outcome.
  EXPECT_TRUE(box.Calls().empty());
  ASSERT_EQ(box.OutcomeReports().size(), 2u);
  EXPECT_EQ(ops.LastReport().Outcomes()[0].reason, TSkipReason::kNotRegular);
  EXPECT_EQ(ReadFile(At(QStringLiteral("a/x/inside.txt"))), QByteArray("precious"));
  EXPECT_TRUE(Trashed().isEmpty());
  EXPECT_EQ(RowOf(a), 4);
}

}  // namespace
}  // namespace twinbane
