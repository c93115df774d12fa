// twinbane-scan: finds duplicate files from the command line and prints the groups.

#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/cli_list_io.h"
#include "cli/cli_options.h"
#include "cli/cli_output.h"
#include "cli/cli_reporter.h"
#include "cli/cli_scan.h"
#include "cli/cli_settings.h"
#include "cli/cli_signals.h"
#include "i18n/language_files.h"
#include "i18n/string_table.h"
#include "i18n/text_ids.h"
#include "list/act_report.h"
#include "list/file_operations.h"
#include "list/list_file.h"
#include "platform/file_names.h"

using namespace twinbane;

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

int UsageError(const std::string& message) {
  std::fprintf(stderr, "twinbane-scan: %s\nTry 'twinbane-scan --help' for more information.\n",
               message.c_str());
  return kExitUsage;
}

std::string CurrentDirectory() {
  std::vector<char> buffer(4096);
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return "/";
    buffer.resize(buffer.size() * 2);
  }
  return buffer.data();
}

// The texts of the scan's status and messages, in English.
void LoadTexts() {
  static bool loaded = false;
  if (loaded) return;
  loaded = true;
  LoadLanguages();
  TStringTable& table = Strings();
  if (table.LanguageCount > 0) {
    table.CurrentLanguage = SelectStartupLanguage(table, QStringLiteral("English"));
  }
}

// --print-settings: the scan settings as they stand after the command line; with
// paths, the settings the scan of them would run with.
int PrintSettings(const TCliOptions& options, bool files_only) {
  TDupFilesSettings settings = options.settings;
  if (!options.paths.empty()) PrepareCliSettings(options, files_only, settings);
  std::fputs(SettingsPrintText(settings).c_str(), stdout);
  return std::fflush(stdout) == 0 ? kExitOk : kExitFailed;
}

// -o after a scan: the file the main window would save for the same result.
int WriteOutputFile(const TCliOptions& options, const TCliSettings& stored,
                    const TEngineState& state) {
  TDupList list;
  std::string error;
  if (ListOutputKindOf(options.output_file) != TListOutputKind::kJson) {
    PrepareCliList(list, stored.list);
    FillListFromResult(list, state.ResultFiles, state.ScanSettings.SameContent);
  }
  if (!WriteListOutput(list, state.ResultFiles, false, options.output_file, stored.colors,
                       &error)) {
    if (!error.empty()) std::fprintf(stderr, "twinbane-scan: %s\n", error.c_str());
    return kExitFailed;
  }
  return kExitOk;
}

// Reads the list file of --load into list: kLoaded, or the exit status of a usage
// error or of a file that could not be read.
constexpr int kLoaded = -1;
int LoadCliList(const TCliOptions& options, const TCliSettings& stored, TDupList& list) {
  const QString file_name = PathFromBytes(options.load_file);
  const QString ext = LowerFileExtension(file_name);
  if (ext != QLatin1String(".twl") && ext != QLatin1String(".csv")) {
    return UsageError("'" + options.load_file + "' is not a list file (.twl or .csv)");
  }
  struct stat st;
  if (::stat(options.load_file.c_str(), &st) != 0) {
    return UsageError("cannot access '" + options.load_file + "': " + std::strerror(errno));
  }
  PrepareCliList(list, stored.list);
  TListFile list_file(list);
  const TResult loaded = list_file.LoadListFile(file_name, false, false);
  if (!loaded.Ok()) {
    PrintFailures(stderr, loaded);
    std::fprintf(stderr, "twinbane-scan: '%s' was not read\n", options.load_file.c_str());
    return kExitFailed;
  }
  return kLoaded;
}

// --load: a list file printed like a scan result, or written in another form.
int RunListConversion(const TCliOptions& options, const TCliSettings& stored) {
  TDupList list;
  if (const int status = LoadCliList(options, stored, list); status != kLoaded) return status;
  const std::vector<TDupFile> records = RecordsFromList(list);
  if (!options.output_file.empty()) {
    std::string error;
    if (!WriteListOutput(list, records, false, options.output_file, stored.colors, &error)) {
      if (!error.empty()) std::fprintf(stderr, "twinbane-scan: %s\n", error.c_str());
      return kExitFailed;
    }
    return kExitOk;
  }
  if (options.format == TOutputFormat::kJson) {
    WriteJsonResult(records, false, stdout);
  } else {
    WriteTextResult(records, stdout);
  }
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "twinbane-scan: cannot write the result: %s\n", std::strerror(errno));
    return kExitFailed;
  }
  return kExitOk;
}

// --act: the checked files of a list file acted on, every file's outcome printed.
int RunListAction(const TCliOptions& options, const TCliSettings& stored) {
  struct stat st;
  if (!options.act_to.empty() &&
      (::stat(options.act_to.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))) {
    return UsageError("'" + options.act_to + "' is not a folder");
  }
  TDupList list;
  if (const int status = LoadCliList(options, stored, list); status != kLoaded) return status;
  TNoUserHost nobody;
  TFileOperations operations(list, nobody);
  operations.Options() = stored.removal;
  TFileOperations::TActRequest request;
  static const std::pair<const char*, TActKind> kKinds[] = {{"trash", TActKind::kTrash},
                                                            {"delete", TActKind::kDelete},
                                                            {"move", TActKind::kMove},
                                                            {"copy", TActKind::kCopy},
                                                            {"link", TActKind::kLink}};
  for (const auto& [word, kind] : kKinds) {
    if (options.act == word) request.kind = kind;
  }
  request.to_folder = PathFromBytes(options.act_to);
  request.dry_run = options.dry_run;
  request.force_different = options.force_different;
  const TActReport report = operations.ActOnChecked(request);

  if (options.format == TOutputFormat::kJson) {
    std::string done, skipped;
    for (const TFileOutcome& o : report.Outcomes()) {
      const std::string path = JsonString(PathToStdString(o.path));
      if (o.Done()) {
        if (!done.empty()) done += ",";
        done += "{\"path\":" + path +
                ",\"action\":" + JsonString(PathToStdString(TActReport::ActionWord(o.action))) +
                ",\"freed\":" + std::to_string(o.freed) + "}";
      } else {
        if (!skipped.empty()) skipped += ",";
        skipped += "{\"path\":" + path + ",\"reason\":" +
                   JsonString(PathToStdString(TActReport::ReasonWord(o.reason, o.error))) + "}";
      }
    }
    std::printf("{\"done\":[%s],\"skipped\":[%s],\"freed\":%lld,\"dry_run\":%s}\n", done.c_str(),
                skipped.c_str(), static_cast<long long>(report.Freed()),
                options.dry_run ? "true" : "false");
  } else {
    for (const TFileOutcome& o : report.Outcomes()) {
      const std::string path = PathToStdString(o.path);
      if (o.Done()) {
        std::printf("%s %s %lld%s\n", PathToStdString(TActReport::ActionWord(o.action)).c_str(),
                    path.c_str(), static_cast<long long>(o.freed),
                    options.dry_run ? " (dry run)" : "");
      } else {
        std::printf("skipped %s: %s\n", path.c_str(),
                    PathToStdString(TActReport::ReasonWord(o.reason, o.error)).c_str());
      }
    }
    if (!options.quiet) {
      std::fprintf(stderr, "twinbane-scan: %d done, %d skipped, %d failed, %lld bytes freed%s\n",
                   report.DoneCount(), report.SkippedCount(), report.FailedCount(),
                   static_cast<long long>(report.Freed()), options.dry_run ? " (dry run)" : "");
    }
  }
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) return kExitFailed;
  return report.DoneCount() == static_cast<int>(report.Outcomes().size()) ? kExitOk : kExitFailed;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // The arguments as the bytes the shell passed: paths need not be valid text.
  std::vector<std::string> args(argv + 1, argv + argc);
  const std::string cwd = CurrentDirectory();
  const TCliParseResult first = ParseCommandLine(args, cwd);
  if (!first.ok()) return UsageError(first.error);
  if (first.options.show_help) {
    std::fputs(HelpText().c_str(), stdout);
    return kExitOk;
  }
  if (first.options.show_version) {
    std::printf("twinbane-scan %s\n", TWINBANE_VERSION);
    return kExitOk;
  }

  // The saved settings (or the settings file, or the program defaults) first; the
  // options then change what they name.
  TCliSettings stored;
  {
    std::string message;
    switch (ReadCliSettings(first.options, &stored, &message)) {
      case TSettingsReadResult::kOk:
        break;
      case TSettingsReadResult::kWarning:
        std::fprintf(stderr, "twinbane-scan: warning: %s\n", message.c_str());
        break;
      case TSettingsReadResult::kMissingFile:
        return UsageError(message);
      case TSettingsReadResult::kFailed:
        std::fprintf(stderr, "twinbane-scan: %s\n", message.c_str());
        return kExitFailed;
    }
  }
  if (!stored.damaged_store_copy.empty()) {
    LoadTexts();
    const QString text = FormatText(Text(tid::kSettingsFileDamaged),
                                    {DisplayPath(PathFromBytes(stored.damaged_store_copy))});
    std::fprintf(stderr, "twinbane-scan: warning: %s\n", PathToBytes(text).constData());
  }
  TCliParseResult parsed = ParseCommandLine(args, cwd, &stored.scan);
  if (!parsed.ok()) return UsageError(parsed.error);
  if (!parsed.options.output_file.empty() && !ListOutputKindOf(parsed.options.output_file)) {
    return UsageError("cannot tell the form of the output file '" + parsed.options.output_file +
                      "': use .twl, .csv, .html, .htm or .json");
  }
  if (!parsed.options.act.empty()) {
    LoadTexts();
    return RunListAction(parsed.options, stored);
  }
  if (!parsed.options.load_file.empty()) {
    LoadTexts();
    return RunListConversion(parsed.options, stored);
  }
  const bool paths_named = !parsed.options.paths.empty();
  if (!paths_named && !parsed.options.print_settings) {
    // Named stored settings bring their own drives and folders.
    for (const std::string& root : stored.scan.Roots) {
      if (!root.empty()) parsed.options.paths.push_back(root);
    }
    if (parsed.options.paths.empty()) {
      return UsageError("the settings name no drive or folder to scan; give a PATH");
    }
  }
  TCliOptions& options = parsed.options;

  // Every path must exist; folders and single files are not mixed in one scan.
  int folders = 0, files = 0;
  for (const std::string& item : options.paths) {
    const std::string path = item.substr(0, item.find('|'));
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
      return UsageError("cannot access '" + path + "': " + std::strerror(errno));
    }
    if (S_ISDIR(st.st_mode)) {
      ++folders;
    } else if (S_ISREG(st.st_mode)) {
      ++files;
    } else {
      return UsageError("'" + path + "' is neither a folder nor a regular file");
    }
  }
  if (folders > 0 && files > 0) {
    return UsageError("give either folders or files to compare, not both in one scan");
  }
  if (paths_named && !options.excluded_folders_named) {
    // A folder named on the command line is meant to be scanned: saved exclusions
    // of it or of a folder above it are left out of this run. Exclusions inside it
    // still apply.
    for (const TDroppedExclusion& dropped :
         DropExclusionsHoldingNamedPaths(options.paths, &options.settings.ExcludedFolders)) {
      if (options.quiet) continue;
      std::fprintf(stderr,
                   "twinbane-scan: note: the excluded folder '%s' is not applied to '%s', which "
                   "was named on the command line\n",
                   dropped.item.c_str(), dropped.named.c_str());
    }
  }
  if (options.print_settings) return PrintSettings(options, files > 0);
  if (!options.quiet) {
    // Exclusions given on this command line apply to the named folders too; say
    // so rather than leave the user wondering why nothing was found there.
    for (const std::string& item : options.paths) {
      const std::string path = item.substr(0, item.find('|'));
      const std::string excluded = ExcludedFolderHolding(path, options.settings.ExcludedFolders);
      if (!excluded.empty()) {
        std::fprintf(stderr,
                     "twinbane-scan: note: '%s' lies in the excluded folder '%s' (see "
                     "--exclude-dir)\n",
                     path.c_str(), excluded.c_str());
      }
    }
  }

  LoadTexts();
  const bool show_progress = !options.quiet && ::isatty(STDERR_FILENO);
  TStderrReporter reporter(stderr, show_progress);
  TInterruptPipe interrupt;
  TEngineState state;
  const bool ran = RunCliScan(options, files > 0, state, reporter, interrupt);
  reporter.Finish();
  const bool interrupted = !ran || state.ScanSettings.ScanInterrupted || interrupt.Interrupted();
  for (const std::string& link : state.SkippedLinks) {
    std::fprintf(stderr,
                 "twinbane-scan: warning: '%s' is a symbolic link and was skipped (see "
                 "--follow-links)\n",
                 link.c_str());
  }

  if (!options.output_file.empty()) {
    if (interrupted) {
      // An interrupted scan leaves the file as it was.
      std::fprintf(stderr, "twinbane-scan: %s\n", state.ScanMessage.c_str());
      return kExitFailed;
    }
    return WriteOutputFile(options, stored, state);
  }

  // The result goes out in large blocks; a failed write (a full disk, a closed
  // pipe) is a failed run.
  static char out_buffer[1 << 16];
  std::setvbuf(stdout, out_buffer, _IOFBF, sizeof(out_buffer));
  if (options.format == TOutputFormat::kJson) {
    WriteJsonResult(state.ResultFiles, interrupted, stdout);
  } else {
    WriteTextResult(state.ResultFiles, stdout);
  }
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "twinbane-scan: cannot write the result: %s\n", std::strerror(errno));
    return kExitFailed;
  }
  if (interrupted) {
    std::fprintf(stderr, "twinbane-scan: %s\n", state.ScanMessage.c_str());
    return kExitFailed;
  }
  return kExitOk;
}
