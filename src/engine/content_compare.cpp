#include "engine/content_compare.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace twinbane {

namespace {

constexpr size_t kPairBlock = 256 * 1024;
constexpr size_t kFirstBlock = 4096;
constexpr size_t kLargestBlock = 1024 * 1024;
constexpr size_t kClassMemoryBudget = 64 * 1024 * 1024;
constexpr int kMaxKeptOpen = 256;

inline uint64_t Rotl(uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }

uint64_t HashBlock(const unsigned char* p, size_t n) {
  uint64_t h1 = 0x9E3779B97F4A7C15ull ^ n;
  uint64_t h2 = 0xC2B2AE3D27D4EB4Full;
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    uint64_t a, b;
    std::memcpy(&a, p + i, 8);
    std::memcpy(&b, p + i + 8, 8);
    h1 = Rotl((h1 ^ a) * 0xFF51AFD7ED558CCDull, 29);
    h2 = Rotl((h2 ^ b) * 0xC4CEB9FE1A85EC53ull, 31);
  }
  uint64_t tail = 0;
  for (size_t k = 0; i + k < n; ++k) tail |= static_cast<uint64_t>(p[i + k]) << (8 * k % 64);
  h1 ^= tail * 0x9E3779B97F4A7C15ull;
  uint64_t h = h1 ^ Rotl(h2, 17);
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  return h;
}

// A file read in blocks at given offsets. Past the end of the file, and after a read
// error, every byte reads as zero, as a byte reader that stops at its first short
// read would give them.
class TBlockFile {
 public:
  explicit TBlockFile(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ >= 0) ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
  }
  ~TBlockFile() { Close(); }
  TBlockFile(const TBlockFile&) = delete;
  TBlockFile& operator=(const TBlockFile&) = delete;
  bool ok() const { return fd_ >= 0; }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  void ReadAt(int64_t offset, unsigned char* out, size_t len) {
    size_t done = 0;
    while (!ended_ && done < len) {
      const ssize_t n = ::pread(fd_, out + done, len - done, offset + static_cast<int64_t>(done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        ended_ = true;
        break;
      }
      done += static_cast<size_t>(n);
    }
    if (done < len) std::memset(out + done, 0, len - done);
  }

 private:
  int fd_ = -1;
  bool ended_ = false;
};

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

TContentComparer::TContentComparer(const TOptions& options, TScanControl& control,
                                   TProgress progress, std::function<double()> clock)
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

void TContentComparer::PrepareGroup(const std::vector<TDupFile>& files, int64_t first,
                                    int64_t last, std::vector<int64_t>& class_ids) {
  class_ids.assign(static_cast<size_t>(last - first + 1), -1);
  // Pairs over the size-difference limit are never compared; with a negative limit no
  // pair of the group is.
  if (options_.differ_checked && options_.differ_bytes < 0) return;
  int64_t i = first;
  std::vector<int64_t> positions;
  while (i <= last) {
    int64_t e = i;
    while (e + 1 <= last && files[e + 1].Size == files[i].Size) ++e;
    const int64_t size = files[i].Size;
    if (e > i && size > 0 && AllowedMismatches(size, options_.threshold) == 0) {
      positions.clear();
      for (int64_t p = i; p <= e; ++p) positions.push_back(p);
      ClassifySameSize(files, positions, size, first, class_ids);
      if (control_.Stopped()) return;
    }
    i = e + 1;
  }
}

void TContentComparer::ClassifySameSize(const std::vector<TDupFile>& files,
                                        const std::vector<int64_t>& positions, int64_t size,
                                        int64_t first, std::vector<int64_t>& class_ids) {
  struct TMember {
    int64_t pos;
    std::unique_ptr<TBlockFile> file;
    bool failed = false;
  };
  std::vector<TMember> members(positions.size());
  for (size_t m = 0; m < positions.size(); ++m) members[m].pos = positions[m];
  int open_count = 0;

  struct TPart {
    std::vector<int> members;
    int64_t offset;
    size_t block;
  };
  std::vector<TPart> work;
  work.push_back({{}, 0, kFirstBlock});
  for (size_t m = 0; m < members.size(); ++m) work.back().members.push_back(static_cast<int>(m));

  auto close_member = [&](TMember& mb) {
    if (mb.file) {
      mb.file.reset();
      --open_count;
    }
  };
  auto assign_class = [&](const std::vector<int>& part) {
    const int64_t id = next_class_++;
    for (int m : part) {
      class_ids[static_cast<size_t>(members[m].pos - first)] = id;
      close_member(members[m]);
    }
  };

  std::vector<unsigned char> blocks;
  std::vector<uint64_t> hashes;
  while (!work.empty()) {
    TPart part = std::move(work.back());
    work.pop_back();
    if (part.members.size() == 1 || part.offset >= size) {
      assign_class(part.members);
      continue;
    }
    size_t len = std::min<size_t>(part.block, static_cast<size_t>(size - part.offset));
    const size_t budget = std::max<size_t>(kFirstBlock, kClassMemoryBudget / part.members.size());
    len = std::min(len, budget);
    blocks.resize(len * part.members.size());
    hashes.resize(part.members.size());
    const TDupFile& leader = files[members[part.members[0]].pos];
    for (size_t idx = 0; idx < part.members.size(); ++idx) {
      if (control_.Stopped()) return;
      TMember& mb = members[part.members[idx]];
      unsigned char* out = blocks.data() + idx * len;
      if (!mb.failed) {
        if (!mb.file) {
          mb.file = std::make_unique<TBlockFile>(files[mb.pos].Path);
          ++open_count;
          if (!mb.file->ok()) {
            mb.failed = true;
            close_member(mb);
          }
        }
      }
      if (mb.failed) continue;
      mb.file->ReadAt(part.offset, out, len);
      if (open_count > kMaxKeptOpen) {
        // Too many files at once: reopen this one for its next block.
        close_member(mb);
      }
      hashes[idx] = HashBlock(out, len);
      if (idx > 0) bytes_compared_ += static_cast<int64_t>(len);
      MaybeReport(leader, static_cast<double>(part.offset) / static_cast<double>(size),
                  static_cast<int64_t>(len));
    }
    // Split the part by block content: equal hashes are confirmed byte by byte.
    std::unordered_map<uint64_t, std::vector<size_t>> reps;  // hash -> sub-part indices
    std::vector<std::vector<int>> subs;
    std::vector<size_t> sub_rep;  // index into the part's members of each sub-part's first
    for (size_t idx = 0; idx < part.members.size(); ++idx) {
      TMember& mb = members[part.members[idx]];
      if (mb.failed) {
        // A file that cannot be opened matches nothing.
        assign_class({part.members[idx]});
        continue;
      }
      auto& candidates = reps[hashes[idx]];
      bool placed = false;
      for (size_t s : candidates) {
        if (std::memcmp(blocks.data() + sub_rep[s] * len, blocks.data() + idx * len, len) == 0) {
          subs[s].push_back(part.members[idx]);
          placed = true;
          break;
        }
      }
      if (!placed) {
        candidates.push_back(subs.size());
        subs.push_back({part.members[idx]});
        sub_rep.push_back(idx);
      }
    }
    const size_t next_block = std::min(part.block * 16, kLargestBlock);
    // Pushed in reverse so the first sub-part is finished first.
    for (size_t s = subs.size(); s-- > 0;) {
      if (subs[s].size() == 1) {
        assign_class(subs[s]);
      } else {
        work.push_back({std::move(subs[s]), part.offset + static_cast<int64_t>(len), next_block});
      }
    }
  }
}

double TContentComparer::ComparePair(const TDupFile& x, const TDupFile& y, int64_t u, int64_t v,
                                     int64_t allowed, const TDupFile& leader) {
  TBlockFile fx(x.Path);
  TBlockFile fy(y.Path);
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
        mismatches += CountMismatches(buf_a_.data() + s, buf_b_.data() + s, std::min(step, len - s));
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
    TBlockFile fx(x->Path), fy(y->Path);
    int64_t mismatches = u - v;
    if (!fx.ok() || !fy.ok()) mismatches = u;
    if (Percent(mismatches, u) < options_.threshold) mismatches = u;
    return Percent(mismatches, u);
  }
  const int64_t allowed = AllowedMismatches(u, options_.threshold);
  if (u - v > allowed) return Percent(u, u);
  if (u == v && allowed == 0 && leader_class >= 0 && candidate_class >= 0) {
    return leader_class == candidate_class ? Percent(0, u) : Percent(u, u);
  }
  return ComparePair(*x, *y, u, v, allowed, leader);
}

}  // namespace twinbane
