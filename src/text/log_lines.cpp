/*
 * Keeps the activity log as a list of lines, announces changes by signal and passes added lines on
 * to the debug log. The adding methods all end in AddRawLogLine, while replacing or clearing the
 * list bypasses it and writes nothing to the debug log. WriteDebugLog works without the model,
 * under its own switch and mutex.
 */
#include "text/log_lines.h"

#include <QLocale>
#include <atomic>
#include <mutex>

#include "platform/dirs.h"
#include "platform/file_ops.h"

namespace twinbane {

namespace {

constexpr int kRuleWidth = 85;

std::atomic<bool> g_debug_log_enabled{true};

std::mutex& DebugLogMutex() {
  static std::mutex mutex;
  return mutex;
}

// The locale's long time format without its time-zone field: a log line tells when
// something happened on this machine, and the zone name only adds noise.
QString TimeFormatWithoutZone(const QLocale& locale) {
  const QString format = locale.timeFormat(QLocale::LongFormat);
  QString out;
  bool quoted = false;
  for (int i = 0; i < format.size(); ++i) {
    const QChar c = format[i];
    // Quotes mark literal text, in which a t must stay. "h:mm:ss AP t" loses its last letter, and
    // simplified then removes the blank left over.
    if (c == QLatin1Char('\'')) quoted = !quoted;
    if (!quoted && c == QLatin1Char('t')) continue;
    out += c;
  }
  return out.simplified();
}

}  // namespace

void TLogLines::AddLogLine(const QString& message) {
  const QDateTime now = clock_ ? clock_() : QDateTime::currentDateTime();
  AddRawLogLine(TimeStamped(now, message));
}

void TLogLines::AddRawLogLine(const QString& line) {
  // Stored before the signal goes out, so a slot that reads Lines() already finds the new line.
  lines_.append(line);
  Q_EMIT LineAdded(line);
  WriteDebugLog(line);
}

void TLogLines::AddDoubleRule() { AddRawLogLine(QString(kRuleWidth, QLatin1Char('='))); }

void TLogLines::AddSingleRule() { AddRawLogLine(QString(kRuleWidth, QLatin1Char('-'))); }

void TLogLines::AddEmptyLine() { AddRawLogLine(QString()); }

void TLogLines::SetLines(const QStringList& lines) {
  lines_ = lines;
  Q_EMIT LinesReset();
}

void TLogLines::Clear() {
  lines_.clear();
  Q_EMIT LinesReset();
}

QString TLogLines::TimeStamped(const QDateTime& when, const QString& message) {
  const QLocale locale;
  return locale.toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
         locale.toString(when.time(), TimeFormatWithoutZone(locale)) + QStringLiteral("  ") +
         message;
}

void WriteDebugLog(const QString& line) {
  if (!g_debug_log_enabled.load()) return;
  // Line and line break go out in one call under the lock, so other threads logging here can't get
  // between them.
  const QByteArray bytes = line.toUtf8() + '\n';
  std::lock_guard<std::mutex> lock(DebugLogMutex());
  AppendToFile(UserDir() + QStringLiteral("/DebugLog.log"), bytes);
}

void SetDebugLogEnabled(bool on) { g_debug_log_enabled.store(on); }

bool DebugLogEnabled() { return g_debug_log_enabled.load(); }

}  // namespace twinbane
