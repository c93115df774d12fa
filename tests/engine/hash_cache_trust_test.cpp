// Where the hash cache may speak for a file: only on file systems whose status change
// time moves with every write, under the identity of the file system it was kept for,
// and only from a database nobody else could have written.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/hash_cache.h"
#include "engine_test_support.h"
#include "i18n/string_table.h"
#include "i18n/text_ids.h"
#include "platform/file_names.h"

namespace twinbane {
namespace {

using testing::PutFile;
using testing::Std;
using testing::TempHome;

using TGroups = std::vector<std::vector<std::string>>;

struct TCachedScan {
  TGroups groups;
  int64_t bytes_compared = 0;
  std::vector<QString> log;
};

// A content scan at 100 % with the hash cache of the private home; digests of files
// written a moment ago are kept, as the tests write their files just before.
TCachedScan ScanWithCache(const QString& root) {
  TEngineState state;
  state.ScanSettings = testing::BareSettings({Std(root)});
  state.ScanSettings.SameContent = true;
  state.ScanSettings.QuickCompare = false;  // every pair, not only neighbours by size
  state.ScanSettings.UseHashCache = true;
  TContentHooks hooks;
  hooks.cache_min_age_ns = 0;
  testing::TRecordingReporter reporter;
  TScanControl control;
  TScanEngine engine(state, reporter, control, SteadyScanClock(), hooks);
  engine.Run();
  TGroups groups = testing::Groups(state);
  for (auto& g : groups) std::sort(g.begin(), g.end());
  std::sort(groups.begin(), groups.end());
  return {groups, state.BytesCompared, reporter.log};
}

std::string Database() { return THashCache::DefaultFile(); }

// Runs a system tool; -1 when it is not installed.
int RunTool(const QString& program, const QStringList& args, QByteArray* out = nullptr) {
  const QString path = QStandardPaths::findExecutable(
      program, {"/usr/local/sbin", "/usr/local/bin", "/usr/sbin", "/usr/bin", "/sbin", "/bin"});
  if (path.isEmpty()) return -1;
  QProcess p;
  p.setProcessChannelMode(QProcess::SeparateChannels);
  p.start(path, args);
  if (!p.waitForFinished(120000)) {
    p.kill();
    p.waitForFinished();
    return -2;
  }
  if (out != nullptr) *out = p.readAllStandardOutput().trimmed();
  return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -3;
}

bool Have(const QString& program) {
  return !QStandardPaths::findExecutable(program, {"/usr/sbin", "/usr/bin", "/sbin", "/bin"})
              .isEmpty();
}

uint64_t Magic(const QString& path) {
  struct statfs fs {};
  if (::statfs(Std(path).c_str(), &fs) != 0) return 0;
  return static_cast<uint64_t>(fs.f_type) & 0xFFFFFFFFu;
}

struct stat Status(const QString& path) {
  struct stat st {};
  EXPECT_EQ(::stat(Std(path).c_str(), &st), 0) << Std(path);
  return st;
}

int64_t CtimeNs(const QString& path) {
  const struct stat st = Status(path);
  return static_cast<int64_t>(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
}

// Overwrites bytes in place (same size) and sets the modification time back.
void EditInPlaceKeepingTheTime(const QString& path, qint64 offset, const QByteArray& bytes) {
  const struct stat before = Status(path);
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(offset));
    ASSERT_EQ(f.write(bytes), bytes.size());
  }
  const timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, Std(path).c_str(), times, 0), 0);
  const struct stat after = Status(path);
  ASSERT_EQ(after.st_size, before.st_size);
  ASSERT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

// An image file attached to a loop device and mounted; undone in reverse on
// destruction.
class TLoopMount {
 public:
  ~TLoopMount() {
    Unmount();
    Detach();
  }
  // Attaches the image to the given loop device, or to a free one; false when that
  // cannot be done (the device taken meanwhile, no loop devices).
  bool Attach(const QString& image, const QString& device = QString()) {
    QByteArray out;
    const QStringList args =
        device.isEmpty() ? QStringList{"--find", "--show", image} : QStringList{device, image};
    if (RunTool("losetup", args, &out) != 0) return false;
    device_ = device.isEmpty() ? QString::fromUtf8(out) : device;
    return device_.startsWith("/dev/loop");
  }
  bool Mount(const QString& folder, const QString& type) {
    if (RunTool("mount", {"-t", type, device_, folder}) != 0) return false;
    folder_ = folder;
    return true;
  }
  void Unmount() {
    if (!folder_.isEmpty()) {
      EXPECT_EQ(RunTool("umount", {folder_}), 0) << Std(folder_);
    }
    folder_.clear();
  }
  void Detach() {
    if (!device_.isEmpty()) RunTool("losetup", {"-d", device_});
    device_.clear();
  }
  const QString& Device() const { return device_; }

 private:
  QString device_;
  QString folder_;
};

TEST(HashCacheTrust, FileSystemTypes) {
  const struct {
    const char* type;
    bool trusted;
  } cases[] = {
      // Every write moves the status change time, which no program sets back.
      {"ext2", true},
      {"ext3", true},
      {"ext4", true},
      {"xfs", true},
      {"btrfs", true},
      {"tmpfs", true},
      {"f2fs", true},
      {"zfs", true},
      // No status change time of their own: the modification time stands in for it.
      {"vfat", false},
      {"msdos", false},
      {"exfat", false},
      {"ntfs", false},
      {"ntfs3", false},
      // What a FUSE program says (exFAT and NTFS through FUSE among them).
      {"fuseblk", false},
      {"fuse", false},
      {"fuse.sshfs", false},
      {"fuse.rclone", false},
      {"fuse.ext4", false},
      // What a server says.
      {"nfs", false},
      {"nfs4", false},
      {"cifs", false},
      {"smb3", false},
      {"smbfs", false},
      {"9p", false},
      {"afs", false},
      {"ceph", false},
      {"glusterfs", false},
      {"davfs", false},
      // Layers that may change beneath it, and whatever is not known.
      {"overlay", false},
      {"squashfs", false},
      {"ramfs", false},
      {"", false},
      {"EXT4", false},
      {"ext4dev", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HashCacheTrustsFileSystem(c.type), c.trusted) << c.type;
  }
}

// tmpfs keeps true status change times: the second scan of an unchanged tree reads no
// file, and a file written in place with its time set back is read again.
TEST(HashCacheTrust, IsUsedOnTmpfs) {
  if (Magic("/dev/shm") != 0x01021994) GTEST_SKIP() << "/dev/shm is no tmpfs here";
  TempHome home;
  QTemporaryDir dir("/dev/shm/twinbane-trust-XXXXXX");
  ASSERT_TRUE(dir.isValid());
  const QByteArray base(20000, 'm');
  PutFile(dir.path() + "/a.bin", base);
  PutFile(dir.path() + "/b.bin", base);
  PutFile(dir.path() + "/c.bin", QByteArray(20000, 'n'));
  const TGroups expected = {{"a.bin", "b.bin"}};
  const TCachedScan cold = ScanWithCache(dir.path());
  EXPECT_EQ(cold.groups, expected);
  EXPECT_GT(cold.bytes_compared, 0);
  const TCachedScan warm = ScanWithCache(dir.path());
  EXPECT_EQ(warm.groups, expected);
  EXPECT_EQ(warm.bytes_compared, 0);

  // The status change time moves in clock ticks: the edit comes a tick after the scan.
  const int64_t ctime_before = CtimeNs(dir.path() + "/b.bin");
  for (int i = 0; i < 100 && CtimeNs(dir.path() + "/b.bin") == ctime_before; ++i) {
    EditInPlaceKeepingTheTime(dir.path() + "/b.bin", 15000, "x");
    ::usleep(5000);
  }
  const TCachedScan edited = ScanWithCache(dir.path());
  EXPECT_EQ(edited.groups, TGroups{});
  EXPECT_GT(edited.bytes_compared, 0);
}

// FAT and exFAT keep no status change time: their drivers (exFAT through FUSE, above
// all) give the modification time for it, which any program may set back. A file
// rewritten in place there must not keep the digests of its old bytes, so the cache
// neither answers for nor keeps such files.
TEST(HashCacheTrust, IsNotUsedOnFatFileSystems) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting an image needs root";
  struct TKind {
    const char* name;
    const char* mkfs;
    QStringList mount_types;  // tried in turn: the kernel's driver, then FUSE
  } kinds[] = {
      {"vfat", "mkfs.vfat", {"vfat"}},
      {"exfat", "mkfs.exfat", {"exfat", "exfat-fuse"}},
  };
  QStringList skipped;
  int tried = 0;
  for (const TKind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    if (!Have(kind.mkfs)) {
      skipped << QString("%1: no %2").arg(kind.name, kind.mkfs);
      continue;
    }
    QTemporaryDir work;
    const QString image = work.path() + "/disk.img";
    const QString folder = work.path() + "/mnt";
    ASSERT_TRUE(QDir().mkpath(folder));
    {
      QFile f(image);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      ASSERT_TRUE(f.resize(32 * 1024 * 1024));
    }
    ASSERT_EQ(RunTool(kind.mkfs, {image}), 0);
    TLoopMount mount;
    if (!mount.Attach(image)) {
      skipped << QString("%1: no loop device").arg(kind.name);
      continue;
    }
    bool mounted = false;
    for (const QString& type : kind.mount_types) mounted = mounted || mount.Mount(folder, type);
    if (!mounted) {
      skipped << QString("%1: cannot be mounted (%2)")
                     .arg(kind.name, kind.mount_types.join(QStringLiteral(", ")));
      continue;
    }
    ++tried;
    TempHome home;
    const QByteArray base(50000, 'f');
    PutFile(folder + "/a.bin", base);
    PutFile(folder + "/b.bin", base);
    PutFile(folder + "/c.bin", QByteArray(50000, 'g'));
    ::sync();
    const TGroups expected = {{"a.bin", "b.bin"}};
    EXPECT_EQ(ScanWithCache(folder).groups, expected);
    // Nothing was kept: the unchanged tree is read again.
    const TCachedScan again = ScanWithCache(folder);
    EXPECT_EQ(again.groups, expected);
    EXPECT_GT(again.bytes_compared, 0);

    // b gets other bytes at the same size and its old modification time back; its
    // status change time, where the driver gives one, is that time too.
    EditInPlaceKeepingTheTime(folder + "/b.bin", 40000, "changed");
    const TCachedScan edited = ScanWithCache(folder);
    EXPECT_EQ(edited.groups, TGroups{});
    EXPECT_GT(edited.bytes_compared, 0);
  }
  if (tried == 0) GTEST_SKIP() << Std(skipped.join(QStringLiteral("; ")));
}

// Writes an ext4 image holding x and y with the given bytes, the given UUID, and both
// files' modification and status change times set to one fixed second (128-byte inodes
// keep no nanoseconds), as an image made elsewhere or changed while unmounted may have.
void MakeExt4Image(const QString& image, const QString& uuid, const QByteArray& x,
                   const QByteArray& y) {
  QTemporaryDir source;
  PutFile(source.path() + "/x", x);
  PutFile(source.path() + "/y", y);
  QFile::remove(image);
  {
    QFile f(image);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(8 * 1024 * 1024));
  }
  ASSERT_EQ(RunTool("mkfs.ext4", {"-q", "-F", "-I", "128", "-U", uuid, "-d", source.path(), image}),
            0);
  QTemporaryDir commands;
  const QString script = commands.path() + "/times";
  QByteArray lines;
  for (const char* file : {"/x", "/y"}) {
    for (const char* field : {"mtime", "ctime", "atime"}) {
      lines += QByteArray("set_inode_field ") + file + ' ' + field + " 20200102030405\n";
    }
  }
  PutFile(script, lines);
  ASSERT_EQ(RunTool("debugfs", {"-w", "-f", script, image}), 0);
}

// Two different images mounted in turn on the same loop device give their files the
// same device and inode numbers; with equal sizes and times, only the file system's
// identity (its UUID, or the image it is read from) tells them apart. One image's
// digests must never stand for the other's files.
TEST(HashCacheTrust, ImagesMountedInTurnDoNotShareEntries) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting an image needs root";
  for (const char* tool : {"mkfs.ext4", "debugfs", "losetup", "mount"}) {
    if (!Have(tool)) GTEST_SKIP() << "no " << tool;
  }
  const QByteArray same(30000, 's');
  QByteArray other = same;
  other[29000] = 'o';
  const struct {
    const char* what;
    bool same_image_file;
    const char* second_uuid;
  } cases[] = {
      {"another file system written into the same image file", true,
       "22222222-2222-4222-8222-222222222222"},
      {"a copy of the image changed while unmounted", false,
       "11111111-1111-4111-8111-111111111111"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempHome home;
    QTemporaryDir work;
    const QString folder = work.path() + "/mnt";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString first = work.path() + "/first.img";
    const QString second = c.same_image_file ? first : work.path() + "/second.img";
    MakeExt4Image(first, "11111111-1111-4111-8111-111111111111", same, same);
    if (HasFatalFailure()) return;

    struct stat x_first {
    }, y_first{};
    QString device;
    {
      TLoopMount mount;
      if (!mount.Attach(first)) GTEST_SKIP() << "no loop device";
      if (!mount.Mount(folder, "ext4")) GTEST_SKIP() << "ext4 cannot be mounted here";
      device = mount.Device();
      EXPECT_EQ(ScanWithCache(folder).groups, (TGroups{{"x", "y"}}));
      const TCachedScan warm = ScanWithCache(folder);
      EXPECT_EQ(warm.groups, (TGroups{{"x", "y"}}));
      EXPECT_EQ(warm.bytes_compared, 0);  // the cache is used on ext4
      x_first = Status(folder + "/x");
      y_first = Status(folder + "/y");
    }
    MakeExt4Image(second, c.second_uuid, same, other);
    if (HasFatalFailure()) return;
    TLoopMount mount;
    if (!mount.Attach(second, device)) GTEST_SKIP() << Std(device) << " was taken meanwhile";
    ASSERT_TRUE(mount.Mount(folder, "ext4"));
    // Everything the status of the files tells is as it was on the first image.
    for (const auto& [name, before] : {std::pair{"/x", x_first}, std::pair{"/y", y_first}}) {
      const struct stat now = Status(folder + name);
      ASSERT_EQ(now.st_dev, before.st_dev) << name;
      ASSERT_EQ(now.st_ino, before.st_ino) << name;
      ASSERT_EQ(now.st_size, before.st_size) << name;
      ASSERT_EQ(now.st_mtim.tv_sec, before.st_mtim.tv_sec) << name;
      ASSERT_EQ(now.st_mtim.tv_nsec, before.st_mtim.tv_nsec) << name;
      ASSERT_EQ(now.st_ctim.tv_sec, before.st_ctim.tv_sec) << name;
      ASSERT_EQ(now.st_ctim.tv_nsec, before.st_ctim.tv_nsec) << name;
    }
    const TCachedScan scan = ScanWithCache(folder);
    EXPECT_EQ(scan.groups, TGroups{});
    EXPECT_GT(scan.bytes_compared, 0);
  }
}

// Sets the text of the refusal, so that its line can be told in the log.
class TRefusalText {
 public:
  TRefusalText() {
    Strings().Reset();
    Strings().LanguageCount = 1;
    Strings().Slot(1, tid::kHashCacheRefused) = QStringLiteral("refused %s");
  }
  ~TRefusalText() { Strings().Reset(); }
};

void Chown(const std::string& path, uid_t uid) {
  ASSERT_EQ(::lchown(path.c_str(), uid, static_cast<gid_t>(-1)), 0) << path;
}
void Chmod(const std::string& path, mode_t mode) {
  ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}
// Moves path into a private folder elsewhere and leaves a symbolic link to it.
void ReplaceWithLink(const std::string& path, const QString& elsewhere) {
  const std::string target = Std(elsewhere) + "/moved";
  ASSERT_EQ(::rename(path.c_str(), target.c_str()), 0) << path;
  ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0) << path;
}

// The digests decide which files are offered for deletion: a database that another
// user owns, that others may write, or that a link leads to, is not opened. The scan
// reads every file instead, finds the same groups and says once why.
TEST(HashCacheTrust, ADatabaseOthersCouldHaveWrittenIsNotOpened) {
  const uid_t nobody = 65534;
  const struct {
    const char* what;
    bool needs_root;  // to give a file away
    std::function<void(const std::string& db, const std::string& folder, const QString& spare)>
        apply;
  } cases[] = {
      {"database owned by another user", true,
       [&](const std::string& db, const std::string&, const QString&) { Chown(db, nobody); }},
      {"database writable by others", false,
       [](const std::string& db, const std::string&, const QString&) { Chmod(db, 0666); }},
      {"database writable by its group", false,
       [](const std::string& db, const std::string&, const QString&) { Chmod(db, 0620); }},
      {"folder owned by another user", true,
       [&](const std::string&, const std::string& folder, const QString&) {
         Chown(folder, nobody);
       }},
      {"folder writable by others", false,
       [](const std::string&, const std::string& folder, const QString&) { Chmod(folder, 01777); }},
      {"write-ahead log owned by another user", true,
       [&](const std::string& db, const std::string&, const QString&) {
         PutFile(QString::fromStdString(db + "-wal"), QByteArray());
         Chmod(db + "-wal", 0600);
         Chown(db + "-wal", nobody);
       }},
      {"database is a symbolic link", false,
       [](const std::string& db, const std::string&, const QString& spare) {
         ReplaceWithLink(db, spare);
       }},
      {"folder is a symbolic link", false,
       [](const std::string&, const std::string& folder, const QString& spare) {
         ReplaceWithLink(folder, spare);
       }},
  };
  int tried = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needs_root && ::geteuid() != 0) continue;
    ++tried;
    TempHome home;
    QTemporaryDir dir;
    QTemporaryDir spare;  // private, as QTemporaryDir makes its folders
    PutFile(dir.path() + "/one", QByteArray(6000, 'q'));
    PutFile(dir.path() + "/two", QByteArray(6000, 'q'));
    PutFile(dir.path() + "/three", QByteArray(6000, 'r'));
    const TGroups expected = {{"one", "two"}};
    const std::string db = Database();
    const std::string folder = Std(QFileInfo(QString::fromStdString(db)).path());
    ASSERT_EQ(ScanWithCache(dir.path()).groups, expected);
    ASSERT_EQ(ScanWithCache(dir.path()).bytes_compared, 0);  // the cache works until then

    c.apply(db, folder, spare.path());
    if (HasFatalFailure()) return;
    // What the link leads to, or the file itself: it must stay as it is.
    const QString real = QFileInfo(QString::fromStdString(db)).canonicalFilePath();
    const QByteArray bytes = testing::ReadFile(real);
    const struct stat before = Status(real);
    {
      TRefusalText text;
      const TCachedScan scan = ScanWithCache(dir.path());
      EXPECT_EQ(scan.groups, expected);
      EXPECT_GT(scan.bytes_compared, 0);
      const QString said = "refused " + DisplayPath(PathFromBytes(db));
      EXPECT_EQ(std::count(scan.log.begin(), scan.log.end(), said), 1);
    }
    const struct stat after = Status(real);
    EXPECT_EQ(testing::ReadFile(real), bytes);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    // Opening it directly is refused just as well.
    THashCache cache(db);
    EXPECT_FALSE(cache.Usable());
    EXPECT_TRUE(cache.Refused());
  }
  if (tried == 0) GTEST_SKIP() << "every case needs root";
}

}  // namespace
}  // namespace twinbane
