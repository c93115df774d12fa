#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <set>

#include "engine_test_support.h"

namespace twinbane {
namespace {

using testing::Groups;
using testing::PutFile;
using testing::Std;

using G = std::vector<std::vector<std::string>>;

// Sizes of the sets the content pass reads as a whole at every threshold used below
// (one differing byte already fails them), in the order the pass meets them.
const int kSetSizes[] = {10, 20, 30, 40, 50};

// Every set holds two copies of one content, three copies of another that differs only
// in its last byte, and a stranger; one larger size, compared pair by pair below 100 %,
// holds two copies and a stranger. The files of a size are spread over folders so that
// the walk meets them in mixed order.
void MakeSets(const QString& root) {
  int n = 0;
  auto put = [&](const std::string& stem, int size, const QByteArray& bytes) {
    const int counter = n++;
    PutFile(root + QStringLiteral("/d%1/").arg(counter % 4) +
                QString::fromStdString(stem + "_" + std::to_string(size) + "_" +
                                       std::to_string(counter)),
            bytes);
  };
  for (int size : kSetSizes) {
    const QByteArray a(size, static_cast<char>('a' + size / 10));
    QByteArray b = a;
    b[size - 1] = 'Z';
    const QByteArray c(size, '#');
    put("a", size, a);
    put("b", size, b);
    put("a", size, a);
    put("b", size, b);
    put("c", size, c);
    put("b", size, b);
  }
  const QByteArray x(1000, 'x');
  put("x", 1000, x);
  put("y", 1000, QByteArray(1000, 'y'));
  put("x", 1000, x);
}

int SizeOfGroup(const std::vector<std::string>& group) {
  // The names read stem_size_counter.
  const std::string& name = group.front();
  const size_t a = name.find('_');
  return std::stoi(name.substr(a + 1, name.find('_', a + 1) - a - 1));
}

struct TStopCase {
  bool same_size;
  bool quick;
  double threshold;
};

G ScanSets(const QString& root, const TStopCase& c, int stop_at_set, bool* interrupted) {
  TEngineState state;
  state.ScanSettings = testing::BareSettings({Std(root)});
  auto& s = state.ScanSettings;
  s.SameContent = true;
  s.SameSize = c.same_size;
  s.QuickCompare = c.quick;
  s.Match = c.threshold;
  TSilentReporter reporter;
  TScanControl control;
  std::vector<size_t> asked;
  TContentHooks hooks;
  hooks.set_needed = [&](size_t set) {
    asked.push_back(set);
    if (static_cast<int>(set) == stop_at_set) control.RequestStop();
  };
  TScanEngine engine(state, reporter, control, SteadyScanClock(), std::move(hooks));
  engine.Run();
  *interrupted = s.ScanInterrupted;
  // The sets are asked for once each, in order.
  for (size_t i = 0; i < asked.size(); ++i) {
    EXPECT_EQ(asked[i], i);
  }
  return Groups(state);
}

TEST(ContentPassStop, KeepsExactlyTheGroupsDecidedBeforeTheStop) {
  QTemporaryDir dir;
  MakeSets(dir.path());
  const TStopCase cases[] = {
      {false, false, 100},  {false, true, 100},  {true, false, 100},  {true, true, 100},
      {false, false, 99.5}, {false, true, 99.5}, {true, false, 99.5}, {true, true, 99.5},
  };
  for (const TStopCase& c : cases) {
    const std::string what = "size pass " + std::to_string(c.same_size) + " quick " +
                             std::to_string(c.quick) + " threshold " + std::to_string(c.threshold);
    bool interrupted = true;
    const G all = ScanSets(dir.path(), c, -1, &interrupted);
    ASSERT_FALSE(interrupted) << what;
    ASSERT_FALSE(all.empty()) << what;
    for (int stop_at : {0, 1, 3, 4}) {
      // The groups of the sets before the stop, complete and in the order of a full
      // scan; nothing of the set the pass was waiting for, nor of any later one.
      const std::set<int> decided_sizes(kSetSizes, kSetSizes + stop_at);
      G expected;
      for (const auto& group : all) {
        if (decided_sizes.count(SizeOfGroup(group)) != 0) expected.push_back(group);
      }
      // Every set before the stop gives groups.
      ASSERT_EQ(expected.empty(), stop_at == 0) << what;
      const G kept = ScanSets(dir.path(), c, stop_at, &interrupted);
      EXPECT_TRUE(interrupted) << what;
      EXPECT_EQ(kept, expected) << what << " stopped at set " << stop_at;
    }
  }
}

TEST(ContentPassStop, AComparisonCutShortByTheStopDecidesNothing) {
  // Three copies large enough to be compared pair by pair in several blocks; the stop
  // comes while the leader is compared with the third copy, after the second one has
  // joined it. The leader's group is not complete then and must not be kept.
  QTemporaryDir dir;
  const QByteArray bytes(1024 * 1024, 'q');
  for (int i = 0; i < 3; ++i) PutFile(dir.path() + QStringLiteral("/c%1").arg(i), bytes);
  for (bool quick : {true, false}) {
    TEngineState state;
    state.ScanSettings = testing::BareSettings({Std(dir.path())});
    state.ScanSettings.SameContent = true;
    state.ScanSettings.QuickCompare = quick;
    state.ScanSettings.Match = 99.5;
    TScanControl control;
    // Each progress report of a comparison (one per read block, the clock moving on by
    // seconds at every look) names the leader in brackets; a 1 MiB pair takes four.
    class TStopAtReport : public TScanReporter {
     public:
      explicit TStopAtReport(TScanControl& control) : control_(control) {}
      void SetPanelText(int panel, const QString& text) override {
        if (panel == kPanelProgress && text.contains(QStringLiteral(" [")) && ++reports_ == 5) {
          control_.RequestStop();
        }
      }
      void AddLogLine(const QString&) override {}
      int reports_ = 0;

     private:
      TScanControl& control_;
    } reporter(control);
    double now = 0;
    TScanEngine engine(state, reporter, control, [&now] { return now += 2; });
    engine.Run();
    EXPECT_GE(reporter.reports_, 5) << quick;
    EXPECT_TRUE(state.ScanSettings.ScanInterrupted);
    EXPECT_EQ(Groups(state), G{}) << "quick " << quick;
  }
}

}  // namespace
}  // namespace twinbane
