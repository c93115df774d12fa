#pragma once

#include <QString>
#include <cstdint>

namespace twinbane {

// Flags of a message box call: which buttons show, which icon and sound.
namespace mb {
constexpr int32_t kOk = 0x1;
constexpr int32_t kCancel = 0x2;
constexpr int32_t kAbort = 0x4;
constexpr int32_t kRetry = 0x8;
constexpr int32_t kIgnore = 0x10;
constexpr int32_t kYes = 0x20;
constexpr int32_t kNo = 0x40;
constexpr int32_t kIconError = 0x80;
constexpr int32_t kIconQuestion = 0x100;
constexpr int32_t kIconWarning = 0x200;
constexpr int32_t kIconInformation = 0x400;
constexpr int32_t kHelp = 0x800;
constexpr int32_t kAll = 0x1000;
constexpr int32_t kYesToAll = 0x2000;
constexpr int32_t kNoToAll = 0x4000;
constexpr int32_t kButton1 = 0x8000;
constexpr int32_t kButton2 = 0x10000;
constexpr int32_t kButton3 = 0x20000;
}  // namespace mb

// What a message box returns: the button that ended it.
namespace mr {
constexpr int kOk = 1;
constexpr int kCancel = 2;  // also: closed without a button
constexpr int kAbort = 3;
constexpr int kRetry = 4;
constexpr int kIgnore = 5;
constexpr int kYes = 6;
constexpr int kNo = 7;
constexpr int kHelp = 8;
constexpr int kAll = 9;
constexpr int kNoToAll = 10;
constexpr int kYesToAll = 11;
constexpr int kButton1 = 12;
constexpr int kButton2 = 13;
constexpr int kButton3 = 14;
}  // namespace mr

// The one way logic asks the user something. The main window installs the real
// dialog; tests install scripted answers; the command line answers by itself.
class TMessageBoxHost {
 public:
  virtual ~TMessageBoxHost() = default;
  virtual int ShowMessageBox(const QString& text, const QString& caption, int32_t flags,
                             int32_t focus_button, int32_t cancel_button,
                             const QString& button1 = QStringLiteral("1"),
                             const QString& button2 = QStringLiteral("2"),
                             const QString& button3 = QStringLiteral("3")) = 0;
};

// The host in use; nullptr means no one can be asked and every call returns 2.
void SetMessageBoxHost(TMessageBoxHost* host);
TMessageBoxHost* MessageBoxHost();

int ShowMessageBox(const QString& text, const QString& caption, int32_t flags,
                   int32_t focus_button, int32_t cancel_button,
                   const QString& button1 = QStringLiteral("1"),
                   const QString& button2 = QStringLiteral("2"),
                   const QString& button3 = QStringLiteral("3"));

// One OK button with the information icon, caption "Twinbane".
int ShowInformation(const QString& text);

}  // namespace twinbane
