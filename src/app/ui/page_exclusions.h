#pragma once

#include <QWidget>

namespace twinbane {

// The files and folders never scanned.
class TPageExclusions : public QWidget {
  Q_OBJECT
 public:
  explicit TPageExclusions(QWidget* parent = nullptr);
};

}  // namespace twinbane
