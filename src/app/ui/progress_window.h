#pragma once

#include <QDialog>
#include <QPointer>

#include "list/autoselect.h"

class QProgressBar;
class QPushButton;

namespace twinbane {

// The small window shown while the autoselect dialog reads the current group: it stays
// on top, keeps the main window disabled while it is shown, shows the share done on its
// bar and has a break button. The user cannot close it otherwise.
class TfrmProgress : public QDialog, public TProgressWindow {
  Q_OBJECT
 public:
  // main_window: the window disabled while this one is shown. The progress window is a
  // window of its own (no parent): disabling the main window must not disable it.
  explicit TfrmProgress(QWidget* main_window);

  void Show() override;
  // Rounded and limited to 0..100; runs the message pump, so the break button answers.
  void SetPercent(double percent) override;
  bool Cancelled() const override { return cancelled_; }
  void Hide() override;

  void btnBreakClick() { cancelled_ = true; }

  QProgressBar* prbProgress = nullptr;
  QPushButton* btnBreak = nullptr;

 public Q_SLOTS:
  // Escape does not close it.
  void reject() override {}

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QPointer<QWidget> main_window_;
  bool cancelled_ = false;
};

}  // namespace twinbane
