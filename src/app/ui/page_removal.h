#pragma once

#include <QWidget>

namespace twinbane {

// How files are removed and what is confirmed first.
class TPageRemoval : public QWidget {
  Q_OBJECT
 public:
  explicit TPageRemoval(QWidget* parent = nullptr);
};

}  // namespace twinbane
