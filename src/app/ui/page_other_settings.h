#pragma once

#include <QWidget>

namespace twinbane {

// Everything else: priority, list colours, viewer, file types, saving settings.
class TPageOtherSettings : public QWidget {
  Q_OBJECT
 public:
  explicit TPageOtherSettings(QWidget* parent = nullptr);

  // Called every 100 ms: enables and shows the page's controls by the options.
  void UpdateControlStates();
};

}  // namespace twinbane
