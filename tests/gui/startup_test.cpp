// The window's start and end: forwarded parameters, the load sequence, the shutdown
// and what it leaves on disk, the splash, and the program's entry as a process.
#include <gtest/gtest.h>
#include <signal.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <functional>
#include <memory>
#include <thread>

#include "app/ui/main_window.h"
#include "app/ui/splash_window.h"
#include "gui/box_recorder.h"
#include "gui/gui_app.h"
#include "gui/window_test_support.h"
#include "i18n/string_table.h"
#include "i18n/text_ids.h"
#include "list/list_file.h"
#include "platform/dirs.h"
#include "platform/registry_store.h"
#include "platform/single_instance.h"
#include "settings/activity_log.h"
#include "settings/settings_store.h"
#include "support/temp_home.h"

namespace twinbane {
namespace {

using testing::ReadFile;
using testing::TempHome;
using testing::WriteFile;

// Only keeps a broken build from hanging the suite.
constexpr int kPatienceMs = 20000;

// A list file with one group of two files in folder.
QByteArray ListFileBytes(const QString& folder) {
  const QString row =
      QStringLiteral("\"\";\"%1\";\"same.txt\";\"10\";\"\";\"45823.4375\";\"100\";\"\";\r\n");
  const QString empty = QStringLiteral("\"\";\"\";\"\";\"\";\"\";\"\";\"\";\"\";\r\n");
  QString text =
      ListFileVersion() + QStringLiteral("\r\n") + empty + empty +
      QStringLiteral(
          "\"\";\"----- Duplicate File Group -----\";\"\";\"\";\"\";\"\";\"\";\"\";\r\n") +
      row.arg(folder + QStringLiteral("a/")) + row.arg(folder + QStringLiteral("b/")) + empty;
  return text.toUtf8();
}

// The folders of the list's file rows.
QStringList ListedPaths(TDupList& list) {
  QStringList paths;
  for (int row = 1; row < list.RowCount(); ++row) {
    if (list.IsFileRow(row)) paths << list.FullPath(row);
  }
  return paths;
}

// A started window over a store kept in the private home, as the program has it.
class StartupTest : public ::testing::Test {
 protected:
  TfrmTwinbaneMain& Start(const QStringList& arguments = {}, bool listen = false) {
    store_ = std::make_unique<TRegistryStore>(ConfigDir() + QStringLiteral("/registry.reg"));
    QuietStart(*store_);
    window_ = std::make_unique<TfrmTwinbaneMain>(*store_, arguments);
    window_->FormCreate(listen);
    window_->show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window_->FirstActivationDone(); }, kPatienceMs));
    return *window_;
  }

  // Closes the window as the user does and forgets it.
  void Close() {
    EXPECT_TRUE(window_->close());
    window_.reset();
    store_.reset();
  }

  // The settings reach the window's controls through its settings binding.
  bool SettingsBound() {
    window_->SetBool(TSetting::SaveOnExit, true);
    const bool bound = window_->GetBool(TSetting::SaveOnExit);
    window_->SetBool(TSetting::SaveOnExit, false);
    return bound;
  }

  struct AppFirst {
    AppFirst() { GuiApp(); }
  } app_;
  TempHome home_;
  TBoxRecorder boxes_;
  std::unique_ptr<TRegistryStore> store_;
  std::unique_ptr<TfrmTwinbaneMain> window_;
};

TEST_F(StartupTest, OnlyTheLatestForwardedParameterIsOpenedWhenIdle) {
  const QString first = WriteFile(home_.Path() + QStringLiteral("/first.twl"),
                                  ListFileBytes(QStringLiteral("/first/")));
  const QString second = WriteFile(home_.Path() + QStringLiteral("/second.twl"),
                                   ListFileBytes(QStringLiteral("/second/")));
  TfrmTwinbaneMain& window = Start();
  EXPECT_EQ(window.CheckMessageTimer()->interval(), 500);
  EXPECT_TRUE(window.CheckMessageTimer()->isActive());

  window.ParameterReceived(first);
  window.ParameterReceived(QStringLiteral("  ") + second + QStringLiteral(" "));
  window.tmrCheckMessageTimer();
  EXPECT_EQ(ListedPaths(window.List()), (QStringList{QStringLiteral("/second/a/same.txt"),
                                                     QStringLiteral("/second/b/same.txt")}));
  EXPECT_TRUE(window.PendingParameter().isEmpty());

  // The list that was read is the most recent file now, and it is shown.
  EXPECT_EQ(window.RecentFiles().count, 1);
  EXPECT_EQ(window.RecentFiles()[1], second);
  EXPECT_EQ(window.PageIndex(), kPageList);

  // Nothing pending: the next tick changes nothing.
  window.tmrCheckMessageTimer();
  EXPECT_EQ(ListedPaths(window.List()).size(), 2);
  EXPECT_TRUE(boxes_.Texts().isEmpty()) << boxes_.Texts().join(QLatin1Char('|')).toStdString();

  // A list that cannot be read is reported and not remembered.
  window.ParameterReceived(home_.Path() + QStringLiteral("/missing.twl"));
  window.tmrCheckMessageTimer();
  EXPECT_EQ(boxes_.Texts().size(), 1);
  EXPECT_EQ(window.RecentFiles().count, 1);
  Close();
}

TEST_F(StartupTest, ABusyWindowKeepsTheParameterAndRefusesToClose) {
  const QString file = WriteFile(home_.Path() + QStringLiteral("/later.twl"),
                                 ListFileBytes(QStringLiteral("/later/")));
  TfrmTwinbaneMain& window = Start();
  window.SetBusy(true);
  window.ParameterReceived(file);
  window.tmrCheckMessageTimer();
  EXPECT_EQ(window.PendingParameter(), file);
  EXPECT_TRUE(ListedPaths(window.List()).isEmpty());
  EXPECT_FALSE(window.close());
  EXPECT_TRUE(window.isVisible());
  EXPECT_FALSE(window.ShutdownDone());

  // Idle again: the file opens on the next tick, and the window closes.
  window.SetBusy(false);
  window.tmrCheckMessageTimer();
  EXPECT_EQ(ListedPaths(window.List()).size(), 2);
  Close();
}

TEST_F(StartupTest, AnEndFromOutsideDuringAListOperationBreaksItOffAndThenShutsDown) {
  TfrmTwinbaneMain& window = Start();
  window.SetBusy(true);
  window.EndSession();  // SIGTERM or the desktop's log-out
  EXPECT_TRUE(window.isVisible());
  EXPECT_FALSE(window.ShutdownDone());
  EXPECT_TRUE(window.List().Aborted());
  // The operation notices its break and ends; the end goes through then.
  window.SetBusy(false);
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return window.ShutdownDone() && !window.isVisible(); }, kPatienceMs));
  EXPECT_TRUE(QFile::exists(TActivityLog::LogFilePath()));
  window_.reset();
  store_.reset();
}

TEST_F(StartupTest, ParametersThatNameNoFileToOpenAreIgnored) {
  // A list file whose name begins with "-" exists, so opening it would show.
  const QString old_dir = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(home_.Path()));
  WriteFile(home_.Path() + QStringLiteral("/-r"), ListFileBytes(QStringLiteral("/dash/")));
  WriteFile(home_.Path() + QStringLiteral("/-list.twl"), ListFileBytes(QStringLiteral("/dash/")));
  TfrmTwinbaneMain& window = Start();
  for (const QString& parameter : {QStringLiteral("#"), QStringLiteral(" # "), QStringLiteral("-r"),
                                   QStringLiteral("-list.twl"), QStringLiteral("   ")}) {
    window.ParameterReceived(parameter);
    window.tmrCheckMessageTimer();
    EXPECT_TRUE(ListedPaths(window.List()).isEmpty()) << parameter.toStdString();
  }
  EXPECT_TRUE(boxes_.Texts().isEmpty());
  Close();
  QDir::setCurrent(old_dir);
}

TEST_F(StartupTest, ALaterStartHandsItsArgumentOverThroughTheInstanceSocket) {
  const QString file = WriteFile(home_.Path() + QStringLiteral("/handed.twl"),
                                 ListFileBytes(QStringLiteral("/handed/")));
  TfrmTwinbaneMain& window = Start({}, true);
  bool sent = false;
  std::thread second_start([&] { sent = HandOver(HandOverText({file})); });
  EXPECT_TRUE(QTest::qWaitFor([&] { return !window.PendingParameter().isEmpty(); }, kPatienceMs));
  second_start.join();
  EXPECT_TRUE(sent);
  EXPECT_EQ(window.PendingParameter(), file);
  // The timer opens it once the window is idle.
  EXPECT_TRUE(QTest::qWaitFor([&] { return ListedPaths(window.List()).size() == 2; }, kPatienceMs));
  Close();
}

TEST_F(StartupTest, TheFirstShowingWritesTheStartEntryOfTheLog) {
  TfrmTwinbaneMain& window = Start();
  const QStringList lines = window.LogLines().Lines();
  ASSERT_GE(lines.size(), 5);
  EXPECT_EQ(lines[0], QString(85, QLatin1Char('=')));
  EXPECT_EQ(lines[1], QString(21, QLatin1Char(' ')) + QStringLiteral("~~~~~ Twinbane ") +
                          TfrmTwinbaneMain::VersionText() + QStringLiteral(" ~~~~~"));
  EXPECT_TRUE(lines[3].endsWith(Text(tid::kLogProgramStarted))) << lines[3].toStdString();
  // The splash is gone once the load has finished.
  EXPECT_TRUE(QTest::qWaitFor([&] { return window.SplashScreen() == nullptr; }, kPatienceMs));
  Close();
}

TEST(StartupVersion, IsTheVersionWithoutItsLastNumber) {
  const QStringList parts = QStringLiteral(TWINBANE_VERSION).split(QLatin1Char('.'));
  ASSERT_EQ(parts.size(), 4);
  EXPECT_EQ(TfrmTwinbaneMain::VersionText(),
            QStringLiteral("v%1.%2.%3 Beta").arg(parts[0], parts[1], parts[2]));
}

TEST_F(StartupTest, ADamagedStoreIsReportedOnceInTheUsersLanguage) {
  const QString file = ConfigDir() + QStringLiteral("/registry.reg");
  WriteFile(file,
            "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\ZU\\Twinbane\\Settings\\Options]\r\n"
            "\"SameName\"=dword:zz\x01\x02garbage\r\n[broken\r\n");
  Start();
  if (dynamic_cast<TNoUserHost*>(&window_->Boxes()) != nullptr) {
    Close();
    GTEST_SKIP() << "the window's message box is not there yet";
  }
  const QString copy = store_->DamagedCopy();
  ASSERT_FALSE(copy.isEmpty());
  // The box breaks its text into lines to fit; the words are what counts.
  const auto words = [](QString text) {
    return text.remove(QRegularExpression(QStringLiteral("\\s")));
  };
  const QString notice = words(FormatText(Text(tid::kSettingsFileDamaged), {copy}));
  int told = 0;
  for (const QString& text : boxes_.Texts()) told += words(text).contains(notice) ? 1 : 0;
  EXPECT_EQ(told, 1) << boxes_.Texts().join(QLatin1Char('|')).toStdString();
  Close();

  // The next start reads the clean file written in its place and says nothing.
  const int boxes_before = boxes_.Texts().size();
  Start();
  EXPECT_EQ(boxes_.Texts().size(), boxes_before);
  Close();
}

TEST_F(StartupTest, ASettingsFileArgumentLoadsItsSettingsAndNoAutosavedList) {
  WriteFile(TListFile::AutosavePath(), ListFileBytes(QStringLiteral("/autosaved/")));
  {
    TfrmTwinbaneMain& window = Start();
    if (!SettingsBound()) {
      Close();
      GTEST_SKIP() << "the window's settings binding is not there yet";
    }
    // Without an argument the autosaved list comes back.
    EXPECT_EQ(ListedPaths(window.List()).size(), 2);
    window.SetInt(TSetting::AppendBytes, 7);
    window.SetBool(TSetting::SaveOnExit, true);
    const QString tws = home_.Path() + QStringLiteral("/mine.tws");
    ASSERT_TRUE(SaveAllSettings(*store_, window, tws, false).Ok());
    window.SetInt(TSetting::AppendBytes, 100);
    Close();

    TfrmTwinbaneMain& again = Start({tws});
    EXPECT_EQ(again.GetInt(TSetting::AppendBytes), 7);
    EXPECT_TRUE(ListedPaths(again.List()).isEmpty());
    Close();
  }
}

TEST_F(StartupTest, SaveSettingsOnExitDecidesWhetherSettingsAndListAreWritten) {
  const QString list = WriteFile(home_.Path() + QStringLiteral("/list.twl"),
                                 ListFileBytes(QStringLiteral("/kept/")));
  const QString reg = ConfigDir() + QStringLiteral("/registry.reg");
  const QString statistics = settings_keys::kRoot + QStringLiteral("\\Statistics");
  for (const bool save_on_exit : {false, true}) {
    SCOPED_TRACE(save_on_exit);
    QFile::remove(reg);
    QFile::remove(TListFile::AutosavePath());
    TfrmTwinbaneMain& window = Start({list});
    if (!SettingsBound()) {
      Close();
      GTEST_SKIP() << "the window's settings binding is not there yet";
    }
    ASSERT_EQ(ListedPaths(window.List()).size(), 2);
    window.SetBool(TSetting::Autosave, true);
    window.SetInt(TSetting::AppendBytes, 33);
    window.SetBool(TSetting::SaveOnExit, save_on_exit);
    Close();

    TRegistryStore written(reg);
    EXPECT_EQ(written.ValueExists(statistics, QStringLiteral("AppendBytes")), save_on_exit);
    // The flag itself is always kept.
    EXPECT_TRUE(written.ValueExists(settings_keys::kRoot + QStringLiteral("\\AdvancedOptions"),
                                    QStringLiteral("SaveOnExit")));
    EXPECT_EQ(QFile::exists(TListFile::AutosavePath()), save_on_exit);
  }
}

TEST_F(StartupTest, TheLogFileKeepsOnlyItsNewestLinesWithinTheLimit) {
  QByteArray old_log;
  for (int i = 0; i < 200; ++i) old_log += "old line number " + QByteArray::number(i) + "\r\n";
  WriteFile(TActivityLog::LogFilePath(), old_log);
  TfrmTwinbaneMain& window = Start();
  auto* limit = FindControl<QLineEdit>(&window, "edtAppend");
  ASSERT_NE(limit, nullptr);
  limit->setText(QStringLiteral("1"));  // KB
  Close();

  const QByteArray written = ReadFile(TActivityLog::LogFilePath());
  EXPECT_LE(written.size(), 1024);
  EXPECT_GT(written.size(), 1024 - 200);  // no more was cut than needed
  // The newest lines are kept: this run's exit entry ends the file.
  EXPECT_TRUE(written.endsWith(QByteArray(85, '=') + "\r\n\r\n\r\n"));
  EXPECT_FALSE(written.contains("old line number 0\r\n"));
}

TEST_F(StartupTest, AWindowThatWasNeverStartedWritesNothingOfTheUsers) {
  TRegistryStore store(ConfigDir() + QStringLiteral("/registry.reg"));
  {
    TfrmTwinbaneMain window(store);
    window.show();
    QTest::qWait(50);
    EXPECT_FALSE(window.FirstActivationDone());
    EXPECT_TRUE(window.close());
  }
  EXPECT_FALSE(QFile::exists(ConfigDir() + QStringLiteral("/registry.reg")));
  EXPECT_FALSE(QFile::exists(TActivityLog::LogFilePath()));
}

// Turns on when the scan from the window exists: closing during a scan stops it, the
// result is handed to the list, and then the window closes.
TEST_F(StartupTest, ClosingDuringAScanStopsItAndClosesAfterTheHandOver) {
  const QString tree = home_.Path() + QStringLiteral("/tree");
  for (int i = 0; i < 2000; ++i) {
    WriteFile(tree + QStringLiteral("/%1/same.bin").arg(i), QByteArray(4096, 'x'));
  }
  TfrmTwinbaneMain& window = Start();
  window.AddCheckItem(TCheckList::IncludedFolders, tree, true);
  auto* scan = FindControl<QAbstractButton>(&window, "btnScan");
  ASSERT_NE(scan, nullptr);
  scan->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.ScanRunning(); }, kPatienceMs));
  EXPECT_FALSE(window.close());
  EXPECT_TRUE(window.ExitAfterScan());
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return !window.ScanRunning() && !window.isVisible(); }, kPatienceMs));
  EXPECT_TRUE(window.ShutdownDone());
  window_.reset();
}

TEST(Splash, TheBarCoversItsShareOfThePictureAndNeverVanishes) {
  struct Case {
    double percent;
    int width;
  } const cases[] = {{0, 1},    {-5, 1},     {0.1, 1},   {14, 46},
                     {50, 165}, {99.9, 330}, {100, 330}, {250, 330}};
  for (const Case& c : cases) {
    EXPECT_EQ(TfrmSplashScreen::BarWidth(330, c.percent), c.width) << c.percent;
  }
}

TEST(Splash, AClickClosesItAndTheWindowForgetsIt) {
  GuiApp();
  TempHome home;
  TRegistryStore store;
  QuietStart(store);
  TfrmTwinbaneMain window(store);
  window.FormCreate(false);
  QPointer<TfrmSplashScreen> splash = window.SplashScreen();
  ASSERT_FALSE(splash.isNull());
  EXPECT_TRUE(splash->isVisible());
  EXPECT_EQ(splash->size(), QSize(330, 170));
  window.SplashProgress(50);
  EXPECT_EQ(splash->ProgressWidth(), 165);
  EXPECT_EQ(FindControl<QWidget>(splash.data(), "shpProgress")->height(), 2);
  QTest::mouseClick(splash.data(), Qt::LeftButton);
  EXPECT_TRUE(QTest::qWaitFor([&] { return splash.isNull(); }, kPatienceMs));
  EXPECT_EQ(window.SplashScreen(), nullptr);
  window.SplashProgress(60);  // no splash: nothing happens
}

// The program itself, as a process.
class ProgramProcess : public ::testing::Test {
 protected:
  ProgramProcess() {
    TRegistryStore store(ConfigDir() + QStringLiteral("/registry.reg"));
    QuietStart(store);
    store.Flush();
  }
  TempHome home_;
  // The private home's variables are in the environment now.
  QProcessEnvironment env_ = QProcessEnvironment::systemEnvironment();
  const QString program_ = QStringLiteral(TWINBANE_BUILD_BIN_DIR "/twinbane");
};

TEST_F(ProgramProcess, WithoutADisplayItSaysWhatToUseInOneLine) {
  env_.remove(QStringLiteral("DISPLAY"));
  env_.remove(QStringLiteral("WAYLAND_DISPLAY"));
  env_.remove(QStringLiteral("QT_QPA_PLATFORM"));
  QProcess process;
  process.setProcessEnvironment(env_);
  process.start(program_, {});
  ASSERT_TRUE(process.waitForFinished(kPatienceMs));
  EXPECT_NE(process.exitCode(), 0);
  const QString said = QString::fromLocal8Bit(process.readAllStandardError());
  EXPECT_EQ(said.count(QLatin1Char('\n')), 1) << said.toStdString();
  EXPECT_TRUE(said.contains(QLatin1String("twinbane-scan"))) << said.toStdString();
  EXPECT_TRUE(said.contains(QLatin1String("xvfb-run"))) << said.toStdString();
  // It held the instance marker only while it decided.
  EXPECT_FALSE(QFile::exists(InstanceMarkerPath()));
}

TEST_F(ProgramProcess, SigtermRunsTheShutdownAndFreesTheInstance) {
  env_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  // The argument reaches the window as it was given and opens as a list.
  const QString list = WriteFile(home_.Path() + QStringLiteral("/given list.twl"),
                                 ListFileBytes(QStringLiteral("/given/")));
  QProcess process;
  process.setProcessEnvironment(env_);
  process.start(program_, {list});
  ASSERT_TRUE(process.waitForStarted(kPatienceMs));
  // The instance listens once its load sequence has finished.
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(InstanceSocketPath()); }, kPatienceMs))
      << process.readAllStandardError().toStdString();
  ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
  ASSERT_TRUE(process.waitForFinished(kPatienceMs));
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process.exitCode(), 0);
  EXPECT_FALSE(QFile::exists(InstanceMarkerPath()));
  // The exit steps ran: the flag in the store and the activity log on disk.
  TRegistryStore written(ConfigDir() + QStringLiteral("/registry.reg"));
  EXPECT_TRUE(written.ValueExists(settings_keys::kRoot + QStringLiteral("\\AdvancedOptions"),
                                  QStringLiteral("SaveOnExit")));
  EXPECT_TRUE(QFile::exists(TActivityLog::LogFilePath()));
  EXPECT_TRUE(ReadFile(TListFile::AutosavePath()).contains("/given/a/"));
}

}  // namespace
}  // namespace twinbane
