/*
 * Checks the frame of the main window: page changes, menus, status bar, the timer that keeps
 * controls in step, dropped files and the recent files. Each test gets a fresh window on its own
 * settings store and finds controls by object name, so these names are part of what is checked.
 * Input arrives as triggered actions, hand-made events or direct calls of the window's methods,
 * and the effect is read from other controls or from the window's list. The window is not shown by
 * the fixture; tests that depend on visibility show it themselves.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/ui/language_mapping.h"
#include "app/ui/main_window.h"
#include "app/ui/own_controls.h"
#include "app/ui/page_list.h"
#include "app/ui/status_bar.h"
#include "gui/gui_app.h"
#include "list/list_file.h"
#include "platform/registry_store.h"
#include "support/temp_home.h"
#include "text/number_texts.h"

namespace twinbane {
namespace {

// True when item is one of actions or lies in a menu (or submenu) of one of them.
bool Reachable(const QList<QAction*>& actions, QAction* item) {
  // Searches depth first: an action is compared itself, then the items of its menu are searched in
  // the same way. Actions without a menu end the descent.
  for (QAction* action : actions) {
    if (action == item) return true;
    if (action->menu() != nullptr && Reachable(action->menu()->actions(), item)) return true;
  }
  return false;
}

// Lookups by name happen at each call and are not stored. Label uses the found label without a
// check, so it must be given a name that exists.
class MainWindowFrame : public ::testing::Test {
 protected:
  QStackedWidget* Pages() { return FindControl<QStackedWidget>(window_.get(), "pgcPages"); }
  QListWidget* Navigator() { return FindControl<QListWidget>(window_.get(), "xpbNavigator"); }
  QAction* Action(const char* name) { return FindControl<QAction>(window_.get(), name); }
  QString Label(const char* name) { return FindControl<QLabel>(window_.get(), name)->text(); }

  // A control another page owns; a stand-in with its name until that page has it.
  template <typename T>
  T* Control(const char* name) {
    if (auto* found = FindControl<T>(window_.get(), name)) return found;
    // The new control becomes a child of the window under the wanted name, so a later search by
    // that name finds it, and the window deletes it.
    auto* made = new T(window_.get());
    made->setObjectName(QString::fromLatin1(name));
    return made;
  }

  // The application object comes before any window.
  QApplication& app_ = GuiApp();
  // The store is declared before the window that is built on it, so it is also destroyed after it.
  // Keep this order.
  testing::TempHome home_;
  TRegistryStore store_;
  std::unique_ptr<TfrmTwinbaneMain> window_ = std::make_unique<TfrmTwinbaneMain>(store_);
};

// Changes the page in three ways, by the navigator, a menu item and a page button, and expects the
// other controls to follow each time.
TEST_F(MainWindowFrame, NavigatorShowsThePageAndItsHeader) {
  ASSERT_NE(Navigator(), nullptr);
  ASSERT_EQ(Navigator()->count(), kPageCount);
  EXPECT_EQ(window_->PageIndex(), kPageScanDrives);
  EXPECT_EQ(Label("lblPageHeader"), QStringLiteral("Scan drives"));

  Navigator()->setCurrentRow(kPageStatistics);
  EXPECT_EQ(window_->PageIndex(), kPageStatistics);
  EXPECT_EQ(Pages()->currentIndex(), kPageStatistics);
  // A page has a button and a menu item. Both have to show the current page, and those of the page
  // that was left have to be released.
  EXPECT_TRUE(Action("btnStatistics")->isChecked());
  EXPECT_TRUE(Action("mniStatistics")->isChecked());
  EXPECT_FALSE(Action("btnScanDrives")->isChecked());
  EXPECT_EQ(Label("lblPageHeader"), QStringLiteral("Statistics"));
  EXPECT_EQ(Label("lblPageHint"), QStringLiteral("The activity log of scans and removals"));

  // The Window menu and the page buttons lead to the same place.
  Action("mniRemoval")->trigger();
  EXPECT_EQ(window_->PageIndex(), kPageRemoval);
  EXPECT_EQ(Navigator()->currentRow(), kPageRemoval);
  Action("btnDFList")->trigger();
  EXPECT_EQ(window_->PageIndex(), kPageList);
  EXPECT_EQ(Label("lblPageHeader"), QStringLiteral("List"));
}

// Sets the text and hint of a navigator item by hand and reads what the page header makes of them.
TEST_F(MainWindowFrame, HeaderHintIsTheNavigatorHintAfterItsFirstLineBreak) {
  struct Case {
    const char* hint;
    const char* shown;
  } cases[] = {
      {"Only a hint", "Only a hint"},
      {"Exclusions\r\nLeave these out", "Leave these out"},
      {"Exclusions\nLeave these out", "Leave these out"},
      {"Exclusions\r\nFirst line\r\nsecond line", "First line\r\nsecond line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hint);
    // The header takes its title from the navigator item, so a changed text there stands for a
    // change of language.
    Navigator()->item(kPageExclusions)->setText(QStringLiteral("Ausschlüsse"));
    SetNavigatorHint(Navigator(), kPageExclusions, QString::fromUtf8(c.hint));
    // Showing the page that is already shown refreshes its header (a new language).
    window_->ShowPage(kPageExclusions);
    // For the second and later cases even the first call finds this page already shown. The header
    // must still be renewed, or the label would keep the hint of the case before.
    window_->ShowPage(kPageExclusions);
    EXPECT_EQ(Label("lblPageHeader"), QStringLiteral("Ausschlüsse"));
    EXPECT_EQ(Label("lblPageHint"), QString::fromUtf8(c.shown));
  }
}

// The drives page is the first and the list page the last, so the first two cases cross the ends
// and the others move between neighbours.
TEST_F(MainWindowFrame, PreviousAndNextWindowWrapAround) {
  struct Case {
    int from;
    bool next;
    int to;
  } cases[] = {
      {kPageScanDrives, false, kPageList},
      {kPageList, true, kPageScanDrives},
      {kPageScanDrives, true, kPageFilesFolders},
      {kPageList, false, kPageStatistics},
      {kPageSearchSettings, true, kPageOtherSettings},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.from << (c.next ? " next" : " previous"));
    window_->ShowPage(c.from);
    // Uses the menu items, not a method of the window, so their connection is covered as well.
    Action(c.next ? "mniNextWindow" : "mniPrevWindow")->trigger();
    EXPECT_EQ(window_->PageIndex(), c.to);
    EXPECT_EQ(Navigator()->currentRow(), c.to);
  }
}

// Two lists of names are looked up, and each item must also be reachable in its menu. An item that
// exists but hangs in no menu is a failure too.
TEST_F(MainWindowFrame, EveryMenuItemOfTheWindowExists) {
  // The main menu, then the list's pop-up menu.
  const char* main_menu[] = {"mniFile",
                             "mniLoadListMain",
                             "mniSaveListMain",
                             "mniHtmlPreview",
                             "mniPrintPreview",
                             "mniPrint",
                             "mniLoadSettings",
                             "mniSaveSettings",
                             "mniSaveSettingsOnExit",
                             "mniExit",
                             "mniEdit",
                             "mniFindMain",
                             "mniFindNextMain",
                             "mniAction",
                             "mniScan",
                             "mniStop",
                             "mniLanguage",
                             "mniMoreLanguages",
                             "mniWindow",
                             "mniScanDrives",
                             "mniFilesFolders",
                             "mniExclusions",
                             "mniSearchSettings",
                             "mniOtherSettings",
                             "mniRemoval",
                             "mniStatistics",
                             "mniList",
                             "mniPrevWindow",
                             "mniNextWindow",
                             "mniHelpMenu",
                             "mniHelp",
                             "mniTip",
                             "mniHistory",
                             "mniLicense",
                             "mniBugs",
                             "mniHomePage",
                             "mniDownload",
                             "mniMorePlugins",
                             "mniCheckUpdates",
                             "mniFeedback",
                             "mniBugReport",
                             "mniInformationRequest",
                             "mniAbout"};
  // These items are looked for directly in the pop-up menu, not in submenus, as the contains check
  // below does not descend.
  const char* list_menu[] = {"mniCurrentFileCap",
                             "mniRun",
                             "mniOpenWith",
                             "mniViewer",
                             "mniReveal",
                             "mniProperties",
                             "mniRename",
                             "mniCopyToFolder",
                             "mniMoveToFolder",
                             "mniDelete",
                             "mniPermDelete",
                             "mniExcludeFromCurrentList",
                             "mniExcludeFilesFromCurrentList",
                             "mniRemoveCurrentGroup",
                             "mniSelectedFilesCap",
                             "mniAutoselect",
                             "mniDFListCheckAll",
                             "mniDFListUnCheckAll",
                             "mniDFListToggleAll",
                             "mniUncheckFirst",
                             "mniUncheckFirstSelected",
                             "mniCopySelectedToFolder",
                             "mniMoveSelectedToFolder",
                             "mniReplaceWShortcuts",
                             "mniDeleteSelected",
                             "mniExcludeSelected",
                             "mniListCap",
                             "mniFind",
                             "mniFindNext",
                             "mniRescanList",
                             "mniFilterFolders",
                             "mniFilterFiles",
                             "mniRemoveMissing",
                             "mniClearList"};
  QMenuBar* bar = window_->menuBar();
  for (const char* name : main_menu) {
    SCOPED_TRACE(name);
    QAction* item = Action(name);
    // Fatal, because the text of the item is read next.
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->text().isEmpty());
    // Reachable from the menu bar, so its key and access key work.
    EXPECT_TRUE(Reachable(bar->actions(), item));
  }
  QMenu* pum = FindControl<QMenu>(window_.get(), "pumDupFiles");
  ASSERT_NE(pum, nullptr);
  // The menu found by name and the one the window hands out have to be the same object, as other
  // tests use the second way.
  EXPECT_EQ(pum, window_->DupFilesMenu());
  for (const char* name : list_menu) {
    SCOPED_TRACE(name);
    QAction* item = Action(name);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(pum->actions().contains(item));
  }
  // The Language menu keeps its last items for the languages inserted above them.
  QMenu* language = FindControl<QMenu>(window_.get(), "mniLanguage");
  ASSERT_NE(language, nullptr);
  // Languages are inserted above this item, so it has to be the last one in the menu.
  EXPECT_EQ(language->actions().last(), Action("mniMoreLanguages"));
  // Section captions are never commands.
  EXPECT_FALSE(Action("mniListCap")->isEnabled());
  // Stopping makes sense only during a scan, so the item is hidden in an idle window.
  EXPECT_FALSE(Action("mniStop")->isVisible());
}

TEST_F(MainWindowFrame, ButtonsAndListToolsExist) {
  for (const char* name : {"btnScan", "btnExit", "btnBreak"}) {
    EXPECT_NE(FindControl<QPushButton>(window_.get(), name), nullptr) << name;
  }
  // Asks isHidden and not isVisible: the window was never shown, so isVisible would be false for
  // its controls in any case and would prove nothing about this button.
  EXPECT_TRUE(FindControl<QPushButton>(window_.get(), "btnBreak")->isHidden());
  for (const char* name : {"tlbDelete", "tlbExcludeFolder", "tlbExcludeExt", "tlbDeleteSelected",
                           "tlbAutoselect", "tlbViewer"}) {
    auto* tool = FindControl<QToolButton>(window_.get(), name);
    ASSERT_NE(tool, nullptr) << name;
    // No list yet: the tools wait for one.
    EXPECT_FALSE(tool->isEnabled()) << name;
  }
  for (const char* name : {"lblInfoMessage", "pnlViewerDock", "stgDupFiles", "tbrList"}) {
    EXPECT_NE(FindControl<QWidget>(window_.get(), name), nullptr) << name;
  }
}

// The tool buttons do not do the work themselves; a click has to reach the menu command of the
// same purpose.
TEST_F(MainWindowFrame, ListToolRunsItsMenuCommand) {
  TPageList* page = window_->ListPage();
  // Without a list the tools are disabled, and a click on a disabled button does nothing. Button
  // and command are therefore both enabled by hand.
  page->SetListToolsEnabled(true);
  QAction* command = Action("mniDelete");
  command->setEnabled(true);
  int runs = 0;
  QObject::connect(command, &QAction::triggered, [&runs] { ++runs; });
  FindControl<QToolButton>(window_.get(), "tlbDelete")->click();
  EXPECT_EQ(runs, 1);
  // A disabled command does not run from its button either.
  command->setEnabled(false);
  // The tools were switched on above, but the disabled command must still not run, so the count
  // stays at 1.
  FindControl<QToolButton>(window_.get(), "tlbDelete")->click();
  EXPECT_EQ(runs, 1);
}

// Calls the timer's handler directly, so each rule can be checked at once without waiting for the
// 100 milliseconds.
TEST_F(MainWindowFrame, CheckButtonsTimerRules) {
  QTimer* timer = window_->CheckButtonsTimer();
  EXPECT_EQ(timer->objectName(), QStringLiteral("tmrCheckButtons"));
  EXPECT_EQ(timer->interval(), 100);
  EXPECT_TRUE(timer->isActive());

  // Quick comparison follows "same content".
  auto* same_content = Control<QCheckBox>("chbSameContent");
  auto* quick_compare = Control<QCheckBox>("chbQuickCompare");
  // Goes on, off and on again, so that both changes are seen whatever the initial state of the box
  // was.
  for (bool on : {true, false, true}) {
    same_content->setChecked(on);
    window_->tmrCheckButtonsTimer();
    EXPECT_EQ(quick_compare->isEnabled(), on);
  }

  // The pages panel: button face on the list page, window colour elsewhere.
  auto* panel = FindControl<QWidget>(window_.get(), "pnlPages");
  ASSERT_NE(panel, nullptr);
  // The list page comes twice, with other pages after it, so the colour has to change in both
  // directions.
  for (int page : {kPageList, kPageSearchSettings, kPageList, kPageScanDrives}) {
    window_->ShowPage(page);
    // A role that neither result uses. The check passes only if the handler sets the role anew,
    // not if it was right from the start.
    panel->setBackgroundRole(QPalette::Dark);
    window_->tmrCheckButtonsTimer();
    EXPECT_EQ(panel->backgroundRole(), page == kPageList ? QPalette::Window : QPalette::Base)
        << page;
  }

  // The viewer tool button is down exactly while the viewer is enabled.
  auto* enable_viewer = Control<QCheckBox>("chbEnableViewer");
  auto* viewer_button = FindControl<QToolButton>(window_.get(), "tlbViewer");
  for (bool on : {true, false}) {
    enable_viewer->setChecked(on);
    // Puts the button in the wrong state first, so that agreement with the check box must come
    // from the handler.
    viewer_button->setChecked(!on);
    window_->tmrCheckButtonsTimer();
    EXPECT_EQ(viewer_button->isChecked(), on);
  }

  // The dock panel shows while a window is docked in it.
  window_->ShowPage(kPageList);
  window_->show();
  // The dock can be visible only in a shown window with the list page in front, hence the two
  // calls before this line.
  QWidget* dock = window_->ListPage()->ViewerDock();
  window_->tmrCheckButtonsTimer();
  EXPECT_FALSE(dock->isVisible());
  auto* docked = new QWidget;
  // Adding the widget to the layout is the only sign of a docked window; the handler has to notice
  // it by itself.
  dock->layout()->addWidget(docked);
  window_->tmrCheckButtonsTimer();
  EXPECT_TRUE(dock->isVisible());
  // Deleting a widget also takes it out of its layout, so the dock is empty again and must
  // disappear at the next call.
  delete docked;
  window_->tmrCheckButtonsTimer();
  EXPECT_FALSE(dock->isVisible());
}

// Presses Escape once during an operation that may be broken and once in an idle window.
TEST_F(MainWindowFrame, EscapeDuringAListOperationBreaksIt) {
  window_->List().BeginListOperation(QString(), false, true);
  ASSERT_TRUE(window_->Busy());
  // The operation starts without the abort mark, so the key press is what sets it.
  ASSERT_FALSE(window_->List().Aborted());
  QTest::keyClick(window_.get(), Qt::Key_Escape);
  EXPECT_TRUE(window_->List().Aborted());
  window_->List().EndListOperation(false);
  EXPECT_FALSE(window_->Busy());

  // Idle, Escape changes nothing of the list.
  window_->List().BeginListOperation(QString(), false, true);
  // After this start and end the abort mark of the first half is gone. If it were set below, it
  // could come only from the key press in the idle state.
  window_->List().EndListOperation(false);
  QTest::keyClick(window_.get(), Qt::Key_Escape);
  EXPECT_FALSE(window_->List().Aborted());
}

// The page's own step is set to 50, so one notch of the wheel, 120 units, has to move it by 50 / 5
// = 10.
TEST_F(MainWindowFrame, WheelScrollsThePageByAFifthOfItsStep) {
  window_->resize(400, 300);
  window_->ShowPage(kPageFilesFolders);
  window_->show();
  auto* scroll = qobject_cast<QScrollArea*>(Pages()->currentWidget());
  ASSERT_NE(scroll, nullptr);
  // A page taller than the window.
  scroll->widget()->setMinimumHeight(3000);
  // The scroll range is worked out when the layout is applied, so pending events are handled
  // before the range is read.
  QApplication::processEvents();
  QScrollBar* bar = scroll->verticalScrollBar();
  // Without a range the bar would stay at 0 and the steps below could not be seen.
  ASSERT_GT(bar->maximum(), 0);
  bar->setSingleStep(50);
  const QPoint inside = scroll->viewport()->rect().center();
  // Sends one wheel event to the middle of the viewport. Only the vertical angle is filled and the
  // pixel distance is left empty, as for an ordinary mouse wheel; a negative value scrolls down.
  auto turn = [&](int delta) {
    QWheelEvent event(inside, scroll->viewport()->mapToGlobal(inside), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(scroll->viewport(), &event);
  };
  turn(-120);
  EXPECT_EQ(bar->value(), 10);
  turn(-120);
  EXPECT_EQ(bar->value(), 20);
  // Turning back takes the same distance off again: 0, 10, 20, then 10.
  turn(120);
  EXPECT_EQ(bar->value(), 10);
}

// Covers the two ways to a progress bar: a direct call with a number, and a text in panel 2 that
// is a percentage.
TEST_F(MainWindowFrame, StatusPanelsAndProgress) {
  window_->SetStatusText(0, QStringLiteral("Comparing contents..."));
  window_->SetStatusText(1, QStringLiteral("12 files"));
  window_->SetStatusText(2, QStringLiteral("/home/user/Pictures"));
  EXPECT_EQ(window_->StatusText(0), QStringLiteral("Comparing contents..."));
  EXPECT_EQ(window_->StatusText(1), QStringLiteral("12 files"));
  EXPECT_EQ(window_->StatusText(2), QStringLiteral("/home/user/Pictures"));
  auto* status = FindControl<TStatusBar>(window_.get(), "stbStatus");
  ASSERT_NE(status, nullptr);
  TStatusProgressPanel* panel = status->ProgressPanel();
  // A folder is no percentage: no bar.
  EXPECT_EQ(panel->ShownProgress(), -1);
  window_->SetProgress(30);
  EXPECT_EQ(panel->ShownProgress(), 30);
  // -1 stands for no progress, both as the argument here and as the answer of ShownProgress.
  window_->SetProgress(-1);
  EXPECT_EQ(panel->ShownProgress(), -1);
  window_->SetStatusText(2, FormatPercent(true, 0, 42));
  // The number is taken back out of the formatted text, so the bar relies on the form that
  // FormatPercent gives it.
  EXPECT_EQ(panel->ShownProgress(), 42);
  // An emptied panel must also remove the bar, or the 42 of the last text would remain.
  window_->SetStatusText(2, QString());
  EXPECT_EQ(panel->ShownProgress(), -1);
}

// Drops a stored list on the window and counts its groups afterwards.
TEST_F(MainWindowFrame, DroppedListFileIsOpened) {
  QByteArray list = testing::ReadFile(QStringLiteral(TWINBANE_TEST_DATA_DIR "/golden/list.twl"));
  // The stored list holds a mark in place of the version. Filling in the current one lets the same
  // data serve after the version changes.
  list.replace("@VERSION@", ListFileVersion().toUtf8());
  const QString path = testing::WriteFile(home_.Path() + QStringLiteral("/dropped list.twl"), list);
  // The list must be empty before the drop, so that the two groups can come only from the file.
  ASSERT_EQ(window_->List().CountList().groups, 0);

  window_->ShowPage(kPageList);
  window_->FilesDropped({path}, window_->mapToGlobal(QPoint(10, 10)));
  EXPECT_EQ(window_->List().CountList().groups, 2);
}

// Loads a list through a drop, then asks for the context menu by keyboard on a row that is no file
// and on one that is.
TEST_F(MainWindowFrame, MenuKeyOpensTheListMenuForAFileRow) {
  QByteArray list = testing::ReadFile(QStringLiteral(TWINBANE_TEST_DATA_DIR "/golden/list.twl"));
  list.replace("@VERSION@", ListFileVersion().toUtf8());
  const QString path = testing::WriteFile(home_.Path() + QStringLiteral("/menu.twl"), list);
  window_->FilesDropped({path}, QPoint());
  window_->ShowPage(kPageList);
  window_->show();
  QTableView* grid = window_->ListPage()->Grid();
  QAbstractItemModel* model = grid->model();
  int file_row = -1;
  int other_row = -1;
  // These are rows of the grid's model, which are counted from 0 and are not the row numbers of
  // the list. The first row of each kind is kept.
  for (int row = 0; row < model->rowCount(); ++row) {
    const bool file = model->index(row, 1).data(TDupListModel::kIsFileRowRole).toBool();
    if (file && file_row < 0) file_row = row;
    if (!file && other_row < 0) other_row = row;
  }
  ASSERT_GE(file_row, 0);
  ASSERT_GE(other_row, 0);
  QMenu* menu = window_->DupFilesMenu();
  // The row without a file comes first, so that a menu opened for the file row cannot be mistaken
  // for its result.
  for (int row : {other_row, file_row}) {
    grid->setCurrentIndex(model->index(row, 1));
    // A request from the keyboard has no pointer behind it. The row is given by the current index
    // set above, and the point is the same for both rows.
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(5, 5));
    QApplication::sendEvent(grid, &key);
    EXPECT_EQ(menu->isVisible(), row == file_row) << row;
    // Closes the menu before the next round, where its visibility is checked again.
    menu->hide();
  }
}

// The link and its target have different endings, so the result tells which of the two names
// decided how the file was read.
TEST_F(MainWindowFrame, DroppedLinkOpensItsTargetWhenLinksAreResolved) {
  QByteArray list = testing::ReadFile(QStringLiteral(TWINBANE_TEST_DATA_DIR "/golden/list.twl"));
  list.replace("@VERSION@", ListFileVersion().toUtf8());
  const QString target = testing::WriteFile(home_.Path() + QStringLiteral("/real.twl"), list);
  // Named as a settings file: opened as itself it would be read as settings.
  const QString link = home_.Path() + QStringLiteral("/link.tws");
  ASSERT_TRUE(QFile::link(target, link));
  Control<QCheckBox>("chbResolveShortcuts")->setChecked(true);
  window_->FilesDropped({link}, QPoint());
  // Two groups in the list mean that the target was loaded as a list.
  EXPECT_EQ(window_->List().CountList().groups, 2);
}

// The menu item has no state of its own: it shows the option when the menu opens and switches the
// option when it is chosen.
TEST_F(MainWindowFrame, SaveSettingsOnExitItemInvertsTheOption) {
  auto* option = Control<TZuCheckBox>("chbSaveSettings");
  int clicks = 0;
  QObject::connect(option, &TZuCheckBox::Click, [&clicks] { ++clicks; });
  QMenu* file = FindControl<QMenu>(window_.get(), "mniFile");
  QAction* item = Action("mniSaveSettingsOnExit");
  for (bool on : {true, false}) {
    // The counter is cleared right after this line, so a click signalled by setting the box is not
    // counted for the menu item.
    option->SetChecked(on);
    clicks = 0;
    // Opening the File menu shows the option's state on the item.
    Q_EMIT file->aboutToShow();
    EXPECT_TRUE(item->isEnabled());
    // Must be read before the trigger, which switches the option.
    EXPECT_EQ(item->isChecked(), on);
    item->trigger();
    EXPECT_EQ(option->isChecked(), !on);
    // The option's own handler runs, as for a click on the box.
    EXPECT_EQ(clicks, 1);
  }
}

}  // namespace
}  // namespace twinbane

namespace twinbane {
namespace {

// Puts two paths into the window's recent files, one to an existing file and one to a file that
// was never made, and opens the File menu with the check for missing files off and on.
TEST_F(MainWindowFrame, FileMenuShowsTheRecentListFiles) {
  const QString present = home_.Path() + QStringLiteral("/present.twl");
  QFile file(present);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  const QString gone = home_.Path() + QStringLiteral("/gone & lost.twl");
  TRecentFiles& recent = window_->RecentFiles();
  // A reference to the window's own entries, so the menu sees the change. Entries are numbered
  // from 1, like the menu items, and count says how many are in use.
  recent[1] = present;
  recent[2] = gone;
  recent.count = 2;
  auto* file_menu = FindControl<QMenu>(window_.get(), "mniFile");
  ASSERT_NE(file_menu, nullptr);
  auto* check = Control<QCheckBox>("chbCheckMRU");

  // With the check off the missing file stays enabled; with the check on it is disabled but
  // remains visible.
  const struct {
    bool check_files;
    bool second_enabled;
  } cases[] = {{false, true}, {true, false}};
  for (const auto& c : cases) {
    check->setChecked(c.check_files);
    Q_EMIT file_menu->aboutToShow();
    EXPECT_TRUE(Action("mniSep5")->isVisible());
    EXPECT_TRUE(Action("mniMRU1")->isVisible());
    EXPECT_TRUE(Action("mniMRU1")->isEnabled());
    EXPECT_EQ(Action("mniMRU1")->text(), QStringLiteral("&1 ") + present);
    EXPECT_TRUE(Action("mniMRU2")->isVisible());
    EXPECT_EQ(Action("mniMRU2")->isEnabled(), c.second_enabled) << c.check_files;
    // The first & marks the digit as access key. The & in the file name has to be doubled, since
    // Qt would otherwise take it as a mark as well and not show it.
    EXPECT_EQ(Action("mniMRU2")->text(),
              QStringLiteral("&2 ") + home_.Path() + QStringLiteral("/gone && lost.twl"));
    // Only two entries are in use, so the third item stays hidden.
    EXPECT_FALSE(Action("mniMRU3")->isVisible());
  }

  // "clean MRU": no recent items and no separator.
  recent.count = 0;
  // The items are brought up to date when the menu opens, so the signal is needed before the
  // emptied list shows.
  Q_EMIT file_menu->aboutToShow();
  EXPECT_FALSE(Action("mniSep5")->isVisible());
  EXPECT_FALSE(Action("mniMRU1")->isVisible());
}

}  // namespace
}  // namespace twinbane
