// File names that are not UTF-8 go from the folder to the list, through a list file
// and back to a file operation as the very bytes that were found.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <algorithm>

#include <gtest/gtest.h>

#include "engine/engine_state.h"
#include "engine/scan_engine.h"
#include "engine/scan_reporter.h"
#include "i18n/text_ids.h"
#include "list/file_operations.h"
#include "list/list_file.h"
#include "list/list_fixture.h"
#include "platform/file_names.h"
#include "scanner_process.h"
#include "support/scripted_message_box.h"
#include "support/temp_home.h"

namespace twinbane {
namespace {

using testing::RunScannerProgram;
using testing::ScannerRun;
using testing::ScriptedMessageBox;
using testing::TempHome;

class RawNamesTest : public testing::ListTest {
 protected:
  RawNamesTest() : root_(PathToBytes(tree_.path()) + "/tree") {
    EXPECT_EQ(::mkdir(root_.constData(), 0700), 0);
    SetText(tid::kConfirmDeleteFile, QStringLiteral("Delete %s for good?"));
    // One group: a Latin-1 name, the same name in UTF-8, a Latin-1 neighbour that
    // differs in the escaped byte only, and a plain name.
    for (const QByteArray& name : names_) Put(name, "the same content");
    Put("single.txt", "unique");
  }

  void Put(const QByteArray& name, const QByteArray& content) {
    const QByteArray path = root_ + "/" + name;
    const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    ASSERT_GE(fd, 0) << path.constData();
    ASSERT_EQ(::write(fd, content.constData(), content.size()), content.size());
    ::close(fd);
  }
  bool Exists(const QByteArray& name) const {
    struct stat st;
    return ::lstat((root_ + "/" + name).constData(), &st) == 0;
  }
  // The paths of the file rows, as bytes, sorted.
  std::vector<QByteArray> RowPaths() const {
    std::vector<QByteArray> paths;
    for (int row = 1; row < list.RowCount(); ++row) {
      if (list.IsFileRow(row)) paths.push_back(PathToBytes(list.FullPath(row)));
    }
    std::sort(paths.begin(), paths.end());
    return paths;
  }
  std::vector<QByteArray> Expected() const {
    std::vector<QByteArray> paths;
    for (const QByteArray& name : names_) paths.push_back(root_ + "/" + name);
    std::sort(paths.begin(), paths.end());
    return paths;
  }
  int RowOf(const QByteArray& name) const {
    for (int row = 1; row < list.RowCount(); ++row) {
      if (PathToBytes(list.FullPath(row)) == root_ + "/" + name) return row;
    }
    return -1;
  }
  // Deletes the row of one name for good through the list's file operations and
  // checks that exactly that file went.
  void DeleteAndCheck(const QByteArray& name) {
    const int row = RowOf(name);
    ASSERT_GT(row, 0);
    ScriptedMessageBox box;
    box.Answer(mr::kYes);
    TFileOperations ops(list, box);
    list.SelectRow(row);
    ops.DeleteCurrent(true);
    EXPECT_FALSE(Exists(name));
    for (const QByteArray& other : names_) {
      if (other != name) {
        EXPECT_TRUE(Exists(other)) << other.toHex().constData();
      }
    }
    EXPECT_TRUE(Exists("single.txt"));
    ASSERT_EQ(box.Calls().size(), 1u);
    // The question shows the name readably, with the byte that is not UTF-8 in hex.
    EXPECT_TRUE(box.Calls()[0].text.contains(DisplayPath(PathFromBytes(name))));
    EXPECT_FALSE(box.Calls()[0].text.contains(QChar(u'\xFFFD')));
  }

  TempHome home_;
  QTemporaryDir tree_;
  QByteArray root_;
  const std::vector<QByteArray> names_ = {"caf\xE9.txt", "caf\xC3\xA9.txt", "caf\xE8.txt",
                                          "cafe.txt"};
};

TEST_F(RawNamesTest, AScanFillsTheListWithTheNamesFoundAndDeleteRemovesThatFile) {
  TEngineState state;
  state.ScanSettings.Roots = {std::string(root_.constData())};
  state.ScanSettings.SameTime = state.ScanSettings.SameName = false;
  state.ScanSettings.SameContent = true;
  state.ScanSettings.SkipZeroLens = false;
  TSilentReporter reporter;
  TScanControl control;
  TScanEngine(state, reporter, control).Run();
  ASSERT_GT(state.ResultFiles.size(), 2u) << state.ScanMessage;
  ASSERT_TRUE(list.FillFromScan(state.ResultFiles, true));
  ASSERT_EQ(RowPaths(), Expected());

  DeleteAndCheck("caf\xE9.txt");
}

TEST_F(RawNamesTest, AListFileFromTheScannerLoadsSavesAndLoadsTheSameNames) {
  const QString twl = tree_.path() + QStringLiteral("/x.twl");
  const ScannerRun run =
      RunScannerProgram({QStringLiteral("-c"), QStringLiteral("size,content"), QStringLiteral("-q"),
                         QStringLiteral("-o"), twl, PathFromBytes(root_)});
  ASSERT_FALSE(run.crashed);
  ASSERT_EQ(run.exit_code, 0) << run.err.constData();

  ScriptedMessageBox box;
  TListFile file(list);
  ASSERT_TRUE(file.LoadListFile(twl, false, true));
  ASSERT_EQ(RowPaths(), Expected());

  // Saved again by the list and read back: still the same bytes.
  const QString again = tree_.path() + QStringLiteral("/again.twl");
  ASSERT_TRUE(file.SaveListFile(again, false));
  list.ClearList();
  ASSERT_TRUE(file.LoadListFile(again, false, true));
  ASSERT_EQ(RowPaths(), Expected());
  EXPECT_TRUE(box.Calls().empty());

  DeleteAndCheck("caf\xE9.txt");
}

}  // namespace
}  // namespace twinbane
