#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/dup_files_settings.h"

namespace twinbane {

enum class TOutputFormat { kText, kJson };

// Where the scan values start from before the options change them.
enum class TCliSettingsSource {
  kUserStore,        // the settings the program saved (the default, --user-settings)
  kFile,             // a settings file (--settings FILE.tws)
  kProgramDefaults,  // the program's own defaults (--no-settings)
};

// Everything the command line asks for. The scan values are kept in the engine's
// own settings record (criteria, filters, priority); the paths are the roots.
struct TCliOptions {
  TDupFilesSettings settings;
  // The folders and files to scan: absolute, without "." and ".." parts, without a
  // trailing "/"; a folder may carry "|NoSubfolders".
  std::vector<std::string> paths;
  TOutputFormat format = TOutputFormat::kText;
  TCliSettingsSource settings_source = TCliSettingsSource::kUserStore;
  std::string settings_file;  // absolute
  // --settings or --user-settings was given: without PATH the stored drives and
  // folders are scanned.
  bool settings_named = false;
  // --exclude-dir or --no-exclusions replaced the stored excluded folders: every
  // item of settings.ExcludedFolders was given on this command line.
  bool excluded_folders_named = false;
  bool print_settings = false;
  std::string output_file;  // -o: the result goes to this file instead of stdout (absolute)
  std::string load_file;    // --load: a list file read instead of a scan (absolute)
  // --act: what to do with the checked files of the list (trash, delete, move, copy,
  // link); --to: the folder of move and copy (absolute).
  std::string act;
  std::string act_to;
  bool dry_run = false;          // every check, no change
  bool force_different = false;  // also remove files whose bytes differ from every kept copy
  bool quiet = false;
  bool show_help = false;
  bool show_version = false;
};

struct TCliParseResult {
  TCliOptions options;
  std::string error;  // empty when the command line is usable
  bool ok() const { return error.empty(); }
};

// Parses the arguments after the program name, GNU style: "--name value",
// "--name=value", unique prefixes of long names, "--" ends the options, options and
// paths in any order. cwd makes relative paths absolute. Paths are not checked for
// existence here. The scan values start from base when one is given (the stored
// settings), else from the engine's defaults: what the command line does not name
// keeps its stored value; a list option (--include, --exclude, --exclude-dir)
// replaces the stored list at its first use. Paths may be left out when stored
// settings are named (they bring their own folders), when the settings are only to
// be printed, and must be left out with --load.
TCliParseResult ParseCommandLine(const std::vector<std::string>& args, const std::string& cwd,
                                 const TDupFilesSettings* base = nullptr);

// The text of --help.
std::string HelpText();

// "12", "4K", "1.5M", "2GiB", "3 000": bytes, binary multiples. Nothing when the
// text is not a size.
std::optional<int64_t> ParseByteSize(const std::string& text);

// An absolute path without "." and "..", doubled or trailing slashes ("/" stays "/").
std::string AbsoluteCleanPath(const std::string& path, const std::string& cwd);

}  // namespace twinbane
