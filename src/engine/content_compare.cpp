#include "engine/content_compare.h"

#include "engine/scan_thread.h"
#include "platform/plain_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace twinbane {

namespace {

constexpr size_t kPairBlock = 256 * 1024;
// The first block is the one the hash cache and the walk take their digests of.
constexpr size_t kFirstBlock = kHashCacheFirstBlock;
// The largest files the scanning thread classifies ahead of its turn while it waits
// for the helper.
constexpr int64_t kAheadMaxFileSize = int64_t{1} << 20;
constexpr size_t kSmallestBlock = 64;
// Sets of files from this size on are read by the helper largest first.
constexpr int64_t kLargestFirstFrom = int64_t{1} << 20;
// Blocks of large files stop growing at this: past a quarter megabyte a larger read
// saves little system time, while every byte of the blocks of both threads counts
// in the scan's peak memory (the largest files come last, when the records are
// all there).
constexpr size_t kLargestBlock = 256 * 1024;
constexpr size_t kClassMemoryBudget = 1024 * 1024;
// Files up to this size are read in one or two calls; asking for read-ahead costs a
// system call that does not pay off for them.
constexpr int64_t kAdviseFrom = 1024 * 1024;
constexpr int kMaxKeptOpen = 256;
// Hard links of one file hold the same bytes: from this size on, the files a set has to
// read are asked whether they are links of each other (one status call on the open
// file, against reading it), and only one of each file's links is read.
constexpr int64_t kLinkCheckFrom = 64 * 1024;
// A file that parts from the others of its size after its first block is read on to
// its end for the hash cache only when that is no more than this: a large file is
// cheaper to tell apart again by its first differing block in the next scan.
constexpr int64_t kFinishDigestMax = 8 * 1024 * 1024;

// The sweep over the first blocks: threads, files a thread takes at a time (consecutive
// in the walk's order, so mostly of one folder), and what it learnt of each file. On a
// cold /usr/share, 16 threads read the first blocks in 0.66 s, 8 in 0.86 s, 4 in 1.4 s,
// 32 no faster than 16; warm, 16 threads cost no more time than one.
constexpr int kSweepThreads = 16;
constexpr size_t kSweepRun = 64;
constexpr uint8_t kSweptRead = 1;    // the sweep came to the file
constexpr uint8_t kSweptFailed = 2;  // it could not be opened: it matches nothing
constexpr uint8_t kSweptShort = 4;   // it ended before its size: the digest is no cache's
constexpr uint8_t kSweptSteady = 8;  // its status after the read was the walk's

inline uint64_t HashBlock(const unsigned char* p, size_t n) { return FirstBlockDigest(p, n); }

// The folder and the name of a record's file as the sweep opens them; the sweep reads
// records' paths nowhere else.
struct TPathParts {
  std::string_view folder;
  std::string_view name;
};
TPathParts PathPartsOf(const TFoundFiles& files, int64_t pos) {
  const TFoundFile& f = files[static_cast<size_t>(pos)];
  // The folder keeps its trailing "/", which opens it just as well; a bare name lies
  // in the current folder.
  const std::string_view folder = files.FolderOf(f);
  return {folder.empty() ? std::string_view(".") : folder, files.NameOf(f)};
}

// Reads len bytes from offset on, going on after interrupted and short reads; what the
// end of the file or an error leaves out reads as zeros. Returns the bytes the file gave.
size_t ReadOrZeros(int fd, int64_t offset, unsigned char* out, size_t len) {
  size_t done = 0;
  while (done < len) {
    const ssize_t n = PlainPread(fd, out + done, len - done, offset + static_cast<int64_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  if (done < len) std::memset(out + done, 0, len - done);
  return done;
}

// A file read in blocks at given offsets. Past the end of the file, and after a read
// error, every byte reads as zero, as a byte reader that stops at its first short
// read would give them.
class TBlockFile {
 public:
  TBlockFile() = default;
  TBlockFile(const std::string& path, int64_t size) { Open(path, size); }
  ~TBlockFile() { Close(); }
  TBlockFile(const TBlockFile&) = delete;
  TBlockFile& operator=(const TBlockFile&) = delete;
  TBlockFile(TBlockFile&& o) noexcept : fd_(o.fd_), ended_(o.ended_) { o.fd_ = -1; }
  TBlockFile& operator=(TBlockFile&&) = delete;
  // Opening again starts afresh: the bytes read as they are now.
  void Open(const std::string& path, int64_t size) {
    Close();
    ended_ = false;
    fd_ = PlainOpenAt(AT_FDCWD, path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ >= 0 && size >= kAdviseFrom) ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
  }
  bool ok() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  // A read came short (the file shrank) or failed: the zeros given for it are no bytes
  // of the file.
  bool ended() const { return ended_; }
  void Close() {
    if (fd_ >= 0) PlainClose(fd_);
    fd_ = -1;
  }

  void ReadAt(int64_t offset, unsigned char* out, size_t len) {
    if (ended_) {
      std::memset(out, 0, len);
      return;
    }
    if (ReadOrZeros(fd_, offset, out, len) < len) ended_ = true;
  }

 private:
  int fd_ = -1;
  bool ended_ = false;
};

template <typename TBlockOf>
bool AllBlocksEqual(size_t count, TBlockOf&& block_of, size_t len) {
  for (size_t r = 1; r < count; ++r) {
    if (std::memcmp(block_of(0), block_of(r), len) != 0) return false;
  }
  return true;
}

}  // namespace

int64_t CountMismatches(const unsigned char* a, const unsigned char* b, size_t n) {
  int64_t count = 0;
  size_t i = 0;
#if defined(__SSE2__)
  for (; i + 64 <= n; i += 64) {
    if (std::memcmp(a + i, b + i, 64) == 0) continue;
    for (size_t k = 0; k < 64; k += 16) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i + k));
      const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i + k));
      const unsigned eq = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y)));
      count += 16 - __builtin_popcount(eq);
    }
  }
#endif
  for (; i < n; ++i) count += a[i] != b[i];
  return count;
}

TContentComparer::TContentComparer(const TContentOptions& options, TScanControl& control,
                                   TContentProgress progress, std::function<double()> clock)
    : options_(options),
      control_(control),
      progress_(std::move(progress)),
      clock_(std::move(clock)) {
  last_report_ = clock_ ? clock_() : 0;
}

int64_t TContentComparer::AllowedMismatches(int64_t u, double threshold) {
  if (u <= 0) return -1;
  if (Percent(0, u) < threshold) return -1;
  // Percent is monotonic in the mismatch count, so the limit is found by bisection on
  // the very expression the comparison tests.
  int64_t lo = 0, hi = u;
  while (lo < hi) {
    const int64_t mid = lo + (hi - lo + 1) / 2;
    if (Percent(mid, u) < threshold) {
      hi = mid - 1;
    } else {
      lo = mid;
    }
  }
  return lo;
}

void TContentComparer::MaybeReport(const TDupFile& leader, double done, int64_t bytes) {
  bytes_since_report_ += bytes;
  if (!progress_ || !clock_) return;
  const double now = clock_();
  if (now - last_report_ <= 1.0) return;
  progress_(leader.Name, leader.Size, done, bytes_since_report_);
  last_report_ = now;
  bytes_since_report_ = 0;
}

// ---------------------------------------------------------------------------------

TContentClassifier::TContentClassifier(const TContentOptions& options, TScanControl& control,
                                       TContentHooks hooks, THashCache* cache)
    : options_(options), cache_(cache), control_(control), hooks_(std::move(hooks)) {}

TContentClassifier::~TContentClassifier() { Finish(); }

void TContentClassifier::Plan(const TFoundFiles& files, const std::vector<int64_t>& ids) {
  files_ = &files;
  class_of_.assign(files.size(), -1);
  buckets_.clear();
  bucket_positions_.clear();
  ensured_ = 0;
  // Pairs over the size-difference limit are never compared; with a negative limit no
  // pair is.
  if (options_.differ_checked && options_.differ_bytes < 0) return;
  const int64_t count = static_cast<int64_t>(files.size());
  std::vector<std::pair<int64_t, int64_t>> by_size;  // size, position
  int64_t i = 0;
  while (i < count) {
    int64_t e = i;
    while (e + 1 < count && ids[e + 1] == ids[i]) ++e;
    if (e > i) {
      by_size.clear();
      for (int64_t p = i; p <= e; ++p) by_size.emplace_back(files[p].Size, p);
      std::sort(by_size.begin(), by_size.end());
      for (size_t a = 0; a < by_size.size();) {
        size_t b = a;
        while (b + 1 < by_size.size() && by_size[b + 1].first == by_size[a].first) ++b;
        const int64_t size = by_size[a].first;
        if (b > a && size > 0 &&
            TContentComparer::AllowedMismatches(size, options_.threshold) == 0) {
          buckets_.push_back({size, bucket_positions_.size(), b - a + 1});
          for (size_t k = a; k <= b; ++k) bucket_positions_.push_back(by_size[k].second);
        }
        a = b + 1;
      }
    }
    i = e + 1;
  }
  preloaded_.clear();
  device_fs_.clear();
  const size_t members = bucket_positions_.size();
  if (cache_ && walk_keys_) {
    // Each device's file system is decided once, through the first file met on it.
    uint64_t last_dev = 0;
    bool any = false;
    for (const TBucket& bucket : buckets_) {
      for (const int64_t p : Positions(bucket)) {
        const uint64_t dev = (*walk_keys_)[files[p].Seq].dev;
        if (any && dev == last_dev) continue;
        any = true;
        last_dev = dev;
        const auto at = std::lower_bound(
            device_fs_.begin(), device_fs_.end(),
            std::pair<uint64_t, int64_t>{dev, std::numeric_limits<int64_t>::min()});
        if (at != device_fs_.end() && at->first == dev) continue;
        device_fs_.insert(at, {dev, cache_->FileSystemOf(dev, files.Path(p))});
      }
    }
    std::vector<TFileKey> keys;
    keys.reserve(members);
    for (const TBucket& bucket : buckets_) {
      for (const int64_t p : Positions(bucket)) keys.push_back(WalkKey(files[p]));
    }
    cache_->Lookup(keys, preloaded_);
  }
  swept_ = false;
  std::vector<uint64_t>().swap(swept_digest_);
  std::vector<uint8_t>().swap(swept_flags_);
  state_ = std::make_unique<std::atomic<uint8_t>[]>(buckets_.size());
  for (size_t b = 0; b < buckets_.size(); ++b) state_[b] = 0;
  next_bucket_ = 0;
  // The helper reads the sets of large files first, the largest (in bytes to read) at
  // the head: taken in list order, the last of them would leave one thread reading
  // alone at the end of the pass.
  largest_first_.clear();
  for (size_t b = 0; b < buckets_.size(); ++b) {
    if (buckets_[b].size >= kLargestFirstFrom) largest_first_.push_back(b);
  }
  auto bytes = [this](size_t b) {
    return static_cast<double>(buckets_[b].size) * static_cast<double>(buckets_[b].count);
  };
  std::stable_sort(largest_first_.begin(), largest_first_.end(),
                   [&](size_t a, size_t b) { return bytes(a) > bytes(b); });
  next_largest_ = 0;
}

bool TContentClassifier::TakeBucket(size_t limit, size_t& bucket, int64_t max_size) {
  size_t n = next_bucket_.load();
  while (n < limit) {
    // A set taken out of turn (largest first) is passed over.
    if (state_[n].load() == 0 && buckets_[n].size > max_size) return false;
    if (!next_bucket_.compare_exchange_weak(n, n + 1)) continue;
    uint8_t waiting = 0;
    if (state_[n].compare_exchange_strong(waiting, 1)) {
      bucket = n;
      return true;
    }
    ++n;
  }
  return false;
}

bool TContentClassifier::TakeLargestBucket(size_t& bucket) {
  for (size_t i = next_largest_++; i < largest_first_.size(); i = next_largest_++) {
    uint8_t waiting = 0;
    if (state_[largest_first_[i]].compare_exchange_strong(waiting, 1)) {
      bucket = largest_first_[i];
      return true;
    }
  }
  return false;
}

void TContentClassifier::HelperLoop() {
  TBuffers buffers;
  size_t b = 0;
  while (!finish_ && !control_.StopRequested() &&
         (TakeLargestBucket(b) || TakeBucket(buckets_.size(), b))) {
    uint8_t result = 2;
    try {
      // Cut short only by a stop, which also ends this loop.
      if (!Classify(b, nullptr, nullptr, buffers)) result = 3;
    } catch (...) {
      result = 3;  // left to the scanning thread, which reports what goes wrong
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      state_[b] = result;
    }
    done_cv_.notify_all();
    if (result == 3) return;
  }
}

bool TContentClassifier::Sweep(uint8_t priority, const TContentProgress& progress,
                               const std::function<double()>& clock) {
  swept_ = false;
  // Taken here, so that they are given back on every way out.
  std::vector<uint64_t> walk_digests = std::move(walk_digests_);
  std::vector<bool> walk_known = std::move(walk_digest_known_);
  if (buckets_.empty()) return !control_.StopRequested();
  // With a cache but without the walk's status of the files, the status is read when a
  // set is classified, after the sweep would have read the bytes: a digest could then
  // be kept for a state the bytes were not read in. Such scans read their sets whole.
  if (cache_ && walk_keys_ == nullptr) return true;
  const TFoundFiles& files = *files_;
  const size_t members = bucket_positions_.size();
  if (members > std::numeric_limits<uint32_t>::max()) return true;

  // The members to read, by their place in the walk: (Seq, member) pairs sorted, then
  // each made (position, member) with the positions noted meanwhile in the digests'
  // memory, which is filled only afterwards.
  if (files.size() > std::numeric_limits<uint32_t>::max()) return true;
  swept_digest_.assign(members, 0);
  swept_flags_.assign(members, 0);
  sweep_order_.resize(members);
  size_t count = 0;
  int64_t walk_bytes = 0;
  for (size_t set = 0; set < buckets_.size(); ++set) {
    const std::span<const int64_t> positions = Positions(set);
    for (size_t m = 0; m < positions.size(); ++m) {
      const size_t member = buckets_[set].first + m;
      if (!preloaded_.empty() && preloaded_[member].has_first) continue;
      const auto pos = static_cast<size_t>(positions[m]);
      const uint32_t seq = files[pos].Seq;
      if (seq < walk_known.size() && walk_known[seq]) {
        // Read by the walk, in the state it listed the file in.
        swept_digest_[member] = walk_digests[seq];
        swept_flags_[member] = kSweptRead;
        walk_bytes += std::min<int64_t>(kFirstBlock, buckets_[set].size);
        continue;
      }
      swept_digest_[member] = pos;
      sweep_order_[count++] = (static_cast<uint64_t>(seq) << 32) | member;
    }
  }
  std::vector<uint64_t>().swap(walk_digests);
  std::vector<bool>().swap(walk_known);
  bytes_compared_ += walk_bytes;
  sweep_order_.resize(count);
  std::sort(sweep_order_.begin(), sweep_order_.end());
  for (uint64_t& item : sweep_order_) {
    const uint64_t member = item & 0xFFFFFFFFu;
    item = (swept_digest_[member] << 32) | member;
    swept_digest_[member] = 0;
  }
  next_run_ = 0;
  swept_count_ = 0;
  swept_bytes_ = 0;
  swept_ = true;
  if (hooks_.swept) hooks_.swept(0);

  // Warm, the reads cost the same CPU time on one thread or on many; cold, many reads
  // in flight let the disk serve them in its own order.
  const size_t wanted =
      static_cast<size_t>(hooks_.sweep_threads > 0 ? hooks_.sweep_threads : kSweepThreads);
  const size_t threads = std::max<size_t>(1, std::min(wanted, (count + kSweepRun - 1) / kSweepRun));
  std::vector<std::thread> others;
  others.reserve(threads - 1);
  std::exception_ptr failure;
  try {
    for (size_t t = 1; t < threads; ++t) {
      others.emplace_back([this, priority] {
        ApplyThreadPriority(0, priority);
        // It only opens and closes files of its own (see UsePrivateFileTable).
        UsePrivateFileTable();
        UsePrivateCredentials();
        try {
          SweepRuns(nullptr, nullptr);
        } catch (...) {
          // A file this thread did not come to is read when its set is classified.
        }
      });
    }
    SweepRuns(&progress, &clock);
  } catch (...) {
    failure = std::current_exception();
  }
  for (std::thread& t : others) t.join();
  std::vector<uint64_t>().swap(sweep_order_);
  if (failure) std::rethrow_exception(failure);
  return !control_.StopRequested();
}

void TContentClassifier::SweepRuns(const TContentProgress* progress,
                                   const std::function<double()>* clock) {
  const TFoundFiles& files = *files_;
  const size_t count = sweep_order_.size();
  const bool report = progress != nullptr && *progress && clock != nullptr && *clock;
  double last_report = report ? (*clock)() : 0;
  int64_t reported_bytes = 0;
  std::string folder, name, path;
  int dir = -1;
  bool have_folder = false;
  struct TCloseDir {
    int& fd;
    ~TCloseDir() {
      if (fd >= 0) PlainClose(fd);
    }
  } close_dir{dir};
  // A run's files are kept open and closed together: with a table of its own (the
  // extra threads) the numbers the thread gets are mostly consecutive, and a range
  // takes one system call.
  TFilesToClose run_files;
  unsigned char block[kFirstBlock];
  for (;;) {
    const size_t begin = next_run_.fetch_add(kSweepRun);
    if (begin >= count) return;
    const size_t end = std::min(count, begin + kSweepRun);
    int64_t bytes = 0;
    int64_t size = 0;
    TPathParts parts;
    // The run's records lie scattered over the list (it is sorted by size, the run is
    // in the walk's order): they are looked up together first, so that the memory
    // waits overlap rather than come one after another between the system calls.
    for (size_t i = begin; i < end; ++i) __builtin_prefetch(&files[sweep_order_[i] >> 32]);
    int64_t run_pos[kSweepRun];
    int64_t run_size[kSweepRun];
    for (size_t i = begin; i < end; ++i) {
      run_pos[i - begin] = static_cast<int64_t>(sweep_order_[i] >> 32);
      run_size[i - begin] = files[static_cast<size_t>(run_pos[i - begin])].Size;
    }
    for (size_t i = begin; i < end; ++i) {
      const TPathParts p = PathPartsOf(files, run_pos[i - begin]);
      __builtin_prefetch(p.name.data());
    }
    for (size_t i = begin; i < end; ++i) {
      if (control_.Stopped()) return;
      const auto member = static_cast<uint32_t>(sweep_order_[i]);
      const int64_t pos = run_pos[i - begin];
      size = run_size[i - begin];
      parts = PathPartsOf(files, pos);
      // Files of one folder come one after the other: the folder is looked up once, and
      // each file by its name in it, as opening it by its whole path would find it.
      if (!have_folder || parts.folder != folder) {
        if (dir >= 0) PlainClose(dir);
        folder.assign(parts.folder);
        dir = PlainOpenAt(AT_FDCWD, folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        have_folder = true;
      }
      int fd;
      if (dir >= 0 && !parts.name.empty()) {
        name.assign(parts.name);
        fd = PlainOpenAt(dir, name.c_str(), O_RDONLY | O_CLOEXEC);
      } else {
        files.PathInto(static_cast<size_t>(pos), path);
        fd = PlainOpenAt(AT_FDCWD, path.c_str(), O_RDONLY | O_CLOEXEC);
      }
      if (fd < 0 && (errno == EMFILE || errno == ENFILE || errno == ENOMEM)) {
        // Out of descriptors or memory says nothing of the file: its set reads it.
        continue;
      }
      uint8_t flags = kSweptRead;
      if (fd < 0) {
        flags |= kSweptFailed;
      } else {
        const size_t len = std::min<size_t>(kFirstBlock, static_cast<size_t>(size));
        // As the sets' reader gives them: what is missing reads as zeros.
        if (ReadOrZeros(fd, 0, block, len) < len) flags |= kSweptShort;
        swept_digest_[member] = FirstBlockDigest(block, len);
        TFileKey now;
        if (cache_ && FdFileKey(fd, now) &&
            now.SameState(WalkKey(files[static_cast<size_t>(pos)]))) {
          flags |= kSweptSteady;
        }
        run_files.Add(fd);
        bytes += static_cast<int64_t>(len);
      }
      swept_flags_[member] = flags;
    }
    run_files.CloseAll();
    const int64_t total_bytes = swept_bytes_ += bytes;
    bytes_compared_ += bytes;
    const size_t done = swept_count_ += end - begin;
    if (hooks_.swept) hooks_.swept(done);
    if (report) {
      const double now = (*clock)();
      if (now - last_report > 1.0) {
        (*progress)(std::string(parts.name), size,
                    static_cast<double>(done) / static_cast<double>(count),
                    total_bytes - reported_bytes);
        last_report = now;
        reported_bytes = total_bytes;
      }
    }
  }
}

void TContentClassifier::StartHelper(uint8_t priority) {
  if (buckets_.size() < 2) return;
  finish_ = false;
  helper_ = std::thread([this, priority] {
    ApplyThreadPriority(0, priority);
    // Without the hash cache it only opens and closes files of its own (see
    // UsePrivateFileTable); with it, it may open the cache's files.
    if (cache_ == nullptr) UsePrivateFileTable();
    UsePrivateCredentials();
    HelperLoop();
  });
}

void TContentClassifier::Finish() {
  finish_ = true;
  if (helper_.joinable()) helper_.join();
  buffers_ = TBuffers();
}

bool TContentClassifier::EnsureThrough(int64_t position, const TContentProgress& progress,
                                       const std::function<double()>& clock) {
  // Sets are planned in list order, so those that begin at or before the position are
  // the next ones from the cursor on.
  size_t hooked = ensured_;
  while (ensured_ < buckets_.size() && Positions(ensured_).front() <= position) {
    const size_t b = ensured_;
    if (hooks_.set_needed && hooked == b) {
      hooks_.set_needed(b);
      ++hooked;
    }
    if (control_.Stopped()) return false;
    const uint8_t s = state_[b].load();
    if (s == 2) {
      ++ensured_;
      continue;
    }
    size_t mine = 0;
    if ((s == 0 && TakeBucket(b + 1, mine)) || s == 3) {
      if (s == 3) mine = b;
      if (!Classify(mine, &progress, &clock, buffers_)) return false;
      state_[mine] = 2;
      continue;
    }
    // The helper holds this set: rather than wait, classify the next set nobody has
    // taken yet, so that both threads keep reading; but only a set of small files. A
    // set of large files taken here would hold up the groups of this set (the helper
    // may be done with it in a moment) for as long as those files take to read, with
    // no progress shown and nothing decided for a stop to keep.
    size_t ahead = 0;
    if (TakeBucket(buckets_.size(), ahead, kAheadMaxFileSize)) {
      const bool wanted = Positions(ahead).front() <= position;
      uint8_t result = 2;
      try {
        if (!Classify(ahead, wanted ? &progress : nullptr, wanted ? &clock : nullptr, buffers_)) {
          return false;
        }
      } catch (...) {
        result = 3;  // classified again when the pass comes to it
      }
      {
        std::lock_guard<std::mutex> lock(mutex_);
        state_[ahead] = result;
      }
      continue;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    done_cv_.wait_for(lock, std::chrono::milliseconds(20), [&] { return state_[b].load() >= 2; });
  }
  return !control_.StopRequested();
}

TFileKey TContentClassifier::WalkKey(const TFoundFile& file) const {
  const TWalkKey& w = (*walk_keys_)[file.Seq];
  TFileKey k;
  k.dev = w.dev;
  k.ino = w.ino;
  k.size = file.Size;
  k.mtime_ns = w.mtime_ns;
  k.ctime_ns = w.ctime_ns;
  k.taken_ns = walk_taken_ns_;
  const auto at =
      std::lower_bound(device_fs_.begin(), device_fs_.end(),
                       std::pair<uint64_t, int64_t>{w.dev, std::numeric_limits<int64_t>::min()});
  if (at != device_fs_.end() && at->first == w.dev) k.fs = at->second;
  // A file the cache does not vouch for is read and compared as without the cache.
  k.valid = k.fs > 0;
  return k;
}

bool TContentClassifier::FinishDigest(const std::string& path, int64_t size, int64_t from,
                                      TFullDigester& digester, TBuffers& buffers) {
  TBlockFile file(path, size);
  if (!file.ok()) return false;
  buffers.rest.resize(kPairBlock);
  for (int64_t off = from; off < size;) {
    if (control_.Stopped()) return false;
    const size_t len = static_cast<size_t>(std::min<int64_t>(kPairBlock, size - off));
    file.ReadAt(off, buffers.rest.data(), len);
    if (file.ended()) return false;
    digester.Update(buffers.rest.data(), len);
    off += static_cast<int64_t>(len);
  }
  return true;
}

bool TContentClassifier::ClassifyDistinctSwept(size_t bucket, TBuffers& buffers) {
  if (cache_ != nullptr || !swept_) return false;
  const TBucket& bk = buckets_[bucket];
  const size_t at = bk.first;
  auto& digests = buffers.digests;
  digests.clear();
  const std::span<const int64_t> positions = Positions(bk);
  for (size_t m = 0; m < positions.size(); ++m) {
    if ((swept_flags_[at + m] & (kSweptRead | kSweptFailed)) != kSweptRead) return false;
    digests.emplace_back(swept_digest_[at + m], m);
  }
  std::sort(digests.begin(), digests.end());
  for (size_t k = 1; k < digests.size(); ++k) {
    if (digests[k].first == digests[k - 1].first) return false;
  }
  int64_t id = next_class_.fetch_add(static_cast<int64_t>(digests.size()));
  for (const auto& [digest, m] : digests) {
    class_of_[static_cast<size_t>(positions[m])] = id++;
  }
  return true;
}

bool TContentClassifier::Classify(size_t bucket, const TContentProgress* progress,
                                  const std::function<double()>* clock, TBuffers& buffers) {
  // Most sets fall apart at their first blocks, which the sweep has read already.
  if (ClassifyDistinctSwept(bucket, buffers)) return true;
  const TFoundFiles& files = *files_;
  const TBucket& bk = buckets_[bucket];
  const int64_t size = bk.size;
  struct TMember {
    int64_t pos;
    TBlockFile file;
    bool held = false;  // opened (and counted) until closed again
    bool failed = false;
    // With the cache: the file's state before it was read, what the cache knew of
    // it, and what was learnt from reading it.
    TFileKey key;
    TCachedDigests known;
    TCachedDigests learnt;
    std::unique_ptr<TFullDigester> digester;
    bool short_read = false;
    // Its first block was read by the sweep in the state the walk saw, and it was not
    // opened again since.
    bool steady_unopened = false;
  };
  const std::span<const int64_t> positions = Positions(bk);
  std::vector<TMember> members(positions.size());
  for (size_t m = 0; m < members.size(); ++m) members[m].pos = positions[m];
  int open_count = 0;
  // No set has more classes than members: its ids are drawn at once, and the bytes it
  // compares are counted once, so that the threads classifying side by side do not
  // hand the shared counters' memory back and forth for every file.
  int64_t next_id = next_class_.fetch_add(static_cast<int64_t>(members.size()));
  int64_t compared = 0;
  struct TCountOnExit {
    std::atomic<int64_t>& total;
    int64_t& bytes;
    ~TCountOnExit() { total += bytes; }
  } count_on_exit{bytes_compared_, compared};

  struct TPart {
    std::vector<int> members;
    int64_t offset;
    size_t block;
  };
  std::vector<TPart> work;

  // Digests are kept only for files read whole without a short read, and only while
  // the file is still in the state it had before it was read.
  auto keep_digests = [&](TMember& mb) {
    if (!cache_ || !mb.key.valid || mb.failed || mb.short_read) return;
    if (!mb.learnt.has_first && !mb.learnt.has_full) return;
    TCachedDigests d = mb.learnt;
    if (!d.has_full && mb.known.has_full) {
      d.has_full = true;
      d.full = mb.known.full;
    }
    if (mb.steady_unopened) {
      cache_->Store(mb.key, d);
      return;
    }
    TFileKey now;
    const bool same =
        mb.held ? FdFileKey(mb.file.fd(), now) : StatFileKey(files.Path(mb.pos).c_str(), now);
    if (same && now.SameState(mb.key)) cache_->Store(mb.key, d);
  };
  auto close_member = [&](TMember& mb) {
    if (mb.held) {
      mb.file.Close();
      mb.held = false;
      --open_count;
    }
  };
  auto assign_class = [&](const int* part, size_t n) {
    const int64_t id = next_id++;
    for (size_t k = 0; k < n; ++k) {
      TMember& mb = members[part[k]];
      class_of_[static_cast<size_t>(mb.pos)] = id;
      keep_digests(mb);
      mb.digester.reset();
      close_member(mb);
    }
  };

  std::vector<int> all_members(members.size());
  for (size_t m = 0; m < members.size(); ++m) all_members[m] = static_cast<int>(m);
  bool all_known = false;
  if (cache_) {
    all_known = true;
    if (walk_keys_ != nullptr) {
      for (size_t m = 0; m < members.size(); ++m) {
        members[m].key = WalkKey(files[members[m].pos]);
        members[m].known = preloaded_[buckets_[bucket].first + m];
        all_known = all_known && members[m].known.has_first;
      }
    } else {
      std::vector<TFileKey> keys(members.size());
      for (size_t m = 0; m < members.size(); ++m) {
        if (control_.Stopped()) return false;
        // A file whose size moved since it was listed is read as the others are.
        const std::string path = files.Path(members[m].pos);
        if (StatFileKey(path.c_str(), keys[m]) && keys[m].size != size) keys[m].valid = false;
        if (keys[m].valid) {
          keys[m].fs = cache_->FileSystemOf(keys[m].dev, path);
          keys[m].valid = keys[m].fs > 0;
        }
      }
      std::vector<TCachedDigests> found;
      cache_->Lookup(keys, found);
      for (size_t m = 0; m < members.size(); ++m) {
        members[m].key = keys[m];
        members[m].known = found[m];
        all_known = all_known && found[m].has_first;
      }
    }
  }
  if (swept_) {
    // The sweep read the first block of every member the cache knew nothing of (unless
    // a thread of it failed before it came to one: then the set is read as a whole).
    const size_t at = buckets_[bucket].first;
    bool swept_all = true;
    for (size_t m = 0; m < members.size() && swept_all; ++m) {
      swept_all = members[m].known.has_first || (swept_flags_[at + m] & kSweptRead) != 0;
    }
    if (swept_all) {
      all_known = true;
      std::vector<int> readable;
      readable.reserve(members.size());
      for (size_t m = 0; m < members.size(); ++m) {
        TMember& mb = members[m];
        if (!mb.known.has_first) {
          const uint8_t flags = swept_flags_[at + m];
          if ((flags & kSweptFailed) != 0) {
            // Files that cannot be opened match nothing.
            mb.failed = true;
            const int alone = static_cast<int>(m);
            assign_class(&alone, 1);
            continue;
          }
          mb.known.has_first = true;
          mb.known.first = swept_digest_[at + m];
          if ((flags & kSweptShort) != 0) {
            mb.short_read = true;
          } else if (mb.key.valid) {
            mb.learnt.has_first = true;
            mb.learnt.first = mb.known.first;
            mb.steady_unopened = (flags & kSweptSteady) != 0;
          }
        }
        readable.push_back(static_cast<int>(m));
      }
      all_members.swap(readable);
    }
  }
  if (all_known) {
    // Every file's first-block digest is known. A file alone with its digest differs
    // from every other; files sharing one are equal exactly when their whole-file
    // digests are, where each of them has one; the others are read.
    std::vector<int> order(all_members);
    auto known = [&](int m) -> const TCachedDigests& { return members[m].known; };
    std::sort(order.begin(), order.end(), [&](int a, int b) {
      if (known(a).first != known(b).first) return known(a).first < known(b).first;
      if (known(a).has_full != known(b).has_full) return known(a).has_full < known(b).has_full;
      if (known(a).full != known(b).full) return known(a).full < known(b).full;
      return a < b;
    });
    for (size_t a = 0; a < order.size();) {
      size_t b = a;
      bool all_full = known(order[a]).has_full;
      while (b + 1 < order.size() && known(order[b + 1]).first == known(order[a]).first) {
        ++b;
        all_full = all_full && known(order[b]).has_full;
      }
      if (all_full || a == b) {
        for (size_t c = a; c <= b;) {
          size_t d = c;
          while (d + 1 <= b && known(order[d + 1]).full == known(order[c]).full) ++d;
          assign_class(&order[c], d - c + 1);
          c = d + 1;
        }
      } else {
        work.push_back({std::vector<int>(order.begin() + static_cast<std::ptrdiff_t>(a),
                                         order.begin() + static_cast<std::ptrdiff_t>(b) + 1),
                        0, kFirstBlock});
      }
      a = b + 1;
    }
  } else {
    work.push_back({std::move(all_members), 0, kFirstBlock});
  }

  double last_report = clock && *clock ? (*clock)() : 0;
  int64_t bytes_since = 0;
  std::unique_ptr<unsigned char[]>& block_memory = buffers.blocks;
  size_t& block_capacity = buffers.capacity;
  std::vector<uint64_t>& hashes = buffers.hashes;
  std::vector<size_t>& order = buffers.order;
  std::vector<std::vector<int>> subs;
  std::vector<size_t> slot_of(members.size());  // block index of each member read last
  auto open_member = [&](TMember& mb) {
    if (mb.failed || mb.held) return;
    mb.file.Open(files.Path(mb.pos), size);
    mb.held = true;
    mb.steady_unopened = false;
    ++open_count;
    if (!mb.file.ok()) {
      mb.failed = true;
      close_member(mb);
    }
  };
  // Members left out of the reading as links of another member: (member, the member
  // read for it). They take its class once the set is done.
  std::vector<std::pair<int, int>> links;
  auto collapse_links = [&](std::vector<int>& part_members) {
    std::vector<std::tuple<dev_t, ino_t, int>> ids;
    for (const int m : part_members) {
      if (control_.Stopped()) return false;
      TMember& mb = members[m];
      open_member(mb);
      if (mb.failed) continue;
      // Asked of the open file, so that the bytes read later are those of this file.
      struct stat st {};
      if (::fstat(mb.file.fd(), &st) == 0 && st.st_nlink > 1)
        ids.emplace_back(st.st_dev, st.st_ino, m);
      if (open_count > kMaxKeptOpen) close_member(mb);
    }
    if (ids.size() < 2) return true;
    std::sort(ids.begin(), ids.end());
    std::vector<bool> left_out(members.size(), false);
    for (size_t a = 0; a < ids.size();) {
      size_t b = a;
      while (b + 1 < ids.size() && std::get<0>(ids[b + 1]) == std::get<0>(ids[a]) &&
             std::get<1>(ids[b + 1]) == std::get<1>(ids[a])) {
        ++b;
        const int link = std::get<2>(ids[b]);
        links.push_back({link, std::get<2>(ids[a])});
        left_out[static_cast<size_t>(link)] = true;
        close_member(members[link]);
      }
      a = b + 1;
    }
    part_members.erase(std::remove_if(part_members.begin(), part_members.end(),
                                      [&](int m) { return left_out[static_cast<size_t>(m)]; }),
                       part_members.end());
    return true;
  };
  while (!work.empty()) {
    TPart part = std::move(work.back());
    work.pop_back();
    if (part.offset == 0 && size >= kLinkCheckFrom && part.members.size() > 1) {
      if (!collapse_links(part.members)) return false;
    }
    if (part.members.size() == 1 || part.offset >= size) {
      assign_class(part.members.data(), part.members.size());
      continue;
    }
    const size_t n = part.members.size();
    size_t len = std::min<size_t>(part.block, static_cast<size_t>(size - part.offset));
    // A very large set is read in smaller steps, so that its blocks stay within the
    // memory budget; it falls apart after the first bytes unless its files are equal.
    len = std::min(len, std::max<size_t>(kSmallestBlock, kClassMemoryBudget / n));
    // Grown without copying or clearing: every byte used is read first, and pages
    // never touched cost no memory.
    if (block_capacity < len * n) {
      block_memory.reset();
      block_capacity = std::max(len * n, std::min(2 * block_capacity, kClassMemoryBudget));
      block_memory.reset(new unsigned char[block_capacity]);
    }
    unsigned char* const blocks = block_memory.get();
    hashes.resize(n);
    for (size_t idx = 0; idx < n; ++idx) {
      if (control_.Stopped()) return false;
      TMember& mb = members[part.members[idx]];
      open_member(mb);
      if (mb.failed) continue;
      mb.file.ReadAt(part.offset, blocks + idx * len, len);
      slot_of[part.members[idx]] = idx;
      if (mb.file.ended()) mb.short_read = true;
      if (cache_ && part.offset == 0 && mb.key.valid) {
        const size_t first_len = std::min<size_t>(kHashCacheFirstBlock, static_cast<size_t>(size));
        const unsigned char* first = blocks + idx * len;
        if (len < first_len) {
          // A very large set is read in short first steps; its first block is read
          // once more for the digest.
          buffers.first_block.resize(first_len);
          mb.file.ReadAt(0, buffers.first_block.data(), first_len);
          if (mb.file.ended()) mb.short_read = true;
          first = buffers.first_block.data();
        }
        mb.learnt.first = FirstBlockDigest(first, first_len);
        mb.learnt.has_first = true;
      }
      // Too many files at once: this one is opened again for its next block.
      if (open_count > kMaxKeptOpen) close_member(mb);
      if (idx > 0) compared += static_cast<int64_t>(len);
      bytes_since += static_cast<int64_t>(len);
      if (progress && *progress && clock && *clock) {
        const double now = (*clock)();
        if (now - last_report > 1.0) {
          const int64_t leader = members[part.members[0]].pos;
          (*progress)(std::string(files.Name(leader)), files[leader].Size,
                      static_cast<double>(part.offset) / static_cast<double>(size), bytes_since);
          last_report = now;
          bytes_since = 0;
        }
      }
    }
    // Files that cannot be opened match nothing.
    std::vector<int> readable;
    readable.reserve(n);
    std::vector<size_t> slot;  // block index of each readable member
    for (size_t idx = 0; idx < n; ++idx) {
      const int m = part.members[idx];
      if (members[m].failed) {
        assign_class(&m, 1);
      } else {
        readable.push_back(m);
        slot.push_back(idx);
      }
    }
    auto block_of = [&](size_t r) { return blocks + slot[r] * len; };
    subs.clear();
    if (readable.size() == 2) {
      if (std::memcmp(block_of(0), block_of(1), len) == 0) {
        subs.push_back(readable);
      } else {
        subs.push_back({readable[0]});
        subs.push_back({readable[1]});
      }
    } else if (readable.size() > 2 && AllBlocksEqual(readable.size(), block_of, len)) {
      // Copies stay together without hashing their blocks.
      subs.push_back(readable);
    } else if (readable.size() > 2) {
      // Equal hashes first, then each candidate confirmed byte by byte against the
      // first member of a sub-part with the same hash.
      for (size_t r = 0; r < readable.size(); ++r) hashes[slot[r]] = HashBlock(block_of(r), len);
      order.resize(readable.size());
      for (size_t r = 0; r < readable.size(); ++r) order[r] = r;
      std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return hashes[slot[a]] != hashes[slot[b]] ? hashes[slot[a]] < hashes[slot[b]] : a < b;
      });
      for (size_t a = 0; a < order.size();) {
        size_t b = a;
        while (b + 1 < order.size() && hashes[slot[order[b + 1]]] == hashes[slot[order[a]]]) ++b;
        const size_t first_sub = subs.size();
        std::vector<size_t> reps;
        for (size_t k = a; k <= b; ++k) {
          const size_t r = order[k];
          bool placed = false;
          for (size_t q = 0; q < reps.size(); ++q) {
            if (std::memcmp(block_of(reps[q]), block_of(r), len) == 0) {
              subs[first_sub + q].push_back(readable[r]);
              placed = true;
              break;
            }
          }
          if (!placed) {
            reps.push_back(r);
            subs.push_back({readable[r]});
          }
        }
        a = b + 1;
      }
    } else if (readable.size() == 1) {
      subs.push_back(readable);
    }
    if (cache_) {
      // Whole-file digests of the files that go on together (from their first block on)
      // and of every file read to its end.
      const bool last_block = part.offset + static_cast<int64_t>(len) >= size;
      for (const std::vector<int>& sub : subs) {
        if (part.offset == 0 && sub.size() < 2) continue;
        for (const int m : sub) {
          TMember& mb = members[m];
          if (!mb.key.valid) continue;
          if (!mb.digester) {
            if (part.offset != 0) continue;
            mb.digester = std::make_unique<TFullDigester>();
          }
          mb.digester->Update(blocks + slot_of[m] * len, len);
          const int64_t rest = size - part.offset - static_cast<int64_t>(len);
          if (!last_block && sub.size() == 1 && rest <= kFinishDigestMax) {
            // It shared its first block with another file of its size: it is read to
            // its end, so that the next scan can tell it from that file unread.
            if (!FinishDigest(files.Path(mb.pos), size, part.offset + static_cast<int64_t>(len),
                              *mb.digester, buffers)) {
              mb.short_read = true;
              mb.digester.reset();
              continue;
            }
          } else if (!last_block) {
            continue;
          }
          mb.learnt.full = mb.digester->Final();
          mb.learnt.has_full = true;
          mb.digester.reset();
        }
      }
    }
    const size_t next_block = std::min(part.block * 16, kLargestBlock);
    for (size_t q = subs.size(); q-- > 0;) {
      if (subs[q].size() == 1) {
        assign_class(subs[q].data(), 1);
      } else {
        work.push_back({std::move(subs[q]), part.offset + static_cast<int64_t>(len), next_block});
      }
    }
  }
  for (const auto& [m, read] : links) {
    TMember& mb = members[m];
    const TMember& r = members[read];
    if (r.failed) {
      // Gone before it was read: its link is known to match nothing either.
      class_of_[static_cast<size_t>(mb.pos)] = next_id++;
      continue;
    }
    class_of_[static_cast<size_t>(mb.pos)] = class_of_[static_cast<size_t>(r.pos)];
    mb.short_read = mb.short_read || r.short_read;
    if (r.learnt.has_full) {
      mb.learnt.has_full = true;
      mb.learnt.full = r.learnt.full;
    }
    keep_digests(mb);
  }
  // Keep the block buffer for the next set unless one very large set needed it.
  if (block_capacity > kClassMemoryBudget) {
    block_memory.reset();
    block_capacity = 0;
  }
  return true;
}

double TContentComparer::ComparePair(const TDupFile& x, const TDupFile& y, int64_t u, int64_t v,
                                     int64_t allowed, const TDupFile& leader) {
  TBlockFile fx(x.Path, x.Size);
  TBlockFile fy(y.Path, y.Size);
  if (!fx.ok() || !fy.ok()) return Percent(u, u);
  int64_t mismatches = u - v;
  const int64_t y_offset = options_.from_end ? u - v : 0;
  if (buf_a_.size() < kPairBlock) {
    buf_a_.resize(kPairBlock);
    buf_b_.resize(kPairBlock);
  }
  for (int64_t off = 0; off < v;) {
    const size_t len = static_cast<size_t>(std::min<int64_t>(kPairBlock, v - off));
    fx.ReadAt(off, buf_a_.data(), len);
    fy.ReadAt(y_offset + off, buf_b_.data(), len);
    // Count no further than the limit: the pair has failed once it is passed.
    if (std::memcmp(buf_a_.data(), buf_b_.data(), len) != 0) {
      const size_t step = 4096;
      for (size_t s = 0; s < len && mismatches <= allowed; s += step) {
        mismatches +=
            CountMismatches(buf_a_.data() + s, buf_b_.data() + s, std::min(step, len - s));
      }
    }
    bytes_compared_ += static_cast<int64_t>(len);
    off += static_cast<int64_t>(len);
    if (control_.Stopped()) return Percent(u, u);
    if (mismatches > allowed) return Percent(u, u);
    MaybeReport(leader, static_cast<double>(off) / static_cast<double>(v),
                static_cast<int64_t>(len));
  }
  return Percent(mismatches, u);
}

double TContentComparer::CompareContent(const TDupFile& leader, const TDupFile& candidate,
                                        int64_t leader_class, int64_t candidate_class) {
  const TDupFile* x = &leader;
  const TDupFile* y = &candidate;
  if (leader.Size > candidate.Size) std::swap(x, y);
  const int64_t v = x->Size;
  const int64_t u = y->Size;
  if (u == 0 && v == 0) return 100;
  if (u == 0 || v == 0) return 0;
  if (u < 0 || v < 0) {
    // Unknown sizes: nothing is read, the numbers decide as they stand.
    TBlockFile fx(x->Path, 0), fy(y->Path, 0);
    int64_t mismatches = u - v;
    if (!fx.ok() || !fy.ok()) mismatches = u;
    if (Percent(mismatches, u) < options_.threshold) mismatches = u;
    return Percent(mismatches, u);
  }
  if (u != allowed_for_) {
    allowed_for_ = u;
    allowed_ = AllowedMismatches(u, options_.threshold);
  }
  const int64_t allowed = allowed_;
  if (u - v > allowed) return Percent(u, u);
  if (u == v && allowed == 0 && leader_class >= 0 && candidate_class >= 0) {
    return leader_class == candidate_class ? Percent(0, u) : Percent(u, u);
  }
  return ComparePair(*x, *y, u, v, allowed, leader);
}

}  // namespace twinbane
