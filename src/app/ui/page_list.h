#pragma once

#include <QWidget>

#include "app/ui/list_grid.h"

class QAction;
class QFrame;
class QLabel;
class QSplitter;
class QTableView;
class QToolBar;
class QToolButton;

namespace twinbane {

class TDupListModel;

// The duplicate list with its tool bar: the tool bar tbrList in pnlUpperButtons,
// the information panel pnlInfoMessage that covers the grid during long list
// operations, the grid stgDupFiles and the viewer's dock panel pnlViewerDock.
class TPageList : public QWidget {
  Q_OBJECT
 public:
  explicit TPageList(QWidget* parent = nullptr);

  // Called every 100 ms: enables and shows the page's controls by the options.
  void UpdateControlStates();

  void SetModel(TDupListModel* model);
  QTableView* Grid() const { return grid_; }
  TListGrid* ListGrid() const { return grid_; }
  QWidget* ViewerDock() const;

  // Binds a tool button to the menu command it runs: a click triggers the action and
  // then gives the grid the focus. The button keeps its own caption and hint (they
  // differ from the menu's) and its own enabled state (UpdateListTools).
  void BindTool(const char* tool_name, QAction* action);
  // The list tool buttons and the tool bar, enabled or disabled together.
  void SetListToolsEnabled(bool on);

  // The information panel replaces the grid while a long list operation runs.
  void ShowInfoMessage(bool on);
  // The upper button panel (hidden during a scan and list operations).
  void ShowUpperButtons(bool on);

 private:
  QWidget* upper_buttons_ = nullptr;  // pnlUpperButtons
  QToolBar* tool_bar_ = nullptr;      // tbrList
  QFrame* info_panel_ = nullptr;      // pnlInfoMessage
  QLabel* info_message_ = nullptr;    // lblInfoMessage
  QSplitter* grid_split_ = nullptr;   // the grid and the dock panel side by side
  TListGrid* grid_ = nullptr;         // stgDupFiles
  QFrame* viewer_dock_ = nullptr;     // pnlViewerDock
};

}  // namespace twinbane
