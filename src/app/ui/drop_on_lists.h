#pragma once

#include <QPoint>
#include <QStringList>

class QWidget;

namespace twinbane {

// Adds dropped files and folders to the path list under the cursor (screen
// coordinates): folders (or a file's folder) to the included or excluded folders, the
// names of files as masks to the included or excluded files. Only a list that is
// visible and enabled on the page being shown takes a drop, and only inside the part
// of it that its page shows. Returns true when a folder list took the drop or a file
// list added at least one mask; false lets the caller open the first path.
bool DropOnLists(QWidget* root, QPoint global_pos, const QStringList& paths);

}  // namespace twinbane
