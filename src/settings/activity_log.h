#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "text/log_lines.h"
#include "text/message_box.h"

namespace twinbane {

// The activity log kept between runs in "Twinbane.log" in UserDir: the visible lines
// of this run (memLog), the old file's lines (memTempLog) and the working copy used
// when the file is written (memTempLog2), plus the entries the program writes.
class TActivityLog {
 public:
  explicit TActivityLog(TLogLines& mem_log) : mem_log_(mem_log) {}

  static QString LogFilePath();

  TLogLines& MemLog() { return mem_log_; }
  const QStringList& TempLog() const { return temp_log_; }
  const QStringList& TempLog2() const { return temp_log2_; }

  // Start-up: the old file's lines become memTempLog when the file exists. A file
  // that cannot be read leaves the old part empty.
  void LoadLogFile();

  // Exit: appends this run's lines to the old ones and writes the newest lines that
  // fit append_kb × 1024 bytes, each line counting its length plus 2 (its CR LF).
  // A failure (text 113) leaves the old file as it was.
  TResult SaveLogFile(int64_t append_kb);

  // "View Entire Log": the old lines followed by this run's move into view, once per
  // run; CanViewEntireLog then stays false.
  bool CanViewEntireLog() const { return can_view_entire_log_; }
  void ViewEntireLog();

  // "Clear Log": empties the lines and, at once, the file; then notes the clearing.
  // A failure (text 113) when the file could not be emptied.
  TResult ClearLog();

  // The entries the program writes.
  void LogStart(const QString& version);
  // A scan is started: "preparing..."; then either not started (with the scan
  // message) or started.
  void LogScanPreparing();
  void LogScanNotStarted(const QString& scan_message);
  void LogScanStarted();
  // A scan has ended: the scan message when it was stopped, then "building the list...".
  void LogScanEnded(bool interrupted, const QString& scan_message);
  // The result once the list is built, or the scan message again when building was
  // broken off.
  void LogScanResult(bool list_interrupted, const QString& scan_message, int64_t groups,
                     int64_t files, int64_t bytes);
  // The closing lines: elapsed time (ms), the comparison speed in bytes per second
  // when content was compared and a speed measured (compare_speed > 0), "end of scan".
  void LogScanClosing(int64_t elapsed_ms, bool content_compared, int64_t compare_speed);
  // Exit: files removed since start-up and their bytes.
  void LogExit(int64_t files_removed, int64_t bytes_removed);

 private:
  TLogLines& mem_log_;
  QStringList temp_log_;
  QStringList temp_log2_;
  bool can_view_entire_log_ = true;
};

// The options of the "scan start/finish" group (stored in "AdvancedOptions").
struct TStatisticsOptions {
  bool StatisticsStart = true;    // chbStatisticsStart
  bool StatisticsFinish = false;  // chbStatisticsFinish
  bool ListFinish = true;         // chbListFinish
};

constexpr int kStatisticsPage = 6;
constexpr int kListPage = 7;

// Click handlers' interlock: checking one of the finish options unchecks the other.
void StatisticsFinishClicked(TStatisticsOptions& options);
void ListFinishClicked(TStatisticsOptions& options);

// The page shown when a scan starts, or -1.
int PageOnScanStart(const TStatisticsOptions& options);
// The pages activated, in order, when a scan's result is shown.
std::vector<int> PagesOnScanFinish(const TStatisticsOptions& options, bool list_has_groups);

}  // namespace twinbane
