#pragma once

#include <QWidget>

namespace twinbane {

// How files are removed and what is confirmed first.
class TPageRemoval : public QWidget {
  Q_OBJECT
 public:
  explicit TPageRemoval(QWidget* parent = nullptr);

  // Called every 100 ms: enables and shows the page's controls by the options.
  void UpdateControlStates();
};

}  // namespace twinbane
