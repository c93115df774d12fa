// The file commands of the list in the window: deleting to the trash and for good,
// deleting the checked files, copying, moving, renaming, replacing with links, a run
// broken off with the break button, opening a file and the "open with" chooser.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <deque>
#include <functional>
#include <memory>

#include "app/ui/list_grid.h"
#include "app/ui/main_window.h"
#include "app/ui/open_with_dialog.h"
#include "app/ui/page_list.h"
#include "app/ui/properties_window.h"
#include "app/ui/rename_dialog.h"
#include "gui/desktop_recorder.h"
#include "gui/gui_app.h"
#include "gui/list_fixture.h"
#include "i18n/language_files.h"
#include "i18n/string_table.h"
#include "list/file_operations.h"
#include "list/list_cells.h"
#include "platform/file_names.h"
#include "platform/registry_store.h"
#include "support/temp_home.h"

namespace twinbane {
namespace {

using testing::ReadFile;
using testing::TempHome;
using testing::WriteFile;

// Only keeps a broken build from hanging the suite.
constexpr int kPatienceMs = 20000;

// Answers the window's modal dialogs one after the other, as a user would: each step
// gets the modal widget and says whether it has dealt with it. A dialog no step
// expects is closed and noted.
class TScript {
 public:
  using TStep = std::function<bool(QWidget* modal)>;

  TScript() {
    timer_.setInterval(20);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Act(); });
    timer_.start();
  }

  // The next message box is answered with the button of this name (btnYes,
  // btnButton2, ...); before, do runs with the box still open.
  TScript& Box(const char* button, std::function<void()> before = {}) {
    const QString name = QString::fromLatin1(button);
    steps_.push_back([this, name, before](QWidget* modal) {
      // The outcome at the end of a file command comes in a window of its own, with
      // its OK button and its summary in place of the message.
      const bool outcome = modal->objectName() == QLatin1String("frmOutcome");
      if (modal->objectName() != QLatin1String("frmMessageBox") && !outcome) return false;
      auto* pressed = modal->findChild<QAbstractButton*>(name);
      if (pressed == nullptr || !pressed->isVisible()) return false;
      const auto* message = modal->findChild<QLabel*>(outcome ? QStringLiteral("lblSummary")
                                                              : QStringLiteral("memMessage"));
      box_texts_ << modal->windowTitle() + QLatin1Char('|') +
                        (message != nullptr ? message->text() : QString());
      if (before) before();
      QMetaObject::invokeMethod(pressed, "click", Qt::QueuedConnection);
      return true;
    });
    return *this;
  }
  // The next folder dialog gets this folder.
  TScript& Folder(const QString& folder) {
    steps_.push_back([folder](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      if (dialog == nullptr || !dialog->isVisible()) return false;
      auto* name_edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      if (name_edit == nullptr) return false;
      dialog->setDirectory(folder);
      name_edit->setText(folder);
      QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
      return true;
    });
    return *this;
  }
  // The next rename dialog gets this name.
  TScript& Rename(const QString& name) {
    steps_.push_back([name](QWidget* modal) {
      auto* dialog = qobject_cast<TfrmRename*>(modal);
      if (dialog == nullptr || !dialog->isVisible()) return false;
      dialog->Edit()->setText(name);
      QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
      return true;
    });
    return *this;
  }
  TScript& Step(TStep step) {
    steps_.push_back(std::move(step));
    return *this;
  }

  bool Done() const { return steps_.empty(); }
  const QStringList& BoxTexts() const { return box_texts_; }
  const QStringList& Unexpected() const { return unexpected_; }

 private:
  void Act() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible()) return;
    if (modal == handled_) return;  // its answer is on its way
    if (!steps_.empty()) {
      if (steps_.front()(modal)) {
        steps_.pop_front();
        handled_ = modal;
        // The same box comes again for the next question: let it close first.
        QTimer::singleShot(0, [this] { handled_ = nullptr; });
      }
      return;
    }
    unexpected_ << modal->objectName() + QLatin1Char('|') + modal->windowTitle();
    if (auto* dialog = qobject_cast<QDialog*>(modal)) {
      dialog->reject();
    } else {
      modal->close();
    }
  }

  QTimer timer_;
  std::deque<TStep> steps_;
  QPointer<QWidget> handled_;
  QStringList box_texts_;
  QStringList unexpected_;
};

class FileCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    // The shipped English texts, so the boxes say what a user reads.
    Strings().Reset();
    LoadLanguages(Strings(), {QStringLiteral(TWINBANE_SOURCE_DATA_DIR)});
    for (int i = 1; i <= Strings().LanguageCount; ++i) {
      if (Strings().LanguageName(i) == QLatin1String("English")) Strings().CurrentLanguage = i;
    }
    window_->resize(900, 600);
    window_->show();
    window_->ShowPage(kPageList);
  }
  void TearDown() override {
    EXPECT_TRUE(script_.Done()) << "steps left unanswered";
    EXPECT_TRUE(script_.Unexpected().isEmpty())
        << script_.Unexpected().join(QLatin1Char('\n')).toStdString();
    Strings().Reset();
  }
  QString Path(const QString& relative) const { return QDir(dir_.path()).filePath(relative); }
  void Fill() {
    FillListWithFiles(List(), dir_.path(),
                      {{"a/one.txt", "b/one.txt"}, {"a/two.txt", "b/two.txt", "c/two.txt"}});
  }
  TDupList& List() { return window_->List(); }
  void Select(const QString& relative) {
    const int row = RowOfPath(List(), Path(relative));
    ASSERT_GT(row, 0) << relative.toStdString();
    List().SelectRow(row);
    window_->UpdateListMenuItems();
  }
  void Check(const QStringList& relatives) {
    for (const QString& relative : relatives) {
      const int row = RowOfPath(List(), Path(relative));
      ASSERT_GT(row, 0) << relative.toStdString();
      if (!List().IsChecked(row)) List().ToggleCheck(row);
    }
  }
  // Chooses a menu item as the user does; it must be enabled.
  void Choose(const char* name) {
    auto* item = FindControl<QAction>(window_.get(), name);
    ASSERT_NE(item, nullptr) << name;
    window_->UpdateListMenuItems();
    ASSERT_TRUE(item->isEnabled()) << name;
    item->trigger();
  }
  void SetOption(const char* name, bool on) {
    auto* box = FindControl<QCheckBox>(window_.get(), name);
    ASSERT_NE(box, nullptr) << name;
    box->setChecked(on);
  }
  // Every group holds at least two files that exist.
  void ExpectListMatchesDisk() {
    TGroupBounds group;
    int from = 0;
    while (List().NextGroup(from, &group)) {
      EXPECT_GE(group.LastFile() - group.FirstFile() + 1, 2) << "group at row " << group.header;
      for (int row = group.FirstFile(); row <= group.LastFile(); ++row) {
        EXPECT_TRUE(List().IsFileRow(row));
        EXPECT_TRUE(QFileInfo::exists(List().FullPath(row))) << List().FullPath(row).toStdString();
      }
      from = group.separator;
    }
  }

  QApplication& app_ = GuiApp();
  TempHome home_;
  QTemporaryDir dir_;
  TRegistryStore store_;
  std::unique_ptr<TfrmTwinbaneMain> window_ = std::make_unique<TfrmTwinbaneMain>(store_);
  TScript script_;
};

TEST_F(FileCommands, DeleteMovesTheFileToTheTrash) {
  Fill();
  Select(QStringLiteral("c/two.txt"));
  script_.Box("btnYes");
  Choose("mniDelete");

  EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("c/two.txt"))));
  // Its folder was left empty and went too, without a question.
  EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("c"))));
  const QString trash = home_.DataHome() + QStringLiteral("/Trash");
  EXPECT_EQ(ReadFile(trash + QStringLiteral("/files/two.txt")), QByteArray("content of group 2"));
  const QByteArray info = ReadFile(trash + QStringLiteral("/info/two.txt.trashinfo"));
  EXPECT_TRUE(
      info.contains("Path=" + QUrl::toPercentEncoding(Path(QStringLiteral("c/two.txt")), "/")))
      << info.toStdString();
  EXPECT_EQ(RowOfPath(List(), Path(QStringLiteral("c/two.txt"))), -1);
  EXPECT_GT(RowOfPath(List(), Path(QStringLiteral("b/two.txt"))), 0);
  EXPECT_EQ(window_->FileOperations().RemovedFiles(), 1);
  ExpectListMatchesDisk();
}

TEST_F(FileCommands, PermanentDeleteLeavesNothingInTheTrashAndDissolvesAPair) {
  Fill();
  Select(QStringLiteral("a/one.txt"));
  const QString counts_before = window_->StatusText(1);
  script_.Box("btnYes");
  Choose("mniPermDelete");
  // The status bar counts the groups left.
  EXPECT_NE(window_->StatusText(1), counts_before);
  EXPECT_EQ(window_->StatusText(1), List().StatusText(1));

  EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("a/one.txt"))));
  EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("b/one.txt"))));
  EXPECT_FALSE(QFileInfo::exists(home_.DataHome() + QStringLiteral("/Trash/files/one.txt")));
  // A group left with one file is no group.
  EXPECT_EQ(RowOfPath(List(), Path(QStringLiteral("b/one.txt"))), -1);
  ExpectListMatchesDisk();
}

TEST_F(FileCommands, DeleteWithShiftHeldRemovesForGood) {
  Fill();
  Select(QStringLiteral("b/one.txt"));
  script_.Box("btnYes");
  // Shift goes down on the window as the desktop reports it, and the item is chosen.
  QWindow* handle = window_->windowHandle();
  ASSERT_NE(handle, nullptr);
  QTest::keyPress(handle, Qt::Key_Shift, Qt::ShiftModifier);
  ASSERT_TRUE(QApplication::keyboardModifiers() & Qt::ShiftModifier);
  Choose("mniDelete");
  QTest::keyRelease(handle, Qt::Key_Shift);

  EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("b/one.txt"))));
  EXPECT_FALSE(QFileInfo::exists(home_.DataHome() + QStringLiteral("/Trash/files/one.txt")));
  ASSERT_EQ(script_.BoxTexts().size(), 1);
  // The question speaks of deleting, not of the trash.
  EXPECT_TRUE(script_.BoxTexts()[0].contains(QLatin1String("one.txt")));
}

TEST_F(FileCommands, TheRemovalPageDecidesTrashAndQuestions) {
  Fill();
  // "Permanently delete files" and no question: the Del key removes for good at once.
  auto* permanent = FindControl<QAbstractButton>(window_.get(), "rdgRemovalItem1");
  ASSERT_NE(permanent, nullptr);
  permanent->click();
  SetOption("chbConfirmRemoval", false);
  Select(QStringLiteral("b/two.txt"));
  TListGrid* grid = window_->ListPage()->ListGrid();
  grid->setFocus();
  QTest::keyClick(grid, Qt::Key_Delete);

  EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("b/two.txt"))));
  EXPECT_FALSE(QFileInfo::exists(home_.DataHome() + QStringLiteral("/Trash/files/two.txt")));
  EXPECT_EQ(RowOfPath(List(), Path(QStringLiteral("b/two.txt"))), -1);
  EXPECT_TRUE(script_.BoxTexts().isEmpty());
}

TEST_F(FileCommands, DeleteCheckedRefusesAFullGroupThenDeletesTheChecked) {
  Fill();
  SetOption("chbConfirmRemoval", false);
  Check({QStringLiteral("a/one.txt"), QStringLiteral("b/one.txt"), QStringLiteral("c/two.txt")});
  script_.Box("btnYes").Box("btnOk");
  Choose("mniDeleteSelected");
  ASSERT_TRUE(script_.Done());
  // Nothing went, and the full group's header is the current row.
  for (const char* file : {"a/one.txt", "b/one.txt", "c/two.txt"})
    EXPECT_TRUE(QFileInfo::exists(Path(QString::fromLatin1(file)))) << file;
  TGroupBounds group;
  ASSERT_TRUE(List().NextGroup(0, &group));
  EXPECT_EQ(List().CurrentRow(), group.header);

  // One file of the pair unchecked: the two checked files go.
  List().ToggleCheck(RowOfPath(List(), Path(QStringLiteral("b/one.txt"))));
  script_.Box("btnYes").Box("btnOk");
  Choose("mniDeleteSelected");
  ASSERT_TRUE(script_.Done());
  EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("a/one.txt"))));
  EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("c/two.txt"))));
  EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("b/one.txt"))));
  EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("a/two.txt"))));
  // The summary speaks of two files.
  ASSERT_EQ(script_.BoxTexts().size(), 4);
  EXPECT_TRUE(script_.BoxTexts().last().contains(QLatin1String("2")))
      << script_.BoxTexts().last().toStdString();
  EXPECT_EQ(window_->FileOperations().RemovedFiles(), 2);
  ExpectListMatchesDisk();
}

TEST_F(FileCommands, CopyAndMoveToAFolderWithTheFreeName) {
  Fill();
  const QString copies = Path(QStringLiteral("copies"));
  const QString moved = Path(QStringLiteral("moved"));
  WriteFile(copies + QStringLiteral("/one.txt"), "already here");
  QDir().mkpath(moved);

  // The name is taken: the second button offers the free name.
  Select(QStringLiteral("a/one.txt"));
  script_.Folder(copies).Box("btnButton2");
  Choose("mniCopyToFolder");
  ASSERT_TRUE(script_.Done());
  EXPECT_EQ(ReadFile(copies + QStringLiteral("/one.txt")), QByteArray("already here"));
  EXPECT_EQ(ReadFile(copies + QStringLiteral("/one0000.txt")), QByteArray("content of group 1"));
  EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("a/one.txt"))));
  // A copied file's row leaves the list (the option is on), and the folder is kept.
  EXPECT_EQ(RowOfPath(List(), Path(QStringLiteral("a/one.txt"))), -1);
  EXPECT_EQ(window_->GetText(TSetting::CopyToFolderDir), copies + QLatin1Char('/'));

  Select(QStringLiteral("c/two.txt"));
  script_.Folder(moved);
  Choose("mniMoveToFolder");
  ASSERT_TRUE(script_.Done());
  EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("c/two.txt"))));
  EXPECT_EQ(ReadFile(moved + QStringLiteral("/two.txt")), QByteArray("content of group 2"));
  EXPECT_EQ(RowOfPath(List(), Path(QStringLiteral("c/two.txt"))), -1);
  EXPECT_EQ(window_->GetText(TSetting::MoveToFolderDir), moved + QLatin1Char('/'));
  ExpectListMatchesDisk();
}

TEST_F(FileCommands, CopyKeepsTheRowWhenTheOptionIsOffAndCheckedFilesAskOnce) {
  Fill();
  SetOption("chbDeleteAfterCopy", false);
  const QString copies = Path(QStringLiteral("copies"));
  QDir().mkpath(copies);
  Check({QStringLiteral("a/one.txt"), QStringLiteral("b/one.txt")});
  // One folder question for both files; the second name is taken by the first copy.
  script_.Folder(copies).Box("btnButton2");
  Choose("mniCopySelectedToFolder");
  ASSERT_TRUE(script_.Done());
  EXPECT_TRUE(QFileInfo::exists(copies + QStringLiteral("/one.txt")));
  EXPECT_TRUE(QFileInfo::exists(copies + QStringLiteral("/one0000.txt")));
  EXPECT_GT(RowOfPath(List(), Path(QStringLiteral("a/one.txt"))), 0);
  EXPECT_GT(RowOfPath(List(), Path(QStringLiteral("b/one.txt"))), 0);
}

TEST_F(FileCommands, RenameGivesTheRowTheNewName) {
  Fill();
  Select(QStringLiteral("b/two.txt"));
  script_.Rename(QStringLiteral("  renamed two.txt "));
  Choose("mniRename");
  ASSERT_TRUE(script_.Done());
  EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("b/two.txt"))));
  EXPECT_EQ(ReadFile(Path(QStringLiteral("b/renamed two.txt"))), QByteArray("content of group 2"));
  const int row = RowOfPath(List(), Path(QStringLiteral("b/renamed two.txt")));
  ASSERT_GT(row, 0);
  EXPECT_EQ(List().Cell(kColName, row), QStringLiteral("renamed two.txt"));

  // A name with a colon is refused without a word.
  List().SelectRow(row);
  script_.Rename(QStringLiteral("bad:name.txt"));
  Choose("mniRename");
  ASSERT_TRUE(script_.Done());
  EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("b/renamed two.txt"))));
  EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("b/bad:name.txt"))));
}

TEST_F(FileCommands, ReplaceWithLinksLeavesALinkToTheCurrentFile) {
  Fill();
  SetOption("chbConfirmRemoval", false);
  Check({QStringLiteral("b/two.txt"), QStringLiteral("c/two.txt")});
  Select(QStringLiteral("a/two.txt"));
  script_.Box("btnYes").Box("btnOk");
  Choose("mniReplaceWShortcuts");
  ASSERT_TRUE(script_.Done());
  const QString kept = Path(QStringLiteral("a/two.txt"));
  for (const char* file : {"b/two.txt", "c/two.txt"}) {
    const QFileInfo link(Path(QString::fromLatin1(file)));
    EXPECT_TRUE(link.isSymLink()) << file;
    EXPECT_EQ(link.symLinkTarget(), QFileInfo(kept).canonicalFilePath()) << file;
    EXPECT_EQ(ReadFile(link.filePath()), QByteArray("content of group 2")) << file;
  }
  EXPECT_FALSE(QFileInfo(kept).isSymLink());
  // The group was left with one file and is gone from the list.
  EXPECT_EQ(RowOfPath(List(), kept), -1);
}

TEST_F(FileCommands, BreakingOffDeleteCheckedKeepsTheListTrue) {
  std::vector<QStringList> groups;
  for (int i = 0; i < 12; ++i) {
    groups.push_back({QStringLiteral("x/f%1.txt").arg(i), QStringLiteral("y/f%1.txt").arg(i)});
  }
  FillListWithFiles(List(), dir_.path(), groups);
  for (int i = 0; i < 12; ++i) Check({QStringLiteral("y/f%1.txt").arg(i)});
  // The removal questions are asked inside the run: the break button is pressed while
  // the third one is open, and that file is still removed.
  auto* brk = FindControl<QPushButton>(window_.get(), "btnBreak");
  ASSERT_NE(brk, nullptr);
  bool break_visible = false;
  script_.Box("btnYes").Box("btnYes").Box("btnYes").Box("btnYes", [&] {
    break_visible = brk->isVisible();
    brk->click();
  });
  script_.Box("btnOk");
  Choose("mniDeleteSelected");
  ASSERT_TRUE(script_.Done());
  EXPECT_TRUE(break_visible);

  int gone = 0;
  for (int i = 0; i < 12; ++i) {
    const QString path = Path(QStringLiteral("y/f%1.txt").arg(i));
    const bool exists = QFileInfo::exists(path);
    gone += exists ? 0 : 1;
    // A file is listed exactly when it is still there.
    EXPECT_EQ(RowOfPath(List(), path) > 0, exists) << path.toStdString();
    EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("x/f%1.txt").arg(i))));
  }
  EXPECT_EQ(gone, 3);
  EXPECT_TRUE(script_.BoxTexts().last().contains(QLatin1String("3")));
  EXPECT_FALSE(window_->Busy());
  ExpectListMatchesDisk();
}

TEST_F(FileCommands, OpenGoesToTheDesktopFromTheItemReturnAndDoubleClick) {
  Fill();
  TDesktopRecorder desktop;
  Select(QStringLiteral("b/two.txt"));
  Choose("mniRun");
  TListGrid* grid = window_->ListPage()->ListGrid();
  grid->setFocus();
  QTest::keyClick(grid, Qt::Key_Return);
  const int row = RowOfPath(List(), Path(QStringLiteral("a/one.txt")));
  const QModelIndex name_cell = grid->model()->index(row - 1, kColName);
  const QRect cell = grid->visualRect(name_cell);
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());

  // A double click on the check box is two clicks on it, nothing more.
  const QRect check_cell = grid->visualRect(grid->model()->index(row - 1, kColCheck));
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, check_cell.center());

  ASSERT_EQ(desktop.urls().size(), 3);
  EXPECT_EQ(desktop.urls()[0].toLocalFile(), Path(QStringLiteral("b/two.txt")));
  EXPECT_EQ(desktop.urls()[1].toLocalFile(), Path(QStringLiteral("b/two.txt")));
  EXPECT_EQ(desktop.urls()[2].toLocalFile(), Path(QStringLiteral("a/one.txt")));

  // A file gone since the scan is reported, not opened.
  QFile::remove(Path(QStringLiteral("b/two.txt")));
  Select(QStringLiteral("b/two.txt"));
  script_.Box("btnOk");
  Choose("mniRun");
  EXPECT_EQ(desktop.urls().size(), 3);
  ASSERT_EQ(script_.BoxTexts().size(), 1);
  EXPECT_TRUE(script_.BoxTexts()[0].contains(QLatin1String("two.txt")));
}

// The desktop's file manager, when the session has one, answers reveal and properties
// itself; what is checked here is the program's own way.
bool SessionHasFileManager() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  return bus.isConnected() && bus.interface() != nullptr &&
         bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.FileManager1"));
}

TEST_F(FileCommands, WithoutAFileManagerRevealOpensTheFolderAndPropertiesAreOurOwn) {
  if (SessionHasFileManager()) GTEST_SKIP() << "the session's file manager would answer";
  Fill();
  TDesktopRecorder desktop;
  Select(QStringLiteral("b/two.txt"));
  Choose("mniReveal");
  ASSERT_EQ(desktop.urls().size(), 1);
  EXPECT_EQ(QDir(desktop.urls()[0].toLocalFile()), QDir(Path(QStringLiteral("b"))));

  QFile file(Path(QStringLiteral("b/two.txt")));
  ASSERT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
  Choose("mniProperties");
  auto* properties = FindControl<TfrmProperties>(window_.get(), "frmProperties");
  ASSERT_NE(properties, nullptr);
  EXPECT_TRUE(properties->isVisible());
  EXPECT_EQ(properties->Value("edtPath"), Path(QStringLiteral("b/two.txt")));
  EXPECT_TRUE(properties->Value("edtSize").startsWith(QLatin1String("18 ")))
      << properties->Value("edtSize").toStdString();
  EXPECT_EQ(properties->Value("edtPermissions"), QStringLiteral("-rw-r----- (640)"));
  EXPECT_TRUE(properties->Value("edtType").startsWith(QLatin1String("text/plain")));
  EXPECT_FALSE(properties->Value("edtModified").isEmpty());
  EXPECT_FALSE(properties->Value("edtOwner").isEmpty());
  properties->close();
}

// A desktop entry in the test's own data folder.
QString WriteDesktopEntry(const TempHome& home, const QString& id, const QByteArray& body) {
  return WriteFile(home.DataHome() + QStringLiteral("/applications/") + id,
                   "[Desktop Entry]\nType=Application\n" + body);
}

TEST_F(FileCommands, OpenWithListsTheApplicationsOfTheTypeAndStartsTheChosenOne) {
  const QString copy = Path(QStringLiteral("started/copied.txt"));
  QDir().mkpath(Path(QStringLiteral("started")));
  // cp is a real program that shows which argument it got: the file with a space in
  // its name must arrive as one argument.
  WriteDesktopEntry(
      home_, QStringLiteral("test-copier.desktop"),
      "Name=Test Copier\nExec=cp %f \"" + copy.toUtf8() + "\"\nMimeType=text/plain;\n");
  WriteDesktopEntry(home_, QStringLiteral("test-images.desktop"),
                    "Name=Test Images\nExec=true %f\nMimeType=image/png;\n");
  WriteDesktopEntry(home_, QStringLiteral("test-hidden.desktop"),
                    "Name=Test Hidden\nExec=true %f\nMimeType=text/plain;\nHidden=true\n");
  FillListWithFiles(List(), dir_.path(), {{"a/my notes.txt", "b/my notes.txt"}});
  Select(QStringLiteral("a/my notes.txt"));

  QStringList listed;
  script_.Step([&](QWidget* modal) {
    auto* dialog = qobject_cast<TfrmOpenWith*>(modal);
    if (dialog == nullptr || !dialog->isVisible()) return false;
    auto* applications = dialog->findChild<QListWidget*>(QStringLiteral("lstApplications"));
    for (int i = 0; i < applications->count(); ++i) listed << applications->item(i)->text();
    applications->setCurrentRow(listed.indexOf(QStringLiteral("Test Copier")));
    QMetaObject::invokeMethod(dialog->findChild<QPushButton*>(QStringLiteral("btnOk")), "click",
                              Qt::QueuedConnection);
    return true;
  });
  Choose("mniOpenWith");
  ASSERT_TRUE(script_.Done());
  EXPECT_TRUE(listed.contains(QStringLiteral("Test Copier")));
  EXPECT_FALSE(listed.contains(QStringLiteral("Test Images")));
  EXPECT_FALSE(listed.contains(QStringLiteral("Test Hidden")));

  QElapsedTimer waited;
  waited.start();
  // The copy exists as soon as cp has made it, before it has written it.
  const QByteArray expected("content of group 1");
  while (ReadFile(copy) != expected && waited.elapsed() < kPatienceMs) QTest::qWait(20);
  EXPECT_EQ(ReadFile(copy), expected);
}

TEST_F(FileCommands, OpenWithKeepsTheChooserOpenWhenTheCommandDoesNotStart) {
  FillListWithFiles(List(), dir_.path(), {{"a/x.txt", "b/x.txt"}});
  Select(QStringLiteral("a/x.txt"));
  QString error;
  script_.Step([&](QWidget* modal) {
    auto* dialog = qobject_cast<TfrmOpenWith*>(modal);
    if (dialog == nullptr || !dialog->isVisible()) return false;
    dialog->findChild<QLineEdit*>(QStringLiteral("edtCommand"))
        ->setText(QStringLiteral("/no/such/program-at-all --flag"));
    dialog->findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
    auto* message = dialog->findChild<QLabel*>(QStringLiteral("lblError"));
    if (dialog->isVisible() && message->isVisible()) error = message->text();
    QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
    return true;
  });
  Choose("mniOpenWith");
  ASSERT_TRUE(script_.Done());
  EXPECT_TRUE(error.contains(QLatin1String("/no/such/program-at-all"))) << error.toStdString();
}

TEST(OpenWithChooser, ANameThatIsNotTextIsNotHandedToAProgram) {
  GuiApp();
  TempHome home;
  QTemporaryDir dir;
  // "caf\xE9.txt": a Latin-1 name, which a program would get as another name.
  const QString path = dir.path() + QLatin1Char('/') + PathFromBytes(QByteArray("caf\xE9.txt"));
  const int fd = ::open(NativePath(path).constData(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  ::close(fd);
  TfrmOpenWith dialog;
  QList<QStringList> started;
  dialog.SetStarter([&](const QStringList& command) {
    started << command;
    return true;
  });
  dialog.SetFile(path);
  dialog.findChild<QLineEdit*>(QStringLiteral("edtCommand"))->setText(QStringLiteral("cat"));
  dialog.show();
  dialog.accept();
  EXPECT_TRUE(started.isEmpty());
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_TRUE(dialog.findChild<QLabel*>(QStringLiteral("lblError"))->isVisible());
  // The temporary folder cannot reach such a name itself.
  ::unlink(NativePath(path).constData());

  // A readable name goes as it is.
  const QString plain = dir.path() + QStringLiteral("/plain name.txt");
  WriteFile(plain, "x");
  dialog.SetFile(plain);
  dialog.findChild<QLineEdit*>(QStringLiteral("edtCommand"))->setText(QStringLiteral("cat -n"));
  dialog.accept();
  ASSERT_EQ(started.size(), 1);
  EXPECT_EQ(started[0], (QStringList{QStringLiteral("cat"), QStringLiteral("-n"), plain}));
  EXPECT_FALSE(dialog.isVisible());
}

TEST(FileCommandWindows, Pictures) {
  GuiApp();
  TempHome home;
  QTemporaryDir dir;
  WriteFile(home.DataHome() + QStringLiteral("/applications/editor.desktop"),
            "[Desktop Entry]\nName=Text Editor\nExec=editor %f\nIcon=accessories-text-editor\n"
            "MimeType=text/plain;\n");
  const QString path = WriteFile(dir.path() + QStringLiteral("/notes.txt"), "some notes");
  const QString shots = QCoreApplication::applicationDirPath() + QStringLiteral("/../shots");
  QDir().mkpath(shots);
  TfrmOpenWith open_with;
  open_with.SetFile(path);
  open_with.show();
  EXPECT_TRUE(open_with.grab().save(shots + QStringLiteral("/frmOpenWith.png")));
  TfrmProperties properties;
  properties.ShowFile(path);
  properties.show();
  EXPECT_TRUE(properties.grab().save(shots + QStringLiteral("/frmProperties.png")));
}

TEST(OpenWithApplications, ASubtypeFindsTheApplicationsOfItsParentAndTheUserEntryWins) {
  TempHome home;
  const QString user = home.DataHome() + QStringLiteral("/applications");
  QTemporaryDir system;
  const QString system_apps = system.path() + QStringLiteral("/applications");
  WriteFile(system_apps + QStringLiteral("/editor.desktop"),
            "[Desktop Entry]\nName=System Editor\nExec=sysedit %U\nMimeType=text/plain;\n");
  WriteFile(system_apps + QStringLiteral("/kde/viewer.desktop"),
            "[Desktop Entry]\nName=Viewer\nExec=view\nMimeType=text/x-csrc\n");
  // The user's entry of the same ID replaces the system's.
  WriteFile(user + QStringLiteral("/editor.desktop"),
            "[Desktop Entry]\nName=My Editor\nExec=myedit --new %f\nMimeType=text/plain;\n"
            "[Desktop Action other]\nExec=wrong\n");
  const auto found = ApplicationsForMimeType(QStringLiteral("text/x-csrc"), {user, system_apps});
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].name, QStringLiteral("My Editor"));
  EXPECT_EQ(found[0].exec, QStringLiteral("myedit --new %f"));
  EXPECT_EQ(found[1].id, QStringLiteral("kde-viewer.desktop"));
  EXPECT_TRUE(ApplicationsForMimeType(QStringLiteral("image/png"), {user, system_apps}).empty());
}

TEST(OpenWithCommand, FieldCodesBecomeTheFileAsOneArgument) {
  const QString file = QStringLiteral("/tmp/a b/it's \"x\" $HOME;rm.txt");
  TDesktopApplication app;
  app.name = QStringLiteral("App");
  app.icon = QStringLiteral("app-icon");
  app.file = QStringLiteral("/apps/app.desktop");
  const struct {
    const char* line;
    QStringList expected;
  } cases[] = {
      {"edit %f", {QStringLiteral("edit"), file}},
      {"edit %U --x", {QStringLiteral("edit"), file, QStringLiteral("--x")}},
      {"edit", {QStringLiteral("edit"), file}},
      {"\"/opt/my app/run\" --file=%u",
       {QStringLiteral("/opt/my app/run"), QStringLiteral("--file=") + file}},
      {"run %i %c %k 100%%",
       {QStringLiteral("run"), QStringLiteral("--icon"), QStringLiteral("app-icon"),
        QStringLiteral("App"), QStringLiteral("/apps/app.desktop"), QStringLiteral("100%"), file}},
      {"run \"say \\\"hi\\\"\" %f %F", {QStringLiteral("run"), QStringLiteral("say \"hi\""), file}},
      {"run %d %f", {QStringLiteral("run"), file}},
      {"sh -c \"unclosed", {}},
      {"   ", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CommandForFile(QString::fromLatin1(c.line), file, &app), c.expected) << c.line;
  }
}

}  // namespace
}  // namespace twinbane
