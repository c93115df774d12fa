#pragma once

#include <QWidget>
#include <cstdint>

#include "settings/activity_log.h"
#include "text/log_lines.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace twinbane {

class TMessageBoxHost;
class TNumberEdit;

// The activity log and its size. memLog shows the lines of an activity log: the one
// the window keeps (SetActivityLog), or until then one of the page's own. "View
// entire log" and "Clear log" act on that log.
class TPageStatistics : public QWidget {
  Q_OBJECT
 public:
  explicit TPageStatistics(QWidget* parent = nullptr);

  // Shows this log from now on (nullptr: the page's own); it must outlive the page or
  // be unset first.
  void SetActivityLog(TActivityLog* log);
  TActivityLog& ActivityLog() { return *log_; }
  TLogLines& LogLines() { return log_->MemLog(); }

  // The number in edtAppend as a count (0 when it holds none): the log's limit in KB.
  int64_t AppendKb() const;

  // Where a failure of "Clear log" is shown; without one, the main window's boxes.
  void SetMessageBoxHost(TMessageBoxHost* host) { boxes_ = host; }

  // Called every 100 ms: enables and shows the page's controls by the options.
  void UpdateControlStates();

 private:
  void ShowAllLines();
  void ShowAddedLine(const QString& line);
  void ViewLogClicked();
  void ClearLogClicked();
  TMessageBoxHost* Boxes();

  TLogLines own_lines_;
  TActivityLog own_log_{own_lines_};
  TActivityLog* log_ = &own_log_;
  QMetaObject::Connection line_added_;
  QMetaObject::Connection lines_reset_;
  TMessageBoxHost* boxes_ = nullptr;
  int shown_lines_ = 0;

  QPlainTextEdit* memLog = nullptr;
  QPushButton* btnViewLog = nullptr;
  QPushButton* btnClearLog = nullptr;
  QLabel* lblMaxLogSize = nullptr;
  TNumberEdit* edtAppend = nullptr;
  QLabel* lblAppend = nullptr;
};

}  // namespace twinbane
