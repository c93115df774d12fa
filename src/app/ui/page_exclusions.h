#pragma once

#include <QWidget>

namespace twinbane {

// The files and folders never scanned.
class TPageExclusions : public QWidget {
  Q_OBJECT
 public:
  explicit TPageExclusions(QWidget* parent = nullptr);

  // Called every 100 ms: enables and shows the page's controls by the options.
  void UpdateControlStates();
};

}  // namespace twinbane
