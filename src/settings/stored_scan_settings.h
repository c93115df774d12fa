#pragma once

#include <QString>

#include "engine/dup_files_settings.h"
#include "engine/scan_preparation.h"
#include "settings/plain_settings.h"

namespace twinbane {

// Where the command-line scanner takes its settings from.
enum class TSettingsSource {
  ProgramDefaults,  // --no-settings
  UserStore,        // the settings the program saved ($XDG_CONFIG_HOME/twinbane/registry.reg)
  SettingsFile,     // --settings FILE.tws
};

// Reads the settings without windows and without writing anything: the store file
// or the settings file is read into a private in-memory store and loaded as the
// program loads it (program defaults first, then the stored values). values gets
// every setting; scan gets what a scan reads (see ScanSettingsFromValues). False,
// with an English message in error, when a settings file cannot be read or a value
// has the wrong type; what was read before a wrong value is kept in values and scan.
bool ReadStoredSettings(TSettingsSource source, const QString& file, TPlainSettings* values,
                        TDupFilesSettings* scan, QString* error);

// The state of the settings pages as the scan preparation takes it (no comparers,
// no rescan: the caller adds them when it has any).
TScanInput ScanInputFromValues(TPlainSettings& values);
// The same from any holder of the settings (the main window's controls).
TScanInput ScanInputFromTarget(TSettingsTarget& target);
// The scan record from the settings, as a scan start fills it from the window
// (PrepareScanSettings): criteria, removal mode, attribute filters, priority, file
// and folder lists, and the roots with nested roots pruned.
TDupFilesSettings ScanSettingsFromValues(TPlainSettings& values);

// Every field of the record as "Name=value" lines (LF), in declaration order.
// Booleans are true/false, Match the shortest decimal text with a dot; an array
// gives "Name.Count=n" and then "Name[i]=item" lines.
QString ScanSettingsText(const TDupFilesSettings& settings);

}  // namespace twinbane
