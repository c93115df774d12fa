/*
 * Plays the user's part in tests: each question is recorded, then takes the oldest answer from its
 * own queue. Message boxes, folder dialogs and rename dialogs have separate queues, so only the
 * order within one kind matters.
 */
#include "support/scripted_message_box.h"

#include <gtest/gtest.h>

namespace twinbane::testing {

int ScriptedMessageBox::ShowMessageBox(const QString& text, const QString& caption,
                                       int32_t flags, int32_t focus_button,
                                       int32_t cancel_button, const QString& button1,
                                       const QString& button2, const QString& button3) {
  // Recorded before the queue is checked, so an unexpected box also shows up in Calls().
  calls_.push_back({text, caption, flags, focus_button, cancel_button,
                    QStringList{button1, button2, button3}});
  if (answers_.empty()) {
    ADD_FAILURE() << "unexpected message box: " << text.toStdString();
    // ADD_FAILURE does not stop the test, so the code under test still needs an answer.
    return mr::kCancel;
  }
  const int r = answers_.front();
  answers_.pop_front();
  return r;
}

std::optional<QString> ScriptedMessageBox::AskFolder(const QString& title, const QString& start) {
  folder_questions_.push_back({title, start});
  if (folders_.empty()) {
    ADD_FAILURE() << "unexpected folder dialog: " << title.toStdString();
    return std::nullopt;
  }
  // Moved out before pop_front destroys the element. A queued nullopt is a planned cancel and
  // passes, unlike an empty queue.
  std::optional<QString> folder = std::move(folders_.front());
  folders_.pop_front();
  return folder;
}

std::optional<QString> ScriptedMessageBox::AskRename(const QString& name) {
  rename_questions_ << name;
  if (names_.empty()) {
    ADD_FAILURE() << "unexpected rename dialog: " << name.toStdString();
    return std::nullopt;
  }
  std::optional<QString> answer = std::move(names_.front());
  names_.pop_front();
  return answer;
}

}  // namespace twinbane::testing
