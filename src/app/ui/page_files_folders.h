#pragma once

#include <QWidget>

namespace twinbane {

// The files and folders to scan: the name masks and the folder list.
class TPageFilesFolders : public QWidget {
  Q_OBJECT
 public:
  explicit TPageFilesFolders(QWidget* parent = nullptr);

  // Called every 100 ms: enables and shows the page's controls by the options.
  void UpdateControlStates();
};

}  // namespace twinbane
