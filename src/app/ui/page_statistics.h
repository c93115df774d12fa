#pragma once

#include <QWidget>

namespace twinbane {

// The activity log and its size.
class TPageStatistics : public QWidget {
  Q_OBJECT
 public:
  explicit TPageStatistics(QWidget* parent = nullptr);
};

}  // namespace twinbane
