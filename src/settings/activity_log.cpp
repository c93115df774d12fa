/*
 * Carries a text log from one run to the next and picks the pages to show around a scan. Old lines
 * wait in temp_log_ while entries of this run gather in mem_log_; SaveLogFile joins the two, trims
 * the oldest lines and replaces the file. LoadLogFile has to run before that, or the old lines are
 * lost from the file. The functions at the end work on the options alone and share no state with
 * the log.
 */
#include "settings/activity_log.h"

#include "i18n/string_table.h"
#include "i18n/text_ids.h"
#include "platform/atomic_file.h"
#include "platform/dirs.h"
#include "platform/file_ops.h"
#include "platform/text_decoding.h"
#include "text/message_box.h"
#include "text/number_texts.h"

namespace twinbane {

namespace {

// Zero takes the ending too: only a count of exactly 1 gives an empty string.
QString Plural(int64_t count) { return count == 1 ? QString() : Text(tid::kPluralEnding); }

// The last line also ends in CR LF, so each line costs its UTF-8 bytes plus 2, the sum SaveLogFile
// counts. An empty list gives an empty file.
QByteArray JoinCrLf(const QStringList& lines) {
  QByteArray bytes;
  for (const QString& line : lines) {
    bytes += line.toUtf8();
    bytes += "\r\n";
  }
  return bytes;
}

}  // namespace

QString TActivityLog::LogFilePath() { return UserDir() + QStringLiteral("/Twinbane.log"); }

void TActivityLog::LoadLogFile() {
  const std::optional<QByteArray> bytes = ReadFileBytes(LogFilePath());
  if (!bytes) return;
  temp_log_ = SplitTextLines(DecodeUtf8OrWindows1252(*bytes));
}

TResult TActivityLog::SaveLogFile(int64_t append_kb) {
  // Adds to temp_log_ itself, so a second call would append this run's lines again.
  temp_log_ += mem_log_.Lines();
  const int64_t limit = append_kb * 1024;
  int64_t sum = 0;
  int first = temp_log_.size();
  // Walks back from the newest line and stops at the first that does not fit, so the kept part has
  // no gaps. With append_kb 1 and lines of 100 bytes, ten cost 1020 and stay; an eleventh would
  // make 1122, over 1024. A limit of 0 keeps nothing.
  while (first > 0) {
    const int64_t cost = temp_log_[first - 1].toUtf8().size() + 2;
    if (sum + cost > limit) break;
    sum += cost;
    --first;
  }
  temp_log2_ = temp_log_.mid(first);
  if (!WriteFileAtomically(LogFilePath(), JoinCrLf(temp_log2_)))
    return TFailure{tid::kLogNotWritten, {}, {}, false};
  return {};
}

void TActivityLog::ViewEntireLog() {
  if (!can_view_entire_log_) return;
  can_view_entire_log_ = false;
  temp_log_ += mem_log_.Lines();
  mem_log_.SetLines(temp_log_);
  // The old lines are now in mem_log_; left here as well, they would be saved twice.
  temp_log_.clear();
}

TResult TActivityLog::ClearLog() {
  mem_log_.Clear();
  temp_log_.clear();
  TResult result;
  if (!WriteFileAtomically(LogFilePath(), JoinCrLf(temp_log_)))
    result = TFailure{tid::kLogNotWritten, {}, {}, false};
  // Added after the file is emptied, so this note reaches the file only with the next SaveLogFile.
  mem_log_.AddDoubleRule();
  mem_log_.AddLogLine(Text(tid::kLogCleared));
  mem_log_.AddSingleRule();
  return result;
}

void TActivityLog::LogStart(const QString& version) {
  mem_log_.AddDoubleRule();
  mem_log_.AddRawLogLine(QString(21, QLatin1Char(' ')) + QStringLiteral("~~~~~ Twinbane ") +
                         version + QStringLiteral(" ~~~~~"));
  mem_log_.AddSingleRule();
  mem_log_.AddLogLine(Text(tid::kLogProgramStarted));
  mem_log_.AddSingleRule();
}

void TActivityLog::LogScanPreparing() {
  mem_log_.AddLogLine(Text(tid::kLogPreparingScan) + QStringLiteral("..."));
}

// Draws the closing rule itself, as no LogScanClosing entry is needed for a scan that never ran.
void TActivityLog::LogScanNotStarted(const QString& scan_message) {
  mem_log_.AddLogLine(scan_message);
  mem_log_.AddSingleRule();
}

void TActivityLog::LogScanStarted() { mem_log_.AddLogLine(Text(tid::kLogScanStarted)); }

void TActivityLog::LogScanEnded(bool interrupted, const QString& scan_message) {
  if (interrupted) mem_log_.AddLogLine(scan_message);
  mem_log_.AddLogLine(Text(tid::kLogBuildingList) + QStringLiteral("..."));
}

void TActivityLog::LogScanResult(bool list_interrupted, const QString& scan_message, int64_t groups,
                                 int64_t files, int64_t bytes) {
  if (list_interrupted) {
    mem_log_.AddLogLine(scan_message);
    return;
  }
  if (groups > 0) {
    mem_log_.AddLogLine(
        FormatText(Text(tid::kLogGroupsFound), {FormatSize(groups), Plural(groups)}));
    mem_log_.AddLogLine(FormatText(Text(tid::kLogFilesInGroups), {FormatSize(files)}));
    mem_log_.AddLogLine(FormatText(Text(tid::kLogTotalSize), {SimplifySize(bytes)}));
  } else {
    mem_log_.AddLogLine(Text(tid::kNoDuplicatesFound));
  }
}

void TActivityLog::LogScanClosing(int64_t elapsed_ms, bool content_compared,
                                  int64_t compare_speed) {
  mem_log_.AddLogLine(FormatText(Text(tid::kLogElapsedTime), {FormatElapsed(elapsed_ms, false)}));
  if (content_compared && compare_speed > 0) {
    mem_log_.AddLogLine(Text(tid::kLogAverageSpeed) + QLatin1Char(' ') +
                        SimplifySize(compare_speed) + QLatin1Char('/') + Text(tid::kPerSecond));
  }
  mem_log_.AddLogLine(Text(tid::kLogEndOfScan));
  mem_log_.AddSingleRule();
}

// Must precede SaveLogFile for these lines to be kept; the empty lines set this run apart from the
// next in the file.
void TActivityLog::LogExit(int64_t files_removed, int64_t bytes_removed) {
  mem_log_.AddLogLine(FormatText(Text(tid::kFilesRemovedSummary),
                                 {FormatSize(files_removed), Plural(files_removed),
                                  FormatSize(bytes_removed), SimplifySize(bytes_removed)}));
  mem_log_.AddLogLine(Text(tid::kLogProgramClosed));
  mem_log_.AddDoubleRule();
  mem_log_.AddEmptyLine();
  mem_log_.AddEmptyLine();
}

// Expects the option to hold its new state already. Unchecking changes nothing else, so both
// finish options can be off.
void StatisticsFinishClicked(TStatisticsOptions& options) {
  if (options.StatisticsFinish) options.ListFinish = false;
}

void ListFinishClicked(TStatisticsOptions& options) {
  if (options.ListFinish) options.StatisticsFinish = false;
}

int PageOnScanStart(const TStatisticsOptions& options) {
  return options.StatisticsStart ? kStatisticsPage : -1;
}

// With the default options the result is {7} when groups were found and empty otherwise.
std::vector<int> PagesOnScanFinish(const TStatisticsOptions& options, bool list_has_groups) {
  std::vector<int> pages;
  if (options.StatisticsFinish) pages.push_back(kStatisticsPage);
  if (options.ListFinish && list_has_groups) pages.push_back(kListPage);
  return pages;
}

}  // namespace twinbane
