// The autoselect dialog, its progress window and the list's check commands, driven
// through the main window on real files.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QStyleOptionGroupBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <algorithm>
#include <deque>
#include <functional>
#include <memory>

#include "app/ui/autoselect_dialog.h"
#include "app/ui/exclude_dialog.h"
#include "app/ui/main_window.h"
#include "app/ui/own_controls.h"
#include "app/ui/path_list_widget.h"
#include "app/ui/progress_window.h"
#include "engine/dup_file.h"
#include "gui/gui_app.h"
#include "gui/list_fixture.h"
#include "i18n/language_files.h"
#include "i18n/string_table.h"
#include "platform/registry_store.h"
#include "support/temp_home.h"

namespace twinbane {
namespace {

// Plays the user at the modal windows: each step waits for the window of its name and
// acts on it once. Message boxes no step asks for are kept (their text) and closed; any
// other window no step asks for is noted and closed, so a test never hangs.
class ModalScript {
 public:
  // A command blocks inside the event loop of its modal window, and a timer still fires there.
  // That is how the script can answer while the test itself waits in Run().
  ModalScript() {
    timer_.setInterval(20);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Act(); });
    timer_.start();
  }
  // Steps are played strictly in the order they were added, and only the front one is compared
  // with the window that is open.
  void Then(const char* window, std::function<void(QWidget*)> act) {
    steps_.push_back({QString::fromLatin1(window), std::move(act)});
  }
  const QStringList& Boxes() const { return boxes_; }
  const QStringList& Unexpected() const { return unexpected_; }
  // A step leaves the queue when it is picked up, so this tells that every step was started, not
  // that its action has returned.
  bool Done() const { return steps_.empty(); }

 private:
  struct TStep {
    QString window;
    std::function<void(QWidget*)> act;
  };
  // One look at the topmost modal window: the front step takes it if the names match, otherwise a
  // message box is recorded and any other window noted, and both are closed.
  void Act() {
    QWidget* modal = QApplication::activeModalWidget();
    // The timer can tick again before a queued action has run, or while one is still running in a
    // nested event loop. Without these checks the same window would be answered twice or closed
    // under its own step.
    if (modal == nullptr || !modal->isVisible() || acting_on_.contains(modal) || modal == closing_)
      return;
    const QString name = modal->objectName();
    if (!steps_.empty() && steps_.front().window == name) {
      // Taken off the queue before it runs, so that a window opened by the action meets the next
      // step and not this one again.
      auto act = std::move(steps_.front().act);
      steps_.pop_front();
      acting_on_.insert(modal);
      // Acted on from the event loop, not from this timer: an action may open the next
      // modal window, which this timer must still be able to answer.
      QTimer::singleShot(0, modal, [this, modal, act] {
        act(modal);
        // Released only after the action returned. From then on a later step may act on the same
        // window, as several steps on one dialog in the tests below do.
        acting_on_.remove(modal);
      });
      return;
    }
    if (name == QLatin1String("frmMessageBox")) {
      auto* message = modal->findChild<QLabel*>(QStringLiteral("memMessage"));
      // A box without the label still adds an empty entry, so the number of boxes stays right.
      boxes_ << (message ? message->text().simplified() : QString());
    } else {
      unexpected_ << name;
    }
    // Marks the window until the queued close has run, so the ticks in between do not record its
    // text a second time.
    closing_ = modal;
    QTimer::singleShot(0, modal, [this, modal] {
      if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        dialog->reject();
      } else {
        modal->close();
      }
      // Cleared afterwards, because the same window object may be shown again and must then be
      // handled anew.
      closing_ = nullptr;
    });
  }

  QTimer timer_;
  std::deque<TStep> steps_;
  QStringList boxes_;
  QStringList unexpected_;
  // A set and not a single pointer: while the action on a dialog waits for a window it opened, the
  // action on that second window runs as well.
  QSet<QWidget*> acting_on_;
  // Only compared by address, never used to reach the window.
  QWidget* closing_ = nullptr;
};

// One line of a check list as the user sees it. Text and mark are compared together, so an
// expected list covers both at once.
struct TShownItem {
  QString text;
  bool checked;
  bool operator==(const TShownItem& other) const {
    return text == other.text && checked == other.checked;
  }
};

// Copies the lines, so a step can record them and the test can compare them after the dialog has
// changed or closed.
std::vector<TShownItem> Items(const TPathListWidget* list) {
  std::vector<TShownItem> items;
  for (int i = 0; i < list->Count(); ++i) items.push_back({list->ItemText(i), list->IsChecked(i)});
  return items;
}

std::string Describe(const std::vector<TShownItem>& items) {
  std::string text;
  for (const TShownItem& item : items) {
    text += (item.checked ? "[x] " : "[ ] ") + item.text.toStdString() + "; ";
  }
  return text;
}

// A packed DOS date and time, as a scan records a file's last change.
int32_t DosTime(int year, int month, int day, int hour, int minute, int second) {
  // Seven bits of years since 1980, four of month and five of day. 2021-06-01 gives 41 << 9 | 6 <<
  // 5 | 1 = 21185.
  const uint32_t date = ((year - 1980) << 9) | (month << 5) | day;
  // Seconds are stored halved, so an odd second would be lost. The 44 used below becomes 22 and
  // reads back as 44.
  const uint32_t time = (hour << 11) | (minute << 5) | (second / 2);
  // With the date in the upper half, a later moment is a larger number. The result stays positive
  // as a signed value up to the year 2043.
  return static_cast<int32_t>((date << 16) | time);
}

// Languages count from 1, which leaves 0 free to mean that none has this name.
int LanguageIndex(const char* section) {
  for (int i = 1; i <= Strings().LanguageCount; ++i) {
    if (Strings().LanguageName(i) == QLatin1String(section)) return i;
  }
  return 0;
}

class AutoselectWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    // The string table is shared by the whole process, so it is emptied before loading and again
    // in TearDown.
    Strings().Reset();
    LoadLanguages(Strings(), {QStringLiteral(TWINBANE_SOURCE_DATA_DIR)});
    english_ = LanguageIndex("English");
    russian_ = LanguageIndex("Russian");
    ASSERT_GT(english_, 0);
    ASSERT_GT(russian_, 0);
    window_ = std::make_unique<TfrmTwinbaneMain>(store_);
    // Chosen explicitly, because the tests compare English captions and messages literally.
    window_->ApplyLanguage(english_);
    window_->resize(900, 600);
    window_->show();
    window_->ShowPage(kPageList);
  }
  void TearDown() override {
    // The window goes before the strings are emptied, so it never lives on with a cleared table.
    window_.reset();
    Strings().Reset();
  }

  QString Path(const QString& relative) const { return QDir(dir_.path()).filePath(relative); }
  QString Mask(const char* folder) const {
    return Path(QString::fromLatin1(folder)) + QStringLiteral("/*.*");
  }
  int Row(const char* relative) const {
    return RowOfPath(window_->List(), Path(QString::fromLatin1(relative)));
  }
  bool Checked(const char* relative) const {
    const int row = Row(relative);
    EXPECT_GT(row, 0) << relative;
    return row > 0 && window_->List().IsChecked(row);
  }
  // The paths of the checked files, relative to the test's folder, in list order.
  QStringList CheckedFiles() const {
    QStringList files;
    const TDupList& list = window_->List();
    // Starts at row 1, and the file check skips the rows that are not files.
    for (int row = 1; row < list.RowCount(); ++row) {
      if (list.IsFileRow(row) && list.IsChecked(row))
        files << QDir(dir_.path()).relativeFilePath(list.FullPath(row));
    }
    return files;
  }
  QAction* Command(const char* name) {
    auto* item = FindControl<QAction>(window_.get(), name);
    EXPECT_NE(item, nullptr) << name;
    // The enabled state depends on what the list holds at this moment, so it is brought up to date
    // before it is checked.
    window_->UpdateListMenuItems();
    EXPECT_TRUE(item && item->isEnabled()) << name;
    return item;
  }
  // Runs a command while the script plays; the script must have been played through.
  void Run(const char* name) {
    QAction* item = Command(name);
    // Comes back only when the command is through, with its modal windows closed by the script.
    // The results can therefore be checked right after Run().
    if (item != nullptr) item->trigger();
    // Both ways to go wrong are caught: a step whose window never came, and a window that no step
    // expected.
    EXPECT_TRUE(script_.Done()) << name;
    EXPECT_TRUE(script_.Unexpected().isEmpty()) << script_.Unexpected().join(u',').toStdString();
  }

  // Members are built in this order and destroyed in reverse. The application must exist before
  // the window and the script's timer, and the script, being last, goes first.
  QApplication& app_ = GuiApp();
  testing::TempHome home_;
  QTemporaryDir dir_;
  TRegistryStore store_;
  int english_ = 0;
  int russian_ = 0;
  std::unique_ptr<TfrmTwinbaneMain> window_;
  ModalScript script_;
};

// Gives null for a window of another class, which the steps check before they use it.
TfrmAutoselect* Dialog(QWidget* modal) { return qobject_cast<TfrmAutoselect*>(modal); }

// Only the first two groups hold a file in both A and B. The third has two files in B and none in
// A, the fourth has C in place of A, so their copies in B must stay unchecked.
TEST_F(AutoselectWindow, CopiesInTheChosenFolderAreCheckedWhereBothFoldersHoldOne) {
  FillListWithFiles(window_->List(), dir_.path(),
                    {{"A/one.txt", "B/one.txt"},
                     {"B/two.txt", "A/two.txt"},
                     {"B/three.txt", "B/three-copy.txt"},
                     {"C/four.txt", "B/four.txt"}});
  // The current file decides which group fills the dialog's lists: A and B are offered, C from the
  // fourth group is not.
  window_->List().SelectRow(Row("A/one.txt"));

  std::vector<TShownItem> exist_seen;
  std::vector<TShownItem> select_seen;
  script_.Then("frmAutoselect", [&](QWidget* modal) {
    TfrmAutoselect* dialog = Dialog(modal);
    // A failed ASSERT leaves only this lambda. The dialog then stays open until the script, with
    // no step left, closes it and notes it as unexpected.
    ASSERT_NE(dialog, nullptr);
    exist_seen = Items(dialog->clbPathsToExist);
    select_seen = Items(dialog->clbPathsToSelect);
    dialog->pgcAutoselect->setCurrentWidget(dialog->tbsByName);
    // The user checks B in the lower list.
    for (int i = 0; i < dialog->clbPathsToSelect->count(); ++i) {
      if (dialog->clbPathsToSelect->ItemText(i) == Mask("B"))
        dialog->clbPathsToSelect->item(i)->setCheckState(Qt::Checked);
    }
    dialog->btnOk->click();
  });
  Run("mniAutoselect");

  // All folders start out checked in the upper list and unchecked in the lower one, so confirming
  // without a choice would check nothing.
  const std::vector<TShownItem> exist_expected = {{Mask("A"), true}, {Mask("B"), true}};
  const std::vector<TShownItem> select_expected = {{Mask("A"), false}, {Mask("B"), false}};
  EXPECT_EQ(exist_seen, exist_expected) << Describe(exist_seen);
  EXPECT_EQ(select_seen, select_expected) << Describe(select_seen);
  EXPECT_EQ(CheckedFiles(), QStringList({"B/one.txt", "B/two.txt"}));
  EXPECT_EQ(script_.Boxes(), QStringList({"2 files were checked."}));
  // The command must also leave the list's operation and enable the main window again.
  EXPECT_FALSE(window_->List().InListOperation());
  EXPECT_TRUE(window_->isEnabled());
}

TEST_F(AutoselectWindow, TheLowerListFollowsTheCheckMarksOfTheUpperOne) {
  FillListWithFiles(window_->List(), dir_.path(), {{"A/one.txt", "B/one.txt"}});
  window_->List().SelectRow(Row("B/one.txt"));

  std::vector<std::vector<TShownItem>> lower;
  script_.Then("frmAutoselect", [&](QWidget* modal) {
    TfrmAutoselect* dialog = Dialog(modal);
    ASSERT_NE(dialog, nullptr);
    TPathListWidget* upper = dialog->clbPathsToExist;
    ASSERT_EQ(upper->count(), 2);
    // Checked before A is removed and brought back, to show that B's mark survives the changes in
    // the upper list.
    dialog->clbPathsToSelect->item(1)->setCheckState(Qt::Checked);  // B below
    upper->item(0)->setCheckState(Qt::Unchecked);                   // A above
    lower.push_back(Items(dialog->clbPathsToSelect));
    upper->item(0)->setCheckState(Qt::Checked);
    lower.push_back(Items(dialog->clbPathsToSelect));
    // The check pop-up menu on the upper list, opened by a right click while the dialog
    // is modal: uncheck all empties the lower list.
    QContextMenuEvent right_click(QContextMenuEvent::Mouse, QPoint(5, 5),
                                  upper->viewport()->mapToGlobal(QPoint(5, 5)));
    // Sent straight to the viewport, as a real right click would arrive there, so the list's own
    // way of opening the menu is used.
    QApplication::sendEvent(upper->viewport(), &right_click);
    auto* menu = qobject_cast<TToggleMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu, ToggleMenuOf(dialog->parentWidget()));  // the main window's
    // Clicks the middle of the entry rather than triggering its action, so the menu has to accept
    // the mouse while the dialog is modal.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->mniUncheckAll).center());
    lower.push_back(Items(dialog->clbPathsToSelect));
    dialog->btnCancel->click();
  });
  Run("mniAutoselect");

  ASSERT_EQ(lower.size(), 3u);
  const std::vector<TShownItem> without_a = {{Mask("B"), true}};
  // A comes back at the end and unchecked, although it stood before B at first: its old place is
  // not restored.
  const std::vector<TShownItem> a_back = {{Mask("B"), true}, {Mask("A"), false}};
  EXPECT_EQ(lower[0], without_a) << Describe(lower[0]);
  EXPECT_EQ(lower[1], a_back) << Describe(lower[1]);
  EXPECT_TRUE(lower[2].empty()) << Describe(lower[2]);
  // Cancelled: nothing checked, nothing said.
  EXPECT_TRUE(CheckedFiles().isEmpty());
  EXPECT_TRUE(script_.Boxes().isEmpty());
}

TEST_F(AutoselectWindow, ConfirmingAPageWithNothingSetKeepsTheDialogOpen) {
  FillListWithFiles(window_->List(), dir_.path(), {{"A/one.txt", "B/one.txt"}});
  window_->List().SelectRow(Row("A/one.txt"));

  QStringList still_open;
  // The page is passed as a pointer to member, because the dialog it belongs to is only known once
  // the step runs.
  auto confirm = [&](QWidget* TfrmAutoselect::*page) {
    // page is captured by value: it is a parameter of confirm and is gone by the time the step is
    // played.
    script_.Then("frmAutoselect", [&, page](QWidget* modal) {
      TfrmAutoselect* dialog = Dialog(modal);
      ASSERT_NE(dialog, nullptr);
      dialog->pgcAutoselect->setCurrentWidget(dialog->*page);
      dialog->btnOk->click();  // the box is answered by the script
      // Reached after the message box was closed. The page's name is noted only if the dialog is
      // still there, so a dialog that had closed would leave a gap in the list.
      if (dialog->isVisible()) still_open << dialog->pgcAutoselect->currentWidget()->objectName();
    });
  };
  confirm(&TfrmAutoselect::tbsByName);
  confirm(&TfrmAutoselect::tbsBySize);
  confirm(&TfrmAutoselect::tbsByDate);
  // The refusals keep the dialog open, so a last step has to cancel it or the command would not
  // return.
  script_.Then("frmAutoselect", [](QWidget* modal) { Dialog(modal)->btnCancel->click(); });
  Run("mniAutoselect");

  EXPECT_EQ(still_open, QStringList({"tbsByName", "tbsBySize", "tbsByDate"}));
  EXPECT_EQ(script_.Boxes(),
            QStringList({"Check at least one folder whose copies are to be checked.",
                         "Check at least one condition.", "Check at least one condition."}));
  EXPECT_TRUE(CheckedFiles().isEmpty());
}

TEST_F(AutoselectWindow, BreakingTheReadingShowsNoDialog) {
  FillListWithFiles(window_->List(), dir_.path(), {{"A/one.txt", "B/one.txt", "C/one.txt"}});
  window_->List().SelectRow(Row("A/one.txt"));

  bool seen = false;
  // The flags start with the opposite of what is expected below, so a callback that never ran
  // cannot pass.
  bool main_enabled = true;
  bool on_top = false;
  QString caption;
  // Queued before the command starts, it runs as soon as the reading lets events through. If the
  // progress window were not up by then, seen would stay false.
  QTimer::singleShot(0, [&] {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      auto* progress = qobject_cast<TfrmProgress*>(top);
      if (progress == nullptr || !progress->isVisible()) continue;
      seen = true;
      main_enabled = window_->isEnabled();
      on_top = progress->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
      caption = progress->windowTitle();
      progress->btnBreak->click();
    }
  });
  Run("mniAutoselect");

  EXPECT_TRUE(seen);
  EXPECT_FALSE(main_enabled);
  EXPECT_TRUE(on_top);
  EXPECT_EQ(caption, QStringLiteral("Reading the group..."));
  EXPECT_TRUE(window_->isEnabled());
  EXPECT_TRUE(script_.Unexpected().isEmpty());
  EXPECT_TRUE(script_.Boxes().isEmpty());
  EXPECT_TRUE(CheckedFiles().isEmpty());
  // The lists of a broken-off reading are empty.
  EXPECT_EQ(window_->AutoselectDialog().clbPathsToExist->count(), 0);
  EXPECT_EQ(window_->AutoselectDialog().clbPathsToSelect->count(), 0);
}

TEST_F(AutoselectWindow, ProgressWindowLimitsItsValueAndCannotBeClosed) {
  TfrmProgress progress(window_.get());
  progress.Show();
  // Show() blocks the main window for as long as the progress is visible, and Hide() gives it
  // back.
  EXPECT_FALSE(window_->isEnabled());
  struct {
    double percent;
    int shown;
  } cases[] = {{-5, 0}, {49.5, 50}, {49.4, 49}, {140, 100}};
  // Values are rounded to the nearest whole number, 49.5 to 50 and 49.4 to 49, and held within 0
  // to 100.
  for (const auto& c : cases) {
    progress.SetPercent(c.percent);
    EXPECT_EQ(progress.prbProgress->value(), c.shown) << c.percent;
  }
  // close() returns false when the window refuses the close event.
  EXPECT_FALSE(progress.close());
  EXPECT_TRUE(progress.isVisible());
  // Escape in a QDialog ends in reject(), so this way out has to be refused too. Neither attempt
  // counts as a cancel; only the button does.
  progress.reject();
  EXPECT_TRUE(progress.isVisible());
  EXPECT_FALSE(progress.Cancelled());
  progress.btnBreak->click();
  EXPECT_TRUE(progress.Cancelled());
  progress.Hide();
  EXPECT_FALSE(progress.isVisible());
  EXPECT_TRUE(window_->isEnabled());
  // Shown again, it starts uncancelled.
  progress.Show();
  // Without this reset, the next operation would see the old break and stop at once.
  EXPECT_FALSE(progress.Cancelled());
  progress.Hide();
}

TEST_F(AutoselectWindow, ALargeGroupIsReadAroundTheCurrentFileAndSaysSo) {
  QStringList group;
  for (int i = 0; i < 600; ++i)
    group << QStringLiteral("d%1/same.txt").arg(i, 3, 10, QLatin1Char('0'));
  // One group of 600 files, d000 to d599, each in a folder of its own, so every file used adds one
  // mask to the list.
  FillListWithFiles(window_->List(), dir_.path(), {group});
  // The first file has nothing before it, so the 500 files cannot be centred on it. They have to
  // run from d000 to d499.
  window_->List().SelectRow(Row("d000/same.txt"));

  int boxes_before = -1;
  int listed = 0;
  QString last;
  script_.Then("frmAutoselect", [&](QWidget* modal) {
    TfrmAutoselect* dialog = Dialog(modal);
    // The box must have come before the dialog opened. The script closes it without a step of its
    // own.
    boxes_before = script_.Boxes().size();
    listed = dialog->clbPathsToExist->count();
    last = dialog->clbPathsToExist->ItemText(listed - 1);
    dialog->btnCancel->click();
  });
  Run("mniAutoselect");

  EXPECT_EQ(boxes_before, 1);
  EXPECT_EQ(script_.Boxes().value(0),
            QStringLiteral("This group has more than 500 files. Only the 500 files around the "
                           "current file are used."));
  EXPECT_EQ(listed, 500);
  EXPECT_EQ(last, Mask("d499"));
}

TEST_F(AutoselectWindow, NamePageButtonsAskForAMask) {
  FillListWithFiles(window_->List(), dir_.path(), {{"A/one.txt", "B/one.txt"}});
  window_->List().SelectRow(Row("A/one.txt"));
  const QString typed = Path("C") + QStringLiteral("/**");

  std::vector<TShownItem> after_add;
  std::vector<TShownItem> after_edit;
  std::vector<TShownItem> after_remove;
  std::vector<TShownItem> lower_after_remove;
  bool buttons_without_selection = true;
  // Makes a step that types the text and confirms. The text is captured by value, since the step
  // is played long after this call has returned.
  auto answer = [](const QString& text) {
    return [text](QWidget* modal) {
      auto* ask = qobject_cast<TfrmExclude*>(modal);
      ASSERT_NE(ask, nullptr);
      ask->cbxExclude->setEditText(text);
      ask->btnYes->click();
    };
  };
  script_.Then("frmAutoselect", [&](QWidget* modal) {
    TfrmAutoselect* dialog = Dialog(modal);
    dialog->clbPathsToExist->clearSelection();
    // Called directly, so the buttons are judged for the cleared selection whatever signals that
    // change sent.
    dialog->UpdateButtons();
    buttons_without_selection = dialog->btnEdit->isEnabled() || dialog->btnRemove->isEnabled();
    // Does not return until the question window is closed. The next step on this dialog can start
    // only after that, so it sees the finished list.
    dialog->btnAdd->click();
  });
  script_.Then("frmExclude", answer(typed));
  script_.Then("frmAutoselect", [&](QWidget* modal) {
    TfrmAutoselect* dialog = Dialog(modal);
    after_add = Items(dialog->clbPathsToExist);
    dialog->clbPathsToExist->SelectOnly(0);
    dialog->UpdateButtons();
    EXPECT_TRUE(dialog->btnEdit->isEnabled());
    dialog->btnEdit->click();
  });
  // The blanks around the answer must be cut off: the edited entry is expected without them.
  script_.Then("frmExclude", answer(QStringLiteral("  ") + Path("D") + QStringLiteral("/*.*  ")));
  script_.Then("frmAutoselect", [&](QWidget* modal) {
    TfrmAutoselect* dialog = Dialog(modal);
    after_edit = Items(dialog->clbPathsToExist);
    dialog->clbPathsToExist->SelectOnly(1);
    dialog->btnRemove->click();
    after_remove = Items(dialog->clbPathsToExist);
    lower_after_remove = Items(dialog->clbPathsToSelect);
    dialog->btnCancel->click();
  });
  Run("mniAutoselect");

  EXPECT_FALSE(buttons_without_selection);
  const std::vector<TShownItem> added = {{Mask("A"), true}, {Mask("B"), true}, {typed, true}};
  const std::vector<TShownItem> edited = {{Mask("D"), true}, {Mask("B"), true}, {typed, true}};
  const std::vector<TShownItem> removed = {{Mask("D"), true}, {typed, true}};
  const std::vector<TShownItem> lower = {{Mask("D"), false}, {typed, false}};
  EXPECT_EQ(after_add, added) << Describe(after_add);
  EXPECT_EQ(after_edit, edited) << Describe(after_edit);
  EXPECT_EQ(after_remove, removed) << Describe(after_remove);
  // The order of the lower list is not part of the expectation. Equal size and finding both of the
  // different entries together prove the same content.
  std::vector<TShownItem> lower_sorted = lower_after_remove;
  EXPECT_EQ(lower_sorted.size(), lower.size()) << Describe(lower_after_remove);
  for (const TShownItem& item : lower) {
    EXPECT_NE(std::find(lower_sorted.begin(), lower_sorted.end(), item), lower_sorted.end())
        << item.text.toStdString();
  }
}

TEST_F(AutoselectWindow, BySizeAndByDateStartFromTheCurrentFile) {
  // Ten groups: the tenth's content is one byte longer than the others'.
  // The tenth group was changed a day after the others.
  std::vector<QStringList> groups;
  std::vector<int32_t> times;
  for (int i = 1; i <= 10; ++i) {
    groups.push_back({QStringLiteral("A/f%1.txt").arg(i), QStringLiteral("B/f%1.txt").arg(i)});
    // The seconds are even because the packed time keeps only every second one, and the dialog is
    // expected to show 12:30:44 again.
    times.push_back(i == 10 ? DosTime(2021, 6, 2, 12, 30, 44) : DosTime(2021, 6, 1, 9, 0, 0));
  }
  FillListWithFiles(window_->List(), dir_.path(), groups, times);
  // A mark made before the command: the first run must keep it without counting it, so three files
  // end up checked while the box says 2.
  window_->List().SetChecked(Row("A/f1.txt"), true);
  window_->List().SelectRow(Row("B/f10.txt"));

  // Both size bounds at the current file's size: the tenth group only.
  script_.Then("frmAutoselect", [](QWidget* modal) {
    TfrmAutoselect* dialog = Dialog(modal);
    dialog->pgcAutoselect->setCurrentWidget(dialog->tbsBySize);
    // Both bounds include their own value. Otherwise no file could match with the two set to the
    // same size.
    dialog->chbGreaterThan->SetChecked(true);
    dialog->chbLessThan->SetChecked(true);
    EXPECT_TRUE(dialog->edtGreaterThan->isEnabled());
    EXPECT_FALSE(dialog->dtpDateAfter->isEnabled());
    dialog->btnOk->click();
  });
  Run("mniAutoselect");
  EXPECT_EQ(CheckedFiles(), QStringList({"A/f1.txt", "A/f10.txt", "B/f10.txt"}));

  // "at least 0" checks every file, also the ones checked before, and counts them all.
  script_.Then("frmAutoselect", [](QWidget* modal) {
    TfrmAutoselect* dialog = Dialog(modal);
    EXPECT_TRUE(dialog->chbLessThan->isChecked());  // kept from the last use
    dialog->chbLessThan->SetChecked(false);
    dialog->edtGreaterThan->SetSpacedValue(0);
    dialog->btnOk->click();
  });
  Run("mniAutoselect");
  // Ten groups of two files. The box counts all 20, although three of them were checked already.
  EXPECT_EQ(CheckedFiles().size(), 20);

  // Both date bounds at the current file's own date and time: the files of that moment.
  window_->List().CheckAllRows(TDupList::TCheckCommand::kUncheck);
  script_.Then("frmAutoselect", [](QWidget* modal) {
    TfrmAutoselect* dialog = Dialog(modal);
    dialog->pgcAutoselect->setCurrentWidget(dialog->tbsByDate);
    EXPECT_EQ(dialog->dtpDateAfter->date(), QDate(2021, 6, 2));
    EXPECT_EQ(dialog->dtpTimeBefore->time(), QTime(12, 30, 44));
    dialog->chbAfter->SetChecked(true);
    dialog->chbBefore->SetChecked(true);
    dialog->btnOk->click();
  });
  Run("mniAutoselect");
  EXPECT_EQ(CheckedFiles(), QStringList({"A/f10.txt", "B/f10.txt"}));
  // The script keeps the boxes of all three runs, in order.
  EXPECT_EQ(script_.Boxes(), QStringList({"2 files were checked.", "20 files were checked.",
                                          "2 files were checked."}));
}

TEST_F(AutoselectWindow, CheckUncheckAndToggleAll) {
  FillListWithFiles(window_->List(), dir_.path(),
                    {{"A/one.txt", "B/one.txt"}, {"A/two.txt", "B/two.txt", "C/two.txt"}});
  Run("mniDFListCheckAll");
  EXPECT_EQ(CheckedFiles().size(), 5);
  Run("mniDFListUnCheckAll");
  EXPECT_TRUE(CheckedFiles().isEmpty());
  // With one of the five files checked, toggling must leave exactly the other four.
  window_->List().SetChecked(Row("B/two.txt"), true);
  Run("mniDFListToggleAll");
  EXPECT_EQ(CheckedFiles(), QStringList({"A/one.txt", "B/one.txt", "A/two.txt", "C/two.txt"}));
  EXPECT_TRUE(script_.Boxes().isEmpty());
  EXPECT_FALSE(window_->List().InListOperation());
}

TEST_F(AutoselectWindow, UncheckFirstFiles) {
  FillListWithFiles(window_->List(), dir_.path(),
                    {{"A/one.txt", "B/one.txt"}, {"A/two.txt", "B/two.txt", "C/two.txt"}});
  window_->List().CheckAllRows(TDupList::TCheckCommand::kCheck);
  // Leaves the second group partly checked, which is what separates the two commands below.
  window_->List().SetChecked(Row("C/two.txt"), false);

  // Only the groups whose files are all checked.
  Run("mniUncheckFirstSelected");
  // The first group was checked whole and loses A/one.txt. The second keeps A/two.txt, because
  // C/two.txt was not checked.
  EXPECT_EQ(CheckedFiles(), QStringList({"B/one.txt", "A/two.txt", "B/two.txt"}));
  Run("mniUncheckFirstSelected");
  // Works on partly checked groups too, so A/two.txt goes. B/one.txt stays: what counts is the
  // group's first file, not its first checked one, and a group whose first file is unchecked
  // already is not counted.
  Run("mniUncheckFirst");
  EXPECT_EQ(CheckedFiles(), QStringList({"B/one.txt", "B/two.txt"}));
  EXPECT_EQ(script_.Boxes(), QStringList({"The first file was unchecked in 1 groups.",
                                          "No first files were unchecked.",
                                          "The first file was unchecked in 1 groups."}));
}

TEST_F(AutoselectWindow, DialogTakesTheLanguageAndFitsItsCaptions) {
  // Made after a language was applied, it takes that language; later ones reach it too.
  window_->ApplyLanguage(russian_);
  TfrmAutoselect& dialog = window_->AutoselectDialog();
  // Compared with the table's own entry, so the test does not depend on the wording of the
  // translation.
  EXPECT_EQ(dialog.pgcAutoselect->tabText(2), Strings().Slot(russian_, 505));
  window_->ApplyLanguage(english_);
  EXPECT_EQ(dialog.pgcAutoselect->tabText(2), QStringLiteral("By date"));
  window_->ApplyLanguage(russian_);
  EXPECT_EQ(dialog.windowTitle(), Strings().Slot(russian_, 278));
  EXPECT_EQ(dialog.pgcAutoselect->tabText(0), Strings().Slot(russian_, 503));
  // The colon is added by the dialog and is not part of the translated text.
  EXPECT_EQ(dialog.chbGreaterThan->text(), Strings().Slot(russian_, 506) + QStringLiteral(":"));
  EXPECT_EQ(dialog.btnOk->text(), Strings().Slot(russian_, 90));
  // Every caption fits: no control is squeezed below what it needs.
  for (QWidget* page : {dialog.tbsByName, dialog.tbsBySize, dialog.tbsByDate}) {
    // Only the controls of the current page are visible and laid out, so each page has to be
    // brought to the front before it is measured.
    dialog.pgcAutoselect->setCurrentWidget(page);
    dialog.show();
    dialog.adjustSize();
    // Lets pending layout events run. Before that, the sizes could still be those of the previous
    // page.
    QApplication::processEvents();
    for (QWidget* control : page->findChildren<QWidget*>()) {
      if (!control->isVisible()) continue;
      EXPECT_GE(control->width(), control->minimumSizeHint().width())
          << control->objectName().toStdString();
    }
    // A group's title is drawn whole: the style gives it at least the room its text
    // takes (a caption that ends in ":" is wider than its ink).
    for (QGroupBox* group : page->findChildren<QGroupBox*>()) {
      QStyleOptionGroupBox option;
      // Fills in the general state and the size. The title and the parts are set by hand, because
      // the group box's own function for this is protected.
      option.initFrom(group);
      option.text = group->title();
      option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
      const QRect label = group->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                         QStyle::SC_GroupBoxLabel, group);
      EXPECT_GE(label.width(), group->fontMetrics().horizontalAdvance(group->title()))
          << group->objectName().toStdString();
      // The title also has to end within the frame, since a wide enough label could still run past
      // the right edge.
      EXPECT_LE(label.right(), group->rect().right()) << group->objectName().toStdString();
    }
    // Pictures are saved only when this variable names a folder, one for each page, such as
    // autoselect-tbsByDate.png. An ordinary run writes none.
    if (qEnvironmentVariableIsSet("TWINBANE_SHOTS")) {
      dialog.grab().save(qEnvironmentVariable("TWINBANE_SHOTS") + QStringLiteral("/autoselect-") +
                         page->objectName() + QStringLiteral(".png"));
    }
  }
  dialog.hide();
}

}  // namespace
}  // namespace twinbane
