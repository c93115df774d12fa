#include "engine/queued_reporter.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/comparer.h"
#include "engine/scan_thread.h"
#include "engine_test_support.h"
#include "i18n/string_table.h"
#include "i18n/text_ids.h"

namespace twinbane {
namespace {

using testing::Std;

constexpr int kLimitMs = 20000;  // every wait below gives up after this

QCoreApplication& App() {
  static int argc = 1;
  static char name[] = "tests_engine";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* app =
      QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
  return app ? *app : *QCoreApplication::instance();
}

// Serves the event loop until done() holds or the limit passes; returns done().
bool ServeUntil(const std::function<bool()>& done) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < kLimitMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return done();
}

// Waits without serving the event loop.
bool WaitWithoutServing(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLimitMs);
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

// What the main thread received, report by report.
struct TReceived {
  int reports = 0;
  int ended = 0;
  bool report_after_end = false;
  std::array<QString, kStatusPanelCount> panels;
  double progress = -1;
  QStringList log;

  TQueuedReporter::TReceiver Receiver() {
    return [this](const TScanReport& report) {
      ++reports;
      if (ended > 0) report_after_end = true;
      panels = report.panels;
      progress = report.progress;
      log += report.log_lines;
      if (report.ended) ++ended;
    };
  }
};

TEST(QueuedReporter, BurstOfStatusTextsIsOneUpdateWithTheLastTextAndEveryLogLine) {
  App();
  TReceived received;
  TQueuedReporter reporter(received.Receiver());
  constexpr int kBurst = 5000;
  QStringList sent_log;
  for (int i = 0; i < kBurst; i += 100) sent_log << QStringLiteral("line %1").arg(i);
  // The scanning side sends while the main thread is busy elsewhere (not serving).
  std::thread sender([&] {
    for (int i = 0; i < kBurst; ++i) {
      reporter.SetPanelText(kPanelCounts, QStringLiteral("found %1").arg(i));
      if (i % 100 == 0) reporter.AddLogLine(QStringLiteral("line %1").arg(i));
      reporter.SetProgress(i * 100.0 / kBurst);
    }
    reporter.SetPanelText(kPanelPhase, QStringLiteral("phase"));
  });
  sender.join();
  EXPECT_EQ(received.reports, 0);  // nothing runs before the event loop does
  QCoreApplication::processEvents();
  EXPECT_EQ(received.reports, 1);
  EXPECT_EQ(received.panels[kPanelPhase], QStringLiteral("phase"));
  EXPECT_EQ(received.panels[kPanelCounts], QStringLiteral("found %1").arg(kBurst - 1));
  EXPECT_EQ(received.progress, (kBurst - 1) * 100.0 / kBurst);
  EXPECT_EQ(received.log, sent_log);

  // While the main thread serves along, lines still arrive once each and in order,
  // and the panels end at the last texts sent.
  std::atomic<bool> sent{false};
  std::thread second([&] {
    for (int i = 0; i < kBurst; ++i) {
      reporter.AddLogLine(QStringLiteral("more %1").arg(i));
      reporter.SetPanelText(kPanelProgress, QStringLiteral("folder %1").arg(i));
    }
    reporter.ScanEnded();
    sent = true;
  });
  const bool ended = ServeUntil([&] { return sent.load() && received.ended > 0; });
  second.join();
  ASSERT_TRUE(ended);
  for (int i = 0; i < kBurst; ++i) sent_log << QStringLiteral("more %1").arg(i);
  EXPECT_EQ(received.log, sent_log);
  EXPECT_EQ(received.panels[kPanelProgress], QStringLiteral("folder %1").arg(kBurst - 1));
  EXPECT_EQ(received.ended, 1);
  EXPECT_FALSE(received.report_after_end);
}

// A comparer pass that groups everything it is asked about.
class TAllEqualComparer : public TComparer {
 public:
  QString Name() const override { return QStringLiteral("gate"); }
  bool PluginCompare(const std::string&, const std::string&) override { return true; }
};

// Sits between the scan and the queued reporter in the scanning thread: records every
// call as the scan made it, and holds the scan once at the first call the test picked,
// until the main thread lets it go on.
class THookReporter : public TScanReporter {
 public:
  using TPick = std::function<bool(const QString& phase, int panel, const QString& text)>;
  THookReporter(TScanReporter& next, TPick pick) : next_(next), pick_(std::move(pick)) {}

  void SetPanelText(int panel, const QString& text) override {
    panels[panel] = text;
    next_.SetPanelText(panel, text);
    if (panel == kPanelPhase) phase_ = text;
    Check(panel, text);
  }
  void AddLogLine(const QString& line) override {
    log << line;
    next_.AddLogLine(line);
    Check(-1, line);
  }
  void SetProgress(double percent) override { next_.SetProgress(percent); }
  void ScanEnded() override { next_.ScanEnded(); }

  bool Reached() const { return reached_.load(); }
  void Release() {
    std::lock_guard<std::mutex> lock(mutex_);
    released_ = true;
    cv_.notify_all();
  }

  // Read by the main thread once the scan has ended.
  std::array<QString, kStatusPanelCount> panels;
  QStringList log;

 private:
  void Check(int panel, const QString& text) {
    if (reached_ || !pick_(phase_, panel, text)) return;
    reached_ = true;
    std::unique_lock<std::mutex> lock(mutex_);
    cv_.wait_for(lock, std::chrono::milliseconds(kLimitMs), [this] { return released_; });
  }

  TScanReporter& next_;
  TPick pick_;
  QString phase_;
  std::atomic<bool> reached_{false};
  std::mutex mutex_;
  std::condition_variable cv_;
  bool released_ = false;
};

class TTextsForTest {
 public:
  TTextsForTest() {
    Strings().Reset();
    Strings().LanguageCount = 1;
    for (int id = 1; id <= kLastUsedText; ++id)
      Strings().Slot(1, id) = QStringLiteral("T%1").arg(id);
    Strings().Slot(1, tid::kComparingWithPlugin) = QStringLiteral("T407 %s");
  }
  ~TTextsForTest() { Strings().Reset(); }
};

QString Phase(int text_id) { return QStringLiteral("T%1...").arg(text_id); }

bool IsPassStart(const QString& phase, int text_id) {
  return phase.endsWith(QLatin1Char(' ') + Phase(text_id));
}

enum class TKept { kNothing, kSome, kAll };

struct TStopCase {
  const char* name;
  THookReporter::TPick pick;
  TKept kept;
};

TEST(QueuedReporter, StopFromTheMainThreadInEveryPhaseNeverHangsAndLosesNothing) {
  App();
  const TTextsForTest texts;
  QTemporaryDir dir;
  // One set of equal name and size holding two pairs of equal content, and a file of
  // its own. (A single set is read by the scanning thread alone, so its reading is a
  // place the scan reaches for sure.)
  for (int i = 1; i <= 4; ++i) {
    testing::PutFile(dir.path() + QStringLiteral("/d%1/x.bin").arg(i),
                     QByteArray(50000, i <= 2 ? 'a' : 'b'));
  }
  testing::PutFile(dir.path() + "/d1/alone.bin", QByteArray(10, 'z'));
  const QString root = dir.path();

  const std::vector<TStopCase> cases = {
      {"collection",
       [&](const QString& phase, int panel, const QString& text) {
         return phase == Phase(165) && panel == kPanelProgress && text.startsWith(root);
       },
       TKept::kNothing},
      {"name pass", [](const QString& p, int, const QString&) { return IsPassStart(p, 168); },
       TKept::kNothing},
      {"size pass", [](const QString& p, int, const QString&) { return IsPassStart(p, 170); },
       TKept::kNothing},
      {"plug-in pass",
       [](const QString& p, int, const QString&) { return p.endsWith(" T407 gate..."); },
       TKept::kNothing},
      {"content pass", [](const QString& p, int, const QString&) { return IsPassStart(p, 171); },
       TKept::kSome},
      {"content reading",
       [](const QString& phase, int panel, const QString& text) {
         return IsPassStart(phase, 171) && panel == kPanelProgress && text.contains(" [");
       },
       TKept::kSome},
      {"result building",
       [](const QString& phase, int, const QString&) { return phase == Phase(172); }, TKept::kAll},
  };

  for (const TStopCase& c : cases) {
    SCOPED_TRACE(c.name);
    TEngineState state;
    state.ScanSettings = testing::BareSettings({Std(root)});
    state.ScanSettings.SameName = true;
    state.ScanSettings.SameSize = true;
    state.ScanSettings.SameContent = true;
    state.ScanSettings.QuickCompare = false;  // every file against every group leader
    TAllEqualComparer comparer;
    state.ScanSettings.ActiveComparers = {&comparer};

    TReceived received;
    TQueuedReporter queued(received.Receiver());
    THookReporter hook(queued, c.pick);
    // Two seconds per reading: no status text is ever throttled away, so every phase
    // shows the texts the cases look for.
    auto ticks = std::make_shared<std::atomic<int64_t>>(0);
    auto thread = std::make_unique<TFindSimilarThread>(
        state, hook, [ticks] { return 2.0 * static_cast<double>(ticks->fetch_add(1)); });
    thread->Start();

    ASSERT_TRUE(ServeUntil([&] { return hook.Reached(); })) << "the scan never got there";
    // The main thread serves the reporter, stops the scan and destroys the thread
    // without serving any more: the scan must end on its own.
    thread->Stop();
    hook.Release();
    if (!WaitWithoutServing([&] { return state.ScanFinished.load(); })) {
      std::fprintf(stderr, "the stopped scan (%s) waits for the main thread\n", c.name);
      std::abort();  // destroying the thread would wait forever
    }
    thread.reset();

    ASSERT_TRUE(ServeUntil([&] { return received.ended > 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(received.ended, 1);
    EXPECT_FALSE(received.report_after_end);
    EXPECT_EQ(received.log, hook.log);  // every line, once, in the scan's order
    EXPECT_EQ(received.panels, hook.panels);
    EXPECT_EQ(received.panels, (std::array<QString, kStatusPanelCount>{}));
    EXPECT_EQ(received.progress, -1);

    auto groups = testing::Groups(state, true);
    for (auto& group : groups) std::sort(group.begin(), group.end());
    std::sort(groups.begin(), groups.end());
    const std::string r = Std(root);
    const std::vector<std::vector<std::string>> all = {{r + "/d1/x.bin", r + "/d2/x.bin"},
                                                       {r + "/d3/x.bin", r + "/d4/x.bin"}};
    switch (c.kept) {
      case TKept::kNothing:
        EXPECT_TRUE(state.ScanSettings.ScanInterrupted);
        EXPECT_EQ(state.ResultFiles.size(), 1u);
        break;
      case TKept::kSome:
        EXPECT_TRUE(state.ScanSettings.ScanInterrupted);
        // Only whole groups, each one a group of the full result.
        for (const auto& group : groups) {
          EXPECT_TRUE(std::find(all.begin(), all.end(), group) != all.end())
              << group[0] << " of " << group.size();
        }
        break;
      case TKept::kAll:
        EXPECT_EQ(groups, all);
        break;
    }
  }
}

TEST(QueuedReporter, ScanTextsAreTheOnesOfTheLanguageAtScanStart) {
  App();
  const TTextsForTest texts;
  QTemporaryDir dir;
  testing::PutFile(dir.path() + "/1/same.txt", "1");
  testing::PutFile(dir.path() + "/2/same.txt", "2");
  TEngineState state;
  state.ScanSettings = testing::BareSettings({Std(dir.path())});
  state.ScanSettings.SameName = true;
  state.ScanSettings.SameContent = true;

  TReceived received;
  TQueuedReporter queued(received.Receiver());
  // Holds the scan at the start of the name pass while the user switches languages.
  THookReporter hook(
      queued, [](const QString& phase, int, const QString&) { return IsPassStart(phase, 168); });
  TFindSimilarThread thread(state, hook);
  thread.Start();
  ASSERT_TRUE(ServeUntil([&] { return hook.Reached(); }));
  Strings().Slot(1, tid::kComparingContents) = QStringLiteral("other language");
  Strings().Slot(1, tid::kBuildingResult) = QStringLiteral("other language");
  hook.Release();
  ASSERT_TRUE(ServeUntil([&] { return received.ended > 0; }));
  EXPECT_TRUE(received.log.contains(Phase(171))) << received.log.join('|').toStdString();
  EXPECT_FALSE(received.log.join('|').contains("other language"));
  thread.Wait();
}

}  // namespace
}  // namespace twinbane
