#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <vector>

#include "platform/mounts.h"
#include "text/path_items.h"

namespace twinbane {

// What the drive table knows of one listed mount point.
struct DriveInfo {
  QString Root;  // the mount point; empty while not listed
  QString DisplayName;
  QString TypeText;
  QString MappedPath;
  int64_t FreeBytes = -1;
  double FreePercent = 0;  // valid only when FreeBytes >= 0 and TotalBytes > 0
  int64_t TotalBytes = -1;
  QString FileSystem;  // empty when not read
  TDriveKind Kind = TDriveKind::kUnknown;
  QString IconName;
};

// The seven check boxes under the drive list (stored in "ScanDrives").
struct TDriveShowOptions {
  bool ShowFdd = false;
  bool ShowRemovable = false;
  bool ShowCDRom = false;
  bool ShowRemote = false;
  bool ShowVirtual = false;
  bool ShowRam = false;
  bool NoRNDrivesUpdate = false;  // do not query removable, network and CD-ROM drives
};

// Whether a drive of this kind is listed under these options.
bool IsKindShown(TDriveKind kind, const TDriveShowOptions& options);

// The number of the text naming a kind (313 floppy ... 319 local disk); 0 for unknown.
int KindTextId(TDriveKind kind);

// " (12.5%)": one decimal with the locale's decimal separator.
QString PercentText(double percent);

// The column texts of a drive's row, in drawing order. Sizes are empty while unknown;
// free space and percentage only show when the total is above 0.
struct TDriveTexts {
  QString root;
  QString display_name;
  QString type_text;
  QString file_system;
  QString size;
  QString free;
  QString percent;
  QString mapped_path;
};
TDriveTexts DriveTexts(const DriveInfo& info);

// One entry of the drive check list: a path item (the mount point) and its mark.
struct TDriveEntry {
  QString text;
  bool checked = false;
};

// The drive list of the "scan drives" page without its drawing: the entries with
// their check marks, the current entry, and the drive table keyed by mount point.
class TDriveList : public TPathItemListModel {
 public:
  explicit TDriveList(TSystemPaths paths = {});

  // The path list operations (AddPathItem) work on it as on any other path list.
  int Count() const override { return static_cast<int>(entries_.size()); }
  QString ItemText(int index) const override { return entries_.at(index).text; }
  void SetItemText(int index, const QString& text) override { entries_.at(index).text = text; }
  void SetChecked(int index, bool checked) override { entries_.at(index).checked = checked; }
  int Append(const QString& text, bool checked) override;
  void SelectOnly(int index) override { SetCurrentIndex(index); }

  TDriveShowOptions& Options() { return options_; }
  const TDriveShowOptions& Options() const { return options_; }

  const std::vector<TDriveEntry>& Entries() const { return entries_; }
  int CurrentIndex() const { return current_; }
  void SetCurrentIndex(int index);
  bool IsChecked(int index) const { return entries_.at(index).checked; }
  // Double-click: inverts the current entry's mark.
  void ToggleCurrent();
  // The checked entries' mount points, in list order: the roots a scan searches.
  QStringList CheckedRoots() const;

  // Takes the entries in the order and with the marks the user gave them in the list
  // on the screen (sorted, checked); the drive table stays as it is.
  void SetEntries(std::vector<TDriveEntry> entries, int current);

  // Empties the list and the table.
  void ClearDriveList();

  // True when the entry's mount point is mounted now as a kind that can be listed
  // (whatever the show options say): the settings load keeps only such entries.
  bool DriveKnown(const QString& text);

  // Settings load: adds a stored entry with its stored mark when its mount point is
  // mounted now as a listable kind. An equal entry present is checked instead.
  // Returns whether the entry is in the list.
  bool AddStoredDrive(const QString& text, bool checked);

  // Makes the list match the mounts present and the show options. Entries keep
  // their marks and order; new drives are appended checked, in mount point order.
  void RebuildDriveList(bool no_update);

  void AddDrive(const TMount& mount, const QString& type_text, bool no_update);
  void RemoveDrive(const QString& mount_point);

  // Fills the sizes of every listed drive from the file systems mounted now.
  void MeasureDrives();

  // The entry's one-line hint: its fields joined by " | " (sizes measured now).
  QString DriveSummary(int index);

  // The record of a mount point, nullptr when there is none.
  const DriveInfo* Info(const QString& mount_point) const;

  TMountTable& Mounts() { return mounts_; }

 private:
  int IndexOf(const QString& path) const;
  void DeleteEntry(int index);

  TMountTable mounts_;
  TDriveShowOptions options_;
  std::vector<TDriveEntry> entries_;
  int current_ = -1;
  std::map<QString, DriveInfo> table_;
};

}  // namespace twinbane
