#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

namespace twinbane {

// The activity log lines of the statistics page (memLog). The window shows them;
// everything that writes the log goes through this model. Every line added is also
// copied to the debug log.
class TLogLines : public QObject {
  Q_OBJECT
 public:
  explicit TLogLines(QObject* parent = nullptr) : QObject(parent) {}

  void AddLogLine(const QString& message);  // time-stamped
  void AddRawLogLine(const QString& line);
  void AddDoubleRule();  // 85 "="
  void AddSingleRule();  // 85 "-"
  void AddEmptyLine();

  const QStringList& Lines() const { return lines_; }
  void SetLines(const QStringList& lines);
  void Clear();

  // The time stamp's clock; tests fix it.
  void SetClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }

  // "<short date> <long time>  <message>" in the default locale.
  static QString TimeStamped(const QDateTime& when, const QString& message);

 Q_SIGNALS:
  void LineAdded(const QString& line);
  void LinesReset();

 private:
  QStringList lines_;
  std::function<QDateTime()> clock_;
};

// The debug log "DebugLog.log" in UserDir. The switch starts on and is set from
// the settings when they are loaded. Safe to call from any thread.
void WriteDebugLog(const QString& line);
void SetDebugLogEnabled(bool on);
bool DebugLogEnabled();

}  // namespace twinbane
