#include "text/message_box.h"

namespace twinbane {

namespace {
TMessageBoxHost* g_host = nullptr;
}

void SetMessageBoxHost(TMessageBoxHost* host) { g_host = host; }
TMessageBoxHost* MessageBoxHost() { return g_host; }

int ShowMessageBox(const QString& text, const QString& caption, int32_t flags,
                   int32_t focus_button, int32_t cancel_button, const QString& button1,
                   const QString& button2, const QString& button3) {
  if (!g_host) return mr::kCancel;
  return g_host->ShowMessageBox(text, caption, flags, focus_button, cancel_button, button1,
                                button2, button3);
}

int ShowInformation(const QString& text) {
  return ShowMessageBox(text, QStringLiteral("Twinbane"), mb::kOk | mb::kIconInformation, 0, 0);
}

}  // namespace twinbane
