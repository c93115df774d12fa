#include "app/ui/page_scan_drives.h"

namespace twinbane {

TPageScanDrives::TPageScanDrives(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("tbsScanDrives"));
}

void TPageScanDrives::UpdateControlStates() {}

void TPageScanDrives::ClearDrives() {}

bool TPageScanDrives::DriveKnown(const QString& drive) const {
  (void)drive;
  return false;
}

void TPageScanDrives::RebuildDriveList() {}

}  // namespace twinbane
