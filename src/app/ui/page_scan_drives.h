#pragma once

#include <QWidget>

#include "platform/mounts.h"
#include "settings/drive_list.h"

class QGroupBox;
class QPushButton;

namespace twinbane {

class TPathListWidget;
class TZuCheckBox;

// The drives to scan: the mounted file systems with their kinds, sizes and free space.
class TPageScanDrives : public QWidget {
  Q_OBJECT
 public:
  explicit TPageScanDrives(QWidget* parent = nullptr);
  // paths: where the mount tables are read (tests point them at a machine of their own).
  explicit TPageScanDrives(TSystemPaths paths, QWidget* parent = nullptr);

  // The drive list: emptied, asked whether a mount point is present and listable, and
  // rebuilt from the mounts present (the "show" options decide which).
  void ClearDrives();
  bool DriveKnown(const QString& drive) const;
  // Reads every drive's file system (start-up, defaults, a new language).
  void RebuildDriveList() { RebuildDriveList(false); }
  // no_update skips the slow drives' file systems (the check boxes and "refresh").
  void RebuildDriveList(bool no_update);

  // Settings load: a stored entry with its stored mark, kept only while its mount
  // point is mounted as a kind that can be listed.
  bool AddStoredDrive(const QString& text, bool checked);

  // The drive list with the entries as the list on the screen holds them (order and
  // marks as the user left them).
  TDriveList& Drives();

  QGroupBox* grbScanDrives = nullptr;
  TPathListWidget* clbDrives = nullptr;
  TZuCheckBox* chbShowFdd = nullptr;
  TZuCheckBox* chbShowRemovable = nullptr;
  TZuCheckBox* chbShowCDRom = nullptr;
  TZuCheckBox* chbShowRemote = nullptr;
  TZuCheckBox* chbShowVirtual = nullptr;
  TZuCheckBox* chbShowRam = nullptr;
  TZuCheckBox* chbNoRNDrivesUpdate = nullptr;
  QPushButton* btnRefreshDrives = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SyncOptions() const;
  void PullEntries() const;
  void FillList();
  void ShowDriveHint(QEvent* event);

  mutable TDriveList drive_list_;
};

}  // namespace twinbane
