/*
 * Checks how mountinfo text is parsed and how the mounts in it are sorted into kinds of drives.
 * The decoders and the line parser are tested alone first. The classification tests then pair a
 * recorded mountinfo file with the small sysfs and /dev tree that FakeSystem builds in a temporary
 * folder, call Refresh to load the table, and look entries up by mount point through ExpectMounts.
 * The last tests read the machine itself, so they compare two readings or check bounds instead of
 * fixed results.
 */
#include "platform/mounts.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "support/temp_home.h"

// googletest finds this overload by argument-dependent lookup, so it has to stay in the global
// namespace beside QString; inside twinbane it would not be found and failures would not show the
// text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace twinbane {
namespace {

using testing::WriteFile;

// The data folder macro must expand to a plain string literal, because it is joined to "/mounts/"
// by literal concatenation.
QString Fixture(const char* name) {
  return QStringLiteral(TWINBANE_TEST_DATA_DIR "/mounts/") + QLatin1String(name);
}

// A recorded sysfs and /dev of a desktop: two SATA disks, an NVMe disk, a USB stick
// and a USB backup disk, a DVD drive, a floppy, a snap's loop device and an LVM
// volume, with udev's label links.
class FakeSystem {
 public:
  // The removable flag alone does not settle the kind: sr0, fd0 and sdc all say 1, yet the desktop
  // test expects a CD-ROM, a floppy and a removable drive.
  FakeSystem() {
    const QString sys = dir_.path() + QStringLiteral("/sys");
    // Partitions are bare subfolders of their disk, so for /dev/sda2 the removable flag exists
    // only one level up, in sda.
    Disk(sys + "/block/sda", "0", {"sda1", "sda2", "sda3"});
    Disk(sys + "/block/nvme0n1", "0", {"nvme0n1p2"});
    Disk(sys + "/block/sr0", "1", {});
    Disk(sys + "/block/fd0", "1", {});
    Disk(sys + "/block/dm-1", "0", {});
    Disk(sys + "/block/loop3", "0", {});
    // The newline ends the file as in sysfs; the desktop test expects the mapped path of
    // /dev/loop3 without it.
    WriteFile(sys + "/block/loop3/loop/backing_file", "/var/lib/snapd/snaps/core18_2128.snap\n");
    // USB disks live under the USB host controller; /sys/block only links to them.
    UsbDisk(sys, "sdc", "usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0", "1", "sdc1");
    // This disk reports 0 for removable, yet /mnt/backup must come out as kRemovable. The one sign
    // of that is the usb3 part of the path its /sys/block link leads to.
    UsbDisk(sys, "sdb", "usb3/3-2/3-2:1.0/host7/target7:0:0/7:0:0:0", "0", "sdb1");

    const QString dev = dir_.path() + QStringLiteral("/dev");
    QDir().mkpath(dev + "/disk/by-label");
    QDir().mkpath(dev + "/mapper");
    // The link's name carries the label, with udev's \x20 for the blank, and its target names the
    // device. No device nodes are made under this /dev, so the links dangle and a label lookup
    // cannot depend on the target existing.
    QFile::link("../../sdc1", dev + "/disk/by-label/My\\x20Stick");
    QFile::link("../../dm-1", dev + "/disk/by-label/Data");
    QFile::link("../../sda1", dev + "/disk/by-label/ESP");
    // Leads to the same dm-1 as the label link Data: ../dm-1 from mapper and ../../dm-1 from
    // disk/by-label both name dev/dm-1. That is how a volume mounted by its mapper name gets the
    // label "Data".
    QFile::link("../dm-1", dev + "/mapper/vg-data");

    paths_.sys_block = sys + QStringLiteral("/block");
    paths_.dev = dev;
  }

  // Returns a copy, so one fake system can serve several mountinfo files. The paths point into
  // dir_, which removes its tree when destroyed, so this object must outlive every Refresh of a
  // table built from them.
  TSystemPaths With(const QString& mountinfo) const {
    TSystemPaths p = paths_;
    p.mountinfo = mountinfo;
    return p;
  }
  QString Path() const { return dir_.path(); }

 private:
  // Nothing here makes the disk's own folder when it has no partitions, so this counts on
  // WriteFile to create missing parents.
  static void Disk(const QString& folder, const char* removable, QStringList parts) {
    WriteFile(folder + "/removable", QByteArray(removable) + "\n");
    for (const QString& p : parts) QDir().mkpath(folder + "/" + p);
  }
  // Builds the disk under its bus path and links to it from /sys/block. The link text is relative
  // to that folder: for sdc, ../devices/pci0000:00/…/block/sdc climbs out of block and down into
  // devices.
  static void UsbDisk(const QString& sys, const char* name, const char* usb_path,
                      const char* removable, const char* part) {
    const QString target = QStringLiteral("devices/pci0000:00/0000:00:14.0/") +
                           QLatin1String(usb_path) + "/block/" + QLatin1String(name);
    Disk(sys + "/" + target, removable, {QLatin1String(part)});
    QDir().mkpath(sys + "/block");
    QFile::link("../" + target, sys + "/block/" + QLatin1String(name));
  }

  QTemporaryDir dir_;
  TSystemPaths paths_;
};

// One expected row, in UTF-8. An empty mapped_path stands for a mount that maps to no other place;
// it compares equal to a null QString as well as to an empty one.
struct Expected {
  const char* mount_point;
  TDriveKind kind;
  const char* display_name;
  const char* file_system;
  const char* mapped_path;
};

// Checks the rows given and nothing more: further mounts in the table go unnoticed, so tests that
// care about them look them up separately. The ASSERT keeps a missing mount from being
// dereferenced, but it leaves only this function; the calling test goes on.
void ExpectMounts(const TMountTable& table, const std::vector<Expected>& expected) {
  for (const Expected& e : expected) {
    const TMount* m = table.Find(QString::fromUtf8(e.mount_point));
    ASSERT_NE(m, nullptr) << e.mount_point;
    EXPECT_EQ(m->kind, e.kind) << e.mount_point;
    EXPECT_EQ(m->DisplayName(), QString::fromUtf8(e.display_name)) << e.mount_point;
    EXPECT_EQ(m->file_system, QString::fromUtf8(e.file_system)) << e.mount_point;
    EXPECT_EQ(m->mapped_path, QString::fromUtf8(e.mapped_path)) << e.mount_point;
  }
}

// An escape is a backslash and three octal digits: \040 is 4 * 8 = 32, a blank, and \134 is 92,
// the backslash itself. The escapes give bytes that are read as UTF-8 afterwards, so \303\251
// becomes one é. Anything that is not a full escape stays as it is: \04 lacks a digit, and \089
// has digits that are not octal.
TEST(DecodeMountField, DecodesOctalEscapes) {
  struct Case {
    QByteArray field;
    QString expected;
  } cases[] = {
      {"/media/anna/My\\040Stick", "/media/anna/My Stick"},
      {"/a\\011b\\012c", "/a\tb\nc"},
      {"/back\\134slash", "/back\\slash"},
      {"/\\303\\251t\\303\\251", QString::fromUtf8("/\xc3\xa9t\xc3\xa9")},  // UTF-8 bytes
      {"/short\\04", "/short\\04"},                                         // cut escape
      {"/not\\089octal", "/not\\089octal"},
      {"/end\\", "/end\\"},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeMountField(c.field), c.expected) << c.field.data();
}

// The same idea with two hex digits. \x2f matters because a label may hold a slash while a link's
// file name cannot. \xZZ has no hex digits and is kept literally.
TEST(DecodeUdevLabel, DecodesHexEscapes) {
  EXPECT_EQ(DecodeUdevLabel("My\\x20Stick"), "My Stick");
  EXPECT_EQ(DecodeUdevLabel("A\\x2fB"), "A/B");
  EXPECT_EQ(DecodeUdevLabel("\\xc3\\xa9t\\xc3\\xa9"), QString::fromUtf8("\xc3\xa9t\xc3\xa9"));
  EXPECT_EQ(DecodeUdevLabel("plain\\xZZ"), "plain\\xZZ");
}

// The optional fields vary in number, here one, three and none, so the file system type can only
// be found from the lone "-" that ends them. Of the seven lines, four are dropped without stopping
// the rest: the garbage, the one whose id is not a number, the one with no separator and the empty
// one.
TEST(ParseMountInfo, ReadsFieldsAroundAnyNumberOfOptionalFields) {
  const QByteArray text =
      "36 35 98:0 /mnt1 /mnt2 rw,noatime master:1 - ext3 /dev/root rw,errors=continue\n"
      "40 22 0:50 / /mnt/nas rw,relatime shared:620 master:7 propagate_from:2 - nfs4 "
      "nas:/export rw,vers=4.2\n"
      "41 22 8:1 / /plain rw - ext4 /dev/sda1 rw\n"
      "garbage line\n"
      "x 22 8:1 / /bad-id rw - ext4 /dev/sda1 rw\n"
      "42 22 8:1 / /no-separator rw shared:1 ext4 /dev/sda1 rw\n"
      "\n";
  const std::vector<TMountInfoLine> lines = ParseMountInfo(text);
  // Must stop the test on a mismatch, since the lines below index up to lines[2].
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].mount_id, 36);
  EXPECT_EQ(lines[0].parent_id, 35);
  EXPECT_EQ(lines[0].device_number, "98:0");
  // The root is the folder inside the file system and the mount point is where it appears;
  // swapping the two would turn bind mounts around.
  EXPECT_EQ(lines[0].root, "/mnt1");
  EXPECT_EQ(lines[0].mount_point, "/mnt2");
  EXPECT_EQ(lines[0].fs_type, "ext3");
  EXPECT_EQ(lines[0].source, "/dev/root");
  EXPECT_EQ(lines[0].super_options, "rw,errors=continue");
  EXPECT_EQ(lines[1].fs_type, "nfs4");
  EXPECT_EQ(lines[1].source, "nas:/export");
  EXPECT_EQ(lines[2].mount_point, "/plain");
}

TEST(MountTable, ClassifiesADesktop) {
  FakeSystem sys;
  TMountTable table(sys.With(Fixture("desktop.mountinfo")));
  table.Refresh();
  // The display name is the label where a by-label link exists, as for sda1 and "ESP", and
  // otherwise the mount's source. Remote mounts map to their source and the snap to its loop
  // device's backing file. /srv/projects shares its device with /home, so it maps to a path below
  // /home.
  ExpectMounts(
      table,
      {
          {"/", TDriveKind::kFixed, "/dev/sda2", "ext4", ""},
          {"/boot/efi", TDriveKind::kFixed, "ESP", "vfat", ""},
          {"/home", TDriveKind::kFixed, "/dev/nvme0n1p2", "ext4", ""},
          {"/data", TDriveKind::kFixed, "Data", "xfs", ""},  // LVM via /dev/mapper
          {"/mnt/odd\tname\\with escapes", TDriveKind::kFixed, "/dev/sda3", "ext4", ""},
          {"/media/anna/My Stick", TDriveKind::kRemovable, "My Stick", "vfat", ""},
          {"/mnt/backup", TDriveKind::kRemovable, "/dev/sdb1", "ext4", ""},  // USB bus
          {"/media/floppy", TDriveKind::kFloppy, "/dev/fd0", "vfat", ""},
          {"/media/anna/Ubuntu 22.04 LTS amd64", TDriveKind::kCdRom, "/dev/sr0", "iso9660", ""},
          {"/mnt/nas", TDriveKind::kRemote, "nas.local:/export/media", "nfs4",
           "nas.local:/export/media"},
          {"/mnt/win", TDriveKind::kRemote, "//fileserver/Public Docs", "cifs",
           "//fileserver/Public Docs"},
          {"/mnt/remote", TDriveKind::kRemote, "anna@build.example.org:/home/anna", "fuse.sshfs",
           "anna@build.example.org:/home/anna"},
          {"/srv/projects", TDriveKind::kVirtual, "/dev/nvme0n1p2", "ext4", "/home/anna/projects"},
          {"/snap/core18/2128", TDriveKind::kVirtual, "/dev/loop3", "squashfs",
           "/var/lib/snapd/snaps/core18_2128.snap"},
          {"/run", TDriveKind::kRamDisk, "tmpfs", "tmpfs", ""},
          {"/run/user/1000", TDriveKind::kRamDisk, "tmpfs", "tmpfs", ""},
          {"/tmp", TDriveKind::kRamDisk, "tmpfs", "tmpfs", ""},
          {"/mnt/scratch", TDriveKind::kRamDisk, "ramfs", "ramfs", ""},
      });
  // Pseudo file systems, everything below the kernel's folders and desktop helper
  // mounts are never drives.
  for (const char* never :
       {"/proc", "/sys", "/dev", "/dev/pts", "/dev/shm", "/sys/fs/cgroup", "/sys/fs/pstore",
        "/proc/sys/fs/binfmt_misc", "/run/user/1000/gvfs", "/run/user/1000/doc"}) {
    // These mounts stay in the table with kind kUnknown, so code that lists drives has to go by
    // the kind and not by whether Find returns something.
    const TMount* m = table.Find(QLatin1String(never));
    ASSERT_NE(m, nullptr) << never;
    EXPECT_EQ(m->kind, TDriveKind::kUnknown) << never;
  }
}

// The fake sysfs has no vda or vdb, so this also pins the fallback: /dev/vdb, a disk without a
// sysfs entry, counts as fixed.
TEST(MountTable, ClassifiesAContainer) {
  FakeSystem sys;
  TMountTable table(sys.With(Fixture("container.mountinfo")));
  table.Refresh();
  ExpectMounts(table, {
                          {"/", TDriveKind::kFixed, "overlay", "overlay", ""},
                          {"/workspace", TDriveKind::kVirtual, "/dev/vda1", "ext4",
                           "/home/dev/src"},  // the host's folder: its mount is not visible
                          {"/var/lib/data", TDriveKind::kFixed, "/dev/vdb", "ext4", ""},
                          {"/cache", TDriveKind::kRamDisk, "tmpfs", "tmpfs", ""},
                          {"/run/secrets", TDriveKind::kRamDisk, "tmpfs", "tmpfs", ""},
                      });
  for (const char* never :
       {"/proc", "/dev", "/dev/shm", "/dev/mqueue", "/sys/fs/cgroup", "/proc/bus", "/proc/kcore"}) {
    const TMount* m = table.Find(QLatin1String(never));
    ASSERT_NE(m, nullptr) << never;
    EXPECT_EQ(m->kind, TDriveKind::kUnknown) << never;
  }
}

// / and /home share one device and are both drives of their own, while /srv/music on that device
// is a folder bound from /home. /mnt/photos2020 maps through /mnt/disk and not through the nearer
// bind /mnt/photos. /mnt/orphan has no such mount to go through and keeps the path inside its file
// system. "ESP" appears because FakeSystem gives that label to sda1.
TEST(MountTable, TellsBindMountsFromSubvolumesAndMapsThemToTheBoundFolder) {
  FakeSystem sys;
  TMountTable table(sys.With(Fixture("btrfs_binds.mountinfo")));
  table.Refresh();
  ExpectMounts(
      table,
      {
          {"/", TDriveKind::kFixed, "/dev/nvme0n1p3", "btrfs", ""},
          {"/home", TDriveKind::kFixed, "/dev/nvme0n1p3", "btrfs", ""},
          {"/srv/music", TDriveKind::kVirtual, "/dev/nvme0n1p3", "btrfs", "/home/anna/Music"},
          {"/mnt/disk", TDriveKind::kFixed, "ESP", "ext4", ""},
          // Reached through the whole disk's mount, even when listed earlier.
          {"/mnt/photos", TDriveKind::kVirtual, "ESP", "ext4", "/mnt/disk/photos"},
          {"/mnt/photos2020", TDriveKind::kVirtual, "ESP", "ext4", "/mnt/disk/photos/2020"},
          {"/mnt/orphan", TDriveKind::kVirtual, "/dev/sdd1", "ext4", "/exports/a"},
          // Mounted over: only the last mount at a point counts.
          {"/mnt/over", TDriveKind::kRemote, "server:/vol", "nfs", "server:/vol"},
      });
  // Find returns a single mount and could not show a leftover duplicate, so the entries at this
  // point are counted over the whole table.
  int over = 0;
  for (const TMount& m : table.Mounts()) over += m.mount_point == QLatin1String("/mnt/over");
  EXPECT_EQ(over, 1);
}

// The mount points have to be a real file and a real folder, because the mountinfo text does not
// say which is which. The fixtures' mount points need not exist on the test machine and are still
// listed, so a missing path must not be taken for a file.
TEST(MountTable, SkipsFilesMountedOverFiles) {
  QTemporaryDir tmp;
  const QString file = WriteFile(tmp.path() + "/hosts", "127.0.0.1 localhost\n");
  QDir().mkpath(tmp.path() + "/folder");
  const QString mountinfo = WriteFile(tmp.path() + "/mountinfo",
                                      ("1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                       "2 1 8:1 /var/lib/c/hosts " +
                                       file.toUtf8() +
                                       " rw - ext4 /dev/sda1 rw\n"
                                       "3 1 8:1 /var/lib/c/data " +
                                       tmp.path().toUtf8() + "/folder rw - ext4 /dev/sda1 rw\n"));
  TSystemPaths paths;
  paths.mountinfo = mountinfo;
  // Folders that do not exist keep the machine's own disks out of the result; the kind must then
  // follow from mountinfo alone.
  paths.sys_block = tmp.path() + "/none";
  paths.dev = tmp.path() + "/none";
  TMountTable table(paths);
  table.Refresh();
  // A skipped file is absent altogether, unlike a pseudo file system, which is found with kind
  // kUnknown.
  EXPECT_EQ(table.Find(file), nullptr);
  ASSERT_NE(table.Find(tmp.path() + "/folder"), nullptr);
  EXPECT_EQ(table.Find(tmp.path() + "/folder")->kind, TDriveKind::kVirtual);
}

TEST(MountTable, UnreadableMountInfoGivesNoMounts) {
  TSystemPaths paths;
  paths.mountinfo = QStringLiteral("/nonexistent/mountinfo");
  TMountTable table(paths);
  table.Refresh();
  EXPECT_TRUE(table.Mounts().empty());
}

TEST(MountTable, ByDefaultReadsThisProcesssOwnTables) {
  // Whatever this machine mounts: the default table is the one a copy of this process's
  // mountinfo gives, and /proc itself is never a drive.
  const TSystemPaths defaults;
  EXPECT_EQ(defaults.mountinfo, QStringLiteral("/proc/self/mountinfo"));
  EXPECT_EQ(defaults.sys_block, QStringLiteral("/sys/block"));
  EXPECT_EQ(defaults.dev, QStringLiteral("/dev"));
  QFile own(defaults.mountinfo);
  ASSERT_TRUE(own.open(QIODevice::ReadOnly));
  QTemporaryDir tmp;
  TSystemPaths copy = defaults;
  copy.mountinfo = WriteFile(tmp.path() + "/mountinfo", own.readAll());
  // Both tables use the real /sys/block and /dev and differ only in where mountinfo is read from,
  // so they must agree entry by entry, order included.
  TMountTable table;
  table.Refresh();
  TMountTable from_copy(copy);
  from_copy.Refresh();
  ASSERT_EQ(table.Mounts().size(), from_copy.Mounts().size());
  for (size_t i = 0; i < table.Mounts().size(); ++i) {
    EXPECT_EQ(table.Mounts()[i].mount_point, from_copy.Mounts()[i].mount_point);
    EXPECT_EQ(table.Mounts()[i].kind, from_copy.Mounts()[i].kind);
  }
  // Skipped where nothing is mounted at exactly /proc.
  if (const TMount* proc = table.Find(QStringLiteral("/proc"))) {
    EXPECT_EQ(proc->kind, TDriveKind::kUnknown);
  }
}

// Both sizes are -1 on failure because 0 is a valid answer: a full disk has no free bytes.
TEST(QueryDiskSpace, GivesSizesOrMinusOne) {
  QTemporaryDir tmp;
  const TDiskSpace space = QueryDiskSpace(tmp.path());
  EXPECT_GT(space.total, 0);
  EXPECT_GE(space.free, 0);
  EXPECT_LE(space.free, space.total);
  const TDiskSpace missing = QueryDiskSpace(tmp.path() + "/missing/folder");
  EXPECT_EQ(missing.total, -1);
  EXPECT_EQ(missing.free, -1);
}

}  // namespace
}  // namespace twinbane
