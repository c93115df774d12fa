#pragma once

#include <QString>

#include "text/message_box.h"

namespace twinbane {

class TRegistryStore;
class TSettingsTarget;

// Settings files (".tws") are registry text files holding the key
// HKEY_CURRENT_USER\Software\ZU\Twinbane\Settings\Temp and its subkeys.

// Writes the "Temp" key and everything below it to file (REGEDIT4, written
// atomically). False when the file cannot be written.
bool ExportSettingsKey(const TRegistryStore& store, const QString& file);
// Empties "Temp" and fills it from the file. Only what lies at or below "Temp" is
// taken; every other key named in the file is left alone. False when the file
// cannot be read; a file that is no registry file imports nothing.
bool ImportSettingsFile(TRegistryStore& store, const QString& file);

// The name chosen in the save dialog, with ".tws" appended when it has no extension.
QString WithSettingsExtension(const QString& file_name);

// Opens list files for OpenPassedFile: the list loader, as a user load.
class TListFileOpener {
 public:
  virtual ~TListFileOpener() = default;
  virtual void OpenListFile(const QString& file_name) = 0;
};

// A file the program was given (command line, second instance, dropped, or the
// load dialog): an argument beginning with "-" does nothing; a ".tws" file (any
// case) loads settings (the load's failures are returned); anything else opens as a
// duplicate list.
TResult OpenPassedFile(const QString& file_name, TRegistryStore& store, TSettingsTarget& target,
                       TListFileOpener& lists);

}  // namespace twinbane
