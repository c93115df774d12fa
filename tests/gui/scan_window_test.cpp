#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <thread>

#include "app/ui/main_window.h"
#include "gui/box_recorder.h"
#include "gui/gui_app.h"
#include "gui/window_test_support.h"
#include "i18n/language_files.h"
#include "i18n/string_table.h"
#include "i18n/text_ids.h"
#include "platform/registry_store.h"
#include "support/temp_home.h"
#include "text/log_lines.h"

namespace twinbane {
namespace {

using testing::TempHome;
using testing::WriteFile;

// Only keeps a broken build from hanging the suite.
constexpr int kPatienceMs = 30000;

class ScanWindowTest : public ::testing::Test {
 protected:
  ScanWindowTest() {
    LoadEnglishTexts(home_.Path());
    store_ = std::make_unique<TRegistryStore>(home_.Path() + QStringLiteral("/registry.reg"));
    window_ = std::make_unique<TfrmTwinbaneMain>(*store_);
    TfrmTwinbaneMain& w = *window_;
    ScanOnlyNamedFolders(w);
    w.SetBool(TSetting::FoldersUnchecked, true);
    w.SetBool(TSetting::LessChecked, false);
    w.SetBool(TSetting::MoreChecked, false);
  }
  ~ScanWindowTest() override {
    window_.reset();
    Strings().Reset();
  }
  void SetUp() override { ASSERT_EQ(Text(tid::kScanButton), QStringLiteral("Scan")); }

  // pairs groups of two equal files (each group of its own size, from size bytes on)
  // and one file without a twin, below tree.
  QString MakeTree(int pairs, int size = 100) {
    const QString tree = home_.Path() + QStringLiteral("/tree");
    for (int i = 0; i < pairs; ++i) {
      const QByteArray bytes(size + i, static_cast<char>('a' + i % 26));
      WriteFile(tree + QStringLiteral("/a/%1.bin").arg(i), bytes);
      WriteFile(tree + QStringLiteral("/b/%1.bin").arg(i), bytes);
    }
    WriteFile(tree + QStringLiteral("/single.txt"), QByteArray(7, 'z'));
    return tree;
  }

  void ScanFolder(const QString& folder) {
    window_->AddCheckItem(TCheckList::IncludedFolders, folder, true);
    auto* scan = FindControl<QAbstractButton>(window_.get(), "btnScan");
    ASSERT_NE(scan, nullptr);
    ASSERT_TRUE(scan->isEnabled());
    scan->click();
  }

  bool LogHas(const QString& line) {
    for (const QString& logged : window_->LogLines().Lines()) {
      if (logged.contains(line)) return true;
    }
    return false;
  }

  struct AppFirst {
    AppFirst() { GuiApp(); }
  } app_;
  TempHome home_;
  TBoxRecorder boxes_;
  std::unique_ptr<TRegistryStore> store_;
  std::unique_ptr<TfrmTwinbaneMain> window_;
};

TEST_F(ScanWindowTest, AScanFindsTheGroupsAndHandsThemToTheList) {
  const QString tree = MakeTree(3);
  ScanFolder(tree);
  ASSERT_TRUE(window_->ScanRunning());
  EXPECT_TRUE(FindControl<QAction>(window_.get(), "mniStop")->isVisible());
  EXPECT_EQ(FindControl<QAbstractButton>(window_.get(), "btnExit")->text(), Text(tid::kStopButton));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window_->ScanRunning(); }, kPatienceMs));

  const TListCounts counts = window_->List().CountList();
  EXPECT_EQ(counts.groups, 3);
  EXPECT_EQ(counts.files, 6);
  EXPECT_EQ(counts.bytes, 2 * (100 + 101 + 102));
  for (int row = 1; row < window_->List().RowCount(); ++row) {
    if (window_->List().IsFileRow(row)) {
      EXPECT_FALSE(window_->List().FullPath(row).endsWith(QStringLiteral("single.txt")));
    }
  }
  EXPECT_FALSE(window_->ScanState().ScanSettings.ScanInterrupted);

  // The summary box, the log of the run and the list page.
  ASSERT_EQ(boxes_.Texts().size(), 1) << boxes_.Texts().join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(boxes_.Texts()[0].startsWith(Text(tid::kScanComplete)));
  EXPECT_TRUE(boxes_.Texts()[0].contains(Text(tid::kScanComplete) + QLatin1Char('.')));
  EXPECT_TRUE(LogHas(Text(tid::kLogScanStarted)));
  EXPECT_TRUE(LogHas(Text(tid::kLogEndOfScan)));
  EXPECT_TRUE(LogHas(Text(tid::kLogBuildingList)));
  EXPECT_EQ(window_->PageIndex(), kPageList);
  EXPECT_TRUE(window_->StatusText(0).startsWith(Text(tid::kScanComplete)));

  // Back to idle: the buttons' own captions, Stop hidden, a second scan possible.
  EXPECT_EQ(FindControl<QAbstractButton>(window_.get(), "btnScan")->text(), Text(tid::kScanButton));
  EXPECT_EQ(FindControl<QAbstractButton>(window_.get(), "btnExit")->text(), Text(tid::kExitButton));
  EXPECT_FALSE(FindControl<QAction>(window_.get(), "mniStop")->isVisible());
  FindControl<QAbstractButton>(window_.get(), "btnScan")->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window_->ScanRunning(); }, kPatienceMs));
  EXPECT_EQ(window_->List().CountList().groups, 3);
}

// The window's content scans keep their digests in the hash cache of the cache folder
// unless the user turns that off; the groups are the same either way.
TEST_F(ScanWindowTest, ContentScansUseTheHashCacheOnlyWhileTheSettingIsOn) {
  const QString database = home_.CacheHome() + QStringLiteral("/twinbane/hashes.sqlite");
  window_->SetBool(TSetting::SameName, false);
  window_->SetBool(TSetting::SameTime, false);
  window_->SetBool(TSetting::SameContent, true);
  const QString tree = MakeTree(2, 5000);

  window_->SetBool(TSetting::UseHashCache, false);
  ScanFolder(tree);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window_->ScanRunning(); }, kPatienceMs));
  EXPECT_EQ(window_->List().CountList().groups, 2);
  EXPECT_FALSE(window_->ScanState().ScanSettings.UseHashCache);
  EXPECT_FALSE(QFileInfo::exists(database));

  window_->SetBool(TSetting::UseHashCache, true);
  FindControl<QAbstractButton>(window_.get(), "btnScan")->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window_->ScanRunning(); }, kPatienceMs));
  EXPECT_EQ(window_->List().CountList().groups, 2);
  EXPECT_TRUE(window_->ScanState().ScanSettings.UseHashCache);
  EXPECT_TRUE(QFileInfo::exists(database));
}

TEST_F(ScanWindowTest, StoppingInTheLastPassKeepsTheFinishedGroups) {
  constexpr int kPairs = 20;
  const QString tree = MakeTree(kPairs);
  // The largest pair comes last and takes long to compare: two sparse files of 64 GB
  // that differ only in their last byte. Reading them takes longer than the wait below,
  // however the reading is shared out.
  constexpr int64_t kBig = int64_t{64} << 30;
  for (const char* name : {"big/1.bin", "big/2.bin"}) {
    QFile big(tree + QLatin1Char('/') + QLatin1String(name));
    QDir().mkpath(QFileInfo(big).path());
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(kBig));
    ASSERT_TRUE(big.seek(kBig - 1));
    ASSERT_TRUE(big.putChar(name[4]));
  }
  ScanFolder(tree);
  ASSERT_TRUE(window_->ScanRunning());
  // The content pass has begun; the small pairs take milliseconds, the big one seconds.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return window_->StatusText(0).contains(Text(tid::kComparingContents)); }, kPatienceMs))
      << window_->StatusText(0).toStdString();
  // A long comparison shows its own progress in brackets, and only the big pair's is
  // long. On a busy machine the read-ahead helper may be the one reading the big pair,
  // and it shows no brackets; the small pairs never wait behind it, so a while in the
  // pass then has to do.
  (void)QTest::qWaitFor([&] { return window_->StatusText(2).contains(QStringLiteral(" [")); },
                        10000);
  ASSERT_TRUE(window_->ScanRunning()) << "the scan ended before it was stopped";

  auto* exit = FindControl<QAbstractButton>(window_.get(), "btnExit");
  exit->click();
  EXPECT_FALSE(exit->isEnabled());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window_->ScanRunning(); }, kPatienceMs));

  EXPECT_TRUE(window_->ScanState().ScanSettings.ScanInterrupted);
  const TListCounts counts = window_->List().CountList();
  // The small pairs were compared before the stop; the big pair was not finished.
  EXPECT_EQ(counts.groups, kPairs);
  EXPECT_EQ(counts.files, 2 * kPairs);
  for (int row = 1; row < window_->List().RowCount(); ++row) {
    EXPECT_FALSE(window_->List().FullPath(row).contains(QStringLiteral("/big/")));
  }
  // The user stopped it: no box, the reason in the log and the window idle again.
  EXPECT_TRUE(boxes_.Texts().isEmpty()) << boxes_.Texts().join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(LogHas(Text(tid::kScanInterrupted)));
  EXPECT_TRUE(exit->isEnabled());
  EXPECT_EQ(exit->text(), Text(tid::kExitButton));
}

TEST_F(ScanWindowTest, StoppingWhileCollectingEndsWithAnEmptyListAndNoBox) {
  const QString tree = MakeTree(1000);
  ScanFolder(tree);
  ASSERT_TRUE(window_->ScanRunning());
  window_->ScanThread()->Pause();  // held at its first check
  // Escape asks first; only a Yes stops the scan.
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  // The recorder answers the question by closing it (No): the scan goes on.
  QApplication::sendEvent(window_.get(), &escape);
  ASSERT_EQ(boxes_.Texts().size(), 1);
  EXPECT_TRUE(boxes_.Texts()[0].contains(Text(tid::kConfirmStopScan)));
  EXPECT_TRUE(window_->ScanRunning());

  window_->StopScan();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window_->ScanRunning(); }, kPatienceMs));
  EXPECT_TRUE(window_->ScanState().ScanSettings.ScanInterrupted);
  EXPECT_EQ(window_->List().CountList().groups, 0);
  EXPECT_EQ(boxes_.Texts().size(), 1);
}

TEST_F(ScanWindowTest, TheScanButtonPausesAndResumesARunningScan) {
  const QString tree = MakeTree(1000);
  ScanFolder(tree);
  ASSERT_TRUE(window_->ScanRunning());
  auto* scan = FindControl<QAbstractButton>(window_.get(), "btnScan");
  EXPECT_EQ(scan->text(), Text(tid::kPauseButton));
  scan->click();
  EXPECT_TRUE(window_->ScanPaused());
  EXPECT_EQ(scan->text(), Text(tid::kResumeButton));
  // Held, it stays running however long it is left alone.
  ASSERT_TRUE(QTest::qWaitFor([&] { return window_->ScanThread()->Holding(); }, kPatienceMs));
  QTest::qWait(100);
  EXPECT_TRUE(window_->ScanRunning());
  EXPECT_FALSE(window_->ScanThread()->Finished());

  scan->click();
  EXPECT_FALSE(window_->ScanPaused());
  EXPECT_EQ(scan->text(), Text(tid::kPauseButton));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window_->ScanRunning(); }, kPatienceMs));
  EXPECT_FALSE(window_->ScanState().ScanSettings.ScanInterrupted);
  EXPECT_EQ(window_->List().CountList().groups, 1000);
  EXPECT_EQ(scan->text(), Text(tid::kScanButton));
}

TEST_F(ScanWindowTest, WithNoDriveAndNoFolderNoScanStarts) {
  for (const TCheckItem& drive : window_->GetCheckList(TCheckList::Drives)) {
    ASSERT_FALSE(drive.checked) << drive.text.toStdString();
  }
  auto* scan = FindControl<QAbstractButton>(window_.get(), "btnScan");
  scan->click();
  EXPECT_FALSE(window_->ScanRunning());
  EXPECT_EQ(window_->ScanThread(), nullptr);
  EXPECT_TRUE(window_->ScanState().ScanSettings.Roots.empty());
  EXPECT_TRUE(LogHas(Text(tid::kLogPreparingScan)));
  EXPECT_FALSE(LogHas(Text(tid::kLogScanStarted)));
  EXPECT_TRUE(window_->StatusText(0).isEmpty());
  EXPECT_EQ(scan->text(), Text(tid::kScanButton));
  QTest::qWait(50);
  EXPECT_TRUE(boxes_.Texts().isEmpty());
}

}  // namespace
}  // namespace twinbane
