#pragma once

#include <QWidget>

namespace twinbane {

// The drives to scan: the mounted file systems with their kinds, sizes and free space.
class TPageScanDrives : public QWidget {
  Q_OBJECT
 public:
  explicit TPageScanDrives(QWidget* parent = nullptr);
};

}  // namespace twinbane
