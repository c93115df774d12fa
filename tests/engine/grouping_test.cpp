/*
 * Checks how the scan sorts records and splits them into groups, on small file trees and on
 * made-up records, against a reference implementation or groups written out by hand. The reference
 * comparisons give both sides the same starting records, since the order of ties depends on where
 * they began. The fixture tests put files on disk, scan with chosen settings and read the groups
 * from the state that stays behind. Where a test drives the engine step by step, the records come
 * first, then InitGroups, RunPasses and FinishResult in that order. A small comparer defined here
 * can stop the scan at a chosen question or throw, to show what is kept.
 */
#include <gtest/gtest.h>
#include <utime.h>

#include <functional>
#include <random>

#include "engine/comparer.h"
#include "engine_test_support.h"
#include "i18n/string_table.h"
#include "i18n/text_ids.h"
#include "literal_reference.h"
#include "reference_check.h"

namespace twinbane {
namespace {

using testing::Groups;
using testing::PutFile;
using testing::Std;

// Sets access and modification time to the same whole second, so that files given the same t tie
// exactly.
void SetTime(const QString& path, time_t t) {
  struct utimbuf times {};
  times.actime = times.modtime = t;
  ::utime(path.toUtf8().constData(), &times);
}

// Files whose names, sizes and times collide a lot, so that every pass has groups to
// split and many records with equal keys to sort.
void MakeCollidingTree(const QString& root, unsigned seed, int count) {
  // The fixed seed draws the same numbers on every run, so a failure can be repeated.
  std::mt19937 rng(seed);
  const char* stems[] = {"a", "A", "b", "ab", "ba", "abc", "photo", "Photo1", "photo_2", "x y"};
  const char* exts[] = {".txt", ".TXT", ".jpg", ".jpeg", ".JPE", ".bmp", "", ".tar.gz"};
  for (int i = 0; i < count; ++i) {
    const QString name = QString::fromUtf8(stems[rng() % 10]) + QString::fromUtf8(exts[rng() % 8]);
    // A folder for each file lets the same name be drawn many times without one file overwriting
    // another: 10 stems and 8 endings give at most 80 names.
    const QString path = root + QStringLiteral("/d%1/%2").arg(i).arg(name);
    // Sizes run from 1 to 6 bytes of the same letter.
    PutFile(path, QByteArray(1 + static_cast<int>(rng() % 6), 'k'));
    // Three possible times, two seconds apart: 1600000000, 1600000002 and 1600000004.
    SetTime(path, 1600000000 + static_cast<time_t>(rng() % 3) * 2);
  }
}

TEST(Passes, SortAndSplitsMatchTheReferenceSteps) {
  QTemporaryDir dir;
  MakeCollidingTree(dir.path(), 99, 400);
  struct Config {
    const char* what;
    std::function<void(TDupFilesSettings&)> set;
  } configs[] = {
      {"name", [](TDupFilesSettings& s) { s.SameName = true; }},
      {"name without extension", [](TDupFilesSettings& s) { s.SameName = s.IgnoreExt = true; }},
      {"time", [](TDupFilesSettings& s) { s.SameTime = true; }},
      {"size", [](TDupFilesSettings& s) { s.SameSize = true; }},
      {"type", [](TDupFilesSettings& s) { s.SameType = true; }},
      {"similar", [](TDupFilesSettings& s) { s.SimilarName = true; s.SimilarNameValue = 60; }},
      {"similar exact names ignored",
       [](TDupFilesSettings& s) {
         // The low limit of 30 relates many names, while equal names must not count as similar;
         // the extension takes part in the comparison here.
         s.SimilarName = s.IgnoreExactNames = true;
         s.SimilarNameIgnoreExt = false;
         s.SimilarNameValue = 30;
       }},
      {"time and size", [](TDupFilesSettings& s) { s.SameTime = s.SameSize = true; }},
      {"everything",
       [](TDupFilesSettings& s) {
         // Each pass can only split further what the others leave together, so this exercises
         // groups that are already cut small.
         s.SameName = s.SameTime = s.SameSize = s.SameType = s.SimilarName = true;
         s.IgnoreExt = true;
       }},
      {"type then similar",
       [](TDupFilesSettings& s) { s.SameType = s.SimilarName = true; s.SimilarNameValue = 50; }},
  };
  for (const Config& c : configs) {
    TEngineState state;
    state.ScanSettings = testing::BareSettings({Std(dir.path())});
    c.set(state.ScanSettings);
    TSilentReporter reporter;
    TScanControl control;
    TScanEngine engine(state, reporter, control);
    engine.Collect();
    ASSERT_EQ(state.FoundCount(), 400);
    // Copied before the passes run, because they reorder FoundFiles in place and the reference has
    // to start from the order the walk gave.
    const std::vector<TDupFile> collected = state.FoundFiles.ToDupFiles();
    engine.InitGroups();
    engine.RunPasses();
    const literal::TState reference = literal::RunPasses(collected, state.ScanSettings);
    // Compares the order of all records after the passes, including those that end up in no group
    // and so would not show in the result.
    for (size_t i = 0; i < collected.size(); ++i) {
      ASSERT_EQ(state.FoundFiles.Path(i), reference.files[i].Path) << c.what << " at " << i;
    }
    engine.FinishResult();
    const std::vector<TDupFile> expected = literal::BuildResult(reference);
    ASSERT_EQ(state.ResultFiles.size(), expected.size()) << c.what;
    for (size_t i = 0; i < expected.size(); ++i) {
      ASSERT_EQ(state.ResultFiles[i].Path, expected[i].Path) << c.what << " at " << i;
      ASSERT_EQ(state.ResultFiles[i].Size, expected[i].Size) << c.what << " at " << i;
    }
    // Guards against settings that group nothing, where two empty results would agree without
    // proving anything.
    EXPECT_GT(expected.size(), 20u) << c.what;
    EXPECT_FALSE(state.ScanSettings.ScanInterrupted);
    EXPECT_TRUE(state.ScanFinished);
  }
}

// The records of a small tree, one file per folder so that only the names given count.
class SmallTree : public ::testing::Test {
 protected:
  // The counter gives each call its own folder, as in /0/Readme.TXT and then /1/readme.txt, so
  // equal names can stand side by side in one tree.
  void Put(const QString& name, const QByteArray& bytes) {
    PutFile(dir_.path() + QStringLiteral("/%1/").arg(n_++) + name, bytes);
  }
  // Scans the whole tree with bare settings changed by the callback and returns the groups as file
  // names. Each call starts from a new state, so one test can scan the same files several times
  // without earlier results mixing in.
  std::vector<std::vector<std::string>> Run(const std::function<void(TDupFilesSettings&)>& set) {
    state_ = std::make_unique<TEngineState>();
    state_->ScanSettings = testing::BareSettings({Std(dir_.path())});
    set(state_->ScanSettings);
    testing::Scan(*state_);
    return Groups(*state_);
  }
  using G = std::vector<std::vector<std::string>>;
  QTemporaryDir dir_;
  int n_ = 0;
  // Outlives Run, so a test can look at the raw records and end markers after the groups; the next
  // Run replaces it.
  std::unique_ptr<TEngineState> state_;
};

TEST_F(SmallTree, EdgeCasesOfThePasses) {
  Put("Readme.TXT", "1");
  Put("readme.txt", "22");
  Put("a.doc", "333");
  Put("A.TXT", "444");
  Put("lonely.bin", "55555");

  // No pass: every file in one group.
  EXPECT_EQ(Run([](TDupFilesSettings&) {}).size(), 1u);
  EXPECT_EQ(Run([](TDupFilesSettings&) {})[0].size(), 5u);

  G by_name = Run([](TDupFilesSettings& s) { s.SameName = true; });
  // Names are compared without regard to case, but a.doc and A.TXT differ in their extension and
  // stay apart.
  ASSERT_EQ(by_name.size(), 1u);
  EXPECT_EQ(std::set<std::string>(by_name[0].begin(), by_name[0].end()),
            (std::set<std::string>{"Readme.TXT", "readme.txt"}));

  G no_ext = Run([](TDupFilesSettings& s) { s.SameName = s.IgnoreExt = true; });
  // With the extension ignored, a.doc and A.TXT join as a second group beside the two readme
  // files; lonely.bin has no partner and drops out.
  ASSERT_EQ(no_ext.size(), 2u);

  // Sizes 1, 2, 3, 3, 5: only the two 3-byte files.
  G by_size = Run([](TDupFilesSettings& s) { s.SameSize = true; });
  ASSERT_EQ(by_size.size(), 1u);
  EXPECT_EQ(std::set<std::string>(by_size[0].begin(), by_size[0].end()),
            (std::set<std::string>{"a.doc", "A.TXT"}));
  // No duplicates at all: just the two end markers.
  Run([](TDupFilesSettings& s) { s.SameName = s.SameSize = true; });
  // The readme files agree in name but have 1 and 2 bytes; a.doc and A.TXT agree in size but not
  // in name. No pair passes both tests.
  ASSERT_EQ(state_->ResultFiles.size(), 2u);
  EXPECT_TRUE(state_->ResultFiles[0].IsGroupEnd() && state_->ResultFiles[1].IsGroupEnd());
}

TEST_F(SmallTree, SimilarityIsNotTransitive) {
  // In size order A, B, C with A~B and B~C but not A~C: {A, B}, C alone.
  Put("abcd.txt", "1");
  // Counted over the four letters of the stem, abcd and abce agree in three places (75 %), and so
  // do abce and abfe, but abcd and abfe agree only in two (50 %).
  Put("abce.txt", "22");
  Put("abfe.txt", "333");
  const G g = Run([](TDupFilesSettings& s) {
    s.SimilarName = true;
    s.SimilarNameValue = 70;  // 3 of 4 characters needed
  });
  // Being like abce is not enough for abfe: it must be like the group's leader, abcd. Left alone,
  // it makes no group.
  EXPECT_EQ(g, (G{{"abcd.txt", "abce.txt"}}));
}

TEST_F(SmallTree, QuickContentSeparatesInterleavedCopiesAndFullFindsThem) {
  // Makes a record by hand and writes the file it names, because the content pass reads the bytes
  // from disk while the walk is left out.
  auto record = [&](const char* name, const QByteArray& bytes) {
    TDupFile f;
    f.Name = name;
    f.Path = Std(dir_.path()) + "/" + name;
    f.Size = bytes.size();
    PutFile(QString::fromStdString(f.Path), bytes);
    return f;
  };
  // Sorting three equal sizes turns the order X, Y, Z into Y, Z, X: this gives the
  // group order A, B, A2 with B differing from both copies.
  const std::vector<TDupFile> files = {record("A2", "same-bytes"), record("A", "same-bytes"),
                                       record("B", "different!")};
  // The quick comparison keeps the order A, B, A2 and finds no group, since B stands between the
  // two copies.
  for (bool quick : {true, false}) {
    TEngineState state;
    state.ScanSettings = testing::BareSettings({});
    state.ScanSettings.SameContent = true;
    state.ScanSettings.QuickCompare = quick;
    // Takes the place of Collect, so the starting order is exactly the list above and not whatever
    // the walk would give.
    state.FoundFiles.Assign(files);
    TSilentReporter reporter;
    TScanControl control;
    TScanEngine engine(state, reporter, control);
    engine.InitGroups();
    engine.RunPasses();
    // The full comparison then moves A2 up behind its leader.
    EXPECT_EQ(std::string(state.FoundFiles.Name(0)) + std::string(state.FoundFiles.Name(1)) +
                  std::string(state.FoundFiles.Name(2)),
              quick ? "ABA2" : "AA2B");
    engine.FinishResult();
    EXPECT_EQ(Groups(state), quick ? G{} : (G{{"A", "A2"}})) << quick;
  }
}

TEST_F(SmallTree, DifferenceLimitMarksPairsAsNotCompared) {
  Put("a", "12345");
  Put("b", "123456");
  Put("c", "12345");
  Run([](TDupFilesSettings& s) {
    s.SameContent = true;
    s.QuickCompare = false;
    s.Match = 50;
    s.DifferChecked = true;
    // With a limit of zero, the one byte by which b is longer is already too much, although its
    // first five bytes equal those of a and c and a match of 50 would be enough.
    s.DifferBytes = 0;
  });
  ASSERT_EQ(Groups(*state_), (G{{"a", "c"}}));
  // Looks at the found records, as b is in no group; a match of -1 marks it as not compared.
  for (const TDupFile& f : state_->FoundFiles.ToDupFiles()) {
    if (f.Name == "b") {
      EXPECT_EQ(f.Match, -1);
    }
  }
  // Equal files report the percentage they reached, not the 50 that was asked for.
  EXPECT_EQ(state_->ResultFiles[2].Match, 100);
  EXPECT_EQ(state_->ResultFiles[3].Match, 100);
}

// Relates files whose names share their first letter, and can stop the scan.
class TFirstLetterComparer : public TComparer {
 public:
  // Without a control it never stops anything; otherwise the stop comes at the question with the
  // given number, counted from 1.
  explicit TFirstLetterComparer(TScanControl* stop_after = nullptr, int calls = 0)
      : control_(stop_after), stop_at_(calls) {}
  QString Name() const override { return "first letter"; }
  // Receives paths and compares the first character after the last slash. Without a slash, rfind
  // gives npos and adding 1 wraps to 0, so the text's own first character is used. A stop request
  // does not cut the current question short: it is still answered.
  bool PluginCompare(const std::string& a, const std::string& b) override {
    ++calls_;
    if (control_ && calls_ == stop_at_) control_->RequestStop();
    if (throw_) throw std::runtime_error("broken");
    return a.substr(a.rfind('/') + 1, 1) == b.substr(b.rfind('/') + 1, 1);
  }
  // Counts the questions asked, so that a test can also show that a comparer was not reached.
  int calls_ = 0;
  bool throw_ = false;

 private:
  // Not owned; the control has to outlive the comparer's last question.
  TScanControl* control_;
  int stop_at_;
};

TEST_F(SmallTree, ComparerPassesAndTheirPhaseLabels) {
  // The string table is shared by the whole process, so it is cleared before and after, to keep
  // these texts out of other tests.
  Strings().Reset();
  Strings().LanguageCount = 1;
  Strings().Slot(1, tid::kComparingNames) = "names";
  Strings().Slot(1, tid::kComparingSizes) = "sizes";
  Strings().Slot(1, tid::kComparingWithPlugin) = "plug-in %s";
  // Equal bytes mean equal sizes, so the size pass keeps all five together and leaves the
  // splitting to the comparers.
  for (const char* n : {"x1", "x2", "y1", "y2", "z"}) Put(n, "same");
  TFirstLetterComparer one, two;
  testing::TRecordingReporter reporter;
  state_ = std::make_unique<TEngineState>();
  state_->ScanSettings = testing::BareSettings({Std(dir_.path())});
  state_->ScanSettings.SameSize = true;
  state_->ScanSettings.ActiveComparers = {&one, &two};
  testing::Scan(*state_, &reporter);
  std::vector<QString> phases;
  for (const auto& [panel, text] : reporter.panels) {
    // Panel 0 may carry other texts as well; the phase labels are told apart by their opening
    // bracket.
    if (panel == 0 && text.startsWith('[')) phases.push_back(text);
  }
  // The total counts the size pass and each comparer, and the size pass comes first.
  EXPECT_EQ(phases, (std::vector<QString>{"[1/3] sizes...", "[2/3] plug-in first letter...",
                                          "[3/3] plug-in first letter..."}));
  const G g = Groups(*state_);
  // The pairs x and y remain; z has no partner.
  ASSERT_EQ(g.size(), 2u);
  Strings().Reset();
}

TEST_F(SmallTree, StopDuringTheLastPassKeepsTheGroupsBeforeIt) {
  // With six files the first leader meets the five others in questions 1 to 5, so its group is
  // settled when the sixth question is asked for the next leader.
  for (const char* n : {"a1", "a2", "b1", "b2", "c1", "c2"}) Put(n, "same");
  state_ = std::make_unique<TEngineState>();
  state_->ScanSettings = testing::BareSettings({Std(dir_.path())});
  TSilentReporter reporter;
  TScanControl control;
  // The cluster split asks about (leader, k) pairs; stop on the sixth question, when
  // the first group is complete.
  TFirstLetterComparer comparer(&control, 6);
  state_->ScanSettings.ActiveComparers = {&comparer};
  TScanEngine engine(*state_, reporter, control);
  engine.Run();
  EXPECT_TRUE(state_->ScanSettings.ScanInterrupted);
  const G g = Groups(*state_);
  ASSERT_EQ(g.size(), 1u);
  EXPECT_EQ(g[0].size(), 2u);
  // Which letter leads depends on the order of the walk, so only the agreement of the two names is
  // checked.
  EXPECT_EQ(g[0][0].substr(0, 1), g[0][1].substr(0, 1));
}

TEST_F(SmallTree, StopBeforeTheLastPassLeavesNoResult) {
  for (const char* n : {"a1", "a2", "b1", "b2"}) Put(n, "same");
  state_ = std::make_unique<TEngineState>();
  state_->ScanSettings = testing::BareSettings({Std(dir_.path())});
  TSilentReporter reporter;
  TScanControl control;
  // The first comparer stops the scan at its very first question; the second has no control and
  // only counts.
  TFirstLetterComparer stopper(&control, 1), second;
  state_->ScanSettings.ActiveComparers = {&stopper, &second};
  TScanEngine engine(*state_, reporter, control);
  engine.Run();
  EXPECT_TRUE(state_->ScanSettings.ScanInterrupted);
  EXPECT_EQ(second.calls_, 0);
  // A single end marker sets this apart from a finished scan without duplicates, which leaves two.
  ASSERT_EQ(state_->ResultFiles.size(), 1u);
  EXPECT_TRUE(state_->ResultFiles[0].IsGroupEnd());
  // Finished means that the scan has ended, even when it was stopped.
  EXPECT_TRUE(state_->ScanFinished);
}

TEST_F(SmallTree, AFailingComparerStopsTheScanWithTheGroupMessage) {
  Strings().Reset();
  Strings().LanguageCount = 1;
  Strings().Slot(1, tid::kInternalError) = "Error";
  // Two files are needed for the comparer to be asked at all.
  for (const char* n : {"a1", "a2"}) Put(n, "same");
  state_ = std::make_unique<TEngineState>();
  state_->ScanSettings = testing::BareSettings({Std(dir_.path())});
  TFirstLetterComparer broken;
  broken.throw_ = true;
  state_->ScanSettings.ActiveComparers = {&broken};
  // The size pass runs before the comparer and succeeds, so the exception falls into the last
  // pass.
  state_->ScanSettings.SameSize = true;
  testing::Scan(*state_);
  EXPECT_TRUE(state_->ScanSettings.ScanInterrupted);
  // The message is the text from the string table followed by the stage that failed.
  EXPECT_EQ(state_->ScanMessage, "Error (group)");
  // It failed during the last pass: what was complete before it is kept (nothing).
  EXPECT_EQ(state_->ResultFiles.size(), 2u);
  Strings().Reset();
}

}  // namespace
}  // namespace twinbane

namespace twinbane {
namespace {

// Ties are not kept in their starting order by this sort, so the result depends on each step it
// takes. These shapes lead it along different paths, and the order must match the reference on all
// of them.
TEST(Passes, SortMatchesTheReferenceOnOrderedAndPatternedInput) {
  std::mt19937 rng(5);
  std::vector<std::pair<const char*, std::vector<int64_t>>> patterns;
  std::vector<int64_t> v;
  for (int i = 0; i < 600; ++i) v.push_back(i);
  patterns.push_back({"ascending", v});
  patterns.push_back({"descending", std::vector<int64_t>(v.rbegin(), v.rend())});
  auto nearly = v;
  // Five random swaps leave at most ten of the 600 values out of place.
  for (int k = 0; k < 5; ++k) std::swap(nearly[rng() % 600], nearly[rng() % 600]);
  patterns.push_back({"nearly ascending", nearly});
  std::vector<int64_t> saw, equal(300, 7), runs, pipe;
  // Counts from 0 to 39 fifteen times over, so every size has fifteen ties.
  for (int i = 0; i < 600; ++i) saw.push_back(i % 40);
  // The random second half lies between 0 and 49 and so ties with the beginning of the ascending
  // run.
  for (int i = 0; i < 600; ++i) runs.push_back(i < 300 ? i : static_cast<int64_t>(rng() % 50));
  for (int i = 0; i < 300; ++i) pipe.push_back(i);
  // Goes up from 0 to 299 and down from 300 to 1, so 1 to 299 occur twice each, far apart.
  for (int i = 300; i > 0; --i) pipe.push_back(i);
  patterns.push_back({"sawtooth", saw});
  patterns.push_back({"all equal", equal});
  patterns.push_back({"ascending run then random", runs});
  patterns.push_back({"organ pipe", pipe});
  for (const auto& [what, sizes] : patterns) {
    std::vector<TDupFile> files;
    for (size_t i = 0; i < sizes.size(); ++i) {
      TDupFile f;
      // Sorting by size needs only the records, so no file has to exist; the number in the path
      // tells tied records apart.
      f.Path = "/nonexistent/" + std::to_string(i);
      f.Name = std::to_string(i);
      f.Size = sizes[i];
      files.push_back(f);
    }
    TDupFilesSettings settings = testing::BareSettings({});
    settings.SameSize = true;
    testing::ExpectTheReferenceOrder(files, settings, what);
  }
}

// Tens of thousands of records, with many ties and names that agree far into them.
TEST(Passes, LargeSortsMatchTheReference) {
  std::mt19937 rng(11);
  const size_t n = 45000;
  struct Case {
    const char* what;
    bool by_name;
    std::function<int64_t(size_t)> size;
  } cases[] = {
      {"sizes with many ties", false, [&](size_t) { return static_cast<int64_t>(rng() % 700); }},
      {"ascending, then ties", false,
       [&](size_t i) {
         // The first 22500 sizes are all different; the rest fall on 0 to 8, about 2500 records to
         // each value, and tie with the first nine as well.
         return i < n / 2 ? static_cast<int64_t>(i) : static_cast<int64_t>(rng() % 9);
       }},
      {"names with long common beginnings", true, [](size_t) { return int64_t{5}; }},
  };
  for (const Case& c : cases) {
    std::vector<TDupFile> files;
    for (size_t i = 0; i < n; ++i) {
      TDupFile f;
      // At least 20 equal letters come first, then a number below 3000. That allows 30000
      // different names for 45000 records, so whole names repeat too.
      f.Name = c.by_name ? std::string(20 + rng() % 10, 'n') + std::to_string(rng() % 3000)
                         : std::to_string(i);
      // The numbered folder keeps paths distinct where names repeat, so a swap of two ties would
      // show.
      f.Path = "/nonexistent/" + std::to_string(i) + "/" + f.Name;
      f.Size = c.size(i);
      files.push_back(f);
    }
    TDupFilesSettings settings = testing::BareSettings({});
    // Exactly one of the two passes is on, so each case tests a single sort key.
    settings.SameSize = !c.by_name;
    settings.SameName = c.by_name;
    testing::ExpectTheReferenceOrder(files, settings, c.what);
  }
}

}  // namespace
}  // namespace twinbane
