#pragma once

#include <QWidget>

namespace twinbane {

// What makes two files duplicates: names, times, sizes, types, content and attributes.
class TPageSearchSettings : public QWidget {
  Q_OBJECT
 public:
  explicit TPageSearchSettings(QWidget* parent = nullptr);

  // Called every 100 ms: enables and shows the page's controls by the options.
  void UpdateControlStates();
};

}  // namespace twinbane
