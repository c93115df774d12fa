#include "platform/fs_walk.h"

#include "platform/folder_id_set.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "support/temp_home.h"

namespace twinbane {
namespace {

// A folder of every kind of entry: files of several sizes, a read-only file, a
// subfolder, links to a file and to nothing, and a pipe (never listed).
std::string MakeFolder(const QTemporaryDir& dir) {
  const std::string root = dir.path().toStdString() + "/";
  for (int i = 0; i < 40; ++i) {
    testing::WriteFile(QString::fromStdString(root + "f" + std::to_string(i)),
                       QByteArray(i * 37, 'a'));
  }
  ::chmod((root + "f3").c_str(), 0444);
  ::mkdir((root + "sub").c_str(), 0755);
  ::symlink("f1", (root + "link").c_str());
  ::symlink("missing", (root + "dangling").c_str());
  ::mkfifo((root + "pipe").c_str(), 0644);
  return root;
}

TEST(ListFolder, EveryKindOfEntryWithItsStatus) {
  QTemporaryDir dir;
  const std::string root = MakeFolder(dir);
  std::vector<TListedEntry> listed;
  ASSERT_TRUE(ListFolder(root, listed, nullptr));
  std::sort(listed.begin(), listed.end(),
            [](const TListedEntry& a, const TListedEntry& b) { return a.name < b.name; });
  // 40 files, the subfolder and two links; the pipe is never listed.
  ASSERT_EQ(listed.size(), 43u);
  for (const TListedEntry& e : listed) {
    struct stat st {};
    ASSERT_EQ(::lstat((root + e.name).c_str(), &st), 0) << e.name;
    EXPECT_EQ(e.ino, st.st_ino) << e.name;
    if (e.name == "sub") {
      EXPECT_EQ(e.kind, TListedEntry::TKind::kFolder);
    } else if (e.name == "link" || e.name == "dangling") {
      EXPECT_EQ(e.kind, TListedEntry::TKind::kLink) << e.name;
    } else {
      EXPECT_EQ(e.kind, TListedEntry::TKind::kFile) << e.name;
      EXPECT_EQ(e.size, st.st_size) << e.name;
      EXPECT_EQ(e.mtime, st.st_mtime) << e.name;
      EXPECT_EQ(e.mode, st.st_mode) << e.name;
    }
  }
  EXPECT_FALSE(ListFolder(root + "missing/", listed, nullptr));
}

// A listing that opens its files gives the same entries with the same status, each
// regular file open for reading while it is handed over (and closed after), a file
// that cannot be opened with its status alone, and never opens the pipe.
TEST(ListFolder, OpeningTheFilesGivesTheSameEntriesAndReadableFiles) {
  QTemporaryDir dir;
  const std::string root = MakeFolder(dir);
  ::chmod((root + "f5").c_str(), 0);  // unreadable but for root
  std::vector<TListedEntry> plain;
  ASSERT_TRUE(ListFolder(root, plain, nullptr, true));
  auto key = [](const TListedEntry& e) {
    return std::make_tuple(e.name, static_cast<int>(e.kind), e.mode, e.size, e.mtime_ns, e.ctime_ns,
                           e.dev, e.ino);
  };
  std::vector<decltype(key(plain[0]))> expected, got;
  for (const TListedEntry& e : plain) expected.push_back(key(e));
  std::set<int> fds;
  ASSERT_TRUE(ListFolderEach(
      root,
      [&](const TListedEntry& e) {
        got.push_back(key(e));
        if (e.kind != TListedEntry::TKind::kFile) {
          EXPECT_EQ(e.fd, -1) << e.name;
          return true;
        }
        if (e.name == "f5" && ::geteuid() != 0) {
          EXPECT_EQ(e.fd, -1);
          return true;
        }
        EXPECT_GE(e.fd, 0) << e.name;
        if (e.fd < 0) return true;
        fds.insert(e.fd);
        // Open for reading, on the very file listed.
        struct stat st {};
        EXPECT_EQ(::fstat(e.fd, &st), 0);
        EXPECT_EQ(st.st_ino, e.ino) << e.name;
        char c = 0;
        EXPECT_EQ(::pread(e.fd, &c, 1, 0), e.size > 0 ? 1 : 0) << e.name;
        return true;
      },
      true, true));
  EXPECT_EQ(got, expected);
  // Every file opened was closed by the end of the listing.
  for (const int fd : fds) EXPECT_EQ(::fcntl(fd, F_GETFD), -1) << fd;
  // Ending the listing early closes the file in hand as well.
  int last = -1;
  ASSERT_TRUE(ListFolderEach(
      root,
      [&](const TListedEntry& e) {
        last = e.fd;
        return e.fd < 0;
      },
      false, true));
  ASSERT_GE(last, 0);
  EXPECT_EQ(::fcntl(last, F_GETFD), -1);
}

TEST(ListFolder, NamesOfEveryLengthOverSeveralBatchesOfTheListing) {
  // Long names fill a batch of the listing after a few hundred entries, so the names
  // of this folder come in several batches.
  QTemporaryDir dir;
  const std::string root = dir.path().toStdString() + "/";
  std::set<std::string> made;
  for (int i = 0; i < 900; ++i) {
    const std::string tag = std::to_string(i) + "-";
    const size_t length = std::max<size_t>(tag.size(), 1 + (i * 37) % 255);
    std::string name = tag + std::string(length - tag.size(), static_cast<char>('a' + i % 26));
    name.back() = static_cast<char>(0x80 + i % 64);  // not UTF-8, as a name may be
    const std::string path = root + name;
    if (i % 3 == 0) {
      ASSERT_EQ(::mkdir(path.c_str(), 0755), 0) << name.size();
    } else {
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
      ASSERT_GE(fd, 0) << name.size();
      ASSERT_EQ(::write(fd, "xxxx", i % 5), i % 5);
      ::close(fd);
    }
    made.insert(name);
  }
  std::vector<TListedEntry> direct;
  ASSERT_TRUE(ListFolder(root, direct, nullptr));
  std::set<std::string> listed;
  for (const TListedEntry& e : direct) {
    listed.insert(e.name);
  }
  EXPECT_EQ(listed, made);
}

// The folder set against an ordered set: ids that collide in the table, the all-zero
// id (which marks free slots inside it), growth, and merging either way round.
TEST(FolderIdSet, HoldsWhatAnOrderedSetHolds) {
  std::mt19937_64 rng(5);
  auto key = [](const TFolderId& id) { return std::make_pair(id.dev, id.ino); };
  for (const size_t n : {0u, 1u, 31u, 32u, 33u, 5000u}) {
    TFolderIdSet a, b;
    std::set<std::pair<dev_t, ino_t>> ra, rb;
    for (size_t i = 0; i < n; ++i) {
      // Few devices and inodes: repeats, and ids equal but for their device.
      const TFolderId id{static_cast<dev_t>(rng() % 3), static_cast<ino_t>(rng() % (n + 1))};
      TFolderIdSet& s = i % 3 == 0 ? b : a;
      auto& r = i % 3 == 0 ? rb : ra;
      EXPECT_EQ(s.insert(id), r.insert(key(id)).second);
    }
    for (dev_t d = 0; d < 4; ++d) {
      for (ino_t ino = 0; ino <= n + 1; ++ino) {
        ASSERT_EQ(a.contains({d, ino}), ra.count({d, ino}) == 1) << d << " " << ino;
      }
    }
    EXPECT_EQ(a.size(), ra.size());
    TFolderIdSet small_into_large = a, large_into_small = b;
    small_into_large.merge(b);
    large_into_small.merge(a);
    ra.insert(rb.begin(), rb.end());
    for (TFolderIdSet* merged : {&small_into_large, &large_into_small}) {
      EXPECT_EQ(merged->size(), ra.size());
      for (const auto& [d, ino] : ra) EXPECT_TRUE(merged->contains({d, ino}));
      EXPECT_FALSE(merged->contains({9, 1}));
    }
    EXPECT_TRUE(a.empty());
    EXPECT_TRUE(b.empty());
  }
}

}  // namespace
}  // namespace twinbane
