#pragma once

#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "engine/engine_state.h"
#include "engine/scan_preparation.h"
#include "engine/scan_reporter.h"

namespace twinbane {

class TInterruptPipe;

// The settings page input that stands for the command line: the given folders are
// the only folders walked (no drives), or, when only files are given, those files
// are examined the way a rescan of the list examines its files.
TScanInput ScanInputFromOptions(const TCliOptions& options, bool files_only);

// The scan settings the options stand for, prepared as a scan start prepares them.
// False when the preparation was broken off.
bool PrepareCliSettings(const TCliOptions& options, bool files_only, TDupFilesSettings& settings);

// Prepares the scan settings from the options and runs the scan in the calling
// thread at the chosen priority, passing an interrupt on as the Stop command.
// Returns when the scan has finished; the result is in state.ResultFiles and
// state.ScanSettings.ScanInterrupted. Returns false when the scan could not be prepared.
bool RunCliScan(const TCliOptions& options, bool files_only, TEngineState& state,
                TScanReporter& reporter, TInterruptPipe& interrupt);

}  // namespace twinbane
