#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "engine/dup_file.h"
#include "engine/found_files.h"
#include "engine/hash_cache.h"
#include "engine/scan_control.h"

namespace twinbane {

// Content comparison of two files as a match percentage: the share of equal byte
// positions relative to the larger file (the size difference counts as mismatching
// bytes), aligned at the beginnings or at the ends. A result below the threshold is
// reported as exactly 0; a file that cannot be opened makes every comparison 0.
struct TContentOptions {
  double threshold = 100;
  bool from_end = false;
  bool differ_checked = false;
  int64_t differ_bytes = 0;
};

// Hooks into the content pass for tests and tools; each may be left empty.
struct TContentHooks {
  // Called on the scanning thread with the number of a set of equal-size files read as
  // a whole (counted from 0 in list order) when the pass first needs it, before it
  // waits for it or reads it.
  std::function<void(size_t)> set_needed;
  // How long before its status was read a file must have last changed for its digests
  // to be kept in the hash cache (-1: the cache's own margin).
  int64_t cache_min_age_ns = -1;
  // Called while the first blocks of all sets are read ahead of their classification:
  // once with 0 on the scanning thread before the first file is opened, then after
  // every run of files with the number of files read so far, on the thread that read
  // the run.
  std::function<void(size_t)> swept;
  // Threads reading the first blocks, the scanning thread included (0: the pass's own
  // number).
  int sweep_threads = 0;
  // Whether the walk may read the first blocks of the files it lists (those in the
  // page cache), which the sweep then leaves out.
  bool first_blocks_in_walk = true;
};

// Called about once a second during long comparisons: leader name and size, the share
// of the leader done (0..1) and the bytes compared since the last call.
using TContentProgress =
    std::function<void(const std::string& name, int64_t size, double done, int64_t bytes)>;

// Compares pairs, reading both files in large blocks.
class TContentComparer {
 public:
  TContentComparer(const TContentOptions& options, TScanControl& control, TContentProgress progress,
                   std::function<double()> clock);

  // The percentage of a pair (leader first). Files of equal size that both carry a
  // class from TContentClassifier are answered from their classes where that is exact
  // (a single differing byte fails the threshold); pass -1 otherwise.
  double CompareContent(const TDupFile& leader, const TDupFile& candidate, int64_t leader_class,
                        int64_t candidate_class);

  // Byte pairs compared so far (for the speed figure).
  int64_t BytesCompared() const { return bytes_compared_; }

  // The largest number of mismatching bytes out of u that still reaches the threshold,
  // -1 when none does.
  static int64_t AllowedMismatches(int64_t u, double threshold);
  // (1 - mismatches / u) * 100.
  static double Percent(int64_t mismatches, int64_t u) {
    return (1.0 - static_cast<double>(mismatches) / static_cast<double>(u)) * 100.0;
  }

 private:
  double ComparePair(const TDupFile& x, const TDupFile& y, int64_t u, int64_t v, int64_t allowed,
                     const TDupFile& leader);
  void MaybeReport(const TDupFile& leader, double done, int64_t bytes);

  TContentOptions options_;
  TScanControl& control_;
  TContentProgress progress_;
  std::function<double()> clock_;
  int64_t bytes_compared_ = 0;
  int64_t allowed_for_ = -1;  // the size whose allowed mismatches are cached
  int64_t allowed_ = -1;
  double last_report_ = 0;
  int64_t bytes_since_report_ = 0;
  std::vector<unsigned char> buf_a_, buf_b_;
};

// Sorts the files of the content pass into classes of identical content before the
// pairs are compared, so that every file is read at most once however many pairs it
// takes part in. It works where one differing byte already fails a pair of equal size
// (the threshold is above 100 - 100 / size). Each group's files of one size (a set)
// are read side by side in growing blocks and split wherever their blocks differ; a
// file that stays alone needs no further reading. The pass asks for the sets in list
// order, just before it splits their records, so a stop keeps every group decided
// before it; a helper thread works ahead through the later sets meanwhile.
class TContentClassifier {
 public:
  // With a cache, files whose digests it holds for their present state are sorted
  // without reading them, and the digests of the files read are kept in it. The
  // classes only decide pairs that must be equal in every byte, so a cache may only be
  // given for a threshold of 100 % and a comparison from the beginning.
  TContentClassifier(const TContentOptions& options, TScanControl& control,
                     TContentHooks hooks = {}, THashCache* cache = nullptr);
  ~TContentClassifier();

  // Finds the sets in the current groups (equal ids, contiguous, each already sorted
  // by size) and starts the helper thread (with the given nice priority applied) when
  // asked. From then on the records of a set stay where they are until the set is
  // classified: the helper reads their paths.
  void Plan(const TFoundFiles& files, const std::vector<int64_t>& ids);
  // Reads the first block of every file of every set whose first-block digest the
  // cache does not hold, in the order the walk found them (each folder opened once,
  // each file relative to it), with several threads at the given priority. A set whose
  // files all have a first-block digest then needs no reading but for the files that
  // share one. Returns false when the scan was stopped first; nothing is decided then.
  bool Sweep(uint8_t priority, const TContentProgress& progress,
             const std::function<double()>& clock);
  void StartHelper(uint8_t priority);
  // The first-block digests the walk read (by TDupFile::Seq, where known[Seq]): the
  // sweep leaves those files out. Sweep takes them and frees them before it reads.
  void SetWalkDigests(std::vector<uint64_t> digests, std::vector<bool> known) {
    walk_digests_ = std::move(digests);
    walk_digest_known_ = std::move(known);
  }
  // The files' status as the walk read it (by TDupFile::Seq), at or after taken_ns,
  // for the cache; without it each file's status is read when its set is.
  void SetWalkKeys(const std::vector<TWalkKey>* keys, int64_t taken_ns) {
    walk_keys_ = keys;
    walk_taken_ns_ = taken_ns;
  }

  // Waits until every set that begins at or before `position` is classified,
  // classifying sets in this thread while the helper is busy elsewhere. Returns false
  // when the scan was stopped first. progress is reported from this thread only.
  bool EnsureThrough(int64_t position, const TContentProgress& progress,
                     const std::function<double()>& clock);

  // Class of every record by position (-1: none); the pass moves it with the records.
  std::vector<int64_t>& ClassOf() { return class_of_; }

  // Stops and joins the helper.
  void Finish();
  int64_t BytesCompared() const { return bytes_compared_.load(); }

 private:
  struct TBucket {
    int64_t size;
    size_t first;  // its positions in bucket_positions_, as many as it has members
    size_t count;
  };
  std::span<const int64_t> Positions(const TBucket& bucket) const {
    return {bucket_positions_.data() + bucket.first, bucket.count};
  }
  std::span<const int64_t> Positions(size_t bucket) const { return Positions(buckets_[bucket]); }
  // Block memory and scratch of one thread.
  struct TBuffers {
    std::unique_ptr<unsigned char[]> blocks;
    size_t capacity = 0;
    std::vector<uint64_t> hashes;
    std::vector<size_t> order;
    std::vector<unsigned char> first_block;
    std::vector<unsigned char> rest;
    std::vector<std::pair<uint64_t, size_t>> digests;  // (first-block digest, member)
  };
  // Without a cache: when the sweep read every member of the set and their first
  // blocks all differ, gives each member a class of its own (in the order of their
  // digests, as Classify does) and returns true; otherwise changes nothing.
  bool ClassifyDistinctSwept(size_t bucket, TBuffers& buffers);
  // Reads a file from `from` to its end into the digest; false on a short read or a
  // stop.
  bool FinishDigest(const std::string& path, int64_t size, int64_t from, TFullDigester& digester,
                    TBuffers& buffers);
  // False when a stop cut it short; the set's classes are then incomplete.
  bool Classify(size_t bucket, const TContentProgress* progress,
                const std::function<double()>* clock, TBuffers& buffers);
  // Takes the next set nobody has taken, when it lies before limit and its files are
  // no larger than max_size.
  bool TakeBucket(size_t limit, size_t& bucket,
                  int64_t max_size = std::numeric_limits<int64_t>::max());
  // The largest set of large files nobody has taken (largest_first_).
  bool TakeLargestBucket(size_t& bucket);
  void HelperLoop();
  // One thread's share of the sweep: runs of files taken in turn until none is left.
  // The scanning thread passes its progress and clock.
  void SweepRuns(const TContentProgress* progress, const std::function<double()>* clock);

  TContentOptions options_;
  THashCache* const cache_;
  const std::vector<TWalkKey>* walk_keys_ = nullptr;
  int64_t walk_taken_ns_ = 0;
  std::vector<uint64_t> walk_digests_;
  std::vector<bool> walk_digest_known_;
  // The members of all sets are counted through in list order, as bucket_positions_
  // holds them: a set's first member is its `first`. With the walk's keys, what the
  // cache holds for every set's files is looked up at once when the sets are planned:
  // preloaded_[set.first + member].
  std::vector<TCachedDigests> preloaded_;
  // With the cache and the walk's keys: each device's file system as the cache knows it
  // (THashCache::FileSystemOf, 0 where it does not trust it), sorted by device.
  std::vector<std::pair<uint64_t, int64_t>> device_fs_;
  // What the sweep read of each member: its first-block digest and kSwept* flags.
  std::vector<uint64_t> swept_digest_;
  std::vector<uint8_t> swept_flags_;
  // The members the sweep reads, in the walk's order, as position << 32 | member, and
  // the next run to take.
  std::vector<uint64_t> sweep_order_;
  std::atomic<size_t> next_run_{0};
  std::atomic<size_t> swept_count_{0};
  std::atomic<int64_t> swept_bytes_{0};
  bool swept_ = false;
  TFileKey WalkKey(const TFoundFile& file) const;
  TScanControl& control_;
  const TFoundFiles* files_ = nullptr;
  std::vector<int64_t> class_of_;
  std::vector<TBucket> buckets_;
  std::vector<int64_t> bucket_positions_;  // every set's positions, one set after the other
  size_t ensured_ = 0;  // sets before this one are classified (scanning thread's view)
  const TContentHooks hooks_;
  std::unique_ptr<std::atomic<uint8_t>[]> state_;  // 0 waiting, 1 taken, 2 done, 3 failed
  std::atomic<size_t> next_bucket_{0};
  std::vector<size_t> largest_first_;  // sets of large files, most bytes first
  std::atomic<size_t> next_largest_{0};
  std::atomic<int64_t> next_class_{0};
  std::atomic<int64_t> bytes_compared_{0};
  std::atomic<bool> finish_{false};
  std::mutex mutex_;
  std::condition_variable done_cv_;
  std::thread helper_;
  TBuffers buffers_;  // the scanning thread's
};

// Number of positions where two byte ranges differ.
int64_t CountMismatches(const unsigned char* a, const unsigned char* b, size_t n);

}  // namespace twinbane
