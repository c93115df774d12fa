#include "support/scripted_message_box.h"

#include <gtest/gtest.h>

namespace twinbane::testing {

int ScriptedMessageBox::ShowMessageBox(const QString& text, const QString& caption,
                                       int32_t flags, int32_t focus_button,
                                       int32_t cancel_button, const QString& button1,
                                       const QString& button2, const QString& button3) {
  calls_.push_back({text, caption, flags, focus_button, cancel_button,
                    QStringList{button1, button2, button3}});
  if (answers_.empty()) {
    ADD_FAILURE() << "unexpected message box: " << text.toStdString();
    return mr::kCancel;
  }
  const int r = answers_.front();
  answers_.pop_front();
  return r;
}

}  // namespace twinbane::testing
