#pragma once

#include <QWidget>

namespace twinbane {

// The duplicate list with its tool bar.
class TPageList : public QWidget {
  Q_OBJECT
 public:
  explicit TPageList(QWidget* parent = nullptr);
};

}  // namespace twinbane
