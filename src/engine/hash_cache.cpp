#include "engine/hash_cache.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <time.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <tuple>
#include <utility>

#include "platform/file_names.h"
#include "platform/file_system_status.h"
#include "platform/mounts.h"
#include "platform/plain_io.h"

namespace twinbane {

namespace {

// Raised whenever the stored layout or the meaning of a digest changes: a database of
// another version is made afresh. 3: the first-block digest in stripes of 64 bytes.
// 4: the first block is the first KiB. 5: entries are kept under their file system's
// identity, and only for file systems the cache trusts.
constexpr int kSchemaVersion = 5;
constexpr int kBusyTimeoutMs = 2000;
// Stores kept in memory before they are written, so that a long scan's memory stays
// bounded.
constexpr size_t kFlushEvery = 20000;
// Keys looked up at once from which the whole table is read instead of searched.
constexpr size_t kScanFrom = 2000;

bool KeyFromStatx(const struct statx& st, TFileKey& key) {
  if (!S_ISREG(st.stx_mode)) return false;
  key.dev = (static_cast<uint64_t>(st.stx_dev_major) << 32) | st.stx_dev_minor;
  key.ino = st.stx_ino;
  key.size = static_cast<int64_t>(st.stx_size);
  key.mtime_ns = static_cast<int64_t>(st.stx_mtime.tv_sec) * 1'000'000'000 + st.stx_mtime.tv_nsec;
  key.ctime_ns = static_cast<int64_t>(st.stx_ctime.tv_sec) * 1'000'000'000 + st.stx_ctime.tv_nsec;
  key.taken_ns = WallClockNs();
  key.valid = true;
  return true;
}

constexpr unsigned kKeyFields = STATX_TYPE | STATX_INO | STATX_SIZE | STATX_MTIME | STATX_CTIME;

bool HasKeyFields(const struct statx& st) { return (st.stx_mask & kKeyFields) == kKeyFields; }

bool IsDamage(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT;
}

// This user's alone: nobody else owns it or may write it.
bool Private(const struct stat& st) {
  return st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The identity under which the files of device dev are kept, or nothing where the
// cache does not trust their file system. path is a file on it.
std::string TrustedIdentity(uint64_t dev, const std::string& path) {
  const auto dev_major = static_cast<unsigned>(dev >> 32);
  const auto dev_minor = static_cast<unsigned>(dev & 0xFFFFFFFFu);
  const QString number = QString::number(dev_major) + QLatin1Char(':') + QString::number(dev_minor);
  const TMountInfoLine* mount = nullptr;
  const std::vector<TMountInfoLine> mounts = ReadMountInfo();
  for (const TMountInfoLine& line : mounts) {
    if (line.device_number == number) {
      mount = &line;
      break;
    }
  }
  // A network or FUSE mount is turned down by its type alone: nothing is asked of a
  // server that may not answer.
  const std::string type = mount ? PathToStdString(mount->fs_type) : std::string();
  if (mount && !HashCacheTrustsFileSystem(type)) return {};
  // What the file system says of itself must agree (a btrfs subvolume's device, which
  // mountinfo does not list, is known by this alone).
  const TFileSystemStatus status = ReadFileSystemStatus(makedev(dev_major, dev_minor), path);
  if (!status.known || !HashCacheTrustsFileSystem(status.magic_type)) return {};
  char fsid[17];
  std::snprintf(fsid, sizeof fsid, "%016llx", static_cast<unsigned long long>(status.fsid));
  return "type=" + (mount ? type : status.magic_type) + "\nuuid=" + status.uuid + "\nfsid=" + fsid +
         "\nsource=" + (mount ? PathToStdString(mount->source) : std::string()) +
         "\nimage=" + status.loop_image;
}

}  // namespace

bool HashCacheTrustsFileSystem(std::string_view type) {
  // Each of these moves a file's status change time on every write to it, in place or
  // through a mapping, with the clock of the kernel, and keeps it on disk (or, tmpfs,
  // for as long as the files exist at all). Everything else is left out: FAT, exFAT and
  // NTFS keep no status change time (their drivers, and FUSE ones above all, give the
  // modification time, which any program may set back); network and FUSE file systems
  // report what a server or a program says; an overlay takes its files' status from
  // layers that may change beneath it unseen.
  static constexpr std::string_view kTrusted[] = {"ext2",  "ext3",  "ext4", "xfs",
                                                  "btrfs", "tmpfs", "f2fs", "zfs"};
  return std::find(std::begin(kTrusted), std::end(kTrusted), type) != std::end(kTrusted);
}

int64_t WallClockNs() {
  timespec ts{};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

uint64_t KeyDevice(dev_t dev) {
  return (static_cast<uint64_t>(major(dev)) << 32) | static_cast<uint64_t>(minor(dev));
}

bool StatFileKey(const char* path, TFileKey& key) {
  key = TFileKey();
  struct statx st {};
  if (::statx(AT_FDCWD, path, AT_STATX_SYNC_AS_STAT, kKeyFields, &st) != 0) return false;
  if (!HasKeyFields(st)) return false;
  return KeyFromStatx(st, key);
}

bool FdFileKey(int fd, TFileKey& key) {
  key = TFileKey();
  struct statx st {};
  if (::statx(fd, "", AT_EMPTY_PATH | AT_STATX_SYNC_AS_STAT, kKeyFields, &st) != 0) return false;
  if (!HasKeyFields(st)) return false;
  return KeyFromStatx(st, key);
}

namespace {

// The first-block digest works on stripes of 64 bytes as eight lanes of eight bytes:
// lane j adds the product of the two halves of (data ^ key) to its own sum and the
// data itself to the sum of its neighbour (j ^ 1), so that no byte is lost where a
// product is zero. The lanes are independent, so that the processor overlaps them
// (two lanes per instruction with SSE2, four with AVX2); the sums are mixed into one
// value at the end.
constexpr size_t kStripe = 64;
constexpr uint64_t kLaneKey[8] = {
    0xBE4BA423396CFEB8ull, 0x1CAD21F72C81017Cull, 0xDB979083E96DD4DEull, 0x1F67B3B7A4A44072ull,
    0x78E5C0CC4EE679CBull, 0x2172FFCC7DD05A82ull, 0x8E2443F7744608B8ull, 0x4C263A81E69035E0ull};

inline uint64_t Mix64(uint64_t h) {
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 33;
  return h;
}

#if defined(__SSE2__)
// Each lane adds its product and its neighbour's bytes; as a sum of the neighbours'
// bytes is the neighbour of a sum, the bytes are summed as they come and swapped into
// place once at the end (the same digest, one instruction less per step).
inline void Stripes(uint64_t acc[8], const unsigned char* p, size_t stripes) {
  __m128i a[4];
  __m128i sum[4];
  __m128i key[4];
  for (int i = 0; i < 4; ++i) {
    a[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(acc + 2 * i));
    sum[i] = _mm_setzero_si128();
    key[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kLaneKey + 2 * i));
  }
  for (size_t s = 0; s < stripes; ++s, p += kStripe) {
    for (int i = 0; i < 4; ++i) {
      const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
      const __m128i k = _mm_xor_si128(d, key[i]);
      a[i] = _mm_add_epi64(a[i], _mm_mul_epu32(k, _mm_srli_epi64(k, 32)));
      sum[i] = _mm_add_epi64(sum[i], d);
    }
  }
  for (int i = 0; i < 4; ++i) {
    a[i] = _mm_add_epi64(a[i], _mm_shuffle_epi32(sum[i], _MM_SHUFFLE(1, 0, 3, 2)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(acc + 2 * i), a[i]);
  }
}
#else
inline void Stripes(uint64_t acc[8], const unsigned char* p, size_t stripes) {
  for (size_t s = 0; s < stripes; ++s, p += kStripe) {
    for (int j = 0; j < 8; ++j) {
      uint64_t d;
      std::memcpy(&d, p + 8 * j, 8);
      const uint64_t k = d ^ kLaneKey[j];
      acc[j] += (k & 0xFFFFFFFFu) * (k >> 32);
      acc[j ^ 1] += d;
    }
  }
}
#endif

#if defined(__x86_64__)
// The same lanes four to an instruction, where the processor has AVX2: the swap of
// neighbouring lanes stays within each half of 128 bits, as with SSE2.
__attribute__((target("avx2"))) void StripesAvx2(uint64_t acc[8], const unsigned char* p,
                                                 size_t stripes) {
  __m256i a0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(acc));
  __m256i a1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(acc + 4));
  const __m256i k0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kLaneKey));
  const __m256i k1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kLaneKey + 4));
  // The neighbours' bytes are summed apart and swapped in at the end, as with SSE2.
  __m256i sum0 = _mm256_setzero_si256();
  __m256i sum1 = _mm256_setzero_si256();
  for (size_t s = 0; s < stripes; ++s, p += kStripe) {
    const __m256i d0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i d1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    const __m256i x0 = _mm256_xor_si256(d0, k0);
    const __m256i x1 = _mm256_xor_si256(d1, k1);
    a0 = _mm256_add_epi64(a0, _mm256_mul_epu32(x0, _mm256_srli_epi64(x0, 32)));
    a1 = _mm256_add_epi64(a1, _mm256_mul_epu32(x1, _mm256_srli_epi64(x1, 32)));
    sum0 = _mm256_add_epi64(sum0, d0);
    sum1 = _mm256_add_epi64(sum1, d1);
  }
  a0 = _mm256_add_epi64(a0, _mm256_shuffle_epi32(sum0, _MM_SHUFFLE(1, 0, 3, 2)));
  a1 = _mm256_add_epi64(a1, _mm256_shuffle_epi32(sum1, _MM_SHUFFLE(1, 0, 3, 2)));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(acc), a0);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(acc + 4), a1);
}
#endif

bool UseAvx2() {
#if defined(__x86_64__)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2;
#else
  return false;
#endif
}

uint64_t Digest(const unsigned char* p, size_t n, bool wide) {
  auto stripes = [wide](uint64_t acc[8], const unsigned char* from, size_t count) {
#if defined(__x86_64__)
    if (wide) {
      StripesAvx2(acc, from, count);
      return;
    }
#endif
    Stripes(acc, from, count);
  };
  uint64_t acc[8];
  for (int j = 0; j < 8; ++j) acc[j] = kLaneKey[7 - j];
  acc[0] ^= static_cast<uint64_t>(n);
  const size_t whole = n / kStripe;
  stripes(acc, p, whole);
  if (n % kStripe != 0) {
    // The last bytes, zero-padded, make a stripe of their own (the length is in the
    // seed): every byte of the tail moves the digest.
    unsigned char last[kStripe] = {};
    std::memcpy(last, p + whole * kStripe, n % kStripe);
    stripes(acc, last, 1);
  }
  uint64_t h = static_cast<uint64_t>(n) * 0x9E3779B97F4A7C15ull;
  for (int j = 0; j < 8; ++j) h = (h ^ Mix64(acc[j])) * 0xD6E8FEB86659FD93ull;
  return Mix64(h);
}

}  // namespace

uint64_t FirstBlockDigest(const unsigned char* p, size_t n) { return Digest(p, n, UseAvx2()); }

uint64_t FirstBlockDigestWithoutAvx2(const unsigned char* p, size_t n) {
  return Digest(p, n, false);
}

bool CachedFirstBlockDigest(int fd, int64_t size, uint64_t& digest) {
  if (size <= 0) return false;
  const size_t len = static_cast<size_t>(std::min<int64_t>(kHashCacheFirstBlock, size));
  alignas(64) unsigned char block[kHashCacheFirstBlock];
  // What is missing is read ahead meanwhile, for whoever reads the file next.
  if (PlainPreadNoWait(fd, block, len, 0) != static_cast<ssize_t>(len)) return false;
  digest = FirstBlockDigest(block, len);
  return true;
}

// ---------------------------------------------------------------------------------

TFullDigester::TFullDigester() {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  if (ctx == nullptr || EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) != 1) {
    EVP_MD_CTX_free(ctx);
    throw std::bad_alloc();
  }
  ctx_ = ctx;
}

TFullDigester::~TFullDigester() { EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(ctx_)); }

TFullDigester::TFullDigester(TFullDigester&& o) noexcept : ctx_(o.ctx_) { o.ctx_ = nullptr; }

TFullDigester& TFullDigester::operator=(TFullDigester&& o) noexcept {
  std::swap(ctx_, o.ctx_);
  return *this;
}

void TFullDigester::Update(const unsigned char* p, size_t n) {
  EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(ctx_), p, n);
}

TFullDigest TFullDigester::Final() {
  TFullDigest out{};
  unsigned int len = 0;
  EVP_DigestFinal_ex(static_cast<EVP_MD_CTX*>(ctx_), out.data(), &len);
  return out;
}

// ---------------------------------------------------------------------------------

std::string THashCache::DefaultFile() {
  std::string base;
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg != nullptr && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') return std::string();
    base = std::string(home) + "/.cache";
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base + "/twinbane/hashes.sqlite";
}

THashCache::THashCache(std::string file, int64_t min_age_ns)
    : file_(std::move(file)), min_age_ns_(min_age_ns) {
  std::lock_guard<std::mutex> lock(mutex_);
  Open();
}

THashCache::~THashCache() {
  std::lock_guard<std::mutex> lock(mutex_);
  FlushLocked();
  CloseDb();
}

bool THashCache::Usable() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return db_ != nullptr;
}

void THashCache::EndRead() {
  if (reading_ && db_ != nullptr) sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  reading_ = false;
}

void THashCache::CloseDb() {
  EndRead();
  sqlite3_finalize(select_);
  sqlite3_finalize(scan_);
  sqlite3_finalize(upsert_);
  select_ = scan_ = upsert_ = nullptr;
  if (db_ != nullptr) sqlite3_close_v2(db_);
  db_ = nullptr;
}

void THashCache::RemoveFiles() {
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    ::unlink((file_ + suffix).c_str());
  }
}

bool THashCache::Open() {
  if (file_.empty()) return false;
  // The folder is made private: the digests tell what the user's files hold.
  const size_t slash = file_.rfind('/');
  std::string folder = ".";
  if (slash == 0) folder = "/";
  if (slash != std::string::npos && slash > 0) {
    folder = file_.substr(0, slash);
    const size_t parent = folder.rfind('/');
    if (parent != std::string::npos && parent > 0) ::mkdir(folder.substr(0, parent).c_str(), 0700);
    ::mkdir(folder.c_str(), 0700);
  }
  // Nobody else may put files there or replace the database (or its journals) under its
  // name: SQLite opens them by name, after the checks.
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0) return false;
  if (!S_ISDIR(st.st_mode) || !Private(st)) {
    refused_ = true;
    return false;
  }
  const TOpenResult result = OpenOnce();
  if (result == TOpenResult::kOk) return true;
  CloseDb();
  if (result == TOpenResult::kRefused) {
    refused_ = true;
    return false;
  }
  // Only a file that is no database of ours, or a damaged one, is replaced: it only
  // ever held what can be read again. A database that is merely busy or out of reach
  // is left as it is and this scan goes without it.
  if (result != TOpenResult::kDamaged) return false;
  RemoveFiles();
  rebuilt_ = true;
  if (OpenOnce() == TOpenResult::kOk) return true;
  CloseDb();
  return false;
}

THashCache::TOpenResult THashCache::OpenOnce() {
  using R = TOpenResult;
  auto failed = [](int rc) { return IsDamage(rc) ? R::kDamaged : R::kFailed; };
  // SQLite reads the journals beside the database as its own: they must be ours too.
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    struct stat st {};
    if (::lstat((file_ + suffix).c_str(), &st) == 0 && (!S_ISREG(st.st_mode) || !Private(st))) {
      return R::kRefused;
    }
  }
  struct stat found {};
  if (::lstat(file_.c_str(), &found) == 0 && (!S_ISREG(found.st_mode) || !Private(found))) {
    return R::kRefused;
  }
  // Created by hand first, so that a new database is readable by its owner only; an
  // existing one is looked at again as it is opened, never through a symbolic link.
  const int fd =
      ::open(file_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  if (fd < 0) return errno == ELOOP ? R::kRefused : R::kFailed;
  struct stat checked {};
  const bool ours = ::fstat(fd, &checked) == 0 && S_ISREG(checked.st_mode) && Private(checked);
  ::close(fd);
  if (!ours) return R::kRefused;
  int rc =
      sqlite3_open_v2(file_.c_str(), &db_,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW, nullptr);
  if (rc != SQLITE_OK) return failed(rc);
  // SQLite opened it by name: still the file looked at above.
  struct stat opened {};
  if (::lstat(file_.c_str(), &opened) != 0 || opened.st_dev != checked.st_dev ||
      opened.st_ino != checked.st_ino) {
    return R::kFailed;
  }
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  auto exec = [&](const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); };
  // Reading the version reads the header: a file that is no database fails here.
  sqlite3_stmt* version = nullptr;
  rc = sqlite3_prepare_v2(db_, "PRAGMA user_version", -1, &version, nullptr);
  if (rc != SQLITE_OK) return failed(rc);
  int stored_version = -1;
  rc = sqlite3_step(version);
  if (rc == SQLITE_ROW) stored_version = sqlite3_column_int(version, 0);
  sqlite3_finalize(version);
  if (stored_version < 0) return failed(rc);
  if (stored_version != 0 && stored_version != kSchemaVersion) return R::kDamaged;
  if ((rc = exec("PRAGMA journal_mode=WAL")) != SQLITE_OK) return failed(rc);
  if ((rc = exec("PRAGMA synchronous=NORMAL")) != SQLITE_OK) return failed(rc);
  if (stored_version == 0) {
    // A new file, or one without our table: anything else in it is no data of ours.
    const std::string create =
        "CREATE TABLE IF NOT EXISTS digests(fs INTEGER NOT NULL, dev INTEGER NOT NULL, "
        "ino INTEGER NOT NULL, size INTEGER NOT NULL, mtime_ns INTEGER NOT NULL, "
        "ctime_ns INTEGER NOT NULL, first BLOB, full BLOB, PRIMARY KEY(fs, dev, ino)) "
        "WITHOUT ROWID;"
        "PRAGMA user_version=" +
        std::to_string(kSchemaVersion) + ";";
    if ((rc = exec(create.c_str())) != SQLITE_OK) return failed(rc);
  }
  // Damage inside the pages shows here rather than as wrong answers later.
  sqlite3_stmt* check = nullptr;
  rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &check, nullptr);
  if (rc != SQLITE_OK) return failed(rc);
  rc = sqlite3_step(check);
  const bool ok =
      rc == SQLITE_ROW &&
      std::strcmp(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok") == 0;
  sqlite3_finalize(check);
  if (!ok) return rc == SQLITE_ROW ? R::kDamaged : failed(rc);
  rc = sqlite3_prepare_v2(db_,
                          "SELECT size, mtime_ns, ctime_ns, first, full FROM digests "
                          "WHERE fs = ?1 AND dev = ?2 AND ino = ?3",
                          -1, &select_, nullptr);
  if (rc != SQLITE_OK) return rc == SQLITE_ERROR ? R::kDamaged : failed(rc);
  rc = sqlite3_prepare_v2(db_,
                          "SELECT fs, dev, ino, size, mtime_ns, ctime_ns, first, full "
                          "FROM digests ORDER BY fs, dev, ino",
                          -1, &scan_, nullptr);
  if (rc != SQLITE_OK) return rc == SQLITE_ERROR ? R::kDamaged : failed(rc);
  rc = sqlite3_prepare_v2(db_,
                          "INSERT OR REPLACE INTO digests(fs, dev, ino, size, mtime_ns, "
                          "ctime_ns, first, full) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
                          -1, &upsert_, nullptr);
  if (rc != SQLITE_OK) return rc == SQLITE_ERROR ? R::kDamaged : failed(rc);
  return R::kOk;
}

void THashCache::Damaged() {
  // Found damaged while in use: what was gathered is dropped with it, and the file is
  // made afresh for the next scan (or this one's later stores).
  pending_.clear();
  CloseDb();
  RemoveFiles();
  rebuilt_ = true;
  if (OpenOnce() != TOpenResult::kOk) CloseDb();
}

namespace {

// The digests of a row whose stored state (from column `at` on: size, modification
// and status change time, first-block and whole-file digest) is the key's; nothing
// for a row of another state of the file or with fields of the wrong length.
void ReadDigests(sqlite3_stmt* row, int at, const TFileKey& key, TCachedDigests& d) {
  if (sqlite3_column_int64(row, at) != key.size ||
      sqlite3_column_int64(row, at + 1) != key.mtime_ns ||
      sqlite3_column_int64(row, at + 2) != key.ctime_ns) {
    return;  // the file changed since: its entry tells nothing
  }
  if (sqlite3_column_type(row, at + 3) == SQLITE_BLOB && sqlite3_column_bytes(row, at + 3) == 8) {
    std::memcpy(&d.first, sqlite3_column_blob(row, at + 3), 8);
    d.has_first = true;
  }
  if (sqlite3_column_type(row, at + 4) == SQLITE_BLOB &&
      sqlite3_column_bytes(row, at + 4) == static_cast<int>(d.full.size())) {
    std::memcpy(d.full.data(), sqlite3_column_blob(row, at + 4), d.full.size());
    d.has_full = true;
  }
}

// (fs, dev, ino) as the database orders them: as signed 64-bit integers.
std::tuple<int64_t, int64_t, int64_t> RowOrder(const TFileKey& key) {
  return {key.fs, static_cast<int64_t>(key.dev), static_cast<int64_t>(key.ino)};
}

}  // namespace

void THashCache::Lookup(const std::vector<TFileKey>& keys, std::vector<TCachedDigests>& out) {
  out.assign(keys.size(), TCachedDigests());
  std::vector<uint32_t> order;
  order.reserve(keys.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    if (keys[i].valid && keys[i].fs > 0) order.push_back(static_cast<uint32_t>(i));
  }
  // In the table's order, so that neighbouring lookups meet the same pages.
  std::sort(order.begin(), order.end(),
            [&](uint32_t a, uint32_t b) { return RowOrder(keys[a]) < RowOrder(keys[b]); });
  std::lock_guard<std::mutex> lock(mutex_);
  if (db_ == nullptr) return;
  // One read transaction serves every lookup until the next write: a transaction per
  // statement would take and drop the file locks for each file looked up.
  if (!reading_) {
    const int rc = sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return;
    reading_ = true;
  }
  int rc = SQLITE_DONE;
  if (order.size() >= kScanFrom) {
    // Many keys at once: one pass over the table beside the sorted keys costs less
    // than a search for each (opening the database reads every page anyway).
    sqlite3_reset(scan_);
    size_t k = 0;
    while (k < order.size() && (rc = sqlite3_step(scan_)) == SQLITE_ROW) {
      const std::tuple<int64_t, int64_t, int64_t> row{sqlite3_column_int64(scan_, 0),
                                                      sqlite3_column_int64(scan_, 1),
                                                      sqlite3_column_int64(scan_, 2)};
      while (k < order.size() && RowOrder(keys[order[k]]) < row) ++k;
      for (; k < order.size() && RowOrder(keys[order[k]]) == row; ++k) {
        ReadDigests(scan_, 3, keys[order[k]], out[order[k]]);
      }
    }
    if (rc == SQLITE_ROW) rc = SQLITE_DONE;  // every key was found or passed
    sqlite3_reset(scan_);
  } else {
    for (const uint32_t i : order) {
      const TFileKey& key = keys[i];
      sqlite3_reset(select_);
      sqlite3_bind_int64(select_, 1, key.fs);
      sqlite3_bind_int64(select_, 2, static_cast<sqlite3_int64>(key.dev));
      sqlite3_bind_int64(select_, 3, static_cast<sqlite3_int64>(key.ino));
      rc = sqlite3_step(select_);
      if (rc == SQLITE_ROW) {
        ReadDigests(select_, 0, key, out[i]);
        rc = SQLITE_DONE;
      } else if (rc != SQLITE_DONE) {
        break;
      }
    }
    sqlite3_reset(select_);
  }
  if (rc != SQLITE_DONE) {
    // Busy or failing otherwise: every file is read instead.
    out.assign(keys.size(), TCachedDigests());
    if (IsDamage(rc)) Damaged();
  }
}

int64_t THashCache::FileSystemOf(uint64_t dev, const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto known = file_systems_.find(dev);
  if (known != file_systems_.end()) return known->second;
  int64_t fs = 0;
  const std::string identity = db_ != nullptr ? TrustedIdentity(dev, path) : std::string();
  if (!identity.empty()) {
    // Rows carry 63 bits of the identity's SHA-256: two file systems that drew the same
    // number would still each need a file of the same device, inode, size and times to
    // the nanosecond for an entry of one to meet a file of the other.
    TFullDigester digester;
    digester.Update(reinterpret_cast<const unsigned char*>(identity.data()), identity.size());
    const TFullDigest digest = digester.Final();
    uint64_t number = 0;
    std::memcpy(&number, digest.data(), sizeof number);
    fs = static_cast<int64_t>(number >> 1);
    if (fs == 0) fs = 1;
  }
  file_systems_.emplace(dev, fs);
  return fs;
}

void THashCache::Store(const TFileKey& key, const TCachedDigests& digests) {
  if (!key.valid || key.fs <= 0 || (!digests.has_first && !digests.has_full)) return;
  // The times of a file changed a moment before its status was read may not move on a
  // write that follows within the same clock tick.
  if (key.ctime_ns > key.taken_ns - min_age_ns_ || key.mtime_ns > key.taken_ns - min_age_ns_) {
    return;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  if (db_ == nullptr) return;
  pending_.emplace_back(key, digests);
  if (pending_.size() >= kFlushEvery) FlushLocked();
}

void THashCache::Flush() {
  std::lock_guard<std::mutex> lock(mutex_);
  FlushLocked();
}

void THashCache::FlushLocked() {
  if (db_ == nullptr || pending_.empty()) {
    pending_.clear();
    return;
  }
  std::vector<std::pair<TFileKey, TCachedDigests>> batch;
  batch.swap(pending_);
  EndRead();
  int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    if (IsDamage(rc)) Damaged();
    return;  // another program holds the database: these digests are not kept
  }
  for (const auto& [key, d] : batch) {
    sqlite3_reset(upsert_);
    sqlite3_bind_int64(upsert_, 1, key.fs);
    sqlite3_bind_int64(upsert_, 2, static_cast<sqlite3_int64>(key.dev));
    sqlite3_bind_int64(upsert_, 3, static_cast<sqlite3_int64>(key.ino));
    sqlite3_bind_int64(upsert_, 4, key.size);
    sqlite3_bind_int64(upsert_, 5, key.mtime_ns);
    sqlite3_bind_int64(upsert_, 6, key.ctime_ns);
    if (d.has_first) {
      sqlite3_bind_blob(upsert_, 7, &d.first, 8, SQLITE_TRANSIENT);
    } else {
      sqlite3_bind_null(upsert_, 7);
    }
    if (d.has_full) {
      sqlite3_bind_blob(upsert_, 8, d.full.data(), static_cast<int>(d.full.size()),
                        SQLITE_TRANSIENT);
    } else {
      sqlite3_bind_null(upsert_, 8);
    }
    rc = sqlite3_step(upsert_);
    if (rc != SQLITE_DONE) break;
  }
  sqlite3_reset(upsert_);
  if (rc != SQLITE_DONE) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    if (IsDamage(rc)) Damaged();
    return;
  }
  rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    if (IsDamage(rc)) Damaged();
  }
}

}  // namespace twinbane
