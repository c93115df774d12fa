/*
 * Keeps a checkable list of mount points in line with what is mounted and with the show options.
 * The entries hold what the user sees and marks, while a separate table, keyed by mount point,
 * holds the details and sizes of each drive. RebuildDriveList adds and removes entries, and
 * MeasureDrives fills in sizes later as a step of its own. The two structures can differ: a
 * removed drive leaves an emptied record behind, and an entry set from outside may have no record
 * until it is measured. Lookups go through EntryPath, so options after "|" do not matter.
 */
#include "settings/drive_list.h"

#include <QLocale>
#include <algorithm>
#include <utility>

#include "i18n/string_table.h"
#include "i18n/text_ids.h"
#include "text/number_texts.h"

namespace twinbane {

namespace {

// The path of a drive entry: the text before any "|" option, trimmed, without a
// trailing "/" (the root "/" stays).
QString EntryPath(const QString& item) { return StripTrailingSeparator(ItemPath(item)); }

}  // namespace

// Fixed drives have no option and are always listed; unknown kinds never are, whatever the options
// say.
bool IsKindShown(TDriveKind kind, const TDriveShowOptions& options) {
  switch (kind) {
    case TDriveKind::kFloppy:
      return options.ShowFdd;
    case TDriveKind::kRemovable:
      return options.ShowRemovable;
    case TDriveKind::kFixed:
      return true;
    case TDriveKind::kVirtual:
      return options.ShowVirtual;
    case TDriveKind::kRemote:
      return options.ShowRemote;
    case TDriveKind::kCdRom:
      return options.ShowCDRom;
    case TDriveKind::kRamDisk:
      return options.ShowRam;
    case TDriveKind::kUnknown:
      break;
  }
  return false;
}

// The 0 for unknown kinds names no text. RebuildDriveList asks only after IsKindShown has accepted
// the kind, which rules that case out.
int KindTextId(TDriveKind kind) {
  switch (kind) {
    case TDriveKind::kFloppy:
      return tid::kDriveFloppy;
    case TDriveKind::kRemovable:
      return tid::kDriveRemovable;
    case TDriveKind::kCdRom:
      return tid::kDriveCdRom;
    case TDriveKind::kRemote:
      return tid::kDriveNetwork;
    case TDriveKind::kVirtual:
      return tid::kDriveVirtual;
    case TDriveKind::kRamDisk:
      return tid::kDriveRamDisk;
    case TDriveKind::kFixed:
      return tid::kDriveLocal;
    case TDriveKind::kUnknown:
      break;
  }
  return 0;
}

// The number is padded to six characters and then trimmed, so 12.5 gives " (12.5%)", or " (12,5%)"
// where the locale uses a comma. The leading space lets DriveSummary append it straight to the
// free space.
QString PercentText(double percent) {
  QString number = QString::asprintf("%6.1f", percent).trimmed();
  number.replace(QLatin1Char('.'), QLocale().decimalPoint());
  return QStringLiteral(" (") + number + QStringLiteral("%)");
}

TDriveTexts DriveTexts(const DriveInfo& info) {
  TDriveTexts t;
  t.root = info.Root;
  t.display_name = info.DisplayName;
  t.type_text = info.TypeText;
  t.file_system = info.FileSystem;
  // A negative total means unknown. A total of 0 still shows as a size, but the stricter test
  // below then leaves free space and percentage empty.
  if (info.TotalBytes >= 0) t.size = SimplifySize(info.TotalBytes);
  if (info.FreeBytes >= 0 && info.TotalBytes > 0) {
    t.free = SimplifySize(info.FreeBytes);
    t.percent = PercentText(info.FreePercent);
  }
  t.mapped_path = info.MappedPath;
  return t;
}

TDriveList::TDriveList(TSystemPaths paths) : mounts_(std::move(paths)) {}

// An index outside the list becomes -1, meaning no current entry.
void TDriveList::SetCurrentIndex(int index) {
  current_ = (index >= 0 && index < Count()) ? index : -1;
}

void TDriveList::ToggleCurrent() {
  if (current_ >= 0 && current_ < Count()) {
    entries_[current_].checked = !entries_[current_].checked;
  }
}

QStringList TDriveList::CheckedRoots() const {
  QStringList roots;
  for (const TDriveEntry& e : entries_) {
    if (e.checked) roots << EntryPath(e.text);
  }
  return roots;
}

void TDriveList::SetEntries(std::vector<TDriveEntry> entries, int current) {
  // The entries go in first, because SetCurrentIndex checks the index against the new count.
  entries_ = std::move(entries);
  SetCurrentIndex(current);
}

// The mounts and the show options are kept, so a later RebuildDriveList can fill the list again.
void TDriveList::ClearDriveList() {
  entries_.clear();
  current_ = -1;
  table_.clear();
}

// Compares exactly and returns the first match. The path must already be in the form EntryPath
// gives, without options or a trailing "/".
int TDriveList::IndexOf(const QString& path) const {
  for (int i = 0; i < Count(); ++i) {
    if (EntryPath(entries_[i].text) == path) return i;
  }
  return -1;
}

int TDriveList::Append(const QString& text, bool checked) {
  entries_.push_back({text, checked});
  return Count() - 1;
}

// The entry that moves into the freed place becomes current; after deleting the last one there is
// none. Deleting index 1 of three leaves 1 current, deleting index 2 gives -1.
void TDriveList::DeleteEntry(int index) {
  if (index < 0 || index >= Count()) return;
  entries_.erase(entries_.begin() + index);
  current_ = index < Count() ? index : -1;
}

bool TDriveList::DriveKnown(const QString& text) {
  mounts_.Refresh();
  const TMount* mount = mounts_.Find(EntryPath(text));
  return mount && mount->kind != TDriveKind::kUnknown;
}

// The entry is stored as its bare path, so options after "|" are dropped. The mark is used for a
// new entry.
bool TDriveList::AddStoredDrive(const QString& text, bool checked) {
  if (!DriveKnown(text)) return false;
  return AddPathItem(*this, EntryPath(text), false, true, checked) >= 0;
}

// Runs in three steps: refresh the mounts, add or remove each mounted drive according to the
// options, then drop entries whose mount is gone. Only no_update decides here whether slow drives
// are read; the NoRNDrivesUpdate option is not consulted.
void TDriveList::RebuildDriveList(bool no_update) {
  const int remembered = current_;
  mounts_.Refresh();
  // These pointers refer to the mount table's own records, so the table must not be refreshed
  // until the loop below is done.
  std::vector<const TMount*> present;
  for (const TMount& m : mounts_.Mounts()) present.push_back(&m);
  std::sort(present.begin(), present.end(),
            [](const TMount* a, const TMount* b) { return a->mount_point < b->mount_point; });
  for (const TMount* m : present) {
    if (IsKindShown(m->kind, options_)) {
      AddDrive(*m, Text(KindTextId(m->kind)), no_update);
    } else {
      RemoveDrive(m->mount_point);
    }
  }
  // Entries whose file system is no longer mounted leave like a vanished letter.
  for (int i = Count() - 1; i >= 0; --i) {
    const QString path = EntryPath(entries_[i].text);
    if (!mounts_.Find(path)) RemoveDrive(path);
  }
  // Deletions move current_, so the old index is put back if it still exists. It is a position,
  // not a drive: after a removal further up, another drive may stand there.
  if (remembered < Count()) current_ = remembered;
}

void TDriveList::AddDrive(const TMount& mount, const QString& type_text, bool no_update) {
  // The third flag is false, unlike in AddStoredDrive, so a drive already listed keeps the user's
  // mark; a new one starts checked.
  AddPathItem(*this, mount.mount_point, false, false, true);
  const bool may_read = !(no_update && IsSlowDriveKind(mount.kind));
  // Creates the record, or refills the one RemoveDrive emptied. The sizes are not touched here;
  // MeasureDrives sets them.
  DriveInfo& info = table_[mount.mount_point];
  info.Root = mount.mount_point;
  info.DisplayName = mount.DisplayName();
  info.TypeText = type_text;
  info.MappedPath = mount.mapped_path;
  info.FileSystem = may_read ? mount.file_system : QString();
  info.Kind = mount.kind;
  info.IconName = DriveIconName(mount.kind);
}

// Does nothing when the drive is not listed. Otherwise the entry goes but its record stays with
// the texts cleared, so code using Info should look at Root to tell whether the drive is listed.
void TDriveList::RemoveDrive(const QString& mount_point) {
  const int index = IndexOf(EntryPath(mount_point));
  if (index < 0) return;
  DeleteEntry(index);
  auto it = table_.find(EntryPath(mount_point));
  if (it != table_.end()) {
    DriveInfo& info = it->second;
    info.Root.clear();
    info.TypeText.clear();
    info.DisplayName.clear();
    info.MappedPath.clear();
    info.FileSystem.clear();
  }
}

void TDriveList::MeasureDrives() {
  mounts_.Refresh();
  for (const TDriveEntry& entry : entries_) {
    const QString path = EntryPath(entry.text);
    DriveInfo& info = table_[path];
    // Reset first, so that a drive skipped below shows as unknown and not with sizes from an
    // earlier call.
    info.TotalBytes = -1;
    info.FreeBytes = -1;
    const TMount* mount = mounts_.Find(path);
    if (!mount || mount->kind == TDriveKind::kUnknown) continue;
    if (options_.NoRNDrivesUpdate && IsSlowDriveKind(mount->kind)) continue;
    const TDiskSpace space = QueryDiskSpace(path);
    info.TotalBytes = space.total;
    info.FreeBytes = space.free;
    if (info.FreeBytes >= 0 && info.TotalBytes > 0) {
      // Converted to double before dividing, as whole numbers would give 0 for a partly full
      // drive. 25 free of 200 gives 12.5.
      info.FreePercent =
          static_cast<double>(info.FreeBytes) / static_cast<double>(info.TotalBytes) * 100.0;
    }
  }
}

// Measures every listed drive, not just this one, so it can be slow. That call also makes sure a
// record exists for the entry. Empty fields keep their place between the separators.
QString TDriveList::DriveSummary(int index) {
  if (index < 0 || index >= Count()) return {};
  MeasureDrives();
  const TDriveTexts t = DriveTexts(table_[EntryPath(entries_[index].text)]);
  return QStringList{t.root, t.display_name,     t.type_text,  t.file_system,
                     t.size, t.free + t.percent, t.mapped_path}
      .join(QStringLiteral(" | "));
}

const DriveInfo* TDriveList::Info(const QString& mount_point) const {
  auto it = table_.find(EntryPath(mount_point));
  return it == table_.end() ? nullptr : &it->second;
}

}  // namespace twinbane
