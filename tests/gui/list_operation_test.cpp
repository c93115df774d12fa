// The window while a long list operation runs, and the enabling of the list's commands.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFrame>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QElapsedTimer>
#include <memory>

#include "app/ui/list_grid.h"
#include "app/ui/main_window.h"
#include "app/ui/page_list.h"
#include "app/ui/status_bar.h"
#include "i18n/string_table.h"
#include "i18n/text_ids.h"
#include "list/file_operations.h"
#include "text/number_texts.h"
#include "gui/gui_app.h"
#include "gui/list_fixture.h"
#include "platform/registry_store.h"
#include "support/temp_home.h"

namespace twinbane {
namespace {

// Shows the main window on its list page before each test, because a widget counts as visible only
// while its window and page are. Each test then drives the window's own list directly and reads
// the effect from controls found by name.
class ListOperationWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    window_->resize(900, 600);
    window_->show();
    window_->ShowPage(kPageList);
  }
  // Reports a missing control by its name but still returns null, so tests that use several of
  // them assert the pointers before going on.
  template <typename T>
  T* Control(const char* name) {
    T* found = FindControl<T>(window_.get(), name);
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  // Two groups with five files in all, in folders a, b and c. Files of a group share their name,
  // so a row has to be told by its full path.
  void Fill() {
    FillListWithFiles(window_->List(), dir_.path(),
                      {{"a/one.txt", "b/one.txt"}, {"a/two.txt", "b/two.txt", "c/two.txt"}});
  }

  // The order of the members is the order of construction: application, home, folder, settings
  // store, then the window that needs them. The window is destroyed first, while the store it was
  // given still exists.
  QApplication& app_ = GuiApp();
  testing::TempHome home_;
  QTemporaryDir dir_;
  TRegistryStore store_;
  std::unique_ptr<TfrmTwinbaneMain> window_ = std::make_unique<TfrmTwinbaneMain>(store_);
};

// Compares the window during an operation and after it. The checks after EndListOperation mirror
// those after the start, so a control that is not restored shows up.
TEST_F(ListOperationWindow, OperationHidesTheGridAndDisablesTheCommands) {
  Fill();
  auto* grid = Control<QWidget>("stgDupFiles");
  auto* info = Control<QFrame>("pnlInfoMessage");
  auto* upper = Control<QWidget>("pnlUpperButtons");
  auto* brk = Control<QPushButton>("btnBreak");
  auto* exit = Control<QPushButton>("btnExit");
  auto* scan = Control<QPushButton>("btnScan");
  // The pointers are used without further tests below, so a missing control has to end the test
  // here.
  ASSERT_TRUE(grid && info && upper && brk && exit && scan);

  window_->List().BeginListOperation(QStringLiteral("Working"), false, true);
  EXPECT_TRUE(window_->Busy());
  EXPECT_TRUE(info->isVisible());
  EXPECT_FALSE(grid->isVisible());
  EXPECT_FALSE(upper->isVisible());
  EXPECT_TRUE(brk->isVisible());
  EXPECT_FALSE(exit->isVisible());
  // The scan button is expected to be disabled, not hidden, unlike the Exit button, whose place
  // the break button takes.
  EXPECT_FALSE(scan->isEnabled());
  for (const char* menu : {"mniFile", "mniEdit", "mniAction"}) {
    EXPECT_FALSE(Control<QMenu>(menu)->menuAction()->isEnabled()) << menu;
  }

  window_->List().EndListOperation(false);
  EXPECT_FALSE(window_->Busy());
  EXPECT_FALSE(info->isVisible());
  EXPECT_TRUE(grid->isVisible());
  EXPECT_TRUE(upper->isVisible());
  EXPECT_FALSE(brk->isVisible());
  EXPECT_TRUE(exit->isVisible());
  EXPECT_TRUE(scan->isEnabled());
  for (const char* menu : {"mniFile", "mniEdit", "mniAction"}) {
    EXPECT_TRUE(Control<QMenu>(menu)->menuAction()->isEnabled()) << menu;
  }

  // An operation without the break button keeps the Exit button in its place.
  window_->List().BeginListOperation(QString(), false, false);
  EXPECT_FALSE(brk->isVisible());
  EXPECT_TRUE(exit->isVisible());
  // Exit stays visible here, but it must not be possible to leave the program in the middle of an
  // operation.
  EXPECT_FALSE(exit->isEnabled());
  window_->List().EndListOperation(false);
}

// Plays a loop as a long operation would run it: work while Pump returns true, stop when it
// returns false.
TEST_F(ListOperationWindow, BreakButtonStopsALongLoop) {
  Fill();
  TDupList& list = window_->List();
  list.BeginListOperation(QString(), false, true);
  // The button is pressed while the loop runs: the pump must reach it.
  QTimer::singleShot(50, Control<QPushButton>("btnBreak"), &QPushButton::click);
  QElapsedTimer limit;
  limit.start();
  // Counts the rounds in which Pump allowed the work to go on. The timer is served only when
  // events are handled, which in this loop happens inside Pump; the limit of 10 seconds ends the
  // loop if the press never arrives.
  int rounds = 0;
  while (list.Pump() && limit.elapsed() < 10000) ++rounds;
  EXPECT_TRUE(list.Aborted());
  // Tells the two ends of the loop apart: less than the limit means that the button stopped it and
  // not the clock.
  EXPECT_LT(limit.elapsed(), 10000);
  list.EndListOperation(false);
  // At least one round ran before the press, so the operation did not begin in an aborted state.
  EXPECT_GT(rounds, 0);
}

// Walks through an empty list, three kinds of rows and a running operation. Both bound commands
// raise the same counter, so a run of either is noticed.
TEST_F(ListOperationWindow, CommandsAreEnabledByTheKindOfRow) {
  int runs = 0;
  window_->BindListCommand("mniRun", [&] { ++runs; });
  window_->BindListCommand("mniDFListCheckAll", [&] { ++runs; });
  auto* run = Control<QAction>("mniRun");
  auto* check_all = Control<QAction>("mniDFListCheckAll");
  // An item nobody bound stays disabled whatever the row.
  // (an item of a rule's name that no Bind call reached; the window's own items of
  // that name work)
  auto* unbound = new QAction(window_.get());
  // It has the name of a list command, but the binding went past this object. That leaves its
  // state as set here, and the loop below checks that no update enables it.
  unbound->setObjectName(QStringLiteral("mniUncheckFirst"));
  unbound->setEnabled(false);
  ASSERT_TRUE(run && check_all && unbound);

  // An empty list: nothing to work on.
  window_->UpdateListMenuItems();
  EXPECT_FALSE(run->isEnabled());
  EXPECT_FALSE(check_all->isEnabled());

  Fill();
  TDupList& list = window_->List();
  int header = -1;
  int file = -1;
  for (int row = 1; row < list.RowCount(); ++row) {
    if (header < 0 && list.IsGroupHeaderRow(row)) header = row;
    if (file < 0 && list.IsFileRow(row)) file = row;
  }
  struct {
    int row;
    // Expected state of the command that needs a file. The third case is the row just before the
    // first group header, which is neither header nor file.
    bool run;
  } cases[] = {{header, false}, {file, true}, {header - 1, false}};
  for (const auto& c : cases) {
    list.SelectRow(c.row);
    window_->UpdateListMenuItems();
    EXPECT_EQ(run->isEnabled(), c.run) << "row " << c.row;
    EXPECT_TRUE(check_all->isEnabled()) << "row " << c.row;
    EXPECT_FALSE(unbound->isEnabled());
  }

  // Nothing while an operation runs, and a key that slips through does nothing.
  list.SelectRow(file);
  // Starting the operation disables the commands at once; UpdateListMenuItems is not called here.
  list.BeginListOperation(QString(), false, true);
  EXPECT_FALSE(run->isEnabled());
  EXPECT_FALSE(check_all->isEnabled());
  // Enabling the action by force imitates a key that arrives in spite of the disabled item. The
  // counter must stay at 0, so the busy state is checked when the command runs too.
  run->setEnabled(true);
  run->trigger();
  EXPECT_EQ(runs, 0);
  list.EndListOperation(false);
  // The end of the operation brings the state back for the current row, a file row, again without
  // an explicit update.
  EXPECT_TRUE(run->isEnabled());
  run->trigger();
  EXPECT_EQ(runs, 1);
}


// Fills the list inside an operation, while the grid is hidden, and expects fitted columns once
// the operation has ended.
TEST_F(ListOperationWindow, ColumnsFitTheTextsOfAListFilledInAnOperation) {
  TDupList& list = window_->List();
  list.BeginListOperation(QString(), true, true);
  FillListWithFiles(list, dir_.path(), {{"a/one.txt", "b/one.txt"}});
  list.EndListOperation(false);
  auto* grid = window_->ListPage()->ListGrid();
  const int folder = RowOfPath(list, dir_.filePath(QStringLiteral("a/one.txt")));
  // File rows start at 1 and a path that is not listed gives -1, so this stops before an invalid
  // row is measured.
  ASSERT_GT(folder, 0);
  const int needed = grid->fontMetrics().horizontalAdvance(list.Cell(kColFolder, folder));
  // A folder text wider than 300 pixels need not be shown in full: 420 needed means at least 300
  // is enough, while 180 needed means at least 180.
  EXPECT_GE(grid->columnWidth(kColFolder), std::min(needed, 300));
  EXPECT_GE(grid->columnWidth(kColName), grid->fontMetrics().horizontalAdvance(QStringLiteral("one.txt")));
}


// The list page gets its first layout only after the list has been filled, so the fitting cannot
// rely on a size the grid already had.
TEST_F(ListOperationWindow, ColumnsFitWhenTheListIsFilledBeforeItsPageWasEverShown) {
  // A window that starts on another page, as a scan from the drives page does.
  auto window = std::make_unique<TfrmTwinbaneMain>(store_);
  window->resize(1000, 600);
  window->ShowPage(kPageScanDrives);
  window->show();
  // Lets the window settle on the drives page, so that the list page is really still unshown when
  // the filling starts.
  QApplication::processEvents();
  TDupList& list = window->List();
  const QString long_folder = QStringLiteral("a_folder_with_a_name_long_enough_to_need_room");
  list.BeginListOperation(QString(), true, true);
  FillListWithFiles(list, dir_.path(), {{long_folder + "/one.txt", "b/one.txt"}});
  list.EndListOperation(false);
  window->ShowPage(kPageList);
  QApplication::processEvents();
  auto* grid = window->ListPage()->ListGrid();
  const int row = RowOfPath(list, dir_.filePath(long_folder + "/one.txt"));
  ASSERT_GT(row, 0);
  const int needed = grid->fontMetrics().horizontalAdvance(list.Cell(kColFolder, row));
  EXPECT_GE(grid->columnWidth(kColFolder), std::min(needed, 300));
}

// Removes a real file so that there is something to report, then holds the mouse button down on
// the status bar.
TEST_F(ListOperationWindow, StatusBarTellsTheRemovalsWhileAButtonIsDown) {
  const QString doomed = dir_.filePath(QStringLiteral("doomed.bin"));
  QFile file(doomed);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray(1234, 'x'));
  file.close();
  TNoUserHost nobody;
  TFileOperations operations(window_->List(), nobody);
  operations.Options().removal_mode = 1;
  ASSERT_TRUE(operations.RemoveFile(doomed, rf::kNoConfirm));
  // The press below shows these counts, so the operations object has to be alive until then.
  window_->SetRemovalCounts(&operations);

  window_->SetStatusText(2, QStringLiteral("before"));
  auto* bar = Control<QStatusBar>("stbStatus");
  ASSERT_NE(bar, nullptr);
  QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  // The summary names one file and its 1234 bytes twice, once as the size text and once in the
  // simplified form; the second value is empty here.
  EXPECT_EQ(window_->StatusText(2),
            FormatText(Text(tid::kFilesRemovedSummary),
                       {QStringLiteral("1"), QString(), FormatSize(1234), SimplifySize(1234)}));
  QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_EQ(window_->StatusText(2), QStringLiteral("before"));
}

// The hint joins the panels in order. The empty panel 1 adds no blank line, and the " | " in panel
// 2 becomes a line break, so two filled panels give three lines.
TEST_F(ListOperationWindow, StatusBarHintHoldsEveryPanelLineByLine) {
  window_->SetStatusText(0, QStringLiteral("Done"));
  window_->SetStatusText(1, QString());
  window_->SetStatusText(2, QStringLiteral("Total 5 files | no files checked."));
  auto* bar = static_cast<TStatusBar*>(Control<QStatusBar>("stbStatus"));
  EXPECT_EQ(bar->Hint(), QStringLiteral("Done\nTotal 5 files\nno files checked."));
  EXPECT_EQ(bar->ProgressPanel()->toolTip(), bar->Hint());
}

}  // namespace
}  // namespace twinbane
