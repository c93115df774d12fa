// The least a full content scan must ask of the kernel, timed without anything else:
// the status of every entry of a tree, the first bytes of every file that shares its
// size with another, and the rest of every file whose first bytes another file of its
// size shares (one of each file's hard links), and once more every file no longer than
// the first bytes whose first bytes another file of its size shares (for the byte
// comparison that equal digests call for). No records beyond a folder index, a name and a size, no
// grouping, no comparison of the bytes read: whatever a real scanner does on top costs more.
//
//   syscall_floor TREE [--first-bytes N] [--threads T] [--one-touch]
//
// The walk runs on one thread (getdents64 and fstatat relative to the open folder, one
// file system, links not followed). The first blocks (by default as many bytes as the
// scanner's first block) are read in the walk's order, each folder opened once and each
// file by its name in it, by T threads (default 1) taking runs of 64 files; the rests
// are read in 256 KiB blocks.
// The reads use the scanner's plain system calls, and every thread but the first has a
// table of open files of its own, as the scanner's readers do.
//
// --one-touch times a scanner that looks each file up once: the walk opens every
// regular file, asks the open file for its status and reads its first bytes at once,
// whether another file shares its size or not. It reads more (the files of a size of
// their own) and keeps a digest for every file, but saves the second lookup of each
// file that shares its size.
//
// Prints the CPU time (user + system, all threads) and the wall time of each step.
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/hash_cache.h"
#include "platform/plain_io.h"

namespace {

struct TFile {
  uint32_t folder;
  std::string name;
  int64_t size;
  ino_t ino;
  bool linked;  // more than one name: its links hold the same bytes
};

struct TTimes {
  double cpu;
  double wall;
};

TTimes Now() {
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  const double cpu = static_cast<double>(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
                     static_cast<double>(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  return {cpu, wall};
}

struct TDirent64 {
  uint64_t d_ino;
  int64_t d_off;
  unsigned short d_reclen;
  unsigned char d_type;
  char d_name[1];
};

class TWalk {
 public:
  std::vector<std::string> folders;
  std::vector<TFile> files;
  // With one_touch: the first-block digest of every file, by its place in `files`.
  bool one_touch = false;
  int64_t first_bytes = static_cast<int64_t>(twinbane::kHashCacheFirstBlock);
  std::vector<uint64_t> digests;
  int64_t bytes_read = 0;

  void Folder(const std::string& path, dev_t device) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    const auto index = static_cast<uint32_t>(folders.size());
    folders.push_back(path);
    std::vector<std::string> subfolders;
    alignas(8) char buffer[32768];
    for (;;) {
      const long n = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer);
      if (n <= 0) break;
      for (long at = 0; at < n;) {
        const auto* entry = reinterpret_cast<const TDirent64*>(buffer + at);
        at += entry->d_reclen;
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        struct stat st {};
        if (one_touch && entry->d_type == DT_REG) {
          if (OpenAndRead(fd, name, index)) continue;
        }
        if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
          if (st.st_dev == device) subfolders.emplace_back(name);
        } else if (S_ISREG(st.st_mode)) {
          files.push_back(
              {index, name, static_cast<int64_t>(st.st_size), st.st_ino, st.st_nlink > 1});
          if (one_touch) digests.push_back(0);
        }
      }
    }
    ::close(fd);
    for (const std::string& sub : subfolders) {
      Folder(path == "/" ? path + sub : path + "/" + sub, device);
    }
  }

 private:
  // The one-touch walk's file: opened (never following a link, never waiting on a
  // pipe), its status asked of the open file, its first bytes read. False when it
  // could not be opened, for fstatat to tell what it is.
  bool OpenAndRead(int dir, const char* name, uint32_t folder) {
    const int fd = twinbane::PlainOpenAt(dir, name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      twinbane::PlainClose(fd);
      return false;
    }
    uint64_t digest = 0;
    if (st.st_size > 0) {
      block_.resize(static_cast<size_t>(first_bytes));
      const auto want = static_cast<size_t>(std::min(st.st_size, first_bytes));
      const ssize_t n = twinbane::PlainPread(fd, block_.data(), want, 0);
      if (n > 0) {
        digest = twinbane::FirstBlockDigest(block_.data(), static_cast<size_t>(n));
        bytes_read += n;
      }
    }
    twinbane::PlainClose(fd);
    files.push_back({folder, name, static_cast<int64_t>(st.st_size), st.st_ino, st.st_nlink > 1});
    digests.push_back(digest);
    return true;
  }

  std::vector<unsigned char> block_;
};

// Reads [from, from + len) of the files at the given places in `order`, with `threads`
// threads taking runs of 64, each folder opened once per run. With len < 0 a file is
// read from `from` to its end. Calls digest(place, bytes, n) for what a file gave.
template <typename TDigest>
int64_t ReadInOrder(const TWalk& walk, const std::vector<uint32_t>& order, int64_t from,
                    int64_t len, int threads, TDigest&& digest) {
  constexpr size_t kRun = 64;
  std::atomic<size_t> next{0};
  std::atomic<int64_t> total{0};
  auto work = [&](bool own_table) {
    if (own_table) twinbane::UsePrivateFileTable();
    std::vector<unsigned char> block(len > 0 ? static_cast<size_t>(len) : 256 * 1024);
    int64_t bytes = 0;
    for (;;) {
      const size_t begin = next.fetch_add(kRun);
      if (begin >= order.size()) break;
      const size_t end = std::min(order.size(), begin + kRun);
      int dir = -1;
      uint32_t folder = UINT32_MAX;
      for (size_t i = begin; i < end; ++i) {
        const TFile& f = walk.files[order[i]];
        if (f.folder != folder) {
          if (dir >= 0) twinbane::PlainClose(dir);
          folder = f.folder;
          dir = twinbane::PlainOpenAt(AT_FDCWD, walk.folders[folder].c_str(),
                                      O_PATH | O_DIRECTORY | O_CLOEXEC);
        }
        const int fd =
            dir >= 0 ? twinbane::PlainOpenAt(dir, f.name.c_str(), O_RDONLY | O_CLOEXEC) : -1;
        if (fd < 0) continue;
        int64_t at = from;
        const int64_t stop = len > 0 ? std::min(f.size, from + len) : f.size;
        while (at < stop) {
          const auto want =
              static_cast<size_t>(std::min<int64_t>(stop - at, static_cast<int64_t>(block.size())));
          const ssize_t n = twinbane::PlainPread(fd, block.data(), want, static_cast<off_t>(at));
          if (n <= 0) break;
          if (len > 0) digest(order[i], block.data(), static_cast<size_t>(n));
          at += n;
          bytes += n;
        }
        twinbane::PlainClose(fd);
      }
      if (dir >= 0) twinbane::PlainClose(dir);
    }
    total += bytes;
  };
  std::vector<std::thread> others;
  for (int t = 1; t < threads; ++t) others.emplace_back(work, true);
  work(false);
  for (std::thread& t : others) t.join();
  return total.load();
}

}  // namespace

int main(int argc, char** argv) {
  std::string tree;
  int64_t first_bytes = static_cast<int64_t>(twinbane::kHashCacheFirstBlock);
  int threads = 1;
  bool one_touch = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--first-bytes" && i + 1 < argc) {
      first_bytes = std::atoll(argv[++i]);
    } else if (arg == "--threads" && i + 1 < argc) {
      threads = std::atoi(argv[++i]);
    } else if (arg == "--one-touch") {
      one_touch = true;
    } else if (tree.empty() && !arg.empty() && arg[0] != '-') {
      tree = arg;
    } else {
      tree.clear();
      break;
    }
  }
  if (tree.empty() || first_bytes < 1 || threads < 1 || threads > 256) {
    std::fprintf(stderr,
                 "usage: syscall_floor TREE [--first-bytes N] [--threads T] [--one-touch]\n");
    return 2;
  }
  while (tree.size() > 1 && tree.back() == '/') tree.pop_back();
  struct stat root {};
  if (::stat(tree.c_str(), &root) != 0 || !S_ISDIR(root.st_mode)) {
    std::fprintf(stderr, "syscall_floor: %s is no folder\n", tree.c_str());
    return 2;
  }

  const TTimes t0 = Now();
  TWalk walk;
  walk.one_touch = one_touch;
  walk.first_bytes = first_bytes;
  walk.Folder(tree, root.st_dev);
  const TTimes t1 = Now();

  // Files that share their size with another, in the walk's order.
  std::unordered_map<int64_t, uint32_t> per_size;
  for (const TFile& f : walk.files) ++per_size[f.size];
  std::vector<uint32_t> candidates;
  for (uint32_t i = 0; i < walk.files.size(); ++i) {
    if (walk.files[i].size > 0 && per_size[walk.files[i].size] > 1) candidates.push_back(i);
  }
  std::vector<uint64_t> digests(walk.files.size(), 0);
  int64_t first_read = walk.bytes_read;
  if (one_touch) {
    digests = walk.digests;
  } else {
    first_read = ReadInOrder(walk, candidates, 0, first_bytes, threads,
                             [&](uint32_t file, const unsigned char* bytes, size_t n) {
                               digests[file] = twinbane::FirstBlockDigest(bytes, n);
                             });
  }
  const TTimes t2 = Now();

  // The rest of every file whose size and first-block digest another file shares; of
  // hard links of one file (one file system), only the first is read.
  std::unordered_map<uint64_t, uint32_t> per_key;
  auto key = [&](uint32_t i) {
    return digests[i] * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(walk.files[i].size);
  };
  for (const uint32_t i : candidates) ++per_key[key(i)];
  std::vector<uint32_t> rests;
  std::unordered_set<ino_t> linked_read;
  for (const uint32_t i : candidates) {
    if (walk.files[i].size <= first_bytes || per_key[key(i)] < 2) continue;
    if (walk.files[i].linked && !linked_read.insert(walk.files[i].ino).second) continue;
    rests.push_back(i);
  }
  const int64_t rest_read = ReadInOrder(walk, rests, first_bytes, -1, threads,
                                        [](uint32_t, const unsigned char*, size_t) {});
  const TTimes t3 = Now();

  // Equal digests prove nothing: files no longer than the first bytes whose digest
  // another file of their size shares are read once more, as comparing their bytes
  // needs both at once (keeping every small file's bytes from the first reading would
  // cost far more memory than a scan may take).
  std::vector<uint32_t> confirmed;
  for (const uint32_t i : candidates) {
    if (walk.files[i].size <= first_bytes && per_key[key(i)] > 1) confirmed.push_back(i);
  }
  const int64_t confirm_read = ReadInOrder(walk, confirmed, 0, first_bytes, threads,
                                           [](uint32_t, const unsigned char*, size_t) {});
  const TTimes t4 = Now();

  std::printf(
      "%zu files in %zu folders; %zu share their size; %zu are read to the end, %zu "
      "small ones again\n",
      walk.files.size(), walk.folders.size(), candidates.size(), rests.size(), confirmed.size());
  std::printf("walk          cpu %.3f s  wall %.3f s\n", t1.cpu - t0.cpu, t1.wall - t0.wall);
  std::printf("first blocks  cpu %.3f s  wall %.3f s  (%lld bytes, %s)\n", t2.cpu - t1.cpu,
              t2.wall - t1.wall, static_cast<long long>(first_read),
              one_touch ? "read by the walk" : (std::to_string(threads) + " thread(s)").c_str());
  std::printf("rests         cpu %.3f s  wall %.3f s  (%lld bytes)\n", t3.cpu - t2.cpu,
              t3.wall - t2.wall, static_cast<long long>(rest_read));
  std::printf("small again   cpu %.3f s  wall %.3f s  (%lld bytes)\n", t4.cpu - t3.cpu,
              t4.wall - t3.wall, static_cast<long long>(confirm_read));
  std::printf("total         cpu %.3f s  wall %.3f s\n", t4.cpu - t0.cpu, t4.wall - t0.wall);
  return 0;
}
