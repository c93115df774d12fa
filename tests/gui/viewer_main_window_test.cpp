// The viewer in the main window: it follows the list's current row over real files,
// floating and docked, closes where nothing can be shown, and is switched by its toggle,
// Escape and the settings.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "app/ui/main_window.h"
#include "app/ui/own_controls.h"
#include "app/ui/page_list.h"
#include "app/ui/viewer_plugin_host.h"
#include "app/ui/viewer_window.h"
#include "gui/gui_app.h"
#include "gui/list_fixture.h"
#include "gui/viewer_files.h"
#include "gui/window_test_support.h"
#include "i18n/string_table.h"
#include "platform/registry_store.h"
#include "settings/settings_store.h"
#include "support/temp_home.h"

namespace twinbane {
namespace {

class ViewerInMainWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    GuiApp();
    ASSERT_TRUE(dir_.isValid());
    LoadEnglishTexts(home_.Path());
    window_ = std::make_unique<TfrmTwinbaneMain>(store_);
    window_->resize(900, 600);
    window_->show();
    window_->ShowPage(kPageList);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get(), 5000));
  }
  void TearDown() override {
    window_.reset();
    Strings().Reset();
  }

  QString Path(const QString& relative) const { return QDir(dir_.path()).filePath(relative); }
  // Groups of pictures, texts and files nobody shows; the files get the contents of
  // their kind after the list is filled.
  void Fill() {
    FillListWithFiles(List(), dir_.path(),
                      {{"pics/red.png", "copy/red.png"},
                       {"docs/a.txt", "old/a.txt"},
                       {"x/data.bin", "y/data.bin"}});
    for (const char* picture : {"pics/red.png", "copy/red.png"}) {
      ASSERT_TRUE(
          WriteBytes(Path(QString::fromLatin1(picture)), PngBytes(FilledImage(30, 20, Qt::red))));
    }
  }
  void Select(const QString& relative) {
    const int row = RowOfPath(List(), Path(relative));
    ASSERT_GT(row, 0) << relative.toStdString();
    List().SelectRow(row);
  }
  TDupList& List() { return window_->List(); }
  TfrmViewer& Viewer() { return window_->Viewer(); }
  TZuCheckBox* EnableViewer() { return FindControl<TZuCheckBox>(window_.get(), "chbEnableViewer"); }
  QWidget* Dock() { return window_->ListPage()->ViewerDock(); }

  testing::TempHome home_;
  QTemporaryDir dir_;
  TRegistryStore store_;
  std::unique_ptr<TfrmTwinbaneMain> window_;
};

TEST_F(ViewerInMainWindow, WalkingTheListMovesTheViewerFloatingAndDocked) {
  Fill();
  for (const bool docked : {false, true}) {
    window_->SetBool(TSetting::ViewerDocked, docked);
    List().SelectRow(1);  // a group header: the walk starts without a file
    struct Step {
      const char* file;
      bool showing;
      TfrmViewer::TPage page;
    } steps[] = {
        {"pics/red.png", true, TfrmViewer::kImagePage},
        {"docs/a.txt", true, TfrmViewer::kPlainTextPage},
        {"x/data.bin", false, TfrmViewer::kMessagePage},
        {"copy/red.png", true, TfrmViewer::kImagePage},
        {"old/a.txt", true, TfrmViewer::kPlainTextPage},
    };
    for (const Step& step : steps) {
      const QString file = QString::fromLatin1(step.file);
      Select(file);
      EXPECT_EQ(Viewer().Showing(), step.showing) << step.file << " docked " << docked;
      if (!step.showing) continue;
      EXPECT_EQ(Viewer().ActivePage(), step.page) << step.file;
      EXPECT_EQ(Dock()->isAncestorOf(&Viewer()), docked) << step.file;
      EXPECT_EQ(Viewer().isWindow(), !docked) << step.file;
      if (step.page == TfrmViewer::kPlainTextPage) {
        EXPECT_EQ(FindControl<QPlainTextEdit>(&Viewer(), "memPlainText")->toPlainText(),
                  QStringLiteral("content of group 2"));
      }
    }
    // The group header holds no file.
    List().SelectRow(RowOfPath(List(), Path(QStringLiteral("docs/a.txt"))) - 1);
    EXPECT_FALSE(Viewer().Showing()) << "docked " << docked;
    // Back on a file, and the dock panel takes room only while the viewer is in it.
    Select(QStringLiteral("pics/red.png"));
    ASSERT_TRUE(Viewer().Showing());
    window_->ListPage()->UpdateControlStates();
    EXPECT_EQ(Dock()->isVisible(), docked);
    // The list's focus brings the viewer back after it was closed.
    Viewer().CloseViewer();
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get(), 5000));
    window_->ListPage()->Grid()->clearFocus();
    window_->ListPage()->Grid()->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(Viewer().Showing()) << "docked " << docked;
    Viewer().CloseViewer();
    window_->ListPage()->UpdateControlStates();
    EXPECT_FALSE(Dock()->isVisible());
  }
}

TEST_F(ViewerInMainWindow, DockingFromTheViewerKeepsItsFileAndFloatingBounds) {
  Fill();
  window_->SetBounds(TWindowKind::Viewer, {120, 140, 320, 280});
  Select(QStringLiteral("docs/a.txt"));
  ASSERT_TRUE(Viewer().Showing());
  ASSERT_TRUE(Viewer().isWindow());
  EXPECT_EQ(Viewer().geometry().size(), QSize(320, 280));

  auto* dock_button = FindControl<QToolButton>(&Viewer(), "btnDock");
  dock_button->click();
  EXPECT_TRUE(Viewer().Docked());
  EXPECT_TRUE(Viewer().Showing());
  EXPECT_TRUE(Dock()->isAncestorOf(&Viewer()));
  EXPECT_EQ(Viewer().ActivePage(), TfrmViewer::kPlainTextPage);
  // Saved while docked: the floating bounds and the docked state.
  EXPECT_TRUE(window_->GetBool(TSetting::ViewerDocked));
  const TBounds kept = window_->GetBounds(TWindowKind::Viewer);
  EXPECT_EQ(QRect(kept.left, kept.top, kept.width, kept.height).size(), QSize(320, 280));
  TRegistryStore saved;
  ASSERT_TRUE(SaveAllSettings(saved, *window_, QString(), false).Ok());
  EXPECT_TRUE(Viewer().Docked());

  dock_button->click();
  EXPECT_FALSE(Viewer().Docked());
  EXPECT_TRUE(Viewer().Showing());
  EXPECT_TRUE(Viewer().isWindow());
  EXPECT_EQ(Viewer().geometry().size(), QSize(320, 280));
  EXPECT_EQ(Viewer().ActivePage(), TfrmViewer::kPlainTextPage);

  // A window loading those settings starts with its viewer docked.
  TfrmTwinbaneMain second(saved);
  ASSERT_TRUE(LoadAllSettings(saved, second, QString(), false).Ok());
  EXPECT_TRUE(second.Viewer().Docked());
  const TBounds loaded = second.GetBounds(TWindowKind::Viewer);
  EXPECT_EQ(QSize(loaded.width, loaded.height), QSize(320, 280));
}

TEST_F(ViewerInMainWindow, EscapeAndTheToggleSwitchTheViewer) {
  Fill();
  for (const bool docked : {false, true}) {
    window_->SetBool(TSetting::ViewerDocked, docked);
    EnableViewer()->SetChecked(true);
    Select(QStringLiteral("pics/red.png"));
    ASSERT_TRUE(Viewer().Showing());
    QTest::keyClick(&Viewer(), Qt::Key_Escape);
    EXPECT_FALSE(EnableViewer()->isChecked()) << "docked " << docked;
    EXPECT_FALSE(Viewer().Showing());
    // Off, the viewer stays closed while the user walks on, and the timer leaves it.
    Select(QStringLiteral("copy/red.png"));
    window_->tmrViewerTimer();
    EXPECT_FALSE(Viewer().Showing());
    // The tool button turns it on again and shows the current file.
    auto* toggle = FindControl<QAction>(window_.get(), "mniViewer");
    ASSERT_TRUE(toggle->isEnabled());
    toggle->trigger();
    EXPECT_TRUE(EnableViewer()->isChecked());
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_TRUE(Viewer().Showing());
    // Escape in the list switches it off too.
    window_->ListPage()->Grid()->setFocus();
    QTest::keyClick(window_->ListPage()->Grid(), Qt::Key_Escape);
    EXPECT_FALSE(EnableViewer()->isChecked()) << "docked " << docked;
    EXPECT_FALSE(Viewer().Showing());
    toggle->trigger();
    EXPECT_TRUE(Viewer().Showing());
  }
}

TEST_F(ViewerInMainWindow, SizeLimitAndMissingFilesCloseTheViewer) {
  FillListWithFiles(List(), dir_.path(),
                    {{"a/at.txt", "b/over.txt"}, {"c/gone.txt", "d/here.txt"}});
  ASSERT_TRUE(WriteBytes(Path(QStringLiteral("a/at.txt")), QByteArray(1048576, 'a')));
  ASSERT_TRUE(WriteBytes(Path(QStringLiteral("b/over.txt")), QByteArray(1048577, 'b')));
  FindControl<TZuCheckBox>(window_.get(), "chbViewerMaxSize")->SetChecked(true);
  FindControl<TNumberEdit>(window_.get(), "edtViewerMaxSize")->SetBytes(1048576);
  struct Step {
    const char* file;
    bool showing;
  } steps[] = {
      {"a/at.txt", true}, {"b/over.txt", false}, {"d/here.txt", true}, {"c/gone.txt", false}};
  ASSERT_TRUE(QFile::remove(Path(QStringLiteral("c/gone.txt"))));
  for (const Step& step : steps) {
    Select(QString::fromLatin1(step.file));
    EXPECT_EQ(Viewer().Showing(), step.showing) << step.file;
  }
  // Without the limit the large file shows.
  FindControl<TZuCheckBox>(window_.get(), "chbViewerMaxSize")->SetChecked(false);
  Select(QStringLiteral("b/over.txt"));
  EXPECT_TRUE(Viewer().Showing());
}

TEST_F(ViewerInMainWindow, TheTimerClosesTheViewerOnOtherPagesAndBringsItBack) {
  Fill();
  Select(QStringLiteral("pics/red.png"));
  ASSERT_TRUE(Viewer().Showing());
  window_->ShowPage(kPageSearchSettings);
  window_->tmrViewerTimer();
  EXPECT_FALSE(Viewer().Showing());
  window_->ShowPage(kPageList);
  window_->tmrViewerTimer();
  EXPECT_TRUE(Viewer().Showing());
  EXPECT_EQ(Viewer().ActivePage(), TfrmViewer::kImagePage);
  // The viewer's own button switches the option off.
  FindControl<QPushButton>(&Viewer(), "btnDisablePreview")->click();
  EXPECT_FALSE(EnableViewer()->isChecked());
  EXPECT_FALSE(Viewer().Showing());
}

// Viewer plug-ins that refuse every file and count how often they were asked.
class RefusingPlugins : public TViewerPluginHost {
 public:
  bool ViewFile(const QString&, QWidget*) override {
    ++asked;
    return false;
  }
  QString CurrentPluginName() const override { return {}; }
  void Resize() override {}
  void StopView() override {}
  int asked = 0;
};

TEST_F(ViewerInMainWindow, TheTimerDoesNotReadAFileItCouldNotShowAgainUntilItChanges) {
  Fill();
  RefusingPlugins plugins;
  window_->SetViewerPlugins(&plugins);
  Select(QStringLiteral("x/data.bin"));
  EXPECT_FALSE(Viewer().Showing());
  EXPECT_EQ(plugins.asked, 1);
  window_->tmrViewerTimer();
  EXPECT_EQ(plugins.asked, 2);
  window_->tmrViewerTimer();
  window_->tmrViewerTimer();
  EXPECT_EQ(plugins.asked, 2);
  // The file changes: it is tried again, once.
  ASSERT_TRUE(WriteBytes(Path(QStringLiteral("x/data.bin")), "longer content than before"));
  window_->tmrViewerTimer();
  window_->tmrViewerTimer();
  EXPECT_EQ(plugins.asked, 3);
  // So does an option that decides what the viewer takes.
  auto* exts = FindControl<QLineEdit>(window_.get(), "edtPlainTextExts");
  exts->setText(exts->text() + QStringLiteral(" bin"));
  window_->tmrViewerTimer();
  EXPECT_TRUE(Viewer().Showing());
  EXPECT_EQ(Viewer().ActivePage(), TfrmViewer::kPlainTextPage);
  window_->SetViewerPlugins(nullptr);
}

}  // namespace
}  // namespace twinbane
