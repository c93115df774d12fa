/*
 * Checks the content comparison against a plain reference implementation on generated files. For
 * each configuration the engine collects, forms groups, runs its passes and finishes the result,
 * in this order; the list copied right after collecting is also given to the reference, and then
 * paths, matches and results must agree. Exact comparisons are repeated with the hash cache off,
 * empty and filled. The remaining tests look at a set of files larger than the limit on open
 * files, at single pairs with known percentages and at the counting of differing bytes.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <map>
#include <random>

#include "engine/content_compare.h"
#include "engine_test_support.h"
#include "literal_reference.h"

namespace twinbane {
namespace {

using testing::PutFile;

// A tree of files made to hit every branch of the content comparison: identical
// copies, copies with a few changed bytes near the beginning, the middle and the end,
// longer and shorter variants sharing a beginning or an end, same-size strangers
// interleaved with copies, empty files, and files larger than the read blocks.
void MakeTree(const QString& root, unsigned seed) {
  // One generator feeds contents, names and counts alike, so a draw added anywhere changes the
  // files made after it.
  std::mt19937 rng(seed);
  // With four possible values two unrelated files agree in about one byte out of four, which gives
  // the low thresholds partial matches to work on.
  auto random_bytes = [&](int n) {
    QByteArray b(n, 0);
    // Few distinct byte values, so that unrelated files still agree in many places.
    for (int i = 0; i < n; ++i) b[i] = static_cast<char>('a' + rng() % 4);
    return b;
  };
  // Makes each name unique. The random folder and number may repeat, and a repeated name would
  // overwrite an earlier file.
  int counter = 0;
  auto put = [&](const QByteArray& bytes) {
    // Random names spread the files over a few folders and mix the listing order.
    const QString name = QStringLiteral("%1/f%2_%3.bin")
                             .arg(rng() % 3)
                             .arg(rng() % 1000, 3, 10, QLatin1Char('0'))
                             .arg(counter++);
    PutFile(root + QLatin1Char('/') + name, bytes);
  };
  // The sizes run from a single byte to more than a million, with 4095, 4096 and 4097 lying
  // directly around a power of two.
  const int sizes[] = {1,    7,     100,   999,    1000,    4095,   4096,
                       4097, 20000, 70000, 300000, 1100000, 1200000};
  for (int size : sizes) {
    const QByteArray base = random_bytes(size);
    const int copies = 1 + static_cast<int>(rng() % 3);
    for (int c = 0; c < copies; ++c) put(base);
    for (int where = 0; where < 3; ++where) {
      QByteArray changed = base;
      // Picks the first, middle or last byte: 0, 3 and 6 for size 7. For size 1 all three are byte
      // 0, so the three variants are equal to one another.
      const int pos = where == 0 ? 0 : where == 1 ? size / 2 : size - 1;
      // Flipping this bit turns the lower-case letter into a capital, which the random contents
      // never hold, so the byte is sure to differ from the base.
      changed[pos] = static_cast<char>(changed[pos] ^ 0x20);
      put(changed);
      if (size > 50) {
        // Adds a second change a third of the way in, which for sizes above 50 is never the byte
        // changed before. A file of 1000 bytes then agrees with its base to 99.8 percent.
        changed[size / 3] = static_cast<char>(changed[size / 3] ^ 0x01);
        put(changed);
      }
    }
    put(base + random_bytes(1 + static_cast<int>(rng() % 30)));              // same beginning
    put(random_bytes(1 + static_cast<int>(rng() % 30)) + base);              // same end
    // Cuts off between 1 and 10 bytes; the condition keeps the tiny sizes out, where the length
    // could become negative.
    if (size > 10) put(base.left(size - static_cast<int>(rng() % 10) - 1));  // shorter
    put(random_bytes(size));                                                 // a same-size stranger
    put(base);  // another copy after the stranger
  }
  // Two empty files, so that size zero has a pair to compare too.
  put(QByteArray());
  put(QByteArray());
}

// One combination of the settings to try. A compare_from of 0 lines two files up at their
// beginnings and 1 at their ends.
struct TConfig {
  double threshold;
  int compare_from;
  bool differ_checked;
  int64_t differ_bytes;
  bool quick;
  bool same_size;
};

// Exact comparisons run three times: without the hash cache, with it empty and with
// it filled by the run before; the others once, without it.
int CacheRuns(double threshold) { return threshold >= 100 ? 3 : 1; }

// Run 0 leaves the cache off, run 1 deletes its file to start empty, and run 2 uses what run 1 has
// written. The runs must therefore follow each other in this order, with unchanged settings
// otherwise, and the caller needs a private home so that no real cache is deleted.
void UseCacheAsInRun(TDupFilesSettings& s, int cache_run) {
  s.UseHashCache = cache_run > 0;
  if (cache_run == 1) QFile::remove(QString::fromStdString(THashCache::DefaultFile()));
}

std::string Describe(const TConfig& c, int cache_run = 0) {
  return "cache run " + std::to_string(cache_run) + " threshold " + std::to_string(c.threshold) +
         " from " + std::to_string(c.compare_from) + " differ " + std::to_string(c.differ_checked) +
         "/" + std::to_string(c.differ_bytes) + " quick " + std::to_string(c.quick) + " size " +
         std::to_string(c.same_size);
}

TEST(ContentPass, GivesTheGroupsOrderAndMatchesOfTheByteByByteComparison) {
  QTemporaryDir dir;
  MakeTree(dir.path(), 12345);

  // The loops give 28 configurations and the lines after them 7 more. Six of the 35 are exact and
  // run three times, which makes 47 scans.
  std::vector<TConfig> configs;
  for (double threshold : {100.0, 99.99, 99.0, 95.0, 90.0, 50.0, 0.0}) {
    for (int from : {0, 1}) {
      for (bool quick : {true, false}) {
        configs.push_back({threshold, from, false, 0, quick, false});
      }
    }
  }
  configs.push_back({100, 0, true, 0, true, false});
  configs.push_back({100, 0, true, 0, false, true});
  configs.push_back({90, 1, true, 0, false, false});
  configs.push_back({90, 1, true, 100, false, false});
  configs.push_back({90, 1, true, 100, true, false});
  configs.push_back({99, 0, true, 25, false, false});
  configs.push_back({95, 1, false, 0, true, true});

  // The hash cache of a private home: exact comparisons run without it, with it empty
  // and with it filled by the run before.
  testing::TempHome home;
  TContentHooks keep_fresh_digests;
  // The files were written moments ago. With a minimum age of zero their digests are kept all the
  // same, so the third run finds a filled cache.
  keep_fresh_digests.cache_min_age_ns = 0;
  for (const TConfig& c : configs)
    for (int cache_run = 0; cache_run < CacheRuns(c.threshold); ++cache_run) {
      TEngineState state;
      state.ScanSettings = testing::BareSettings({testing::Std(dir.path())});
      // A reference into the state, so the values set here are those the engine works with, and
      // the same object is later handed to the reference.
      auto& s = state.ScanSettings;
      s.SameContent = true;
      s.SameSize = c.same_size;
      s.Match = c.threshold;
      s.Compare = c.compare_from;
      s.DifferChecked = c.differ_checked;
      s.DifferBytes = c.differ_bytes;
      s.QuickCompare = c.quick;
      UseCacheAsInRun(s, cache_run);

      TSilentReporter reporter;
      TScanControl control;
      TScanEngine engine(state, reporter, control, SteadyScanClock(), keep_fresh_digests);
      engine.Collect();
      // Copied before the passes, which change the order and the matches of the found files. The
      // reference must start from the same untouched list.
      const std::vector<TDupFile> collected = state.FoundFiles.ToDupFiles();
      // MakeTree writes at least 150 files: 12 or more for each of the eleven larger sizes, 8 or
      // more for the two smallest, and the two empty ones.
      ASSERT_GT(collected.size(), 100u);
      engine.InitGroups();
      engine.RunPasses();

      const literal::TState reference = literal::RunPasses(collected, s);
      const std::vector<TDupFile> expected = literal::BuildResult(reference);

      ASSERT_EQ(state.FoundFiles.size(), reference.files.size());
      // Checks the list as the passes leave it, before FinishResult is called. Matches are
      // compared without any tolerance, so the engine has to arrive at the same rounded value as
      // the reference.
      for (size_t i = 0; i < reference.files.size(); ++i) {
        ASSERT_EQ(state.FoundFiles.Path(i), reference.files[i].Path)
            << Describe(c, cache_run) << " at " << i;
        ASSERT_EQ(state.FoundFiles[i].Match, reference.files[i].Match)
            << Describe(c, cache_run) << " " << reference.files[i].Path;
      }
      engine.FinishResult();
      ASSERT_EQ(state.ResultFiles.size(), expected.size()) << Describe(c, cache_run);
      for (size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(state.ResultFiles[i].Path, expected[i].Path)
            << Describe(c, cache_run) << " at " << i;
        ASSERT_EQ(state.ResultFiles[i].Name, expected[i].Name)
            << Describe(c, cache_run) << " at " << i;
        ASSERT_EQ(state.ResultFiles[i].Size, expected[i].Size)
            << Describe(c, cache_run) << " at " << i;
        ASSERT_EQ(state.ResultFiles[i].Match, expected[i].Match)
            << Describe(c, cache_run) << " at " << i;
      }
      // The configurations are only useful if they find something.
      if (c.threshold <= 99.0) {
        EXPECT_GT(expected.size(), 10u) << Describe(c, cache_run);
      }
    }
}

// Many files of one size with few distinct contents, as block-sized files are: the
// full comparison of such a group must stay exact in every detail.
TEST(ContentPass, LargeGroupsOfOneSizeMatchTheReference) {
  QTemporaryDir dir;
  std::mt19937 rng(77);
  std::vector<QByteArray> contents;
  // With 40 contents for 300 files, a content is shared by about seven files on average, all
  // within one large group of equal size.
  for (int c = 0; c < 40; ++c) {
    QByteArray b(64, 0);
    for (auto& x : b) x = static_cast<char>('a' + rng() % 3);
    contents.push_back(b);
  }
  for (int i = 0; i < 300; ++i) {
    QByteArray bytes = contents[rng() % contents.size()];
    // Together with the next line this gives 8 empty files, five of 68 bytes and, because i = 0
    // meets both conditions, one that holds just "tail". The other 286 keep their 64 bytes.
    if (i % 37 == 0) bytes = QByteArray();
    if (i % 53 == 0) bytes += "tail";
    PutFile(dir.path() + QStringLiteral("/%1/f%2").arg(i % 7).arg(i), bytes);
  }
  // The thresholds lie close to single bytes: one differing byte in 64 gives 98.44 percent and
  // fails 98.5, while one in 68 gives 98.53 and passes. No pair can reach 100.5.
  struct Config {
    double threshold;
    bool quick;
    bool differ;
    int64_t differ_bytes;
  } configs[] = {{100, false, false, 0}, {100, true, false, 0},    {100, false, true, 0},
                 {100, false, true, 3},  {100.5, false, false, 0}, {99, false, false, 0},
                 {98.5, false, true, 4}};
  testing::TempHome home;
  TContentHooks keep_fresh_digests;
  keep_fresh_digests.cache_min_age_ns = 0;
  for (const Config& c : configs)
    for (int cache_run = 0; cache_run < CacheRuns(c.threshold); ++cache_run) {
      TEngineState state;
      state.ScanSettings = testing::BareSettings({testing::Std(dir.path())});
      auto& s = state.ScanSettings;
      s.SameContent = true;
      s.Match = c.threshold;
      s.QuickCompare = c.quick;
      s.DifferChecked = c.differ;
      s.DifferBytes = c.differ_bytes;
      UseCacheAsInRun(s, cache_run);
      TSilentReporter reporter;
      TScanControl control;
      TScanEngine engine(state, reporter, control, SteadyScanClock(), keep_fresh_digests);
      engine.Collect();
      // Taken before the passes run, as the common starting point for the engine and the
      // reference.
      const std::vector<TDupFile> collected = state.FoundFiles.ToDupFiles();
      engine.InitGroups();
      engine.RunPasses();
      const literal::TState reference = literal::RunPasses(collected, s);
      const std::string what = "cache run " + std::to_string(cache_run) + " " +
                               std::to_string(c.threshold) + (c.quick ? " quick" : " full") +
                               (c.differ ? " differ " + std::to_string(c.differ_bytes) : "");
      for (size_t i = 0; i < collected.size(); ++i) {
        ASSERT_EQ(state.FoundFiles.Path(i), reference.files[i].Path) << what << " at " << i;
        ASSERT_EQ(state.FoundFiles[i].Match, reference.files[i].Match) << what << " at " << i;
      }
      engine.FinishResult();
      const std::vector<TDupFile> expected = literal::BuildResult(reference);
      ASSERT_EQ(state.ResultFiles.size(), expected.size()) << what;
      for (size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(state.ResultFiles[i].Path, expected[i].Path) << what << " at " << i;
        ASSERT_EQ(state.ResultFiles[i].Size, expected[i].Size) << what << " at " << i;
      }
    }
}

// More files of one size than are kept open at once, equal in their first block and
// different later: every file must still be read to its end.
TEST(ContentPass, SetsLargerThanTheOpenFileLimitAreReadCompletely) {
  QTemporaryDir dir;
  const QByteArray prefix(5000, 'p');
  std::map<std::string, QByteArray> content;
  for (int i = 0; i < 300; ++i) {
    // The files have 5904 bytes and differ only after the first 5000. Twenty different letters
    // over 300 files leave 15 files for each content.
    const QByteArray bytes = prefix + QByteArray(904, static_cast<char>('a' + i % 20));
    const QString path = dir.path() + QStringLiteral("/%1/f%2").arg(i % 5).arg(i);
    PutFile(path, bytes);
    // Remembers what was written under each path, so that the groups can be checked without
    // reading the files back.
    content[testing::Std(path)] = bytes;
  }
  TEngineState state;
  state.ScanSettings = testing::BareSettings({testing::Std(dir.path())});
  state.ScanSettings.SameContent = true;
  // Asks for the full comparison instead of the quick one.
  state.ScanSettings.QuickCompare = false;
  testing::Scan(state);
  const auto groups = testing::Groups(state, true);
  ASSERT_EQ(groups.size(), 20u);
  for (const auto& g : groups) {
    EXPECT_EQ(g.size(), 15u);
    // Looking up a path that was never stored would yield an empty array, which differs from any
    // content written above.
    for (const auto& path : g) EXPECT_EQ(content[path], content[g[0]]) << path;
  }
}

TEST(ContentCompare, EdgeCasesOfSingleComparisons) {
  QTemporaryDir dir;
  // Writes a file and fills in by hand the fields a scan would have recorded, with the size taken
  // from the very bytes written.
  auto file = [&](const char* name, const QByteArray& bytes) {
    TDupFile f;
    f.Path = testing::Std(dir.path()) + "/" + name;
    f.Name = name;
    f.Size = bytes.size();
    PutFile(QString::fromStdString(f.Path), bytes);
    return f;
  };
  const QByteArray tail(1000, 'x');
  const TDupFile empty1 = file("e1", {});
  const TDupFile empty2 = file("e2", {});
  const TDupFile a1000 = file("a1000", tail);
  const TDupFile a1001 = file("a1001", tail + "y");
  const TDupFile end1100 = file("end1100", QByteArray(100, 'q') + tail);
  QByteArray ten = tail, eleven = tail;
  // Changes ten bytes, at 0, 97 and so on up to 873. The last byte stays free for the eleventh
  // change made below.
  for (int i = 0; i < 10; ++i) ten[i * 97] = 'z';
  eleven = ten;
  eleven[999] = 'z';
  const TDupFile diff10 = file("diff10", ten);
  const TDupFile diff11 = file("diff11", eleven);
  // Still claims 1000 bytes while nothing exists under its path, which makes reading fail; such a
  // pair scores 0 even with a threshold of 0.
  TDupFile missing = a1000;
  missing.Path += ".gone";

  struct Case {
    const TDupFile& leader;
    const TDupFile& candidate;
    double threshold;
    bool from_end;
    // A pair below its threshold scores 0. Extra length counts as differing bytes of the longer
    // file: 1 of 1001 gives about 99.9001 and passes 99.9. Lined up at their ends, a1000 and
    // end1100 differ in 100 of 1100 bytes, about 90.9. Lined up at the beginning they differ in
    // 200, about 81.8, and fail 90.
    double expected;
  } cases[] = {
      {empty1, empty2, 100, false, 100},
      {empty1, a1000, 0, false, 0},
      {a1000, a1001, 100, false, 0},
      {a1000, a1001, 99.9, false, (1 - 1.0 / 1001) * 100},
      {a1000, end1100, 90, true, (1 - 100.0 / 1100) * 100},
      {end1100, a1000, 90, true, (1 - 100.0 / 1100) * 100},
      {a1000, end1100, 90, false, 0},
      {a1000, missing, 0, false, 0},
      {a1000, a1000, 100, false, 100},
      // 10 of 1000 bytes differ: exactly 99 %; one more and the pair fails.
      {a1000, diff10, 99, false, 99},
      {a1000, diff11, 99, false, 0},
      {diff10, diff11, 99.9, true, 99.9},
  };
  for (const Case& c : cases) {
    TScanControl control;
    TContentOptions options;
    options.threshold = c.threshold;
    options.from_end = c.from_end;
    TContentComparer comparer(options, control, nullptr, nullptr);
    EXPECT_DOUBLE_EQ(comparer.CompareContent(c.leader, c.candidate, -1, -1), c.expected)
        << c.leader.Name << " " << c.candidate.Name << " " << c.threshold;
    // Compared for exact equality, so reference and comparer must agree to the last bit. It also
    // asks the same comparer a second time, which must not change the answer.
    EXPECT_EQ(literal::CompareContent(c.leader, c.candidate, c.threshold, c.from_end ? 1 : 0),
              comparer.CompareContent(c.leader, c.candidate, -1, -1));
  }
}

TEST(ContentCompare, CountsMismatchesInEveryLane) {
  std::vector<unsigned char> a(300), b(300);
  std::mt19937 rng(7);
  for (auto& x : a) x = static_cast<unsigned char>(rng());
  b = a;
  int64_t expected = 0;
  // Moves on by 1 to 9 bytes each time, so the changed bytes fall on ever different offsets.
  for (size_t i = 0; i < b.size(); i += 1 + rng() % 9) {
    b[i] ^= 1;
    ++expected;
  }
  // The lengths lie on and right beside 16 and 64, where counting in blocks would hand over to a
  // remainder, and include zero.
  for (size_t len : {0ul, 1ul, 15ul, 16ul, 63ul, 64ul, 65ul, 300ul}) {
    int64_t want = 0;
    // Counts byte by byte as the value to compare with.
    for (size_t i = 0; i < len; ++i) want += a[i] != b[i];
    EXPECT_EQ(CountMismatches(a.data(), b.data(), len), want) << len;
  }
  EXPECT_EQ(CountMismatches(a.data(), b.data(), 300), expected);
}

TEST(ContentCompare, AllowedMismatchesIsTheLastCountReachingTheThreshold) {
  for (int64_t u : {1, 3, 1000, 1001, 123456789}) {
    for (double t : {100.0, 99.9, 90.0, 33.3, 0.0, 100.5}) {
      // For 1001 bytes and 99.9 the answer is 1: one difference leaves about 99.9001 percent, two
      // leave about 99.8.
      const int64_t m = TContentComparer::AllowedMismatches(u, t);
      // With a threshold of 100.5 not even zero differences suffice, so the result has to be
      // negative and there is no percentage to check.
      if (m >= 0) {
        EXPECT_FALSE(TContentComparer::Percent(m, u) < t) << u << " " << t;
      }
      // With a threshold of 0 even a file that differs in all its bytes passes. The result is then
      // not below u, and there is no next count that could fail.
      if (m < u) {
        EXPECT_TRUE(TContentComparer::Percent(m + 1, u) < t) << u << " " << t;
      }
    }
  }
}

}  // namespace
}  // namespace twinbane
