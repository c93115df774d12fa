#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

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

// How logic reaches the user.
//
// - A failure of logic's own work (a file not read or written, settings not
//   loaded or saved) is returned as a TResult; the caller decides how the user
//   learns of it: the window shows it in a box (ShowFailures), the command line
//   prints it. Logic never shows a box to report its own failure.
// - A question logic must ask before it goes on (a confirmation, "not found, start
//   again?", "restore settings?", the folder to copy to, a new name) and the report
//   at the end of a command the user started go through a TMessageBoxHost that the
//   object running the operation receives as a reference (constructor or
//   argument). There is no global host.
// - Things that happen while logic runs (progress, rows changed, status texts) go
//   through the host interfaces of the list and the scan, never through a box.
class TMessageBoxHost {
 public:
  virtual ~TMessageBoxHost() = default;
  virtual int ShowMessageBox(const QString& text, const QString& caption, int32_t flags,
                             int32_t focus_button, int32_t cancel_button,
                             const QString& button1 = QStringLiteral("1"),
                             const QString& button2 = QStringLiteral("2"),
                             const QString& button3 = QStringLiteral("3")) = 0;

  // One OK button with the information icon, caption "Twinbane".
  int ShowInformation(const QString& text);

  // The folder dialog with its title, opened at start; nothing when cancelled.
  // A host with no one to ask cancels.
  virtual std::optional<QString> AskFolder(const QString& title, const QString& start) {
    (void)title;
    (void)start;
    return std::nullopt;
  }
  // The rename dialog offering name; the name typed, or nothing when cancelled.
  virtual std::optional<QString> AskRename(const QString& name) {
    (void)name;
    return std::nullopt;
  }
  // The outcome of a command over files: a summary line and one line per file, in
  // one window whose text can be copied. A host without such a window shows both in
  // a message box.
  virtual void ShowReport(const QString& caption, const QString& summary, const QString& details,
                          bool warning) {
    ShowMessageBox(details.isEmpty() ? summary : summary + QStringLiteral("\r\n\r\n") + details,
                   caption, mb::kOk | (warning ? mb::kIconWarning : mb::kIconInformation), 0, 0);
  }
};

// A host with no one to ask: every box is answered with Cancel at once.
class TNoUserHost : public TMessageBoxHost {
 public:
  int ShowMessageBox(const QString&, const QString&, int32_t, int32_t, int32_t, const QString&,
                     const QString&, const QString&) override {
    return mr::kCancel;
  }
};

// What went wrong: a text number (tid::k...), the arguments for its %s places and
// an optional detail line shown after "!" and a line break (the offending
// extension, say). An error is shown with the error icon and caption "Error",
// anything else as information.
struct TFailure {
  int text_id = 0;
  QStringList args;
  QString detail;
  bool error = false;

  bool operator==(const TFailure& o) const {
    return text_id == o.text_id && args == o.args && detail == o.detail && error == o.error;
  }
};

// The outcome of an operation: success, the failures it met in the order it met
// them (a settings file that could not be written and a store that could not be
// flushed are two), or stopped: not done, with nothing to tell (the user broke
// it off, or there was nothing to do).
class TResult {
 public:
  TResult() = default;
  TResult(TFailure failure) { failures_.push_back(std::move(failure)); }  // NOLINT: implicit
  static TResult Stopped() {
    TResult r;
    r.stopped_ = true;
    return r;
  }

  bool Ok() const { return failures_.empty() && !stopped_; }
  explicit operator bool() const { return Ok(); }
  bool IsStopped() const { return stopped_; }
  const std::vector<TFailure>& Failures() const { return failures_; }
  void Add(TFailure failure) { failures_.push_back(std::move(failure)); }
  void Add(const TResult& other) {
    failures_.insert(failures_.end(), other.failures_.begin(), other.failures_.end());
  }
  // True when one of the failures has this text number.
  bool Has(int text_id) const;

 private:
  std::vector<TFailure> failures_;
  bool stopped_ = false;
};

// The text of a failure in the current language, arguments filled in.
QString FailureText(const TFailure& failure);
// Shows every failure of a result in its own box.
void ShowFailures(TMessageBoxHost& host, const TResult& result);

}  // namespace twinbane
