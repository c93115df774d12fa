// twinbane-scan: finds duplicate files from the command line and prints the groups.

#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/cli_list_output.h"
#include "cli/cli_options.h"
#include "cli/cli_output.h"
#include "cli/cli_reporter.h"
#include "cli/cli_scan.h"
#include "cli/cli_signals.h"
#include "i18n/language_files.h"
#include "i18n/string_table.h"
#include "settings/plain_settings.h"
#include "settings/stored_scan_settings.h"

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
  LoadLanguages();
  TStringTable& table = Strings();
  if (table.LanguageCount > 0) {
    table.CurrentLanguage = SelectStartupLanguage(table, QStringLiteral("English"));
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // The arguments as the bytes the shell passed: paths need not be valid text.
  std::vector<std::string> args(argv + 1, argv + argc);
  const std::string cwd = CurrentDirectory();
  TCliParseResult parsed = ParseCommandLine(args, cwd);
  if (!parsed.ok()) return UsageError(parsed.error);
  if (parsed.options.settings_source != TCliSettingsSource::kOwnDefaults &&
      !parsed.options.show_help && !parsed.options.show_version) {
    // Stored settings first; the options then change them.
    TPlainSettings values;
    TDupFilesSettings stored;
    QString error;
    const bool from_file = parsed.options.settings_source == TCliSettingsSource::kFile;
    if (!ReadStoredSettings(from_file ? TSettingsSource::SettingsFile : TSettingsSource::UserStore,
                            QFile::decodeName(parsed.options.settings_file.c_str()), &values,
                            &stored, &error)) {
      return UsageError(error.toStdString());
    }
    parsed = ParseCommandLine(args, cwd, &stored);
    if (!parsed.ok()) return UsageError(parsed.error);
    if (parsed.options.paths.empty()) {
      for (const std::string& root : stored.Roots) {
        if (!root.empty()) parsed.options.paths.push_back(root);
      }
      if (parsed.options.paths.empty() && !parsed.options.print_settings) {
        return UsageError("the settings name no drive or folder to scan; give a PATH");
      }
    }
  }
  const TCliOptions& options = parsed.options;
  if (options.show_help) {
    std::fputs(HelpText().c_str(), stdout);
    return kExitOk;
  }
  if (options.show_version) {
    std::printf("twinbane-scan %s\n", TWINBANE_VERSION);
    return kExitOk;
  }

  // Every path must exist; folders and single files are not mixed in one scan.
  int folders = 0, files = 0;
  for (const std::string& item : options.paths) {
    if (options.print_settings) break;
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

  if (options.print_settings) {
    TDupFilesSettings settings;
    PrepareCliSettings(options, files > 0, settings);
    std::fputs(ScanSettingsText(settings).toUtf8().constData(), stdout);
    return std::fflush(stdout) == 0 ? kExitOk : kExitFailed;
  }

  LoadTexts();
  const bool show_progress = !options.quiet && ::isatty(STDERR_FILENO);
  TStderrReporter reporter(stderr, show_progress);
  TInterruptPipe interrupt;
  TEngineState state;
  const bool ran = RunCliScan(options, files > 0, state, reporter, interrupt);
  reporter.Finish();
  const bool interrupted = !ran || state.ScanSettings.ScanInterrupted || interrupt.Interrupted();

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
  if (!options.list_file.empty()) {
    QString error;
    if (!SaveResultAsListFile(state.ResultFiles, state.ScanSettings.SameContent,
                              QFile::decodeName(options.list_file.c_str()), &error)) {
      std::fprintf(stderr, "twinbane-scan: %s\n", error.toUtf8().constData());
      return kExitFailed;
    }
  }
  if (interrupted) {
    std::fprintf(stderr, "twinbane-scan: %s\n", state.ScanMessage.c_str());
    return kExitFailed;
  }
  return kExitOk;
}
