#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <optional>
#include <vector>

#include "text/message_box.h"

namespace twinbane::testing {

// Answers message boxes and the folder and rename dialogs from a script and
// records every call; handed to the code under test as its message box host. An
// unexpected question or dialog fails the test.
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

  // A folder dialog: its title and the folder it opened at.
  struct FolderQuestion {
    QString title;
    QString start;
  };
  // Queues the next answers of the folder and the rename dialog (nothing: cancelled).
  void AnswerFolder(std::optional<QString> folder) { folders_.push_back(std::move(folder)); }
  void AnswerRename(std::optional<QString> name) { names_.push_back(std::move(name)); }

  const std::vector<Call>& Calls() const { return calls_; }
  const std::vector<FolderQuestion>& FolderQuestions() const { return folder_questions_; }
  // The names the rename dialog offered.
  const QStringList& RenameQuestions() const { return rename_questions_; }
  // Shows the failures of a result as the window does; true when it is ok.
  bool Report(const TResult& result) {
    ShowFailures(*this, result);
    return result.Ok();
  }
  int Remaining() const { return static_cast<int>(answers_.size()); }
  // Dialog answers not asked for yet.
  int RemainingDialogs() const { return static_cast<int>(folders_.size() + names_.size()); }

  int ShowMessageBox(const QString& text, const QString& caption, int32_t flags,
                     int32_t focus_button, int32_t cancel_button, const QString& button1,
                     const QString& button2, const QString& button3) override;
  std::optional<QString> AskFolder(const QString& title, const QString& start) override;
  std::optional<QString> AskRename(const QString& name) override;
  // The outcome window of a file command asks nothing: it is recorded apart.
  struct OutcomeReport {
    QString caption;
    QString summary;
    QString details;
    bool warning = false;
  };
  void ShowReport(const QString& caption, const QString& summary, const QString& details,
                  bool warning) override {
    outcome_reports_.push_back({caption, summary, details, warning});
  }
  const std::vector<OutcomeReport>& OutcomeReports() const { return outcome_reports_; }

 private:
  std::vector<OutcomeReport> outcome_reports_;
  std::deque<int> answers_;
  std::vector<Call> calls_;
  std::deque<std::optional<QString>> folders_;
  std::deque<std::optional<QString>> names_;
  std::vector<FolderQuestion> folder_questions_;
  QStringList rename_questions_;
};

}  // namespace twinbane::testing
