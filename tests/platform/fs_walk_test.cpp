#include "platform/fs_walk.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <string>
#include <tuple>
#include <vector>

#include "support/temp_home.h"

namespace twinbane {
namespace {

using TRow = std::tuple<std::string, TListedEntry::TKind, int64_t, time_t, mode_t, ino_t>;

std::vector<TRow> Rows(const TFolderListing& listing) {
  std::vector<TRow> rows;
  for (const TListedEntry& e : listing.entries) {
    rows.emplace_back(std::string(e.name), e.kind, e.size, e.mtime, e.mode, e.ino);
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
  TFolderListing direct;
  ASSERT_TRUE(ListFolder(root, direct, nullptr));
  ASSERT_EQ(direct.entries.size(), 43u);  // 40 files, the subfolder, two links

  TFolderListing deferred;
  int fd = -1;
  ASSERT_TRUE(ListFolderDeferred(root, deferred, &fd));
  ASSERT_GE(fd, 0);
  for (const TListedEntry& e : deferred.entries) {
    // Only regular files wait for their status; the subfolder has it at once.
    EXPECT_EQ(e.status_pending, e.kind == TListedEntry::TKind::kFile) << e.name;
  }
  FinishListing(fd, deferred);
  EXPECT_EQ(Rows(deferred), Rows(direct));
  for (const TListedEntry& e : deferred.entries) EXPECT_FALSE(e.status_pending);
}

TEST(ListFolderDeferred, FilesRemovedBeforeTheStatusIsReadAreLeftOut) {
  QTemporaryDir dir;
  const std::string root = MakeFolder(dir);
  TFolderListing deferred;
  int fd = -1;
  ASSERT_TRUE(ListFolderDeferred(root, deferred, &fd));
  ASSERT_EQ(::unlink((root + "f0").c_str()), 0);
  ASSERT_EQ(::unlink((root + "f39").c_str()), 0);
  FinishListing(fd, deferred);

  TFolderListing direct;
  ASSERT_TRUE(ListFolder(root, direct, nullptr));
  EXPECT_EQ(direct.entries.size(), 41u);
  EXPECT_EQ(Rows(deferred), Rows(direct));
}

TEST(ListFolderDeferred, NoDescriptorWithoutFiles) {
  QTemporaryDir dir;
  const std::string root = dir.path().toStdString() + "/";
  ::mkdir((root + "a").c_str(), 0755);
  TFolderListing entries;
  int fd = 123;
  ASSERT_TRUE(ListFolderDeferred(root, entries, &fd));
  EXPECT_EQ(fd, -1);
  ASSERT_EQ(entries.entries.size(), 1u);
  EXPECT_EQ(entries.entries[0].kind, TListedEntry::TKind::kFolder);
  EXPECT_FALSE(ListFolderDeferred(root + "missing/", entries, &fd));
  EXPECT_EQ(fd, -1);
}

}  // namespace
}  // namespace twinbane
