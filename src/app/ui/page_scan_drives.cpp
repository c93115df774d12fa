#include "app/ui/page_scan_drives.h"

namespace twinbane {

TPageScanDrives::TPageScanDrives(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("tbsScanDrives")); }

}  // namespace twinbane
