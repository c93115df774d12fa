// twinbane-scan: finds duplicate files from the command line and prints the groups.

#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/cli_output.h"
#include "cli/cli_reporter.h"
#include "cli/cli_scan.h"
#include "cli/cli_signals.h"
#include "i18n/language_files.h"
#include "i18n/string_table.h"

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
  TCliParseResult parsed = ParseCommandLine(args, CurrentDirectory());
  if (!parsed.ok()) return UsageError(parsed.error);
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
  if (interrupted) {
    std::fprintf(stderr, "twinbane-scan: %s\n", state.ScanMessage.c_str());
    return kExitFailed;
  }
  return kExitOk;
}
