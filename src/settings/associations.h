#pragma once

#include <QString>

namespace twinbane {

// File associations as the freedesktop.org desktops keep them, all in the user's
// own folders:
//   $XDG_DATA_HOME/mime/packages/twinbane.xml   the MIME types and their patterns
//   $XDG_DATA_HOME/applications/twinbane.desktop the program, its types and verbs
//   $XDG_CONFIG_HOME/mimeapps.list               the program as default application
// then the desktop's caches are refreshed (update-mime-database,
// update-desktop-database) when those tools are installed.

// The MIME type declared for an extension: ".twl" application/x-twinbane-list,
// ".tws" application/x-twinbane-settings, any other application/x-twinbane-<ext>.
QString AssociationMimeType(const QString& extension);

// Makes the program (this executable) the opener of files with the extension.
// type_name becomes the type's description, verb_caption the name of the verb's
// desktop action, icon_index picks the type's icon. An earlier association of the
// extension made by the program is replaced; other types stay. True when every
// file was written.
bool SetFileAssociation(const QString& extension, const QString& type_name, int icon_index,
                        const QString& verb_caption, const QString& verb);

// Associates the checked file types: list files (texts 341) and settings files
// (text 340). Errors are silent.
void RestoreAssociations(bool list_files, bool settings_files);

// The running program's full file name.
QString ProgramExecutable();

// The Exec= value that starts program with the opened file: the program quoted as
// desktop entries require, then %f. Empty when the path cannot be written there.
QString DesktopExecLine(const QString& program);

}  // namespace twinbane
