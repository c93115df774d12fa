#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include "engine/content_compare.h"
#include "engine/hash_cache.h"
#include "engine_test_support.h"

namespace twinbane {
namespace {

using testing::Groups;
using testing::PutFile;
using testing::Std;

using G = std::vector<std::vector<std::string>>;
using TContents = std::map<std::string, QByteArray>;  // path -> bytes

// The groups of equal bytes among files as they are on disk (paths sorted within a
// group, groups sorted), for a content-only scan at 100 %.
G GroupsOfEqualBytes(const TContents& contents) {
  std::map<QByteArray, std::vector<std::string>> by_bytes;
  for (const auto& [path, bytes] : contents) {
    if (!bytes.isEmpty()) by_bytes[bytes].push_back(path);
  }
  G groups;
  for (auto& [bytes, paths] : by_bytes) {
    if (paths.size() < 2) continue;
    std::sort(paths.begin(), paths.end());
    groups.push_back(paths);
  }
  std::sort(groups.begin(), groups.end());
  return groups;
}

G Sorted(G groups) {
  for (auto& g : groups) std::sort(g.begin(), g.end());
  std::sort(groups.begin(), groups.end());
  return groups;
}

struct TScanOptions {
  bool use_cache = false;
  // Whether the walk may read the first blocks it finds in memory; these tests watch
  // the sweep, which otherwise reads every first block.
  bool walk_reads = false;
  int sweep_threads = 0;
  int64_t cache_min_age_ns = 0;
  std::function<void(size_t)> swept;
  TScanClock clock = SteadyScanClock();
  TScanReporter* reporter = nullptr;
  TScanControl* control = nullptr;
};

// A scan by content alone at 100 %, the result as sorted groups of paths.
G ScanContent(const QString& root, TScanOptions o, bool* interrupted = nullptr) {
  TEngineState state;
  state.ScanSettings = testing::BareSettings({Std(root)});
  state.ScanSettings.SameContent = true;
  state.ScanSettings.QuickCompare = false;
  state.ScanSettings.UseHashCache = o.use_cache;
  TSilentReporter silent;
  TScanControl own_control;
  TContentHooks hooks;
  hooks.swept = o.swept;
  hooks.sweep_threads = o.sweep_threads;
  hooks.cache_min_age_ns = o.cache_min_age_ns;
  hooks.first_blocks_in_walk = o.walk_reads;
  TScanEngine engine(state, o.reporter ? *o.reporter : silent, o.control ? *o.control : own_control,
                     o.clock, std::move(hooks));
  engine.Run();
  if (interrupted) *interrupted = state.ScanSettings.ScanInterrupted;
  return Sorted(Groups(state, true));
}

// Many folders, many more files than one thread takes at a time: sets whose files
// share their first 4096 bytes and differ only later, sets of exactly one block, sets
// of small files, and strangers in every set.
TContents MakeWideTree(const QString& root, unsigned seed) {
  std::mt19937 rng(seed);
  TContents contents;
  int n = 0;
  auto put = [&](const QByteArray& bytes) {
    const std::string path = Std(root) + "/d" + std::to_string(rng() % 37) + "/s" +
                             std::to_string(rng() % 3) + "/f" + std::to_string(n++);
    PutFile(QString::fromStdString(path), bytes);
    contents[path] = bytes;
  };
  const QByteArray shared_head(4096, 'h');
  for (int i = 0; i < 300; ++i) {
    // 4096 equal bytes, then one of seven tails of 200 bytes that differ at their end.
    QByteArray tail(200, 't');
    tail[199] = static_cast<char>('0' + rng() % 7);
    put(shared_head + tail);
  }
  for (int i = 0; i < 200; ++i) {
    QByteArray block(4096, 'b');
    block[static_cast<int>(rng() % 4096)] = static_cast<char>('0' + rng() % 3);
    put(block);
  }
  for (int i = 0; i < 250; ++i) {
    put(QByteArray(1 + static_cast<int>(rng() % 5), static_cast<char>('a' + rng() % 3)));
  }
  for (int i = 0; i < 40; ++i) {
    QByteArray stranger(4296, 0);
    for (auto& c : stranger) c = static_cast<char>(rng());
    put(stranger);
  }
  return contents;
}

TEST(ContentSweep, WideTreesGiveTheGroupsOfEqualBytes) {
  QTemporaryDir dir;
  const TContents contents = MakeWideTree(dir.path(), 4242);
  const G expected = GroupsOfEqualBytes(contents);
  ASSERT_GT(expected.size(), 15u);
  testing::TempHome home;
  // Without the cache; with it empty; with it filled by the run before (nothing left
  // to sweep); each with one thread, a few and the pass's own number. The walk may read
  // first blocks, but never for a scan with the cache, which may spare the reading.
  for (int threads : {1, 3, 0}) {
    QFile::remove(QString::fromStdString(THashCache::DefaultFile()));
    for (int cache_run = 0; cache_run < 3; ++cache_run) {
      TScanOptions o;
      o.use_cache = cache_run > 0;
      o.walk_reads = cache_run > 0;
      o.sweep_threads = threads;
      size_t swept = 0;
      o.swept = [&](size_t done) {
        static std::mutex m;
        std::lock_guard<std::mutex> lock(m);
        swept = std::max(swept, done);
      };
      EXPECT_EQ(ScanContent(dir.path(), o), expected)
          << "threads " << threads << " cache run " << cache_run;
      // Every file of a set is read by the sweep unless the cache knew it.
      if (cache_run < 2) {
        EXPECT_EQ(swept, 790u) << "threads " << threads << " cache run " << cache_run;
      } else {
        EXPECT_EQ(swept, 0u) << "threads " << threads;
      }
    }
  }
}

// Whether the first len bytes of an open file are all in the page cache (cachestat,
// Linux 6.5): 1 yes, 0 no, -1 the system cannot tell.
int RangeInMemory(int fd, uint64_t len) {
  struct {
    uint64_t off, len;
  } range{0, len};
  struct {
    uint64_t nr_cache, nr_dirty, nr_writeback, nr_evicted, nr_recently_evicted;
  } stat{};
  constexpr long kCachestat = 451;  // the same number on every architecture
  if (::syscall(kCachestat, fd, &range, &stat, 0u) != 0) return -1;
  const auto page = static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
  return stat.nr_cache >= (len + page - 1) / page ? 1 : 0;
}

// The walk reads the first blocks that are in memory as it lists the files, and the
// sweep reads the others; the groups stay those of equal bytes.
TEST(ContentSweep, TheWalkReadsTheFirstBlocksInMemoryAndTheSweepTheRest) {
  QTemporaryDir dir;
  const TContents contents = MakeWideTree(dir.path(), 777);
  // Every third file is written out and dropped from memory.
  size_t dropped = 0;
  size_t i = 0;
  for (const auto& [path, bytes] : contents) {
    if (i++ % 3 != 0) continue;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(::fdatasync(fd), 0);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    const size_t first = std::min<size_t>(kHashCacheFirstBlock, static_cast<size_t>(bytes.size()));
    const int in_memory = RangeInMemory(fd, first);
    if (in_memory < 0) GTEST_SKIP() << "the system cannot tell what is in memory";
    if (in_memory == 0) ++dropped;
    ::close(fd);
  }
  if (dropped == 0) GTEST_SKIP() << "this file system keeps its files in memory";
  for (int threads : {1, 3}) {
    TScanOptions o;
    o.walk_reads = true;
    o.sweep_threads = threads;
    std::atomic<size_t> swept{0};
    o.swept = [&](size_t done) {
      size_t seen = swept.load();
      while (done > seen && !swept.compare_exchange_weak(seen, done)) {
      }
    };
    EXPECT_EQ(ScanContent(dir.path(), o), GroupsOfEqualBytes(contents)) << threads;
    // The walk never waits for the disk: it asks for a block that is not in memory and
    // takes it only when it has come by the time it reads it (on this machine's disk,
    // one in a few hundred; on a disk that answers at once, all of them). The sweep
    // reads the rest, and nothing the walk read.
    EXPECT_LE(swept.load(), dropped) << threads;
    // The sweep brought them into memory: the next scan's walk reads every first block.
    swept = 0;
    EXPECT_EQ(ScanContent(dir.path(), o), GroupsOfEqualBytes(contents)) << threads;
    EXPECT_EQ(swept.load(), 0u) << threads;
    // Dropped again for the next round.
    size_t k = 0;
    for (const auto& entry : contents) {
      if (k++ % 3 != 0) continue;
      const int fd = ::open(entry.first.c_str(), O_RDONLY | O_CLOEXEC);
      ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
      ::close(fd);
    }
  }
}

// The sweep's and the walk's threads keep files open and close them together: whatever
// the process had open before stays open, and nothing is left open after.
TEST(ContentSweep, ClosesExactlyTheFilesItOpened) {
  QTemporaryDir dir;
  const TContents contents = MakeWideTree(dir.path(), 99);
  auto open_files = [] {
    std::set<std::string> fds;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
      fds.insert(entry.path().filename().string());
    }
    return fds;
  };
  // Descriptors of the process with gaps between them, so that the threads' numbers
  // are not all consecutive.
  std::vector<int> held;
  for (int i = 0; i < 12; ++i) held.push_back(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  for (int i = 0; i < 12; i += 3) ::close(held[i]);
  const std::set<std::string> before = open_files();
  // The sweep's threads; and the walk's, which open every file as they list it.
  for (bool walk_reads : {false, true}) {
    TScanOptions o;
    o.sweep_threads = 16;
    o.walk_reads = walk_reads;
    EXPECT_EQ(ScanContent(dir.path(), o), GroupsOfEqualBytes(contents)) << walk_reads;
    EXPECT_EQ(open_files(), before) << walk_reads;
  }
  for (int i = 0; i < 12; ++i) {
    if (i % 3 == 0) continue;
    EXPECT_EQ(::fcntl(held[i], F_GETFD), FD_CLOEXEC) << held[i];
    ::close(held[i]);
  }
}

TEST(ContentSweep, AStopDuringTheSweepKeepsNoGroupAndEndsIt) {
  QTemporaryDir dir;
  MakeWideTree(dir.path(), 99);
  for (bool same_size : {false, true}) {
    for (int threads : {1, 2}) {
      TScanControl control;
      size_t stop_at = 0, last = 0;
      std::mutex m;
      TScanOptions o;
      o.sweep_threads = threads;
      o.control = &control;
      o.swept = [&](size_t done) {
        std::lock_guard<std::mutex> lock(m);
        last = std::max(last, done);
        if (done >= 128 && stop_at == 0) {
          stop_at = done;
          control.RequestStop();
        }
      };
      TEngineState state;
      state.ScanSettings = testing::BareSettings({Std(dir.path())});
      state.ScanSettings.SameContent = true;
      state.ScanSettings.SameSize = same_size;
      TSilentReporter reporter;
      TContentHooks hooks;
      hooks.swept = o.swept;
      hooks.sweep_threads = threads;
      hooks.first_blocks_in_walk = false;
      TScanEngine engine(state, reporter, control, SteadyScanClock(), std::move(hooks));
      engine.Run();
      const std::string what =
          "size pass " + std::to_string(same_size) + " threads " + std::to_string(threads);
      EXPECT_TRUE(state.ScanSettings.ScanInterrupted) << what;
      EXPECT_EQ(Groups(state), G{}) << what;
      ASSERT_GT(stop_at, 0u) << what;
      // No thread starts another run of files after the stop: at most the runs in hand.
      EXPECT_LE(last, stop_at + static_cast<size_t>(threads) * 64) << what;
      EXPECT_LT(last, 790u) << what;
    }
  }
}

// What happens to a file between the walk and the sweep, or between the sweep and the
// classification of its set.
enum class TWhen { kBeforeSweep, kAfterSweep };
struct TChange {
  const char* name;
  TWhen when;
  std::function<void(const std::string& path)> apply;
  bool needs_non_root = false;
};

TEST(ContentSweep, FilesChangingAroundTheSweepMatchAsTheirBytesWereRead) {
  const QByteArray a(5000, 'a');
  QByteArray a_late = a;
  a_late[4999] = 'Z';  // differs after the first block
  QByteArray a_early = a;
  a_early[10] = 'Z';  // differs in the first block
  const TChange changes[] = {
      {"vanishes", TWhen::kBeforeSweep, [](const std::string& p) { ::unlink(p.c_str()); }},
      {"becomes a dangling link", TWhen::kBeforeSweep,
       [](const std::string& p) {
         ::unlink(p.c_str());
         ASSERT_EQ(::symlink((p + ".nowhere").c_str(), p.c_str()), 0);
       }},
      {"loses read permission", TWhen::kBeforeSweep,
       [](const std::string& p) { ::chmod(p.c_str(), 0); }, true},
      {"shrinks", TWhen::kBeforeSweep,
       [](const std::string& p) { ASSERT_EQ(::truncate(p.c_str(), 100), 0); }},
      {"changes in its first block", TWhen::kAfterSweep,
       [&](const std::string& p) { PutFile(QString::fromStdString(p), a_early); }},
      {"changes after its first block", TWhen::kAfterSweep,
       [&](const std::string& p) { PutFile(QString::fromStdString(p), a_late); }},
      {"vanishes after the sweep", TWhen::kAfterSweep,
       [](const std::string& p) { ::unlink(p.c_str()); }},
  };
  for (const TChange& change : changes) {
    if (change.needs_non_root && ::geteuid() == 0) continue;  // root reads it anyway
    // The sweep reads the first blocks; or, without the cache, the walk reads them and
    // every change comes after it did (the sweep finds nothing left to read).
    for (const auto& [cache, walk_reads] :
         {std::pair{false, false}, {true, false}, {false, true}}) {
      const std::string what = std::string(change.name) + (cache ? " with the cache" : "") +
                               (walk_reads ? ", read by the walk" : "");
      QTemporaryDir dir;
      // Three copies, of which the last is changed; a file that becomes a copy after
      // the sweep; a pair that stays.
      const std::string root = Std(dir.path());
      const std::string changed = root + "/z/copy3";
      const std::string joiner = root + "/y/joiner";
      const char* const names[] = {"/x/copy1",  "/y/copy2", "/z/copy3",
                                   "/y/joiner", "/x/pair1", "/z/pair2"};
      for (const char* p : {"/x/copy1", "/y/copy2", "/z/copy3"}) {
        PutFile(QString::fromStdString(root + p), a);
      }
      PutFile(QString::fromStdString(joiner), a_early);
      PutFile(QString::fromStdString(root + "/x/pair1"), QByteArray(5000, 'p'));
      PutFile(QString::fromStdString(root + "/z/pair2"), QByteArray(5000, 'p'));
      testing::TempHome home;
      TScanOptions o;
      o.use_cache = cache;
      if (cache) {
        // Old enough for the cache, so that a later write moves the files' status.
        o.cache_min_age_ns = 50'000'000;
        std::this_thread::sleep_for(std::chrono::milliseconds(80));
      }
      o.walk_reads = walk_reads;
      const size_t after_reads = walk_reads ? 0 : std::size(names);
      o.swept = [&](size_t done) {
        if ((done == 0 && change.when == TWhen::kBeforeSweep) ||
            (done == after_reads && change.when == TWhen::kAfterSweep)) {
          change.apply(changed);
          // The joiner becomes a copy once its first block has told it apart.
          if (change.when == TWhen::kAfterSweep) PutFile(QString::fromStdString(joiner), a);
        }
      };
      o.sweep_threads = 1;
      // The changed file is in no group; the joiner's first block was read before it
      // changed, and that tells it apart.
      const G expected = {{root + "/x/copy1", root + "/y/copy2"},
                          {root + "/x/pair1", root + "/z/pair2"}};
      EXPECT_EQ(ScanContent(dir.path(), o), expected) << what;

      // A scan afterwards finds the files as they now are: what the cache kept of the
      // first scan describes the states the bytes were read in.
      if (change.needs_non_root) continue;
      TContents now;
      for (const char* p : names) {
        QFile f(QString::fromStdString(root + p));
        if (f.open(QIODevice::ReadOnly)) now[root + p] = f.readAll();
      }
      TScanOptions again;
      again.use_cache = cache;
      again.walk_reads = walk_reads;
      again.cache_min_age_ns = o.cache_min_age_ns;
      EXPECT_EQ(ScanContent(dir.path(), again), GroupsOfEqualBytes(now)) << what << ", again";
    }
  }
}

// Files whose digests the cache keeps are read with a delay after they were written,
// so that they are old enough for it; a change after the sweep moves their status, and
// the next scan must not take the old digest for the new bytes.
TEST(ContentSweep, TheCacheKeepsOnlyDigestsOfTheStatesTheSweepRead) {
  QTemporaryDir dir;
  const std::string root = Std(dir.path());
  const QByteArray a(6000, 'a');
  QByteArray b = a;
  b[0] = 'b';
  for (const char* p : {"/1/a", "/2/a", "/3/b", "/4/b"}) {
    PutFile(QString::fromStdString(root + p), std::string(p).back() == 'a' ? a : b);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  testing::TempHome home;
  TScanOptions first;
  first.use_cache = true;
  first.cache_min_age_ns = 200'000'000;
  first.swept = [&](size_t done) {
    // After every first block is read, one of the b copies becomes an a copy.
    if (done == 4) PutFile(QString::fromStdString(root + "/4/b"), a);
  };
  EXPECT_EQ(ScanContent(dir.path(), first), (G{{root + "/1/a", root + "/2/a"}}));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  TScanOptions second;
  second.use_cache = true;
  second.cache_min_age_ns = 200'000'000;
  EXPECT_EQ(ScanContent(dir.path(), second), (G{{root + "/1/a", root + "/2/a", root + "/4/b"}}));
}

TEST(ContentSweep, ReportsTheFileBeingReadAndTheShareDone) {
  QTemporaryDir dir;
  const TContents contents = MakeWideTree(dir.path(), 7);
  testing::TRecordingReporter reporter;
  TScanOptions o;
  o.reporter = &reporter;
  o.sweep_threads = 1;
  double now = 0;
  o.clock = [&now] { return now += 2; };
  ScanContent(dir.path(), o);
  // Reports in brackets name a file of the tree and the share done.
  int bracketed = 0;
  for (const auto& [panel, text] : reporter.panels) {
    const int open = text.indexOf(QStringLiteral(" ["));
    if (panel != kPanelProgress || open < 0) continue;
    ++bracketed;
    const QString inside = text.mid(open + 2);
    const QString name = inside.left(inside.indexOf(QStringLiteral(" - ")));
    bool known = false;
    for (const auto& [path, bytes] : contents) {
      known = known || QString::fromStdString(path).endsWith(QLatin1Char('/') + name);
    }
    EXPECT_TRUE(known) << Std(text);
    EXPECT_TRUE(inside.contains(QLatin1Char('%'))) << Std(text);
  }
  // One report per run of files with this clock: 790 files in runs of 64.
  EXPECT_GE(bracketed, 10);
}

}  // namespace
}  // namespace twinbane
