#pragma once

#include <QWidget>

namespace twinbane {

// The drives to scan: the mounted file systems with their kinds, sizes and free space.
class TPageScanDrives : public QWidget {
  Q_OBJECT
 public:
  explicit TPageScanDrives(QWidget* parent = nullptr);

  // Called every 100 ms: enables and shows the page's controls by the options.
  void UpdateControlStates();

  // The drive list: emptied, asked whether a mount point is present and listable, and
  // rebuilt from the mounts present (the "show" options decide which).
  void ClearDrives();
  bool DriveKnown(const QString& drive) const;
  void RebuildDriveList();
};

}  // namespace twinbane
