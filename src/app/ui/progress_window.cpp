/*
 * Shows the progress of a long job that runs on the user interface's own thread, by running
 * pending events from inside the job. The job calls Show, then SetPercent as it goes on, and Hide
 * at the end. The break button just sets a flag, so the job must ask Cancelled itself and stop.
 * The main window stays disabled from Show to Hide, so a job that ends early has to call Hide too.
 */
#include "app/ui/progress_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/ui/language_mapping.h"
#include "i18n/string_table.h"

namespace twinbane {

// Customized hints with a title alone leave out the close button.
TfrmProgress::TfrmProgress(QWidget* main_window)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowStaysOnTopHint),
      main_window_(main_window) {
  setObjectName(QStringLiteral("frmProgress"));
  setAttribute(Qt::WA_DeleteOnClose, false);
  setWindowTitle(QStringLiteral("Reading the group..."));
  prbProgress = new QProgressBar(this);
  prbProgress->setObjectName(QStringLiteral("prbProgress"));
  prbProgress->setRange(0, 100);
  prbProgress->setValue(0);
  prbProgress->setTextVisible(true);
  prbProgress->setAccessibleName(windowTitle());
  prbProgress->setMinimumWidth(fontMetrics().averageCharWidth() * 40);
  btnBreak = new QPushButton(QStringLiteral("Stop"), this);
  btnBreak->setObjectName(QStringLiteral("btnBreak"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btnBreak);
  buttons->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(prbProgress);
  layout->addLayout(buttons);
  // The window keeps to the size its content asks for, and the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  connect(btnBreak, &QPushButton::clicked, this, [this] { btnBreakClick(); });
  // Made anew for every preparation: it takes the current language's texts itself.
  const TStringTable& table = Strings();
  if (table.LanguageCount > 0) {
    ApplyLanguageTexts({this}, [&table](int id) { return table.Text(id); });
    // The translation may have changed the title, so the bar's name is copied from it again.
    prbProgress->setAccessibleName(windowTitle());
  }
}

void TfrmProgress::Show() {
  // A stop from an earlier run must not end this one.
  cancelled_ = false;
  prbProgress->setValue(0);
  if (main_window_) main_window_->setEnabled(false);
  adjustSize();
  // Centred on the screen the main window is on.
  QScreen* screen = main_window_ ? main_window_->screen() : QGuiApplication::primaryScreen();
  if (screen != nullptr) {
    move(screen->availableGeometry().center() - rect().center());
  }
  show();
  raise();
  // Lets the window appear before the caller's work holds up the event loop.
  QApplication::processEvents();
}

// Limited first, then rounded: 99.5 gives 100, 120 gives 100 and -3 gives 0. Events run even when
// the value stays the same, so Stop is answered during slow stretches.
void TfrmProgress::SetPercent(double percent) {
  const int value = static_cast<int>(std::lround(std::clamp(percent, 0.0, 100.0)));
  if (prbProgress->value() != value) prbProgress->setValue(value);
  QApplication::processEvents();
}

void TfrmProgress::Hide() {
  hide();
  // The pointer turns null if the main window has been destroyed meanwhile.
  if (main_window_) main_window_->setEnabled(true);
}

void TfrmProgress::closeEvent(QCloseEvent* event) {
  // Only Hide ends it; the break button is the user's way out.
  if (isVisible()) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

}  // namespace twinbane
