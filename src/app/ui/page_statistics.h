#pragma once

#include <QWidget>
#include <cstdint>

#include "settings/activity_log.h"
#include "text/log_lines.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace twinbane {

class TMessageBoxHost;

// The activity log and its size. The page owns the log: memLog is its memo, and the
// old file's lines wait in the log until "View entire log" brings them into view.
// Start-up loads the old file (ActivityLog().LoadLogFile()), exit saves it with
// AppendKb() as the limit.
class TPageStatistics : public QWidget {
  Q_OBJECT
 public:
  explicit TPageStatistics(QWidget* parent = nullptr);

  TLogLines& LogLines() { return log_lines_; }
  TActivityLog& ActivityLog() { return activity_log_; }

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

  TLogLines log_lines_;
  TActivityLog activity_log_{log_lines_};
  TMessageBoxHost* boxes_ = nullptr;
  int shown_lines_ = 0;

  QPlainTextEdit* memLog = nullptr;
  QPushButton* btnViewLog = nullptr;
  QPushButton* btnClearLog = nullptr;
  QLabel* lblMaxLogSize = nullptr;
  QLineEdit* edtAppend = nullptr;
  QLabel* lblAppend = nullptr;
};

}  // namespace twinbane
