/*
 * Checks that log lines reach both the list in TLogLines and the debug log on disk, that the log
 * survives several writing threads, and that TStatusThrottle limits redraws. The log tests share a
 * fixture that redirects the home folders, so the file they read back holds just what the running
 * test wrote. Both classes take their clock as a function, which lets the tests set the time
 * instead of waiting for it.
 */
#include "text/log_lines.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <thread>
#include <vector>

#include "support/temp_home.h"
#include "text/status_throttle.h"

namespace twinbane {
namespace {

using testing::ReadFile;
using testing::TempHome;

QString DebugLogPath(const TempHome& home) {
  return home.DataHome() + QStringLiteral("/twinbane/DebugLog.log");
}

class LogLines : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_locale_ = QLocale();
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    // The switch outlives a single test, so it is set here and again in TearDown; a test that
    // stops halfway with it off would otherwise silence the next one.
    SetDebugLogEnabled(true);
  }
  void TearDown() override {
    QLocale::setDefault(saved_locale_);
    SetDebugLogEnabled(true);
  }

  // As a member it is built before SetUp runs and destroyed after TearDown, so the whole test sees
  // the redirected folders.
  TempHome home_;
  QLocale saved_locale_;
};

TEST_F(LogLines, LinesGoToTheListAndTheDebugLog) {
  TLogLines log;
  const QDateTime when(QDate(2024, 3, 7), QTime(14, 5, 9));
  log.SetClock([&] { return when; });
  log.AddDoubleRule();
  log.AddLogLine(QStringLiteral("Scan started"));
  log.AddSingleRule();
  log.AddEmptyLine();
  log.AddRawLogLine(QStringLiteral("raw äöü"));

  // Index 1 is the stamped line, as the double rule was added first. It is checked in pieces
  // because the date format comes from the locale data.
  const QString stamped = log.Lines()[1];
  EXPECT_TRUE(stamped.endsWith(QStringLiteral("  Scan started"))) << stamped.toStdString();
  EXPECT_TRUE(
      stamped.startsWith(QLocale().toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ')))
      << stamped.toStdString();
  // 14:05:09 reads as 2:05:09 on the 12-hour clock of en_US.
  EXPECT_TRUE(stamped.contains(QStringLiteral("2:05:09"))) << stamped.toStdString();
  EXPECT_FALSE(stamped.contains(QLatin1Char('\n')));

  const QStringList expected = {QString(85, QLatin1Char('=')), stamped,
                                QString(85, QLatin1Char('-')), QString(),
                                QStringLiteral("raw äöü")};
  EXPECT_EQ(log.Lines(), expected);
  // Each line ends with a newline in the file, the empty one included, hence the extra newline
  // after the join.
  EXPECT_EQ(QString::fromUtf8(ReadFile(DebugLogPath(home_))),
            expected.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

TEST_F(LogLines, DebugLogAppendsAndObeysItsSwitch) {
  EXPECT_TRUE(DebugLogEnabled());  // on before any settings are read
  WriteDebugLog(QStringLiteral("one"));
  SetDebugLogEnabled(false);
  WriteDebugLog(QStringLiteral("hidden"));
  TLogLines log;
  log.AddRawLogLine(QStringLiteral("shown only in the list"));
  EXPECT_EQ(log.Lines(), QStringList{QStringLiteral("shown only in the list")});
  SetDebugLogEnabled(true);
  WriteDebugLog(QStringLiteral("two"));
  EXPECT_EQ(ReadFile(DebugLogPath(home_)), QByteArray("one\ntwo\n"));
}

TEST_F(LogLines, ConcurrentWritersNeverInterleaveWithinALine) {
  constexpr int kThreads = 4;
  constexpr int kLines = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      const QString line = QString(300, QChar('a' + t));
      for (int i = 0; i < kLines; ++i) WriteDebugLog(line);
    });
  }
  for (auto& thread : threads) thread.join();
  const QList<QByteArray> lines = ReadFile(DebugLogPath(home_)).split('\n');
  // 4 threads with 200 lines each give 800 newlines, and the split leaves one empty piece after
  // the last, so 801.
  ASSERT_EQ(lines.size(), kThreads * kLines + 1);
  for (int i = 0; i < kThreads * kLines; ++i) {
    ASSERT_EQ(lines[i].size(), 300);
    // Each thread writes a single letter, so 300 equal characters prove that the line came from
    // one thread.
    ASSERT_EQ(lines[i].count(lines[i][0]), 300) << "line " << i;
  }
}

TEST_F(LogLines, SignalsTellTheViewWhatChanged) {
  TLogLines log;
  QStringList added;
  int resets = 0;
  QObject::connect(&log, &TLogLines::LineAdded, [&](const QString& line) { added << line; });
  QObject::connect(&log, &TLogLines::LinesReset, [&] { ++resets; });
  log.AddRawLogLine(QStringLiteral("a"));
  log.SetLines({QStringLiteral("x"), QStringLiteral("y")});
  log.Clear();
  EXPECT_EQ(added, QStringList{QStringLiteral("a")});
  // SetLines and Clear each send one reset and no LineAdded, so a view has to reload on that
  // signal.
  EXPECT_EQ(resets, 2);
  EXPECT_TRUE(log.Lines().isEmpty());
}

TEST(StatusThrottle, RedrawsAtMostEvery40Milliseconds) {
  int64_t now = 1000;
  int redraws = 0;
  TStatusThrottle throttle([&] { ++redraws; }, [&] { return now; });
  // The 40 milliseconds count from the last redraw, not from the last call: after the redraw at
  // 1040, 1079 is 39 later and is refused, while 1080 is accepted. The first call redraws at once.
  const struct {
    int64_t at;
    bool redraws;
  } steps[] = {{1000, true},  {1001, false}, {1039, false}, {1040, true},
               {1079, false}, {1080, true},  {5000, true}};
  int expected = 0;
  for (const auto& step : steps) {
    now = step.at;
    EXPECT_EQ(throttle.RefreshStatusThrottled(), step.redraws) << step.at;
    expected += step.redraws;
    EXPECT_EQ(redraws, expected) << step.at;
  }
}

}  // namespace
}  // namespace twinbane
