#include "platform/fs_walk.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <algorithm>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "support/temp_home.h"

namespace twinbane {
namespace {

using TRow = std::tuple<std::string, TListedEntry::TKind, int64_t, time_t, mode_t, ino_t>;

std::vector<TRow> Rows(const std::vector<TListedEntry>& entries) {
  std::vector<TRow> rows;
  for (const TListedEntry& e : entries) {
    rows.emplace_back(e.name, e.kind, e.size, e.mtime, e.mode, e.ino);
  }
  return rows;
}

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

TEST(ListFolderDeferred, FinishedListingEqualsTheDirectListing) {
  QTemporaryDir dir;
  const std::string root = MakeFolder(dir);
  std::vector<TListedEntry> direct;
  ASSERT_TRUE(ListFolder(root, direct, nullptr));
  ASSERT_EQ(direct.size(), 43u);  // 40 files, the subfolder, two links

  std::vector<TListedEntry> deferred;
  int fd = -1;
  ASSERT_TRUE(ListFolderDeferred(root, deferred, &fd));
  ASSERT_GE(fd, 0);
  for (const TListedEntry& e : deferred) {
    // Only regular files wait for their status; the subfolder has it at once.
    EXPECT_EQ(e.status_pending, e.kind == TListedEntry::TKind::kFile) << e.name;
  }
  FinishListing(fd, deferred);
  EXPECT_EQ(Rows(deferred), Rows(direct));
  for (const TListedEntry& e : deferred) EXPECT_FALSE(e.status_pending);
}

TEST(ListFolderDeferred, FilesRemovedBeforeTheStatusIsReadAreLeftOut) {
  QTemporaryDir dir;
  const std::string root = MakeFolder(dir);
  std::vector<TListedEntry> deferred;
  int fd = -1;
  ASSERT_TRUE(ListFolderDeferred(root, deferred, &fd));
  ASSERT_EQ(::unlink((root + "f0").c_str()), 0);
  ASSERT_EQ(::unlink((root + "f39").c_str()), 0);
  FinishListing(fd, deferred);

  std::vector<TListedEntry> direct;
  ASSERT_TRUE(ListFolder(root, direct, nullptr));
  EXPECT_EQ(direct.size(), 41u);
  EXPECT_EQ(Rows(deferred), Rows(direct));
}

TEST(ListFolderDeferred, NoDescriptorWithoutFiles) {
  QTemporaryDir dir;
  const std::string root = dir.path().toStdString() + "/";
  ::mkdir((root + "a").c_str(), 0755);
  std::vector<TListedEntry> entries;
  int fd = 123;
  ASSERT_TRUE(ListFolderDeferred(root, entries, &fd));
  EXPECT_EQ(fd, -1);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].kind, TListedEntry::TKind::kFolder);
  EXPECT_FALSE(ListFolderDeferred(root + "missing/", entries, &fd));
  EXPECT_EQ(fd, -1);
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
  std::vector<TListedEntry> deferred;
  int fd = -1;
  ASSERT_TRUE(ListFolderDeferred(root, deferred, &fd));
  FinishListing(fd, deferred);
  std::set<std::string> listed;
  for (const TListedEntry& e : direct) {
    listed.insert(e.name);
  }
  EXPECT_EQ(listed, made);
  EXPECT_EQ(Rows(deferred), Rows(direct));
}

}  // namespace
}  // namespace twinbane
