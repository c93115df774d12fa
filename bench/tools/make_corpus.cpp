// Makes a deterministic tree of files for the whole-program comparisons: the same
// arguments always give the same names, contents, sizes and modification times.
//
//   make_corpus DIR [--files N] [--seed S] [--large-mb M]
//
// The tree holds N regular files (hard links counted, symbolic links not):
//   - unique small files of many sizes;
//   - copy sets: one content under the same name in several folders, same time;
//   - renamed copies: one content under different names and times;
//   - same-size families whose members differ in one byte at the start, the middle
//     or the end, each variant present twice;
//   - a few empty files, hard links, symbolic links to files and folders (one of
//     them pointing back to an ancestor), names in Latin, Cyrillic, Greek, CJK and
//     Hangul scripts with accents and case variants, and a few names that are not
//     valid UTF-8;
//   - a few large files: a copied pair, a pair that differs in the last byte, and
//     one of a size of its own.
// DIR must not exist yet or be empty.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Rng {
  uint64_t state;
  uint64_t Next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  uint64_t Below(uint64_t n) { return n == 0 ? 0 : Next() % n; }
};

// Words of the names: Latin with and without accents, Cyrillic, Greek, CJK, Hangul,
// and pairs that differ only in case so that the name pass has work.
const char* const kWords[] = {
    "report", "Report", "photo",  "résumé", "Résumé",   "naïve",    "Ærøskøbing", "façade",
    "Über",   "über",   "Привет", "привет", "Документ", "документ", "Фотография", "Ελληνικά",
    "αρχείο", "日本語", "写真",   "資料",   "音楽",     "中文文件", "한국어",     "사진",
    "data",   "backup", "notes",  "draft",  "final",    "Copy of",  "IMG",        "readme",
    "README", "config", "index",  "straße"};
constexpr size_t kWordCount = sizeof(kWords) / sizeof(kWords[0]);

const char* const kExts[] = {".txt", ".jpg", ".jpeg", ".JPG",  ".bmp", ".doc",    ".dat",
                             ".png", ".c",   ".h",    ".html", "",     ".tar.gz", ".mp3"};
constexpr size_t kExtCount = sizeof(kExts) / sizeof(kExts[0]);

const char* const kTopFolders[] = {"Documents", "Фото", "音楽", "Café",  "Projects",
                                   "資料",      "Über", "misc", "Архив", "backup"};
constexpr size_t kTopCount = sizeof(kTopFolders) / sizeof(kTopFolders[0]);

[[noreturn]] void Die(const std::string& what) {
  std::fprintf(stderr, "make_corpus: %s: %s\n", what.c_str(), std::strerror(errno));
  std::exit(1);
}

class Corpus {
 public:
  Corpus(std::string root, uint64_t seed) : root_(std::move(root)), rng_{seed} {}

  void MakeFolders(size_t count) {
    for (size_t i = 0; i < count; ++i) {
      std::string top = root_ + "/" + kTopFolders[i % kTopCount];
      MakeDir(top);
      std::string mid = top + "/" + kWords[rng_.Below(kWordCount)] + " " + std::to_string(i / 40);
      MakeDir(mid);
      std::string leaf = mid + "/" + kWords[rng_.Below(kWordCount)] + "_" + std::to_string(i);
      MakeDir(leaf);
      folders_.push_back(leaf);
    }
  }

  const std::string& RandomFolder() { return folders_[rng_.Below(folders_.size())]; }

  // The same name in other letter case: the word's case partner when it has one,
  // else the extension in capitals.
  static std::string CaseVariant(const std::string& name) {
    static const char* const kPartners[][2] = {{"report", "Report"},     {"résumé", "Résumé"},
                                               {"Über", "über"},         {"Привет", "привет"},
                                               {"Документ", "документ"}, {"readme", "README"}};
    for (const auto& pair : kPartners) {
      for (int side = 0; side < 2; ++side) {
        const std::string word = std::string(pair[side]) + "_";
        if (name.compare(0, word.size(), word) == 0) {
          return pair[1 - side] + name.substr(word.size() - 1);
        }
      }
    }
    std::string upper = name;
    const size_t dot = upper.rfind('.');
    if (dot != std::string::npos) {
      for (size_t i = dot; i < upper.size(); ++i) {
        if (upper[i] >= 'a' && upper[i] <= 'z') upper[i] = static_cast<char>(upper[i] - 32);
      }
    }
    return upper;
  }

  std::string RandomName() {
    std::string name = kWords[rng_.Below(kWordCount)];
    name += "_" + std::to_string(name_counter_++);
    name += kExts[rng_.Below(kExtCount)];
    return name;
  }

  int64_t RandomTime() { return 1577836800 + static_cast<int64_t>(rng_.Below(3 * 365 * 86400)); }

  // Small sizes dominate, as on real disks: a quarter under 512 bytes, most under
  // 16 KiB, a few up to 512 KiB.
  int64_t RandomSmallSize() {
    uint64_t r = rng_.Below(100);
    if (r < 25) return 1 + rng_.Below(512);
    if (r < 85) return 512 + rng_.Below(16384);
    if (r < 98) return 16384 + rng_.Below(49152);
    return 65536 + rng_.Below(458752);
  }

  // Writes size bytes generated from content_seed; flip_at >= 0 changes that byte.
  void WriteFile(const std::string& path, uint64_t content_seed, int64_t size, int64_t flip_at,
                 int64_t mtime) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) Die("create " + path);
    Rng content{content_seed};
    int64_t written = 0;
    while (written < size) {
      size_t chunk = static_cast<size_t>(std::min<int64_t>(size - written, kChunk));
      for (size_t i = 0; i < chunk; i += 8) {
        uint64_t v = content.Next();
        std::memcpy(buffer_ + i, &v, 8);
      }
      if (flip_at >= written && flip_at < written + static_cast<int64_t>(chunk)) {
        buffer_[flip_at - written] ^= 0x5A;
      }
      const char* p = buffer_;
      size_t left = chunk;
      while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
          if (errno == EINTR) continue;
          Die("write " + path);
        }
        p += n;
        left -= static_cast<size_t>(n);
      }
      written += static_cast<int64_t>(chunk);
    }
    if (::close(fd) != 0) Die("close " + path);
    SetTime(path, mtime);
    ++files_;
  }

  void SetTime(const std::string& path, int64_t mtime) {
    timespec times[2];
    times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(mtime);
    times[0].tv_nsec = times[1].tv_nsec = 0;
    if (::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) {
      Die("set time " + path);
    }
  }

  void HardLink(const std::string& target, const std::string& path) {
    if (::link(target.c_str(), path.c_str()) != 0) Die("link " + path);
    ++files_;
  }

  void SymLink(const std::string& target, const std::string& path) {
    if (::symlink(target.c_str(), path.c_str()) != 0) Die("symlink " + path);
    ++links_;
  }

  static void MakeDir(const std::string& path) {
    if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) Die("mkdir " + path);
  }

  Rng& rng() { return rng_; }
  size_t files() const { return files_; }
  size_t links() const { return links_; }
  const std::string& root() const { return root_; }

 private:
  static constexpr int64_t kChunk = 1 << 20;
  std::string root_;
  Rng rng_;
  std::vector<std::string> folders_;
  uint64_t name_counter_ = 0;
  size_t files_ = 0;
  size_t links_ = 0;
  alignas(8) char buffer_[kChunk + 8];
};

bool DirIsEmptyOrMissing(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return errno == ENOENT;
  if (!S_ISDIR(st.st_mode)) return false;
  std::string probe = "find '" + path + "' -mindepth 1 -print -quit | grep -q .";
  return std::system(probe.c_str()) != 0;
}

void Usage() {
  std::fprintf(stderr, "usage: make_corpus DIR [--files N] [--seed S] [--large-mb M]\n");
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  std::string root;
  size_t target = 200000;
  uint64_t seed = 20261215;
  int64_t large_mb = 64;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) Usage();
      return argv[++i];
    };
    if (a == "--files") {
      target = std::strtoull(value().c_str(), nullptr, 10);
    } else if (a == "--seed") {
      seed = std::strtoull(value().c_str(), nullptr, 10);
    } else if (a == "--large-mb") {
      large_mb = std::strtoll(value().c_str(), nullptr, 10);
    } else if (!a.empty() && a[0] != '-' && root.empty()) {
      root = a;
    } else {
      Usage();
    }
  }
  if (root.empty() || target < 1000) Usage();
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  if (!DirIsEmptyOrMissing(root)) {
    std::fprintf(stderr, "make_corpus: %s exists and is not empty\n", root.c_str());
    return 1;
  }
  Corpus::MakeDir(root);

  Corpus c(root, seed);
  Rng& rng = c.rng();
  c.MakeFolders(std::max<size_t>(target / 100, 10));

  // The large files first, so that the count of small ones fills up to the target.
  {
    const int64_t big = large_mb << 20;
    const std::string dir = root + "/large files";
    Corpus::MakeDir(dir);
    const int64_t t = c.RandomTime();
    c.WriteFile(dir + "/disk image.iso", 1001, big, -1, t);
    c.WriteFile(c.RandomFolder() + "/disk image.iso", 1001, big, -1, t);
    c.WriteFile(dir + "/video.mkv", 1002, big, -1, c.RandomTime());
    c.WriteFile(c.RandomFolder() + "/video (edited).mkv", 1002, big, big - 1, c.RandomTime());
    c.WriteFile(dir + "/archive.tar", 1003, big + 4096, -1, c.RandomTime());
  }

  // Empty files and names that are not valid UTF-8 (Latin-1 bytes).
  for (int i = 0; i < 200; ++i) {
    c.WriteFile(c.RandomFolder() + "/empty_" + std::to_string(i) + ".log", 0, 0, -1,
                c.RandomTime());
  }
  for (int i = 0; i < 10; ++i) {
    const std::string name = std::string("caf\xe9_") + std::to_string(i) + ".txt";
    const int64_t t = c.RandomTime();
    c.WriteFile(c.RandomFolder() + "/" + name, 5000 + i / 2, 700, -1, t);
  }

  // Symbolic links: to files, to folders, broken, and one to an ancestor folder.
  std::vector<std::string> link_targets;
  uint64_t next_content = 1000000;
  while (c.files() < target) {
    const uint64_t kind = rng.Below(100);
    if (kind < 50) {
      // A unique file.
      const std::string path = c.RandomFolder() + "/" + c.RandomName();
      c.WriteFile(path, next_content++, c.RandomSmallSize(), -1, c.RandomTime());
      if (rng.Below(100) < 3) link_targets.push_back(path);
      if (rng.Below(100) < 2) {
        // A hard link under the same name elsewhere, or under another name.
        const std::string name = rng.Below(2) ? path.substr(path.rfind('/') + 1) : c.RandomName();
        std::string dest = c.RandomFolder() + "/" + name;
        if (::access(dest.c_str(), F_OK) != 0) c.HardLink(path, dest);
      }
    } else if (kind < 75) {
      // A copy set: same name, same time, two to eight folders.
      const std::string name = c.RandomName();
      const uint64_t content = next_content++;
      const int64_t size = c.RandomSmallSize();
      const int64_t t = c.RandomTime();
      const uint64_t copies = 2 + rng.Below(7);
      for (uint64_t k = 0; k < copies; ++k) {
        const std::string path =
            c.RandomFolder() + "/" + (k % 3 == 2 ? Corpus::CaseVariant(name) : name);
        if (::access(path.c_str(), F_OK) == 0) continue;
        c.WriteFile(path, content, size, -1, t);
      }
    } else if (kind < 83) {
      // Renamed copies: same content under other names and times.
      const uint64_t content = next_content++;
      const int64_t size = c.RandomSmallSize();
      const uint64_t copies = 2 + rng.Below(3);
      for (uint64_t k = 0; k < copies; ++k) {
        c.WriteFile(c.RandomFolder() + "/" + c.RandomName(), content, size, -1, c.RandomTime());
      }
    } else if (kind < 98) {
      // A same-size family: variants differing in one byte at the start, the middle
      // or the end of a common content, each variant twice, plus the original.
      static const int64_t kFamilySizes[] = {1000, 4096, 4096, 8192, 16384, 65536};
      const int64_t size = kFamilySizes[rng.Below(6)];
      const uint64_t content = next_content++;
      const int64_t flips[] = {-1, 0, size / 2, size - 1};
      for (int64_t flip : flips) {
        const int64_t t = c.RandomTime();
        for (int k = 0; k < 2; ++k) {
          c.WriteFile(c.RandomFolder() + "/" + c.RandomName(), content, size, flip, t);
        }
      }
    } else {
      // Many same-size files that differ at once: every one a size of 4096.
      for (int k = 0; k < 20; ++k) {
        c.WriteFile(c.RandomFolder() + "/" + c.RandomName(), next_content++, 4096, -1,
                    c.RandomTime());
      }
    }
  }

  for (size_t i = 0; i < link_targets.size(); ++i) {
    const std::string& target_path = link_targets[i];
    const std::string dir = c.RandomFolder();
    switch (i % 4) {
      case 0:
        c.SymLink(target_path, dir + "/link to " + std::to_string(i));
        break;
      case 1:
        c.SymLink(target_path.substr(0, target_path.rfind('/')),
                  dir + "/folder link " + std::to_string(i));
        break;
      case 2:
        c.SymLink(dir + "/missing " + std::to_string(i), dir + "/broken link " + std::to_string(i));
        break;
      default:
        c.SymLink("..", dir + "/up " + std::to_string(i));
        break;
    }
  }

  std::printf("%s: %zu files, %zu symbolic links\n", root.c_str(), c.files(), c.links());
  return 0;
}
