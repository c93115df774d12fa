/*
 * Turns the kernel's mountinfo table into a list of mounts, each with a drive kind, a label and,
 * for remote, bound and image mounts, the place it maps to. A refresh parses the whole text first
 * and then classifies line by line, because judging one mount may need its parents, other mounts
 * of the same device, sysfs and the udev label links. The classifier lives for one refresh and
 * caches what it learns about disks. Separate helpers undo the escapes in fields and labels,
 * measure disk space and choose an icon name.
 */
#include "platform/mounts.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <algorithm>

#include <sys/statvfs.h>

#include "platform/file_names.h"
#include "platform/file_ops.h"

namespace twinbane {

namespace {

// Compared with the type names as mountinfo spells them. Here devtmpfs can be listed by name,
// while its magic number is the same as that of tmpfs.
const QSet<QString>& PseudoTypes() {
  static const QSet<QString> types = {
      QStringLiteral("proc"),       QStringLiteral("sysfs"),       QStringLiteral("devtmpfs"),
      QStringLiteral("devpts"),     QStringLiteral("cgroup"),      QStringLiteral("cgroup2"),
      QStringLiteral("securityfs"), QStringLiteral("pstore"),      QStringLiteral("debugfs"),
      QStringLiteral("tracefs"),    QStringLiteral("bpf"),         QStringLiteral("mqueue"),
      QStringLiteral("hugetlbfs"),  QStringLiteral("autofs"),      QStringLiteral("fusectl"),
      QStringLiteral("configfs"),   QStringLiteral("binfmt_misc"), QStringLiteral("efivarfs"),
      QStringLiteral("rpc_pipefs"), QStringLiteral("nsfs"),
  };
  return types;
}

const QSet<QString>& RemoteTypes() {
  static const QSet<QString> types = {
      QStringLiteral("nfs"),   QStringLiteral("nfs4"),       QStringLiteral("cifs"),
      QStringLiteral("smb3"),  QStringLiteral("smbfs"),      QStringLiteral("9p"),
      QStringLiteral("afs"),   QStringLiteral("ceph"),       QStringLiteral("glusterfs"),
      QStringLiteral("davfs"), QStringLiteral("fuse.sshfs"), QStringLiteral("fuse.rclone"),
  };
  return types;
}

// The kernel's own interface folders: nothing mounted there is a drive.
bool IsKernelFolder(const QString& mount_point) {
  // The added slash keeps whole names apart: "/dev/shm" matches, "/development" does not.
  for (const char* top : {"/proc", "/sys", "/dev"}) {
    const QString t = QLatin1String(top);
    if (mount_point == t || mount_point.startsWith(t + QLatin1Char('/'))) return true;
  }
  return false;
}

int ToInt(const QByteArray& field, bool* ok) { return field.toInt(ok); }

// "subvol=" of a btrfs mount's options, empty when absent.
QString OptionValue(const QString& options, const QString& name) {
  // With the "=" in the prefix, "subvol" does not match "subvolid":
  // "rw,subvolid=256,subvol=/@home" gives "/@home".
  const QString prefix = name + QLatin1Char('=');
  for (const QString& option : options.split(QLatin1Char(','))) {
    if (option.startsWith(prefix)) return option.mid(prefix.size());
  }
  return {};
}

// A rest other than empty must begin with "/". On the mount point "/" it is returned alone, as
// joining would give "//x".
QString JoinPath(const QString& mount_point, const QString& rest) {
  if (rest.isEmpty() || rest == QLatin1String("/")) return mount_point;
  if (mount_point == QLatin1String("/")) return rest;
  return mount_point + rest;
}

// A folder counts as under itself; "/home2" is not under "/home".
bool IsUnder(const QString& path, const QString& folder) {
  if (folder == QLatin1String("/")) return path.startsWith(QLatin1Char('/'));
  return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

// The names of a folder that do not begin with ".", by name in any case.
QStringList VisibleNames(const QString& folder) {
  QStringList names = FolderNames(folder);
  names.erase(std::remove_if(names.begin(), names.end(),
                             [](const QString& name) { return name.startsWith(QLatin1Char('.')); }),
              names.end());
  std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
  });
  return names;
}

// Sysfs values end with a newline, which trimming removes. An unreadable file gives the same empty
// text as an empty one.
QString ReadTrimmed(const QString& path) {
  const std::optional<QByteArray> bytes = ReadFileBytes(path);
  if (!bytes) return {};
  // A loop device's backing file is a path: its bytes are kept.
  return PathFromBytes(*bytes).trimmed();
}

// Classifies mounts against the system tables of one refresh.
class TClassifier {
 public:
  // Keeps references to both arguments, so they must outlive the classifier, and lines must not
  // change meanwhile, since by_id_ holds indexes into it.
  TClassifier(const TSystemPaths& paths, const std::vector<TMountInfoLine>& lines)
      : paths_(paths), lines_(lines) {
    for (size_t i = 0; i < lines_.size(); ++i) by_id_.insert(lines_[i].mount_id, i);
    ReadLabels();
  }

  TMount Classify(const TMountInfoLine& line) {
    TMount m;
    m.mount_point = line.mount_point;
    m.file_system = line.fs_type;
    m.source = line.source;
    const QString device = DeviceName(line.source);
    if (!device.isEmpty()) m.label = labels_.value(device);
    m.kind = Kind(line, device);
    switch (m.kind) {
      case TDriveKind::kRemote:
        m.mapped_path = line.source;
        break;
      case TDriveKind::kVirtual:
        m.mapped_path = IsBind(line) ? BoundFolder(line) : ImageFile(line, device);
        break;
      default:
        break;
    }
    return m;
  }

 private:
  // The first match wins, so the order matters. A bound folder of an nfs mount is remote rather
  // than virtual, an iso9660 image on a loop device is an optical disc, and squashfs has to come
  // before the device test, which would call its loop device a fixed disk.
  TDriveKind Kind(const TMountInfoLine& line, const QString& device) {
    if (IsKernelFolder(line.mount_point) || PseudoTypes().contains(line.fs_type) ||
        HasPseudoAncestor(line)) {
      return TDriveKind::kUnknown;
    }
    if (RemoteTypes().contains(line.fs_type)) return TDriveKind::kRemote;
    if (IsBind(line)) return TDriveKind::kVirtual;
    if (line.fs_type == QLatin1String("iso9660") || line.fs_type == QLatin1String("udf") ||
        device.startsWith(QLatin1String("sr"))) {
      return TDriveKind::kCdRom;
    }
    if (line.fs_type == QLatin1String("tmpfs") || line.fs_type == QLatin1String("ramfs")) {
      return TDriveKind::kRamDisk;
    }
    if (line.fs_type == QLatin1String("squashfs")) return TDriveKind::kVirtual;
    if (!device.isEmpty()) {
      if (device.startsWith(QLatin1String("fd"))) return TDriveKind::kFloppy;
      if (IsRemovableDisk(DiskOf(device))) return TDriveKind::kRemovable;
      return TDriveKind::kFixed;
    }
    // Reached when the source is not below /dev, for example a zfs pool name. These types still
    // count as fixed disks.
    if (line.fs_type == QLatin1String("overlay") || line.fs_type == QLatin1String("btrfs") ||
        line.fs_type == QLatin1String("zfs")) {
      return TDriveKind::kFixed;
    }
    return TDriveKind::kUnknown;
  }

  // A mount of a folder inside a file system rather than of its top. A btrfs
  // subvolume mounted as such is its own top.
  static bool IsBind(const TMountInfoLine& line) {
    // With "subvol=/@home" among the options, the root "/@home" is the top of a subvolume and no
    // bind, while the root "/@home/docs" is one.
    if (line.root.isEmpty() || line.root == QLatin1String("/")) return false;
    if (line.fs_type == QLatin1String("btrfs") &&
        OptionValue(line.super_options, QStringLiteral("subvol")) == line.root) {
      return false;
    }
    return true;
  }

  // Climbs the parent ids until a pseudo file system, the top mount or an id absent from the table
  // is met. The type of the line itself is not tested here; Kind does that first.
  bool HasPseudoAncestor(const TMountInfoLine& line) const {
    int id = line.parent_id;
    // Bounds the climb by the size of the table, so parent ids that form a cycle cannot keep it
    // running.
    for (size_t guard = 0; guard <= lines_.size(); ++guard) {
      auto it = by_id_.constFind(id);
      if (it == by_id_.constEnd()) return false;
      const TMountInfoLine& parent = lines_[*it];
      if (parent.mount_id == parent.parent_id) return false;
      if (PseudoTypes().contains(parent.fs_type)) return true;
      id = parent.parent_id;
    }
    return false;
  }

  // Where the bound folder can be reached: another mount of the same file system
  // whose root contains this mount's root. A mount of the file system's top (or
  // of a subvolume) is preferred to another bind; then the longest root wins.
  QString BoundFolder(const TMountInfoLine& line) const {
    const TMountInfoLine* best = nullptr;
    auto better = [](const TMountInfoLine& a, const TMountInfoLine& b) {
      if (IsBind(a) != IsBind(b)) return !IsBind(a);
      return a.root.size() > b.root.size();
    };
    for (const TMountInfoLine& other : lines_) {
      // The line is recognised by its address, so it must be an element of lines_ and not a copy.
      if (&other == &line || other.device_number != line.device_number) continue;
      // A mount at the same point would map the folder onto its own place.
      if (other.mount_point == line.mount_point) continue;
      if (!IsUnder(line.root, other.root)) continue;
      // The comparison is strict, so between equal candidates the earlier line stays.
      if (!best || better(other, *best)) best = &other;
    }
    if (!best) return line.root;
    // The part of the root below the best mount's root. For the root "/music/live", a mount of "/"
    // at "/data" gives "/data/music/live"; if there is just a bind of "/music" at "/srv", the rest
    // is "/live" and the result "/srv/live".
    const QString rest =
        best->root == QLatin1String("/") ? line.root : line.root.mid(best->root.size());
    return JoinPath(best->mount_point, rest);
  }

  // For a loop device, sysfs names the file behind it; otherwise, or when that cannot be read, the
  // source from the table is used.
  QString ImageFile(const TMountInfoLine& line, const QString& device) const {
    if (device.startsWith(QLatin1String("loop"))) {
      const QString backing = ReadTrimmed(paths_.sys_block + QLatin1Char('/') + device +
                                          QStringLiteral("/loop/backing_file"));
      if (!backing.isEmpty()) return backing;
    }
    return line.source;
  }

  // "sdb1" for "/dev/sdb1"; symbolic links such as /dev/mapper/x are followed.
  // Empty for a source that is not a device.
  QString DeviceName(const QString& source) const {
    if (!source.startsWith(QLatin1String("/dev/"))) return {};
    // Swaps the leading "/dev" for the configured device folder: mid(4) of "/dev/sdb1" is "/sdb1".
    return ResolvedName(paths_.dev + source.mid(4));
  }

  static QString ResolvedName(const QString& path) {
    QString resolved = path;
    // Stops after 16 links, so links that point at each other end with the name reached by then.
    for (int i = 0; i < 16 && IsSymbolicLink(resolved); ++i) resolved = LinkTarget(resolved);
    return NameOf(resolved);
  }

  // The whole disk a device belongs to: itself, or the disk whose sysfs folder
  // holds it as a partition.
  QString DiskOf(const QString& device) {
    // Tested with contains because an empty answer is remembered too: a device without a disk is
    // not searched for again.
    if (disk_of_.contains(device)) return disk_of_.value(device);
    QString disk;
    const QString block = paths_.sys_block + QLatin1Char('/');
    // Whole disks lie directly in the block folder, partitions inside their disk's folder. "sdb"
    // is found at once, while "sdb1" is found as "sdb/sdb1" and gives "sdb".
    if (IsFolder(block + device)) {
      disk = device;
    } else {
      for (const QString& d : VisibleNames(paths_.sys_block)) {
        if (IsFolder(block + d + QLatin1Char('/') + device)) {
          disk = d;
          break;
        }
      }
    }
    disk_of_.insert(device, disk);
    return disk;
  }

  bool IsRemovableDisk(const QString& disk) const {
    if (disk.isEmpty()) return false;
    const QString folder = paths_.sys_block + QLatin1Char('/') + disk;
    if (ReadTrimmed(folder + QStringLiteral("/removable")) == QLatin1String("1")) return true;
    // USB hard disks commonly report 0 as removable, but their resolved sysfs path runs through a
    // usb bus folder.
    return CanonicalPath(folder).contains(QLatin1String("/usb"));
  }

  void ReadLabels() {
    const QString dir = paths_.dev + QStringLiteral("/disk/by-label");
    for (const QString& name : VisibleNames(dir)) {
      const QString device = ResolvedName(dir + QLatin1Char('/') + name);
      // An entry that is not a link resolves to its own name and is passed over.
      if (!device.isEmpty() && device != name) labels_.insert(device, DecodeUdevLabel(name));
    }
  }

  const TSystemPaths& paths_;
  const std::vector<TMountInfoLine>& lines_;
  QHash<int, size_t> by_id_;
  QHash<QString, QString> labels_;
  QHash<QString, QString> disk_of_;
};

}  // namespace

// Must run after the line has been split at spaces, since a space inside a path is written as
// "\040": (0 << 6) | (4 << 3) | 0 is 32. A backslash without three octal digits after it is kept
// as it stands.
QString DecodeMountField(const QByteArray& field) {
  QByteArray out;
  out.reserve(field.size());
  for (int i = 0; i < field.size(); ++i) {
    const char c = field[i];
    if (c == '\\' && i + 3 < field.size()) {
      const char a = field[i + 1], b = field[i + 2], d = field[i + 3];
      auto octal = [](char x) { return x >= '0' && x <= '7'; };
      if (octal(a) && octal(b) && octal(d)) {
        out.append(static_cast<char>(((a - '0') << 6) | ((b - '0') << 3) | (d - '0')));
        i += 3;
        continue;
      }
    }
    out.append(c);
  }
  return PathFromBytes(out);
}

// Turns "My\x20Disk" into "My Disk". The work is done on bytes, so a character escaped as several
// bytes is whole again before the UTF-8 is decoded.
QString DecodeUdevLabel(const QString& name) {
  QByteArray bytes = name.toUtf8();
  QByteArray out;
  out.reserve(bytes.size());
  for (int i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\\' && i + 3 < bytes.size() && bytes[i + 1] == 'x') {
      bool ok = false;
      const int value = bytes.mid(i + 2, 2).toInt(&ok, 16);
      if (ok) {
        out.append(static_cast<char>(value));
        // Together with the loop's own step this passes all four characters of the escape.
        i += 3;
        continue;
      }
    }
    out.append(bytes[i]);
  }
  return QString::fromUtf8(out);
}

std::vector<TMountInfoLine> ParseMountInfo(const QByteArray& text) {
  std::vector<TMountInfoLine> lines;
  for (const QByteArray& raw : text.split('\n')) {
    const QList<QByteArray> f = raw.trimmed().split(' ');
    // Six fields, the separator and three more make ten, the least a complete line has. Shorter
    // ones, such as the empty piece after the last newline, are skipped.
    if (f.size() < 10) continue;
    // A varying number of optional fields may stand before the "-", so the type and source are
    // found relative to it. The search starts at 6 so that a "-" in an earlier field cannot be
    // taken for it.
    const int sep = f.indexOf(QByteArray("-"), 6);
    if (sep < 0 || sep + 2 >= f.size()) continue;
    TMountInfoLine line;
    bool ok_id = false, ok_parent = false;
    line.mount_id = ToInt(f[0], &ok_id);
    line.parent_id = ToInt(f[1], &ok_parent);
    if (!ok_id || !ok_parent) continue;
    line.device_number = QString::fromLatin1(f[2]);
    line.root = DecodeMountField(f[3]);
    line.mount_point = DecodeMountField(f[4]);
    line.mount_options = QString::fromLatin1(f[5]);
    line.fs_type = DecodeMountField(f[sep + 1]);
    line.source = DecodeMountField(f[sep + 2]);
    if (sep + 3 < f.size()) line.super_options = DecodeMountField(f[sep + 3]);
    if (!line.mount_point.startsWith(QLatin1Char('/'))) continue;
    lines.push_back(std::move(line));
  }
  return lines;
}

std::vector<TMountInfoLine> ReadMountInfo(const QString& path) {
  // mountinfo is a virtual file: its size is 0 until read, so read to the end.
  const std::optional<QByteArray> bytes = ReadFileBytes(path);
  // An unreadable table looks like an empty one to the caller, so a refresh then leaves no mounts.
  if (!bytes) return {};
  return ParseMountInfo(*bytes);
}

bool IsPseudoFileSystem(const QString& fs_type) { return PseudoTypes().contains(fs_type); }
bool IsRemoteFileSystem(const QString& fs_type) { return RemoteTypes().contains(fs_type); }

TMountTable::TMountTable(TSystemPaths paths) : paths_(std::move(paths)) {}

void TMountTable::Refresh() {
  mounts_.clear();
  const std::vector<TMountInfoLine> lines = ReadMountInfo(paths_.mountinfo);
  TClassifier classifier(paths_, lines);
  for (const TMountInfoLine& line : lines) {
    // A file bound over a file (a container's /etc/hosts) is no drive. Only a mount
    // of something below a file system's top can be a file; and a network mount point
    // is never looked at here, as that may block on a server that does not answer.
    if (line.root != QLatin1String("/") && !RemoteTypes().contains(line.fs_type)) {
      // A mount point that cannot be found is kept; what drops the line is something that exists
      // and is not a folder.
      if (ExistsFollowingLinks(line.mount_point) && !IsFolder(line.mount_point)) continue;
    }
    TMount mount = classifier.Classify(line);
    // A later mount on the same point covers the earlier one, so the earlier is removed and the
    // new one goes to the end. As this runs for each mount added, at most one match can exist and
    // the loop may stop there.
    for (auto it = mounts_.begin(); it != mounts_.end(); ++it) {
      if (it->mount_point == mount.mount_point) {
        mounts_.erase(it);
        break;
      }
    }
    mounts_.push_back(std::move(mount));
  }
}

// The pointer leads into mounts_ and must not be used after the next Refresh, which clears the
// list.
const TMount* TMountTable::Find(const QString& mount_point) const {
  for (const TMount& m : mounts_) {
    if (m.mount_point == mount_point) return &m;
  }
  return nullptr;
}

TDiskSpace QueryDiskSpace(const QString& path) {
  TDiskSpace space;
  struct statvfs st {};
  // On failure the default values of TDiskSpace are returned, with no error reported.
  if (::statvfs(NativePath(path).constData(), &st) != 0) return space;
  // Block counts are in units of f_frsize; f_bsize stands in when that is 0. With 1000 blocks of
  // 4096 bytes the total is 4096000.
  const int64_t unit =
      st.f_frsize ? static_cast<int64_t>(st.f_frsize) : static_cast<int64_t>(st.f_bsize);
  space.total = static_cast<int64_t>(st.f_blocks) * unit;
  // f_bavail leaves out the blocks reserved for root, so total minus free can be more than what
  // files occupy.
  space.free = static_cast<int64_t>(st.f_bavail) * unit;
  return space;
}

QString DriveIconName(TDriveKind kind) {
  switch (kind) {
    case TDriveKind::kFloppy:
      return QStringLiteral("media-floppy");
    case TDriveKind::kRemovable:
      return QStringLiteral("drive-removable-media");
    case TDriveKind::kRemote:
      return QStringLiteral("folder-remote");
    case TDriveKind::kCdRom:
      return QStringLiteral("drive-optical");
    case TDriveKind::kVirtual:
      return QStringLiteral("folder");
    // Listed by name instead of under a default, so a compiler that checks switches over enums can
    // report a kind added later.
    case TDriveKind::kFixed:
    case TDriveKind::kRamDisk:
    case TDriveKind::kUnknown:
      break;
  }
  return QStringLiteral("drive-harddisk");
}

}  // namespace twinbane
