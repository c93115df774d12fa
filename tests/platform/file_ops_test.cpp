/*
 * Exercises the file operations on real files in a temporary home: copying, moving, naming,
 * attributes, folder removal, links and trash. Mount table parsing and path splitting are checked
 * on fixed texts. Failures are judged by what is left on disk as well as by the return value,
 * since a refused call must leave both source and target as they were. The last two fixture tests
 * cover names that Qt or the system could take for another file: paths with a NUL inside and names
 * that are not UTF-8.
 */
#include "platform/file_ops.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <map>

#include "engine/dup_file.h"
#include "platform/file_names.h"
#include "platform/trash.h"
#include "support/temp_home.h"

namespace twinbane {
namespace {

using testing::ReadFile;
using testing::TempHome;
using testing::WriteFile;

class FileOpsTest : public ::testing::Test {
 protected:
  // Only builds the path and creates nothing, so tests make the folders they need with mkpath or
  // by writing a file below them.
  QString At(const char* relative) const {
    return home_.Path() + QStringLiteral("/w/") + QString::fromUtf8(relative);
  }
  // Uses lstat, so a link is described itself and not its target. The struct starts zeroed, so a
  // path that cannot be read gives all zeros.
  static struct stat StatOf(const QString& path) {
    struct stat st {};
    ::lstat(path.toUtf8().constData(), &st);
    return st;
  }
  TempHome home_;
};

TEST_F(FileOpsTest, CopyKeepsContentTimeAndPermissions) {
  // The odd 17 bytes beyond 3 MiB make a copy that works in power-of-two blocks end with a partial
  // one.
  const QString source = WriteFile(At("src/data.bin"), QByteArray(3 * 1024 * 1024 + 17, 'x'));
  // The first entry is the access time and the second the modification time. The half second shows
  // whether the copy keeps nanoseconds or cuts to whole seconds.
  const struct timespec times[2] = {{1000000000, 0}, {1234567890, 500000000}};
  ASSERT_EQ(::utimensat(AT_FDCWD, source.toUtf8().constData(), times, 0), 0);
  // 0640 differs from the 0644 that a new file commonly gets under a umask of 022, so permissions
  // that were not copied would show.
  ASSERT_EQ(::chmod(source.toUtf8().constData(), 0640), 0);
  QDir().mkpath(At("dst"));

  ASSERT_TRUE(CopyFileKeepingTimes(source, At("dst/data.bin")));
  const struct stat st = StatOf(At("dst/data.bin"));
  EXPECT_EQ(st.st_mtim.tv_sec, 1234567890);
  EXPECT_EQ(st.st_mtim.tv_nsec, 500000000);
  // The mask drops the file type bits that st_mode also holds.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(ReadFile(At("dst/data.bin")), ReadFile(source));
}

TEST_F(FileOpsTest, CopyAndMoveNeverReplaceAnExistingTarget) {
  const QString source = WriteFile(At("a.txt"), "new");
  const QString target = WriteFile(At("b.txt"), "old");
  EXPECT_FALSE(CopyFileKeepingTimes(source, target));
  EXPECT_FALSE(MoveFileTo(source, target));
  EXPECT_EQ(ReadFile(target), QByteArray("old"));
  // A refused move must also leave its source in place, or the content would be lost.
  EXPECT_EQ(ReadFile(source), QByteArray("new"));

  ASSERT_TRUE(MoveFileTo(source, At("c.txt")));
  EXPECT_FALSE(QFile::exists(source));
  EXPECT_EQ(ReadFile(At("c.txt")), QByteArray("new"));
}

// On Linux a folder can be opened for reading and fails only at the first read, so a copy that
// created its target before that point would leave an empty file behind.
TEST_F(FileOpsTest, CopyOfMissingOrFolderFailsWithoutTarget) {
  QDir().mkpath(At("folder"));
  EXPECT_FALSE(CopyFileKeepingTimes(At("missing"), At("t1")));
  EXPECT_FALSE(CopyFileKeepingTimes(At("folder"), At("t2")));
  EXPECT_FALSE(PathExists(At("t1")));
  EXPECT_FALSE(PathExists(At("t2")));
}

TEST_F(FileOpsTest, FreeNameCountsUpPastTakenNames) {
  struct Case {
    const char* name;
    std::vector<const char*> taken;
    const char* expected;
  };
  // The four-digit counter goes before the last dot and starts at 0000. The lowest free number
  // wins: with 0000, 0001 and 0003 taken, the result is 0002. A counter is added even when the
  // plain name is free, as for archive.tar.gz. A leading dot does not start an extension, so
  // .bashrc gets its number at the end.
  const Case cases[] = {
      {"a.txt", {"a.txt"}, "a0000.txt"},
      {"a.txt", {"a.txt", "a0000.txt"}, "a0001.txt"},
      {"a.txt", {"a.txt", "a0000.txt", "a0001.txt", "a0003.txt"}, "a0002.txt"},
      {"archive.tar.gz", {}, "archive.tar0000.gz"},
      {"README", {}, "README0000"},
      {".bashrc", {}, ".bashrc0000"},
  };
  for (const Case& c : cases) {
    // Each case gets its own home, so names taken in one cannot push up the counter in the next.
    TempHome fresh;
    const QString folder = fresh.Path() + QStringLiteral("/f/");
    QDir().mkpath(folder);
    for (const char* t : c.taken) WriteFile(folder + QString::fromUtf8(t), "x");
    EXPECT_EQ(FreeName(folder + QString::fromUtf8(c.name)), folder + QString::fromUtf8(c.expected))
        << c.name;
  }
}

TEST_F(FileOpsTest, HardLinksAreCounted) {
  const QString file = WriteFile(At("one.txt"), "data");
  EXPECT_EQ(HardLinkCount(file), 1);
  ASSERT_EQ(::link(file.toUtf8().constData(), At("two.txt").toUtf8().constData()), 0);
  EXPECT_EQ(HardLinkCount(file), 2);
  // Zero tells a missing file apart from an existing one, which has at least one link.
  EXPECT_EQ(HardLinkCount(At("missing")), 0);
}

TEST_F(FileOpsTest, AttributesReadOnlyAndWritable) {
  const QString file = WriteFile(At(".hidden"), "x");
  QDir().mkpath(At("dir"));
  // Hidden comes from the leading dot of the name, not from a stored flag.
  EXPECT_EQ(FileAttributes(file), kAttrHidden);
  EXPECT_EQ(FileAttributes(At("dir")), kAttrDirectory);
  // Missing is -1 because 0 is a valid answer, namely a plain file without attributes.
  EXPECT_EQ(FileAttributes(At("missing")), -1);

  ASSERT_TRUE(MakeReadOnly(file));
  EXPECT_TRUE(IsReadOnly(file));
  // The attributes are combined as bits, so becoming read-only leaves the hidden bit set.
  EXPECT_EQ(FileAttributes(file), kAttrHidden | kAttrReadOnly);
  ASSERT_TRUE(MakeWritable(file));
  EXPECT_FALSE(IsReadOnly(file));
  EXPECT_EQ(StatOf(file).st_mode & S_IWUSR, static_cast<unsigned>(S_IWUSR));
}

TEST_F(FileOpsTest, FolderRemovalOnlyForEmptyFoldersThatAreNoMountPoints) {
  QDir().mkpath(At("empty"));
  WriteFile(At("full/f.txt"), "x");
  EXPECT_TRUE(IsFolderEmpty(At("empty")));
  EXPECT_FALSE(IsFolderEmpty(At("full")));
  EXPECT_FALSE(RemoveEmptyFolder(At("full")));
  EXPECT_TRUE(RemoveEmptyFolder(At("empty")));
  EXPECT_FALSE(PathExists(At("empty")));

  EXPECT_TRUE(IsMountPoint(QStringLiteral("/")));
  // This needs /proc to be mounted where the tests run.
  EXPECT_TRUE(IsMountPoint(QStringLiteral("/proc")));
  EXPECT_FALSE(IsMountPoint(At("full")));
  EXPECT_FALSE(RemoveEmptyFolder(QStringLiteral("/")));
}

TEST_F(FileOpsTest, FolderEntriesCarryAttributes) {
  WriteFile(At("d/.thumbs"), "x");
  WriteFile(At("d/plain.txt"), "x");
  QDir().mkpath(At("d/sub"));
  // The map makes the comparison independent of the order in which the folder is read. Comparing
  // it whole also proves that "." and ".." are not reported.
  std::map<QString, int32_t> seen;
  for (const TFolderEntry& e : FolderEntries(At("d"))) seen[e.name] = e.attributes;
  EXPECT_EQ(seen, (std::map<QString, int32_t>{{QStringLiteral(".thumbs"), kAttrHidden},
                                              {QStringLiteral("plain.txt"), 0},
                                              {QStringLiteral("sub"), kAttrDirectory}}));
}

TEST_F(FileOpsTest, ShortcutsAreSymbolicLinksResolvedToCanonicalTargets) {
  const QString target = WriteFile(At("real/target.txt"), "x");
  // The target is given with a detour through "..", so the comparison below shows that resolving
  // yields the canonical path and not the text that was passed in.
  ASSERT_TRUE(CreateShortcut(At("real/../real/target.txt"), At("link.txt")));
  // A link may be created to a target that does not exist.
  ASSERT_TRUE(CreateShortcut(At("nowhere"), At("broken.txt")));
  EXPECT_TRUE(IsSymbolicLink(At("link.txt")));
  EXPECT_EQ(ResolveShortcut(At("link.txt")), QFileInfo(target).canonicalFilePath());
  // An empty result covers both a broken link and, on the next line, a file that is no link.
  EXPECT_EQ(ResolveShortcut(At("broken.txt")), QString());
  EXPECT_EQ(ResolveShortcut(target), QString());
  // PathExists looks at the link itself, so a broken link still counts as existing.
  EXPECT_TRUE(PathExists(At("broken.txt")));
  EXPECT_TRUE(DeleteFilePermanently(At("link.txt")));
  // Deleting a link must leave the file it points to.
  EXPECT_TRUE(QFile::exists(target));
}

TEST(MountInfoTest, LongestMountPointWinsAndEscapesAreDecoded) {
  // The lines follow /proc/self/mountinfo, where a space in a mount point is written as the octal
  // escape \040. The number of optional fields before the lone "-" varies, here none, one or two,
  // so the type can only be found from that separator. The last line has no such shape and is
  // dropped, leaving four entries.
  const QByteArray text =
      "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
      "30 22 0:40 / /mnt/net rw - nfs4 server:/export rw\n"
      "31 22 0:41 / /mnt/net\\040share rw - cifs //srv/share rw\n"
      "32 30 8:2 / /mnt/net/local rw shared:5 master:2 - xfs /dev/sdb1 rw\n"
      "garbage line\n";
  const std::vector<TMountEntry> mounts = ParseMountEntries(text);
  ASSERT_EQ(mounts.size(), 4u);
  EXPECT_EQ(mounts[2].mount_point, QStringLiteral("/mnt/net share"));
  struct Case {
    const char* path;
    const char* type;
  };
  // A mount point matches only at a slash or at the end of the path: /mnt/network starts with the
  // text /mnt/net but belongs to the root entry, ext4. For /mnt/net/local/a.txt three entries
  // match and the longest decides, giving xfs.
  const Case cases[] = {{"/home/u/a.txt", "ext4"},        {"/mnt/net", "nfs4"},
                        {"/mnt/net/a.txt", "nfs4"},       {"/mnt/network/a.txt", "ext4"},
                        {"/mnt/net share/a.txt", "cifs"}, {"/mnt/net/local/a.txt", "xfs"}};
  for (const Case& c : cases) {
    const TMountEntry* m = MountEntryOf(mounts, QString::fromUtf8(c.path));
    ASSERT_NE(m, nullptr) << c.path;
    EXPECT_EQ(m->type, QString::fromUtf8(c.type)) << c.path;
  }
  for (const char* remote : {"nfs", "nfs4", "cifs", "smb3", "fuse.sshfs", "9p"})
    EXPECT_TRUE(IsRemoteFileSystemType(QString::fromUtf8(remote))) << remote;
  // Plain "fuse" counts as local while "fuse.sshfs" above is remote, so the subtype after the dot
  // decides.
  for (const char* local : {"ext4", "tmpfs", "btrfs", "fuse", "overlay", ""})
    EXPECT_FALSE(IsRemoteFileSystemType(QString::fromUtf8(local))) << local;
}

TEST(PathPartsTest, FolderAndName) {
  // The folder keeps its trailing slash, so folder and name joined give the path again, also for a
  // file directly under the root.
  EXPECT_EQ(FolderOf(QStringLiteral("/a/b/c.txt")), QStringLiteral("/a/b/"));
  EXPECT_EQ(NameOf(QStringLiteral("/a/b/c.txt")), QStringLiteral("c.txt"));
  EXPECT_EQ(FolderOf(QStringLiteral("/c.txt")), QStringLiteral("/"));
  EXPECT_EQ(NameOf(QStringLiteral("c.txt")), QStringLiteral("c.txt"));
}

TEST_F(FileOpsTest, APathWithNulNamesNoFileAndTouchesNothing) {
  // The system would read the path only up to the NUL: that is another file.
  const QString keep = WriteFile(At("x/keep"), "kept");
  const QString folder = At("x/empty");
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString nul = QStringLiteral("-not-this.txt").prepend(QChar(u'\0'));
  // Cut at the NUL, this is exactly the path of keep, so a call that let it through would hit an
  // existing file.
  const QString bad = keep + nul;
  // Cut at the NUL, this names an empty folder, which RemoveEmptyFolder would otherwise accept.
  const QString bad_folder = folder + nul;
  const QString target = At("x/target");
  // The lambdas capture by reference and run only in the loop below, after the .src file has been
  // written. The "move to" case therefore has a real source, and its refusal is not due to a
  // missing one.
  const struct {
    const char* what;
    std::function<bool()> run;
  } cases[] = {
      {"delete", [&] { return DeleteFilePermanently(bad); }},
      {"trash", [&] { return MoveToTrash(bad); }},
      {"move from", [&] { return MoveFileTo(bad, target); }},
      {"move to", [&] { return MoveFileTo(target + QStringLiteral(".src"), keep + nul); }},
      {"copy", [&] { return CopyFileKeepingTimes(bad, target); }},
      {"link", [&] { return CreateShortcut(keep, target + nul); }},
      {"link to", [&] { return CreateShortcut(bad, target); }},
      {"make writable", [&] { return MakeWritable(bad); }},
      {"exists", [&] { return PathExists(bad); }},
      {"remove folder", [&] { return RemoveEmptyFolder(bad_folder); }},
      {"empty path", [&] { return DeleteFilePermanently(QString()) || MoveToTrash(QString()); }},
  };
  WriteFile(target + QStringLiteral(".src"), "source");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(c.run());
    // Checked after every case, so SCOPED_TRACE names the operation that did the damage.
    EXPECT_EQ(ReadFile(keep), QByteArray("kept"));
    EXPECT_FALSE(QFileInfo::exists(target));
  }
  EXPECT_EQ(FileSizeOf(bad), -1);
  EXPECT_EQ(FileAttributes(bad), -1);
  EXPECT_TRUE(QFileInfo::exists(folder));
  EXPECT_TRUE(QFileInfo::exists(target + QStringLiteral(".src")));
}

// Each of these once went through Qt's own conversion of the name. Beside the
// Latin-1 name lies its look-alike, "?" in place of the byte (what that conversion
// makes of it): every call must reach the named file, never the look-alike.
TEST_F(FileOpsTest, CallsOnANameThatIsNotUtf8ReachThatName) {
  const QByteArray folder = PathToBytes(At("raw"));
  ASSERT_TRUE(MakeFolders(PathFromBytes(folder)));
  const QByteArray named_bytes = folder + "/caf\xE9";
  const QByteArray look_alike = folder + "/caf?";
  const QString named = PathFromBytes(named_bytes);
  // Writes through system calls on raw bytes, so that the setup cannot share a conversion error
  // with the calls under test.
  auto put = [](const QByteArray& path, const QByteArray& content) {
    const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, content.constData(), content.size()), content.size());
    ::close(fd);
  };
  // A file that cannot be opened gives empty bytes, which none of the expected contents equals.
  auto content_of = [](const QByteArray& path) {
    QByteArray bytes;
    const int fd = ::open(path.constData(), O_RDONLY);
    if (fd < 0) return bytes;
    char buffer[256];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof(buffer))) > 0;) bytes.append(buffer, n);
    ::close(fd);
    return bytes;
  };
  // Only the look-alike exists at first, so a call that turned the byte into "?" would find a file
  // where it has to report none.
  put(look_alike, "look-alike");

  // Missing: nothing of the look-alike shows through.
  EXPECT_FALSE(ExistsFollowingLinks(named));
  EXPECT_FALSE(ReadFileBytes(named));
  QFile missing;
  EXPECT_FALSE(OpenFile(missing, named, QIODevice::ReadOnly));
  EXPECT_TRUE(CanonicalPath(named).isEmpty());

  put(named_bytes, "named");
  EXPECT_TRUE(ExistsFollowingLinks(named));
  EXPECT_EQ(ReadFileBytes(named), QByteArray("named"));
  // The second argument limits how many bytes are read.
  EXPECT_EQ(ReadFileBytes(named, 2), QByteArray("na"));
  QFile file;
  ASSERT_TRUE(OpenFile(file, named, QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("named"));
  file.close();
  ASSERT_TRUE(AppendToFile(named, "+more"));
  // Append mode keeps what is already there, so the text builds up from both ways of appending:
  // "named", "+more", "+again".
  ASSERT_TRUE(OpenFile(file, named, QIODevice::WriteOnly | QIODevice::Append));
  file.write("+again");
  file.close();
  EXPECT_EQ(content_of(named_bytes), QByteArray("named+more+again"));
  EXPECT_EQ(content_of(look_alike), QByteArray("look-alike"));
  EXPECT_EQ(PathToBytes(CanonicalPath(named)), named_bytes);

  // The link stores a relative name, yet LinkTarget returns the full path, worked out from the
  // folder that holds the link.
  ASSERT_EQ(::symlink("caf\xE9", (folder + "/link").constData()), 0);
  EXPECT_EQ(PathToBytes(LinkTarget(PathFromBytes(folder + "/link"))), named_bytes);
  EXPECT_TRUE(LinkTarget(named).isEmpty());

  const QString sub = named + QStringLiteral(".d/inner");
  // Both levels are missing at this point, and the stat on raw bytes proves that the parent got
  // the right name too.
  ASSERT_TRUE(MakeFolders(sub));
  struct stat st;
  EXPECT_EQ(::stat((named_bytes + ".d/inner").constData(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  QStringList names = FolderNames(PathFromBytes(folder));
  names.sort();
  // QString sorts by UTF-16 unit, so "?" (0x3F) comes before the escaped byte 0xDCE9, and the
  // shorter name comes before the one that continues with ".d".
  EXPECT_EQ(names, (QStringList{QStringLiteral("caf?"), PathFromBytes("caf\xE9"),
                                PathFromBytes("caf\xE9.d"), QStringLiteral("link")}));

  // The URL of the name holds its byte, and leads back to it.
  EXPECT_TRUE(FileUri(named).endsWith(QStringLiteral("/caf%E9")));
  EXPECT_EQ(PathOfFileUrl(FileUrl(named)), named);
  // Resolving a relative name replaces the last part of the URL, giving a sibling of the named
  // file in the same folder.
  EXPECT_EQ(PathOfFileUrl(FileUrl(named).resolved(QUrl(QStringLiteral("x.png")))),
            PathFromBytes(folder + "/x.png"));
}

}  // namespace
}  // namespace twinbane
