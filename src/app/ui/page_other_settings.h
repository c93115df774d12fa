#pragma once

#include <QWidget>

namespace twinbane {

// Everything else: priority, list colours, viewer, file types, saving settings.
class TPageOtherSettings : public QWidget {
  Q_OBJECT
 public:
  explicit TPageOtherSettings(QWidget* parent = nullptr);
};

}  // namespace twinbane
