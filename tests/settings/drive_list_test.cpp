/*
 * Checks the drive list against a machine made of files: a mount table, a sys/block tree and a dev
 * folder in a temporary directory. A test writes the table with Mount, sets the show options,
 * calls RebuildDriveList and compares the entries and their marks through Texts. Options take
 * effect at the next rebuild, and sizes are filled in later by MeasureDrives or DriveSummary.
 * Calling Mount again plays the part of drives coming and going. The two tests at the end cover
 * only the formatting of sizes and percentages.
 */
#include "settings/drive_list.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLocale>
#include <QTemporaryDir>

#include "i18n/string_table.h"
#include "i18n/text_ids.h"
#include "support/temp_home.h"
#include "text/number_texts.h"

// Lets gtest show a QString as quoted text in failure messages. It stands in the global namespace
// because that is where QString lives and where argument-dependent lookup searches.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace twinbane {
namespace {

using testing::WriteFile;

// A machine whose mount table the test writes. Mount points are folders in a
// temporary folder, so sizes can be measured; "@" in a line stands for that folder.
class DriveListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Strings().Reset();
    // Indexed by the distance from kDriveFloppy, so the order and number of the names must match
    // the ids up to kDriveLocal.
    const char* kinds[] = {"Floppy", "Removable", "CD-ROM", "Network", "Virtual", "RAM", "Local"};
    for (int id = tid::kDriveFloppy; id <= tid::kDriveLocal; ++id)
      Strings().Slot(1, id) = QLatin1String(kinds[id - tid::kDriveFloppy]);
    // The removable flag belongs to the disk, and the partition is a folder below it. The flag is
    // what separates the "usb" mount on sdc1 from the "fixed" one on sda1, as both are partitions
    // of sd disks.
    WriteFile(tmp_.path() + "/sys/block/sdc/removable", "1\n");
    QDir().mkpath(tmp_.path() + "/sys/block/sdc/sdc1");
    WriteFile(tmp_.path() + "/sys/block/sda/removable", "0\n");
    QDir().mkpath(tmp_.path() + "/sys/block/sda/sda1");
    QDir().mkpath(tmp_.path() + "/dev");
    // Lists are constructed with these paths, so they read the temporary tree and not the mounts
    // of the machine running the test.
    paths_.mountinfo = tmp_.path() + "/mountinfo";
    paths_.sys_block = tmp_.path() + "/sys/block";
    paths_.dev = tmp_.path() + "/dev";
  }
  void TearDown() override { Strings().Reset(); }

  QString P(const QString& name) const { return tmp_.path() + "/" + name; }

  // Writes the mount table: one line per mount, "kind name"; the folder is made.
  void Mount(const std::vector<std::pair<const char*, const char*>>& mounts) {
    // The whole table is replaced each time, but folders made by earlier calls stay. An unmounted
    // drive therefore still has a folder that could be measured.
    QByteArray text;
    int id = 100;
    for (const auto& [kind, name] : mounts) {
      const QByteArray point = P(QLatin1String(name)).toUtf8();
      QDir().mkpath(QString::fromUtf8(point));
      const QByteArray k(kind);
      QByteArray tail;
      // The fields are those of /proc/self/mountinfo: "100 1 8:1 / <folder> rw - ext4 /dev/sda1
      // rw" holds the mount id, parent id, device, root within the file system, mount point and
      // options, then after the dash the type, source and super options.
      if (k == "fixed") tail = "8:1 / " + point + " rw - ext4 /dev/sda1 rw";
      if (k == "usb") tail = "8:33 / " + point + " rw - vfat /dev/sdc1 rw";
      if (k == "cd") tail = "11:0 / " + point + " ro - iso9660 /dev/sr0 ro";
      if (k == "nfs") tail = "0:50 / " + point + " rw - nfs4 nas:/export rw";
      // Same device as "fixed", but the root field is /data instead of /. That is the only sign
      // that this is a folder of another mount.
      if (k == "bind") tail = "8:1 /data " + point + " rw - ext4 /dev/sda1 rw";
      if (k == "ram") tail = "0:40 / " + point + " rw - tmpfs tmpfs rw";
      if (k == "proc") tail = "0:21 / " + point + " rw - proc proc rw";
      text += QByteArray::number(id++) + " 1 " + tail + "\n";
    }
    WriteFile(paths_.mountinfo, text);
  }

  // Gives each entry as its path below the temporary folder plus its mark: "disk+" is checked,
  // "disk-" is not.
  QStringList Texts(const TDriveList& list) const {
    QStringList out;
    for (const TDriveEntry& e : list.Entries()) {
      out << QDir(tmp_.path()).relativeFilePath(e.text) + (e.checked ? "+" : "-");
    }
    return out;
  }

  QTemporaryDir tmp_;
  TSystemPaths paths_;
};

TEST_F(DriveListTest, ShowOptionsChooseTheKindsListed) {
  Mount({{"fixed", "disk"},
         {"usb", "stick"},
         {"cd", "dvd"},
         {"nfs", "nas"},
         {"bind", "bound"},
         {"ram", "ram"},
         {"proc", "proc"}});
  // The expected order is by mount point and not by table line: "bound" is fifth in the table but
  // comes first. proc is mounted in each case and expected in none, not even in "all".
  struct Case {
    const char* name;
    TDriveShowOptions options;
    QStringList expected;
  } cases[] = {
      {"defaults", {}, {"disk+"}},
      {"removable", {.ShowRemovable = true}, {"disk+", "stick+"}},
      {"cdrom", {.ShowCDRom = true}, {"disk+", "dvd+"}},
      {"remote", {.ShowRemote = true}, {"disk+", "nas+"}},
      {"virtual", {.ShowVirtual = true}, {"bound+", "disk+"}},
      {"ram", {.ShowRam = true}, {"disk+", "ram+"}},
      {"all",
       {true, true, true, true, true, true, false},
       {"bound+", "disk+", "dvd+", "nas+", "ram+", "stick+"}},
  };
  for (const Case& c : cases) {
    // A new list for each case, since a rebuild keeps the marks and order of the entries already
    // there.
    TDriveList list(paths_);
    list.Options() = c.options;
    list.RebuildDriveList(false);
    EXPECT_EQ(Texts(list), c.expected) << c.name;
  }
}

TEST_F(DriveListTest, RecordsCarryTheKindTextMappedPathAndFileSystem) {
  Mount({{"fixed", "disk"}, {"nfs", "nas"}, {"bind", "bound"}, {"usb", "stick"}});
  TDriveList list(paths_);
  list.Options().ShowRemote = list.Options().ShowVirtual = list.Options().ShowRemovable = true;
  list.RebuildDriveList(false);
  // The mapped path is the source for a network mount. For a bind mount it is found through the
  // device: 8:1 has its root mounted at "disk", so /data on 8:1 becomes "<disk>/data". Other kinds
  // have none.
  struct Case {
    const char* name;
    const char* type_text;
    QString mapped;
    const char* file_system;
  } cases[] = {
      {"disk", "Local", "", "ext4"},
      {"nas", "Network", "nas:/export", "nfs4"},
      {"bound", "Virtual", P("disk") + "/data", "ext4"},
      {"stick", "Removable", "", "vfat"},
  };
  for (const Case& c : cases) {
    const DriveInfo* info = list.Info(P(QLatin1String(c.name)));
    ASSERT_NE(info, nullptr) << c.name;
    EXPECT_EQ(info->Root, P(QLatin1String(c.name)));
    EXPECT_EQ(info->TypeText, QLatin1String(c.type_text)) << c.name;
    EXPECT_EQ(info->MappedPath, c.mapped) << c.name;
    EXPECT_EQ(info->FileSystem, QLatin1String(c.file_system)) << c.name;
  }
}

TEST_F(DriveListTest, RebuildsKeepMarksAndOrderAppendNewDrivesAndDropGoneOnes) {
  Mount({{"fixed", "b"}, {"fixed", "d"}, {"nfs", "nas"}});
  TDriveList list(paths_);
  list.RebuildDriveList(false);
  ASSERT_EQ(Texts(list), (QStringList{"b+", "d+"}));
  // Clears the mark of "b", which has to last through all the rebuilds below.
  list.SetChecked(0, false);

  // Showing and hiding remote drives leaves the other marks alone.
  list.Options().ShowRemote = true;
  list.RebuildDriveList(false);
  EXPECT_EQ(Texts(list), (QStringList{"b-", "d+", "nas+"}));
  list.SetChecked(2, false);
  list.Options().ShowRemote = false;
  list.RebuildDriveList(false);
  EXPECT_EQ(Texts(list), (QStringList{"b-", "d+"}));
  // Looking up a drive that is no longer listed still gives a record to read, with an empty Root.
  EXPECT_EQ(list.Info(P("nas"))->Root, QString());

  // A drive mounted since is appended checked even when it sorts first; an
  // unmounted one leaves.
  Mount({{"fixed", "a"}, {"fixed", "b"}, {"nfs", "nas"}});
  list.RebuildDriveList(false);
  EXPECT_EQ(Texts(list), (QStringList{"b-", "a+"}));
  // Full mount points, and only of checked entries, so "b" is missing.
  EXPECT_EQ(list.CheckedRoots(), QStringList{P("a")});
}

TEST_F(DriveListTest, KeepsTheCurrentEntryWhileItsIndexStillExists) {
  Mount({{"fixed", "a"}, {"fixed", "b"}, {"fixed", "c"}});
  TDriveList list(paths_);
  list.RebuildDriveList(false);
  list.SetCurrentIndex(1);
  list.RebuildDriveList(false);
  EXPECT_EQ(list.CurrentIndex(), 1);
  // Works on the current entry, here index 1, which was checked by the first rebuild.
  list.ToggleCurrent();
  EXPECT_FALSE(list.IsChecked(1));

  list.SetCurrentIndex(2);
  Mount({{"fixed", "a"}});
  list.RebuildDriveList(false);
  EXPECT_EQ(Texts(list), QStringList{"a+"});
  // Only the upper bound is fixed: index 2 is past the end once a single entry is left, and the
  // new value must be below Count().
  EXPECT_LT(list.CurrentIndex(), list.Count());
}

TEST_F(DriveListTest, StoredDrivesComeBackOnlyWhenMountedAsADrive) {
  Mount({{"fixed", "disk"}, {"fixed", "off"}, {"nfs", "nas"}, {"proc", "proc"}});
  TDriveList list(paths_);
  // Starts the sequence used for loading: clear, add the stored drives in their order, then
  // rebuild.
  list.ClearDriveList();
  EXPECT_TRUE(list.AddStoredDrive(P("disk") + "/", false));  // trailing "/" dropped
  EXPECT_FALSE(list.AddStoredDrive(P("gone"), true));
  // Being in the mount table is not enough, as proc is mounted but is no drive.
  EXPECT_FALSE(list.AddStoredDrive(P("proc"), true));
  // Accepted although remote drives are not shown by default. The options are applied by the
  // rebuild, not here.
  EXPECT_TRUE(list.AddStoredDrive(P("nas"), true));
  EXPECT_EQ(Texts(list), (QStringList{"disk-", "nas+"}));

  // The load ends with a rebuild: the hidden network drive leaves, the drive not
  // stored is appended checked, the stored mark stays.
  list.RebuildDriveList(false);
  EXPECT_EQ(Texts(list), (QStringList{"disk-", "off+"}));

  // An equal stored entry that is present is checked.
  EXPECT_TRUE(list.AddStoredDrive(P("disk"), false));
  // The entry was unchecked and the call passed false, so the mark can only come from the repeated
  // add.
  EXPECT_TRUE(list.IsChecked(0));
}

TEST_F(DriveListTest, DoNotUpdateSkipsSlowDrives) {
  Mount({{"fixed", "disk"}, {"cd", "dvd"}, {"nfs", "nas"}, {"usb", "stick"}});
  TDriveList list(paths_);
  // Filled by position, so a change in the member order of TDriveShowOptions changes what this
  // line sets. The last value is the do-not-update option.
  list.Options() = {false, true, true, true, false, false, true};
  // A rebuild from the check boxes passes the option: slow drives show no file system.
  list.RebuildDriveList(true);
  // Must follow a rebuild, since it measures the drives listed. With the option on, slow drives
  // keep -1, the value for an unknown size.
  list.MeasureDrives();
  for (const char* slow : {"dvd", "nas", "stick"}) {
    const DriveInfo* info = list.Info(P(QLatin1String(slow)));
    EXPECT_EQ(info->FileSystem, QString()) << slow;
    EXPECT_EQ(info->TotalBytes, -1) << slow;
    EXPECT_EQ(info->FreeBytes, -1) << slow;
  }
  const DriveInfo* disk = list.Info(P("disk"));
  EXPECT_EQ(disk->FileSystem, "ext4");
  // These are the real numbers of the file system holding the temporary folder, so only their
  // relations can be tested.
  EXPECT_GT(disk->TotalBytes, 0);
  EXPECT_GE(disk->FreeBytes, 0);
  EXPECT_LE(disk->FreeBytes, disk->TotalBytes);
  EXPECT_DOUBLE_EQ(disk->FreePercent, 100.0 * disk->FreeBytes / disk->TotalBytes);

  // A start-up rebuild reads them all; without the option they are measured too.
  list.RebuildDriveList(false);
  // Switched off after the rebuild on purpose: with false as its argument the rebuild reads the
  // file systems despite the option, while measuring looks at the option itself.
  list.Options().NoRNDrivesUpdate = false;
  list.MeasureDrives();
  EXPECT_EQ(list.Info(P("dvd"))->FileSystem, "iso9660");
  EXPECT_GT(list.Info(P("nas"))->TotalBytes, 0);
}

TEST_F(DriveListTest, SummaryLeavesSizesEmptyForADriveThatIsGone) {
  Mount({{"fixed", "disk"}, {"nfs", "nas"}});
  TDriveList list(paths_);
  list.Options().ShowRemote = true;
  list.RebuildDriveList(false);
  // A copy, because the summary below changes the record that Info points to.
  const DriveInfo before = *list.Info(P("nas"));

  // Unmounted while the program runs: still listed until a rebuild, without sizes,
  // though its folder is still there to be measured.
  Mount({{"fixed", "disk"}});
  // The fields are root, source, kind, file system, size, free space and mapped path. Unknown
  // sizes leave their two places empty but keep the separators.
  EXPECT_EQ(list.DriveSummary(1), P("nas") + " | nas:/export | Network | nfs4 |  |  | nas:/export");
  EXPECT_EQ(list.Info(P("nas"))->TotalBytes, -1);
  EXPECT_EQ(before.TypeText, "Network");

  // The summary comes first, as the expected text is built from the sizes this call leaves in the
  // record.
  const QString summary = list.DriveSummary(0);
  const DriveInfo* disk = list.Info(P("disk"));
  EXPECT_EQ(summary, P("disk") + " | /dev/sda1 | Local | ext4 | " + SimplifySize(disk->TotalBytes) +
                         " | " + SimplifySize(disk->FreeBytes) + PercentText(disk->FreePercent) +
                         " | ");
}

TEST(DriveTexts, SizesShowOnlyWhenKnownAndFreeOnlyWithATotalAboveZero) {
  Strings().Reset();
  Strings().Slot(1, tid::kUnitBytes) = "bytes";
  Strings().Slot(1, tid::kUnitKilobytes) = "KB";
  const QLocale saved;
  // Fixes the decimal point for the expected texts. The default locale is process-wide, so the
  // saved one is put back at the end.
  QLocale::setDefault(QLocale::c());
  // First row: 2048 / 1024 = 2.00 KB, 512 stays below 1024 and so in bytes, and 100 * 512 / 2048 =
  // 25.0%.
  struct Case {
    int64_t total, free;
    const char *size, *free_text, *percent;
  } cases[] = {
      {2048, 512, "2.00 KB", "512.00 bytes", " (25.0%)"},
      {0, 0, "0.00 bytes", "", ""},  // an empty medium: no free space, no percentage
      {-1, -1, "", "", ""},          // not measured
      {2048, -1, "2.00 KB", "", ""},
  };
  for (const Case& c : cases) {
    DriveInfo info;
    info.Root = "/media/x";
    info.TotalBytes = c.total;
    info.FreeBytes = c.free;
    // Avoids 0 / 0 for the empty medium. With a total of 2048 and free -1 the result is about
    // -0.05, yet no percentage may be shown, so the text has to depend on the free bytes as well.
    info.FreePercent = c.total > 0 ? 100.0 * c.free / c.total : 0;
    const TDriveTexts t = DriveTexts(info);
    EXPECT_EQ(t.root, "/media/x");
    EXPECT_EQ(t.size, QLatin1String(c.size)) << c.total;
    EXPECT_EQ(t.free, QLatin1String(c.free_text)) << c.total;
    EXPECT_EQ(t.percent, QLatin1String(c.percent)) << c.total;
  }
  QLocale::setDefault(saved);
  Strings().Reset();
}

TEST(PercentText, OneDecimalInTheLocalesFormat) {
  // The texts begin with a space so that they can be appended directly to a size. Rounding to one
  // decimal can reach the ends of the range: 99.96 shows as 100.0 and 0.04 as 0.0.
  struct Case {
    double value;
    const char* expected;
  } cases[] = {
      {12.5, " (12.5%)"},   {0, " (0.0%)"},       {100, " (100.0%)"},
      {33.333, " (33.3%)"}, {99.96, " (100.0%)"}, {0.04, " (0.0%)"},
  };
  for (const Case& c : cases) EXPECT_EQ(PercentText(c.value), c.expected) << c.value;

  const QLocale saved;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(PercentText(12.5), " (12,5%)");
  QLocale::setDefault(saved);
}

}  // namespace
}  // namespace twinbane
