#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <random>
#include <thread>

#include "engine/hash_cache.h"
#include "engine_test_support.h"

namespace twinbane {
namespace {

using testing::PutFile;
using testing::Std;
using testing::TempHome;

using TGroups = std::vector<std::vector<std::string>>;

// A content scan at 100 % of the tree with the hash cache of the private home; digests
// of files written a moment ago are kept, as the tests write their files just before.
struct TCachedScan {
  TGroups groups;
  int64_t bytes_compared = 0;
};
TCachedScan ScanWithCache(const QString& root, bool quick = false, double match = 100,
                          int compare_from = 0, bool use_cache = true) {
  TEngineState state;
  state.ScanSettings = testing::BareSettings({Std(root)});
  state.ScanSettings.SameContent = true;
  state.ScanSettings.QuickCompare = quick;
  state.ScanSettings.Match = match;
  state.ScanSettings.Compare = compare_from;
  state.ScanSettings.UseHashCache = use_cache;
  TContentHooks hooks;
  hooks.cache_min_age_ns = 0;
  TSilentReporter reporter;
  TScanControl control;
  TScanEngine engine(state, reporter, control, SteadyScanClock(), hooks);
  engine.Run();
  // Groups and their members in name order: the cache must not change what is found,
  // and the order of the groups is no concern of it.
  TGroups groups = testing::Groups(state);
  for (auto& g : groups) std::sort(g.begin(), g.end());
  std::sort(groups.begin(), groups.end());
  return {groups, state.BytesCompared};
}

std::string DefaultDatabase() { return THashCache::DefaultFile(); }

int64_t CtimeNs(const QString& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.toLocal8Bit().constData(), &st), 0);
  return static_cast<int64_t>(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
}

// Overwrites bytes in place (same size), without truncating the file.
void OverwriteAt(const QString& path, qint64 offset, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  ASSERT_TRUE(f.seek(offset));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

TEST(HashCache, AnUnchangedTreeIsSortedAgainWithoutReadingAFile) {
  TempHome home;
  QTemporaryDir dir;
  const QByteArray big(300000, 'x');
  QByteArray other = big;
  other[200000] = 'y';  // shares the first block with the copies, differs later
  PutFile(dir.path() + "/a/one.bin", big);
  PutFile(dir.path() + "/b/two.bin", big);
  PutFile(dir.path() + "/b/three.bin", other);
  PutFile(dir.path() + "/c/small1.txt", "twelve bytes");
  PutFile(dir.path() + "/c/small2.txt", "twelve bytes");
  PutFile(dir.path() + "/c/small3.txt", "twelve bytez");
  PutFile(dir.path() + "/c/alone.txt", "no other file has this size");

  const TCachedScan cold = ScanWithCache(dir.path());
  const TGroups expected = {{"one.bin", "two.bin"}, {"small1.txt", "small2.txt"}};
  ASSERT_TRUE(std::is_sorted(expected.begin(), expected.end()));
  EXPECT_EQ(cold.groups, expected);
  EXPECT_GT(cold.bytes_compared, 0);
  EXPECT_TRUE(QFile::exists(QString::fromStdString(DefaultDatabase())));
  EXPECT_EQ(DefaultDatabase(), Std(home.CacheHome()) + "/twinbane/hashes.sqlite");

  for (bool quick : {false, true}) {
    const TCachedScan warm = ScanWithCache(dir.path(), quick);
    EXPECT_EQ(warm.groups, expected) << quick;
    EXPECT_EQ(warm.bytes_compared, 0) << quick;
  }
  // Without the cache the files are read again, to the same groups.
  const TCachedScan off = ScanWithCache(dir.path(), false, 100, 0, false);
  EXPECT_EQ(off.groups, expected);
  EXPECT_GT(off.bytes_compared, 0);
}

TEST(ContentLinks, HardLinksOfOneFileAreReadOnceAndGroupedWithItsCopies) {
  TempHome home;
  QTemporaryDir dir;
  const int64_t size = 300000;
  const QByteArray big(static_cast<int>(size), 'x');
  QByteArray other = big;
  other[200000] = 'y';  // shares the first block, differs later
  PutFile(dir.path() + "/a/one.bin", big);
  PutFile(dir.path() + "/b/copy.bin", big);
  PutFile(dir.path() + "/b/other.bin", other);
  ASSERT_TRUE(QDir().mkpath(dir.path() + "/c"));
  for (const char* link : {"/a/link1.bin", "/c/link2.bin", "/c/link3.bin"}) {
    ASSERT_EQ(::link(Std(dir.path() + "/a/one.bin").c_str(), Std(dir.path() + link).c_str()), 0);
  }
  // Small links are read as any file is.
  PutFile(dir.path() + "/d/small.txt", "twelve bytes");
  ASSERT_EQ(::link(Std(dir.path() + "/d/small.txt").c_str(),
                   Std(dir.path() + "/d/small_link.txt").c_str()),
            0);
  const TGroups expected = {{"copy.bin", "link1.bin", "link2.bin", "link3.bin", "one.bin"},
                            {"small.txt", "small_link.txt"}};
  const TCachedScan scan = ScanWithCache(dir.path(), false, 100, 0, false);
  EXPECT_EQ(scan.groups, expected);
  // The one file, its copy and the other one read past their first blocks; all six
  // of that size would be five times the size.
  EXPECT_LT(scan.bytes_compared, 3 * size);
  // The links' digests are kept as well: the next scan reads nothing.
  EXPECT_EQ(ScanWithCache(dir.path()).groups, expected);
  const TCachedScan warm = ScanWithCache(dir.path());
  EXPECT_EQ(warm.groups, expected);
  EXPECT_EQ(warm.bytes_compared, 0);
  // Below 100 % the pairs are compared as pairs: links or not, the same groups.
  EXPECT_EQ(ScanWithCache(dir.path(), false, 99, 0, false).groups,
            (TGroups{{"copy.bin", "link1.bin", "link2.bin", "link3.bin", "one.bin", "other.bin"},
                     {"small.txt", "small_link.txt"}}));
}

// A write in place that keeps the size, and leaves the modification time in the same
// second (or even resets it exactly), must not let the old digests speak for the file.
TEST(HashCache, AFileWrittenInPlaceIsReadAgain) {
  struct TCase {
    const char* what;
    bool restore_exact_mtime;  // else: same second, other nanoseconds
  } cases[] = {{"modification time reset exactly", true},
               {"same second, other nanoseconds", false}};
  for (const TCase& c : cases) {
    TempHome home;
    QTemporaryDir dir;
    const QByteArray base(10000, 'k');
    QByteArray stranger = base;
    stranger[9000] = 's';
    const QString a = dir.path() + "/a.bin", b = dir.path() + "/b.bin", d = dir.path() + "/d.bin",
                  e = dir.path() + "/e.bin";
    PutFile(a, base);
    PutFile(b, base);
    PutFile(d, stranger);
    PutFile(e, base + "tail");  // the same first block, another size
    ASSERT_EQ(ScanWithCache(dir.path()).groups, (TGroups{{"a.bin", "b.bin"}})) << c.what;

    // b becomes a stranger and d a copy; sizes stay, and so do the times.
    struct stat before_b {
    }, before_d{};
    ASSERT_EQ(::stat(Std(b).c_str(), &before_b), 0);
    ASSERT_EQ(::stat(Std(d).c_str(), &before_d), 0);
    const int64_t ctime_b = CtimeNs(b), ctime_d = CtimeNs(d);
    // The status change time moves in clock ticks: write until it has moved, so that
    // the change is one a file system can show at all.
    for (int attempt = 0; attempt < 200; ++attempt) {
      OverwriteAt(b, 9000, "s");
      OverwriteAt(d, 9000, "k");
      for (const auto& [path, st] : {std::pair{b, before_b}, std::pair{d, before_d}}) {
        timespec times[2] = {st.st_atim, st.st_mtim};
        if (!c.restore_exact_mtime) times[1].tv_nsec = (times[1].tv_nsec + 1) % 1'000'000'000;
        ASSERT_EQ(::utimensat(AT_FDCWD, Std(path).c_str(), times, 0), 0);
      }
      if (CtimeNs(b) != ctime_b && CtimeNs(d) != ctime_d) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_NE(CtimeNs(b), ctime_b);
    ASSERT_NE(CtimeNs(d), ctime_d);
    struct stat after_b {};
    ASSERT_EQ(::stat(Std(b).c_str(), &after_b), 0);
    ASSERT_EQ(after_b.st_mtim.tv_sec, before_b.st_mtim.tv_sec) << c.what;
    ASSERT_EQ(after_b.st_size, before_b.st_size);

    const TCachedScan again = ScanWithCache(dir.path());
    EXPECT_EQ(again.groups, (TGroups{{"a.bin", "d.bin"}})) << c.what;
    EXPECT_GT(again.bytes_compared, 0) << c.what;
    // What was read is kept: the next scan reads nothing.
    const TCachedScan third = ScanWithCache(dir.path());
    EXPECT_EQ(third.groups, again.groups) << c.what;
    EXPECT_EQ(third.bytes_compared, 0) << c.what;
  }
}

// Files whose first-block digests are equal are read, so a digest blind to some byte
// would make the cache read files it could tell apart; every byte must move it.
TEST(HashCache, EveryByteOfTheFirstBlockMovesItsDigest) {
  for (size_t n : {1u, 9u, 15u, 16u, 17u, 29u, 109u, 4096u}) {
    std::vector<unsigned char> bytes(n, 0xFF);
    const uint64_t base = FirstBlockDigest(bytes.data(), n);
    for (size_t at = 0; at < n; ++at) {
      for (unsigned char value : {0x00, 0xFE}) {
        bytes[at] = value;
        EXPECT_NE(FirstBlockDigest(bytes.data(), n), base) << n << " " << at;
        bytes[at] = 0xFF;
      }
    }
    EXPECT_NE(FirstBlockDigest(bytes.data(), n - 1), base) << n;
  }
}

// The digests kept in the cache must come out the same on every build: the vector
// form of the digest gives what the lanes, one by one, give.
TEST(HashCache, TheFirstBlockDigestIsItsLanesOneByOne) {
  constexpr uint64_t kKey[8] = {0xBE4BA423396CFEB8ull, 0x1CAD21F72C81017Cull, 0xDB979083E96DD4DEull,
                                0x1F67B3B7A4A44072ull, 0x78E5C0CC4EE679CBull, 0x2172FFCC7DD05A82ull,
                                0x8E2443F7744608B8ull, 0x4C263A81E69035E0ull};
  auto mix = [](uint64_t h) {
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return h;
  };
  auto lanes = [&](const unsigned char* p, size_t n) {
    uint64_t acc[8];
    for (int j = 0; j < 8; ++j) acc[j] = kKey[7 - j];
    acc[0] ^= n;
    std::vector<unsigned char> padded(p, p + n);
    padded.resize((n + 63) / 64 * 64, 0);
    for (size_t s = 0; s < padded.size(); s += 64) {
      for (int j = 0; j < 8; ++j) {
        uint64_t d = 0;
        for (int b = 7; b >= 0; --b) d = (d << 8) | padded[s + 8 * j + b];  // little-endian
        const uint64_t k = d ^ kKey[j];
        acc[j] += (k & 0xFFFFFFFFu) * (k >> 32);
        acc[j ^ 1] += d;
      }
    }
    uint64_t h = n * 0x9E3779B97F4A7C15ull;
    for (int j = 0; j < 8; ++j) h = (h ^ mix(acc[j])) * 0xD6E8FEB86659FD93ull;
    return mix(h);
  };
  std::mt19937 rng(8);
  for (size_t n : {0u, 1u, 7u, 8u, 63u, 64u, 65u, 127u, 128u, 1000u, 4095u, 4096u}) {
    std::vector<unsigned char> bytes(n);
    for (auto& b : bytes) b = static_cast<unsigned char>(rng());
    EXPECT_EQ(FirstBlockDigest(bytes.data(), n), lanes(bytes.data(), n)) << n;
    // Processors with and without AVX2 give the same digests.
    EXPECT_EQ(FirstBlockDigestWithoutAvx2(bytes.data(), n), lanes(bytes.data(), n)) << n;
  }
}

TEST(HashCache, AnEntryIsTrustedOnlyForTheExactStateItWasKeptFor) {
  QTemporaryDir dir;
  const std::string file = Std(dir.path()) + "/digests.sqlite";
  TFileKey key;
  key.dev = 7;
  key.ino = 1234;
  key.size = 5000;
  key.mtime_ns = 1'600'000'000'123'456'789;
  key.ctime_ns = 1'600'000'100'000'000'001;
  key.taken_ns = 1'700'000'000'000'000'000;
  key.fs = 42;
  key.valid = true;
  TCachedDigests d;
  d.has_first = d.has_full = true;
  d.first = 0x0123456789ABCDEFull;
  for (size_t i = 0; i < d.full.size(); ++i) d.full[i] = static_cast<unsigned char>(i * 7);
  {
    THashCache cache(file);
    ASSERT_TRUE(cache.Usable());
    EXPECT_FALSE(cache.Rebuilt());
    cache.Store(key, d);
    TFileKey fresh = key;  // changed just before its status was read
    fresh.ino = 99;
    fresh.ctime_ns = fresh.taken_ns - 1000;
    cache.Store(fresh, d);
  }
  THashCache cache(file);
  ASSERT_TRUE(cache.Usable());
  std::vector<TFileKey> keys(9, key);
  keys[1].size += 1;
  keys[2].mtime_ns += 1;
  keys[3].ctime_ns += 1;
  keys[4].ino += 1;
  keys[5].dev += 1;
  keys[6].valid = false;
  keys[7].ino = 99;  // the fresh one was not kept
  keys[7].ctime_ns = key.taken_ns - 1000;
  keys[8].fs += 1;  // another file system under the same device number
  std::vector<TCachedDigests> found;
  cache.Lookup(keys, found);
  ASSERT_EQ(found.size(), keys.size());
  EXPECT_TRUE(found[0].has_first && found[0].has_full);
  EXPECT_EQ(found[0].first, d.first);
  EXPECT_EQ(found[0].full, d.full);
  for (size_t i = 1; i < keys.size(); ++i) {
    EXPECT_FALSE(found[i].has_first || found[i].has_full) << i;
  }
}

// Stores a digest for one made-up key and writes it out.
void FillDatabase(const std::string& file) {
  THashCache cache(file, 0);
  ASSERT_TRUE(cache.Usable());
  for (uint64_t i = 0; i < 2000; ++i) {
    TFileKey key;
    key.ino = i;
    key.size = 100;
    key.fs = 1;
    key.valid = true;
    key.taken_ns = 1;
    TCachedDigests d;
    d.has_first = true;
    d.first = i;
    cache.Store(key, d);
  }
}

// Many keys at once are answered by one pass over the table, a few by a search each:
// both give every key exactly its own entry, hard links (one file twice) included.
TEST(HashCache, ManyKeysAtOnceGetTheAnswersOfOneAtATime) {
  QTemporaryDir dir;
  const std::string file = Std(dir.path()) + "/digests.sqlite";
  FillDatabase(file);
  THashCache cache(file);
  std::vector<TFileKey> keys;
  for (uint64_t i = 0; i < 6000; ++i) {
    TFileKey key;
    key.ino = (i * 7919) % 3000;  // every inode twice, in no order; 2000 and up unknown
    key.size = 100;
    key.valid = i % 11 != 0;
    if (i % 5 == 0) key.ctime_ns = 1;  // another state of the file
    key.fs = i % 7 == 0 ? 2 : 1;       // 2: another file system's file
    keys.push_back(key);
  }
  std::vector<TCachedDigests> at_once;
  cache.Lookup(keys, at_once);
  ASSERT_EQ(at_once.size(), keys.size());
  int found = 0;
  for (size_t i = 0; i < keys.size(); ++i) {
    std::vector<TCachedDigests> one;
    cache.Lookup({keys[i]}, one);
    const bool expected =
        keys[i].valid && keys[i].ino < 2000 && keys[i].ctime_ns == 0 && keys[i].fs == 1;
    EXPECT_EQ(at_once[i].has_first, expected) << i;
    EXPECT_EQ(one[0].has_first, expected) << i;
    if (expected) {
      EXPECT_EQ(at_once[i].first, keys[i].ino) << i;
      EXPECT_EQ(one[0].first, keys[i].ino) << i;
      ++found;
    }
    EXPECT_FALSE(at_once[i].has_full || one[0].has_full) << i;
  }
  EXPECT_GT(found, 1000);
}

TEST(HashCache, ADamagedDatabaseIsMadeAfresh) {
  struct TDamage {
    const char* what;
    std::function<void(const std::string&)> apply;
  } damages[] = {
      {"not a database at all",
       [](const std::string& f) { PutFile(QString::fromStdString(f), QByteArray(9000, '\x5a')); }},
      {"cut short after its header",
       [](const std::string& f) {
         FillDatabase(f);
         ASSERT_EQ(::truncate(f.c_str(), 100), 0);
       }},
      {"pages overwritten",
       [](const std::string& f) {
         FillDatabase(f);
         QFile db(QString::fromStdString(f));
         ASSERT_TRUE(db.open(QIODevice::ReadWrite));
         ASSERT_GT(db.size(), 3 * 4096);
         ASSERT_TRUE(db.seek(4096));
         db.write(QByteArray(2 * 4096, '\x7f'));
       }},
      {"another program's database",
       [](const std::string& f) {
         sqlite3* db = nullptr;
         ASSERT_EQ(sqlite3_open(f.c_str(), &db), SQLITE_OK);
         sqlite3_exec(db, "CREATE TABLE digests(x); PRAGMA user_version=77;", nullptr, nullptr,
                      nullptr);
         sqlite3_close(db);
       }},
  };
  for (const TDamage& damage : damages) {
    TempHome home;
    QTemporaryDir dir;
    PutFile(dir.path() + "/one", QByteArray(5000, 'q'));
    PutFile(dir.path() + "/two", QByteArray(5000, 'q'));
    PutFile(dir.path() + "/three", QByteArray(5000, 'r'));
    const std::string file = DefaultDatabase();
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(file).section('/', 0, -2)));
    damage.apply(file);
    {
      THashCache cache(file);
      EXPECT_TRUE(cache.Usable()) << damage.what;
      EXPECT_TRUE(cache.Rebuilt()) << damage.what;
    }
    const TGroups expected = {{"one", "two"}};
    EXPECT_EQ(ScanWithCache(dir.path()).groups, expected) << damage.what;
    const TCachedScan warm = ScanWithCache(dir.path());
    EXPECT_EQ(warm.groups, expected) << damage.what;
    EXPECT_EQ(warm.bytes_compared, 0) << damage.what;
    // Damage found by the scan itself is mended the same way.
    damage.apply(file);
    EXPECT_EQ(ScanWithCache(dir.path()).groups, expected) << damage.what;
    THashCache reopened(file);
    EXPECT_TRUE(reopened.Usable()) << damage.what;
    EXPECT_FALSE(reopened.Rebuilt()) << damage.what;
  }
}

// Digests only ever decide "every byte equal": a scan that counts differing bytes or
// aligns files at their ends neither opens nor fills the cache.
TEST(HashCache, OnlyExactComparisonsFromTheBeginningUseIt) {
  TempHome home;
  QTemporaryDir dir;
  PutFile(dir.path() + "/one", QByteArray(5000, 'q'));
  PutFile(dir.path() + "/two", QByteArray(5000, 'q'));
  const QString database = QString::fromStdString(DefaultDatabase());
  ScanWithCache(dir.path(), false, 99.5);
  ScanWithCache(dir.path(), false, 100, 1);
  EXPECT_FALSE(QFile::exists(database));
  ScanWithCache(dir.path());
  EXPECT_TRUE(QFile::exists(database));
}

}  // namespace
}  // namespace twinbane
