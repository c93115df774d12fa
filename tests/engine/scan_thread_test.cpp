#include <gtest/gtest.h>

#include <sys/resource.h>
#include <atomic>

#include <chrono>
#include <thread>

#include "engine/comparer.h"
#include "engine/scan_thread.h"
#include "engine_test_support.h"

namespace twinbane {
namespace {

using testing::Std;

// A comparer that lets the test hold the scan at a known point.
class TGateComparer : public TComparer {
 public:
  QString Name() const override { return "gate"; }
  bool PluginCompare(const std::string&, const std::string&) override {
    calls_++;
    while (hold_) std::this_thread::yield();
    return true;
  }
  std::atomic<int> calls_{0};
  std::atomic<bool> hold_{true};
};

// Waits until the condition holds, at most a generous limit; false when it never did, so
// a scan that hangs fails the test instead of the run.
[[nodiscard]] bool WaitFor(const std::function<bool()>& condition) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

TEST(ScanThread, PausesAtItsNextCheckAndResumes) {
  QTemporaryDir dir;
  for (int i = 0; i < 4; ++i) testing::PutFile(dir.path() + QStringLiteral("/%1").arg(i), "x");
  TEngineState state;
  state.ScanSettings = testing::BareSettings({Std(dir.path())});
  TGateComparer gate;
  state.ScanSettings.ActiveComparers = {&gate};
  TSilentReporter reporter;
  TFindSimilarThread thread(state, reporter);
  thread.Start();
  EXPECT_FALSE(thread.Finished());
  ASSERT_TRUE(WaitFor([&] { return gate.calls_ >= 1; }));
  thread.Pause();
  gate.hold_ = false;
  // The comparison in progress ends; the next check holds the scan.
  ASSERT_TRUE(WaitFor([&] { return thread.Holding(); }));
  EXPECT_FALSE(thread.Finished());
  EXPECT_EQ(gate.calls_, 1);
  EXPECT_TRUE(thread.Paused());
  thread.Resume();
  thread.Wait();
  EXPECT_TRUE(thread.Finished());
  EXPECT_EQ(gate.calls_, 3);  // leader against the three others
  EXPECT_FALSE(state.ScanSettings.ScanInterrupted);
  EXPECT_EQ(testing::Groups(state).size(), 1u);
}

TEST(ScanThread, StopWhilePausedEndsTheScan) {
  QTemporaryDir dir;
  for (int i = 0; i < 3; ++i) testing::PutFile(dir.path() + QStringLiteral("/%1").arg(i), "x");
  TEngineState state;
  state.ScanSettings = testing::BareSettings({Std(dir.path())});
  TGateComparer gate, second;
  state.ScanSettings.ActiveComparers = {&gate, &second};
  TSilentReporter reporter;
  TFindSimilarThread thread(state, reporter);
  thread.Start();
  ASSERT_TRUE(WaitFor([&] { return gate.calls_ >= 1; }));
  thread.Pause();
  gate.hold_ = false;
  ASSERT_TRUE(WaitFor([&] { return thread.Holding(); }));
  thread.Stop();
  thread.Wait();
  EXPECT_TRUE(state.ScanSettings.ScanInterrupted);
  EXPECT_EQ(second.calls_, 0);
  EXPECT_EQ(state.ResultFiles.size(), 1u);  // stopped before the last pass: no result
}

TEST(ScanThread, ScansRunSideBySideAndPrioritiesMapToNiceValues) {
  QTemporaryDir a, b;
  testing::PutFile(a.path() + "/1/same.txt", "1");
  testing::PutFile(a.path() + "/2/same.txt", "2");
  testing::PutFile(b.path() + "/x", "abc");
  testing::PutFile(b.path() + "/y", "abc");
  TEngineState sa, sb;
  sa.ScanSettings = testing::BareSettings({Std(a.path())});
  sa.ScanSettings.SameName = true;
  sa.ScanSettings.Priority = 1;
  sb.ScanSettings = testing::BareSettings({Std(b.path())});
  sb.ScanSettings.SameContent = true;
  TSilentReporter reporter;
  TFindSimilarThread ta(sa, reporter), tb(sb, reporter);
  ta.Start();
  tb.Start();
  ta.Wait();
  tb.Wait();
  EXPECT_EQ(testing::Groups(sa), (std::vector<std::vector<std::string>>{{"same.txt", "same.txt"}}));
  auto groups_b = testing::Groups(sb);
  ASSERT_EQ(groups_b.size(), 1u);
  std::sort(groups_b[0].begin(), groups_b[0].end());
  EXPECT_EQ(groups_b[0], (std::vector<std::string>{"x", "y"}));

  const int nice_values[] = {19, 15, 10, 0, -5, -10, -15};
  for (uint8_t p = 0; p <= 6; ++p) EXPECT_EQ(NiceForPriority(p), nice_values[p]);
  // Applied to a thread of its own, a low priority is its nice value; when the tests
  // themselves run niced beyond it, an unprivileged thread keeps what it had.
  int before = -100, seen = -100;
  std::thread probe([&] {
    errno = 0;
    before = getpriority(PRIO_PROCESS, 0);
    ApplyThreadPriority(0, 1);
    errno = 0;
    seen = getpriority(PRIO_PROCESS, 0);
  });
  probe.join();
  if (before <= 15) {
    EXPECT_EQ(seen, 15);
  } else {  // only a privileged run can lower it
    EXPECT_TRUE(seen == 15 || seen == before) << seen;
  }
}

}  // namespace
}  // namespace twinbane

namespace twinbane {
namespace {

TEST(ScanThread, PauseAndResumeDuringCollectionAndContentReading) {
  QTemporaryDir dir;
  for (int i = 0; i < 200; ++i) {
    testing::PutFile(dir.path() + QStringLiteral("/%1/%2").arg(i % 17).arg(i),
                     QByteArray(3000 + i % 3, static_cast<char>('a' + i % 5)));
  }
  TEngineState state;
  state.ScanSettings = testing::BareSettings({testing::Std(dir.path())});
  state.ScanSettings.SameContent = true;
  state.ScanSettings.QuickCompare = false;
  // The scan's first report pauses it, so at least one round below really holds the
  // scan, however the machine schedules the two threads.
  struct TPausingReporter : TSilentReporter {
    void SetPanelText(int, const QString&) override {
      if (thread != nullptr && !paused.exchange(true)) thread->Pause();
    }
    TFindSimilarThread* thread = nullptr;
    std::atomic<bool> paused{false};
  } reporter;
  TFindSimilarThread thread(state, reporter);
  reporter.thread = &thread;
  thread.Start();
  // Pauses land wherever the scan is (the walk, its listing thread, the reading ahead);
  // every one of them must let the scan continue.
  int held = 0;
  for (int round = 0; round < 20 && !thread.Finished(); ++round) {
    thread.Pause();
    ASSERT_TRUE(WaitFor([&] { return thread.Holding() || thread.Finished(); }));
    if (thread.Holding()) ++held;
    thread.Resume();
  }
  EXPECT_GE(held, 1);
  thread.Wait();
  EXPECT_FALSE(state.ScanSettings.ScanInterrupted);
  EXPECT_EQ(testing::Groups(state).size(), 15u);  // 3 sizes x 5 contents
}

}  // namespace
}  // namespace twinbane
