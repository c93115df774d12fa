#pragma once

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace twinbane {

// What identifies one state of a file's content on disk: the file (its file system,
// device and inode) and everything that changes when its bytes are written (size,
// modification and status change times to the nanosecond). A write in place that keeps
// the size and even resets the modification time still moves the status change time,
// on the file systems the cache trusts (HashCacheTrustsFileSystem).
struct TFileKey {
  uint64_t dev = 0;
  uint64_t ino = 0;
  int64_t size = 0;
  int64_t mtime_ns = 0;
  int64_t ctime_ns = 0;
  int64_t taken_ns = 0;  // wall clock when the status was read
  // The file system as the cache knows it (THashCache::FileSystemOf); 0 for none: the
  // cache neither answers for nor keeps such a key. A key read from a file's status
  // leaves it 0.
  int64_t fs = 0;
  bool valid = false;

  // The same state of the same file as far as its status tells (fs is the cache's).
  bool SameState(const TFileKey& o) const {
    return valid && o.valid && dev == o.dev && ino == o.ino && size == o.size &&
           mtime_ns == o.mtime_ns && ctime_ns == o.ctime_ns;
  }
};

// The status of a file as the walk read it, kept beside the records for the cache.
struct TWalkKey {
  uint64_t dev;
  uint64_t ino;
  int64_t mtime_ns;
  int64_t ctime_ns;
};

int64_t WallClockNs();

// Whether the cache may speak for the files of a file system of this type (as
// mountinfo names it): only where every write moves the status change time, which no
// program can set back, and where the status is the file system's own, not made up
// by a FUSE program or a server. Anything it does not know is not trusted.
bool HashCacheTrustsFileSystem(std::string_view type);

// The device number as the key holds it (major in the high half, minor in the low).
uint64_t KeyDevice(dev_t dev);

// Status of a path (links followed) or of an open file as a key; false (and an invalid
// key) when it cannot be read.
bool StatFileKey(const char* path, TFileKey& key);
bool FdFileKey(int fd, TFileKey& key);

using TFullDigest = std::array<unsigned char, 32>;  // SHA-256 of the whole file

// Digests of one state of a file. The first-block digest (fast, 64 bits) covers the
// first min(size, kHashCacheFirstBlock) bytes and is only ever used to tell files apart:
// unequal digests prove unequal bytes. Equal content is only ever concluded from equal
// whole-file digests, which are cryptographic, so that no file made to collide can be
// taken for a copy of another.
struct TCachedDigests {
  bool has_first = false;
  bool has_full = false;
  uint64_t first = 0;
  TFullDigest full{};
};

// The first KiB tells nearly every pair of files of one size apart that the first
// 4 KiB tell apart (on /usr, 15,882 files share theirs with another against 15,607),
// at a quarter of the bytes to copy and digest for every file.
constexpr size_t kHashCacheFirstBlock = 1024;
// The first-block digest.
uint64_t FirstBlockDigest(const unsigned char* p, size_t n);
// The same digest as computed where the processor has no AVX2 (for tests).
uint64_t FirstBlockDigestWithoutAvx2(const unsigned char* p, size_t n);
// The first-block digest of an open file of the given size (its status read on the
// open file), read only when the first block is in the page cache already. False when
// it is not (the system starts reading it ahead and nothing waits for the disk), when
// the file system cannot read without waiting, and when the read fails or comes short.
bool CachedFirstBlockDigest(int fd, int64_t size, uint64_t& digest);

// Streaming SHA-256 of a whole file.
class TFullDigester {
 public:
  TFullDigester();
  ~TFullDigester();
  TFullDigester(TFullDigester&& o) noexcept;
  TFullDigester& operator=(TFullDigester&& o) noexcept;
  TFullDigester(const TFullDigester&) = delete;
  TFullDigester& operator=(const TFullDigester&) = delete;
  void Update(const unsigned char* p, size_t n);
  TFullDigest Final();

 private:
  void* ctx_ = nullptr;
};

// Digests of file contents kept between scans in an SQLite database (write-ahead log),
// keyed by TFileKey. An entry is only trusted while the file's key is unchanged, and
// only on a file system the cache trusts, under that file system's identity; an entry
// whose stored fields do not read back as written is ignored. A database that cannot
// be read as one is removed and made afresh; when even that fails the cache stays
// unusable and every lookup misses, so a scan runs as without it. A database, or a
// folder of it, that another user owns or may write, or that is a symbolic link, is
// not opened at all (Refused).
//
// Lookups and stores may come from several threads. Stores are gathered in memory and
// written in one transaction by Flush (and the destructor).
class THashCache {
 public:
  // The default database: $XDG_CACHE_HOME/twinbane/hashes.sqlite (~/.cache when unset).
  static std::string DefaultFile();
  // Files whose status changed less than this long before it was read may still be
  // written within the same tick of the file system's clock, unseen by their times;
  // their digests are not kept.
  static constexpr int64_t kDefaultMinAgeNs = 1'000'000'000;

  explicit THashCache(std::string file, int64_t min_age_ns = kDefaultMinAgeNs);
  ~THashCache();
  THashCache(const THashCache&) = delete;
  THashCache& operator=(const THashCache&) = delete;

  bool Usable() const;
  const std::string& File() const { return file_; }
  // True when the database found at opening was damaged and was made afresh.
  bool Rebuilt() const { return rebuilt_; }
  // True when the database was not opened because it, or its folder, is not this
  // user's alone: another user owns it, others may write it, or it is a symbolic link.
  // Digests others could have written would decide which files are copies, and so
  // which files the user is offered to delete.
  bool Refused() const { return refused_; }

  // The number under which the digests of the files of device `dev` are kept (for
  // TFileKey::fs), decided once per device from the file system holding `path`, a
  // file on it: 0 where the cache does not trust that file system. The number stands
  // for the file system's identity (type, UUID, fsid, mount source, a loop device's
  // image), so that another file system mounted later under the same device number
  // never meets the entries of this one.
  int64_t FileSystemOf(uint64_t dev, const std::string& path);

  // The trusted digests of each key (nothing for an invalid key or a changed file).
  // Cheapest with many keys at once.
  void Lookup(const std::vector<TFileKey>& keys, std::vector<TCachedDigests>& out);
  // Keeps the digests of a key read before the bytes were, unless the file was too
  // fresh then (see kDefaultMinAgeNs).
  void Store(const TFileKey& key, const TCachedDigests& digests);
  void Flush();

 private:
  enum class TOpenResult { kOk, kDamaged, kFailed, kRefused };
  bool Open();
  TOpenResult OpenOnce();
  void CloseDb();
  void EndRead();
  void RemoveFiles();
  void Damaged();
  void FlushLocked();

  std::string file_;
  int64_t min_age_ns_;
  mutable std::mutex mutex_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* select_ = nullptr;
  sqlite3_stmt* scan_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  bool rebuilt_ = false;
  bool refused_ = false;
  bool reading_ = false;                                // a read transaction is open
  std::unordered_map<uint64_t, int64_t> file_systems_;  // by device, see FileSystemOf
  std::vector<std::pair<TFileKey, TCachedDigests>> pending_;
};

}  // namespace twinbane
