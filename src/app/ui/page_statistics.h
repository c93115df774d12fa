#pragma once

#include <QWidget>

namespace twinbane {

// The activity log and its size.
class TPageStatistics : public QWidget {
  Q_OBJECT
 public:
  explicit TPageStatistics(QWidget* parent = nullptr);

  // Called every 100 ms: enables and shows the page's controls by the options.
  void UpdateControlStates();
};

}  // namespace twinbane
