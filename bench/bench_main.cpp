// The function benchmarks' main: runs them as benchmark_main does, but exits with
// status 1 and names every benchmark that reported an error (a failed save, say), so a
// broken benchmark cannot pass in a script as a fast one.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Shows the runs through the reporter the command line asked for and keeps the names of
// those that ended with an error.
class TErrorKeepingReporter : public benchmark::BenchmarkReporter {
 public:
  explicit TErrorKeepingReporter(std::unique_ptr<benchmark::BenchmarkReporter> shown)
      : shown_(std::move(shown)) {}

  bool ReportContext(const Context& context) override { return shown_->ReportContext(context); }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) failed_.push_back(run.benchmark_name() + ": " + run.error_message);
    }
    shown_->ReportRuns(runs);
  }
  void Finalize() override { shown_->Finalize(); }

  const std::vector<std::string>& Failed() const { return failed_; }

 private:
  std::unique_ptr<benchmark::BenchmarkReporter> shown_;
  std::vector<std::string> failed_;
};

// The reporter of --benchmark_format (console or json; the library drops csv), read before the
// library takes its flags.
std::unique_ptr<benchmark::BenchmarkReporter> ShownReporter(int argc, char** argv) {
  constexpr std::string_view kFormat = "--benchmark_format=";
  std::string_view format = "console";
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.substr(0, kFormat.size()) == kFormat) format = arg.substr(kFormat.size());
  }
  if (format == "json") return std::make_unique<benchmark::JSONReporter>();
  return std::make_unique<benchmark::ConsoleReporter>(::isatty(STDOUT_FILENO)
                                                          ? benchmark::ConsoleReporter::OO_Color
                                                          : benchmark::ConsoleReporter::OO_None);
}

}  // namespace

int main(int argc, char** argv) {
  TErrorKeepingReporter reporter(ShownReporter(argc, argv));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  for (const std::string& failed : reporter.Failed()) {
    std::fprintf(stderr, "twinbane-bench: FAILED: %s\n", failed.c_str());
  }
  return reporter.Failed().empty() ? 0 : 1;
}
