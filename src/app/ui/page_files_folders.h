#pragma once

#include <QWidget>

namespace twinbane {

// The files and folders to scan: the name masks and the folder list.
class TPageFilesFolders : public QWidget {
  Q_OBJECT
 public:
  explicit TPageFilesFolders(QWidget* parent = nullptr);
};

}  // namespace twinbane
