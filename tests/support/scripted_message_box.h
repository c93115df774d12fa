#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <vector>

#include "text/message_box.h"

namespace twinbane::testing {

// Answers message boxes from a script and records every call; handed to the code
// under test as its message box host. An unexpected question fails the test.
class ScriptedMessageBox : public TMessageBoxHost {
 public:
  struct Call {
    QString text;
    QString caption;
    int32_t flags;
    int32_t focus_button;
    int32_t cancel_button;
    QStringList buttons;
  };

  // Queues the next answers (mr:: results).
  void Answer(int result) { answers_.push_back(result); }
  void Answers(std::initializer_list<int> results) {
    for (int r : results) answers_.push_back(r);
  }

  const std::vector<Call>& Calls() const { return calls_; }
  // Shows the failures of a result as the window does; true when it is ok.
  bool Report(const TResult& result) {
    ShowFailures(*this, result);
    return result.Ok();
  }
  int Remaining() const { return static_cast<int>(answers_.size()); }

  int ShowMessageBox(const QString& text, const QString& caption, int32_t flags,
                     int32_t focus_button, int32_t cancel_button, const QString& button1,
                     const QString& button2, const QString& button3) override;

 private:
  std::deque<int> answers_;
  std::vector<Call> calls_;
};

}  // namespace twinbane::testing
