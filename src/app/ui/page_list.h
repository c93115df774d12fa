#pragma once

#include <QWidget>

namespace twinbane {

// The duplicate list with its tool bar.
class TPageList : public QWidget {
  Q_OBJECT
 public:
  explicit TPageList(QWidget* parent = nullptr);

  // Called every 100 ms: enables and shows the page's controls by the options.
  void UpdateControlStates();
};

}  // namespace twinbane
