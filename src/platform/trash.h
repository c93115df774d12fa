#pragma once

#include <QDateTime>
#include <QString>

namespace twinbane {

// The freedesktop.org trash: the home trash $XDG_DATA_HOME/Trash for files on the
// file system of the data folder, else the trash at the top of the file's own
// file system ($topdir/.Trash/$uid when $topdir/.Trash is a sticky, real folder,
// else $topdir/.Trash-$uid). A file is never copied across file systems into a
// trash: when no trash on its own file system can be used, trashing fails.

// $XDG_DATA_HOME/Trash (default ~/.local/share/Trash).
QString HomeTrashDir();

// The trash of the file system whose top folder is top: $top/.Trash/$uid when
// $top/.Trash is a real folder with the sticky bit, else $top/.Trash-$uid; made
// when missing. Empty when neither can be used.
QString TopDirTrash(const QString& top);

// Moves a file, link or folder to the trash. On success, the new place of the
// file (<trash>/files/<name>) goes to trashed_path when given.
bool MoveToTrash(const QString& path, QString* trashed_path = nullptr);

class TFolderHandle;
// The same for the entry name of a folder held open: the entry that leaves is the one
// the folder holds, whatever its path names now. 0 or an errno value (EXDEV when no
// trash on the file's own file system can take it).
int MoveToTrashAt(const TFolderHandle& folder, const QString& name,
                  QString* trashed_path = nullptr);

// The text of an info file: "[Trash Info]", Path= (percent-encoded) and
// DeletionDate= (local time, YYYY-MM-DDThh:mm:ss).
QByteArray TrashInfoText(const QString& original_path, const QDateTime& when);

}  // namespace twinbane
