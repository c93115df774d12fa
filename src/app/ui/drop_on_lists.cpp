#include "app/ui/drop_on_lists.h"

#include <sys/stat.h>

#include <QRect>
#include <QWidget>

#include "app/ui/main_window.h"
#include "app/ui/path_list_widget.h"
#include "platform/file_names.h"
#include "text/path_items.h"

namespace twinbane {

namespace {

bool IsDirectory(const QString& path) {
  if (!IsUsablePath(path)) return false;
  struct stat st;
  return stat(NativePath(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// What follows the last "/", and what comes before it ("/" for a file in the root).
QString NamePart(const QString& path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }

QString FolderPart(const QString& path) {
  const int slash = path.lastIndexOf(QLatin1Char('/'));
  if (slash < 0) return QString();
  if (slash == 0) return QStringLiteral("/");
  return path.left(slash);
}

// The part of the list that its page shows, in screen coordinates: the list's client
// area clipped by every widget between it and the page (a scroll box clips too).
QRect VisibleRect(const TPathListWidget* list, const QWidget* page) {
  const QRect client = list->contentsRect();
  QRect visible(list->mapToGlobal(client.topLeft()), client.size());
  for (const QWidget* w = list->parentWidget(); w != nullptr; w = w->parentWidget()) {
    visible &= QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
    if (w == page) break;
  }
  return visible;
}

}  // namespace

bool DropOnLists(QWidget* root, QPoint global_pos, const QStringList& paths) {
  if (root == nullptr || paths.isEmpty()) return false;
  struct Target {
    const char* list;
    const char* page;
    bool folders;
  };
  const Target targets[] = {
      {"clbIncludedFolders", "tbsFilesFolders", true},
      {"clbExcludedFolders", "tbsExclusions", true},
      {"clbIncludedFiles", "tbsFilesFolders", false},
      {"clbExcludedFiles", "tbsExclusions", false},
  };
  bool taken = false;
  for (const Target& target : targets) {
    auto* list = FindControl<TPathListWidget>(root, target.list);
    auto* page = FindControl<QWidget>(root, target.page);
    if (list == nullptr || page == nullptr || !page->isAncestorOf(list)) continue;
    // Only a list the user could reach now: on the page shown, visible and enabled.
    if (!list->isVisible() || !list->isEnabled()) continue;
    const QRect visible = VisibleRect(list, page);
    if (visible.isEmpty() || !visible.contains(global_pos)) continue;
    if (target.folders) {
      for (const QString& path : paths) {
        AddPathItem(*list, IsDirectory(path) ? path : FolderPart(path), true, true, true);
      }
      taken = true;
    } else {
      for (const QString& path : paths) {
        if (IsDirectory(path)) continue;
        if (AddPathItem(*list, NamePart(path), false, true, true) >= 0) taken = true;
      }
    }
  }
  return taken;
}

}  // namespace twinbane
