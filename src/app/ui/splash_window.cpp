/*
 * Shows a picture with version texts and a progress bar while the program starts. The constructor
 * builds the parts and sets up two timers without starting them: ShowCentred starts the fade-in,
 * StartAutohide the countdown to closing. Progress is painted at once instead of waiting for the
 * event loop. Closing, by the countdown, a click or a caller, also deletes the object, so plain
 * pointers to it must not be used afterwards.
 */
#include "app/ui/splash_window.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "platform/dirs.h"

namespace twinbane {

namespace {

// The bar is drawn in the palette's highlight over the picture's bottom edge.
constexpr int kBarHeight = 2;
// The fade-in: alpha 0, 8, ..., 248, then 255, one step per tick.
constexpr int kFadeStep = 8;
// The 32 steps from 0 to 255 take about a third of a second.
constexpr int kFadeTickMs = 10;

}  // namespace

QPixmap SplashPicture(const QSize& size, qreal device_pixel_ratio) {
  QImageReader reader(ProgramDir() + QStringLiteral("/splash.svg"));
  // Set before reading, so the vector picture is rendered at its final pixel count instead of
  // being enlarged later: 330 x 170 at ratio 2 is read as 660 x 340 and still covers 330 x 170 on
  // screen.
  reader.setScaledSize(size * device_pixel_ratio);
  const QImage image = reader.read();
  if (image.isNull()) return {};
  QPixmap pixmap = QPixmap::fromImage(image);
  pixmap.setDevicePixelRatio(device_pixel_ratio);
  return pixmap;
}

// For a width of 330, 50 percent gives 165, 0 or less gives 1, and 150 gives 330.
int TfrmSplashScreen::BarWidth(int picture_width, double percent) {
  const long wanted = std::lround(picture_width * percent / 100.0);
  return static_cast<int>(std::max(1L, std::min<long>(picture_width, wanted)));
}

TfrmSplashScreen::TfrmSplashScreen(QWidget* main_window)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      main_window_(main_window) {
  setObjectName(QStringLiteral("frmSplashScreen"));
  // Closed by its timer, a click or the main window, it goes; the main window's
  // reference to it clears itself.
  setAttribute(Qt::WA_DeleteOnClose, true);
  // Closing the splash never ends the program, even before the main window shows.
  setAttribute(Qt::WA_QuitOnClose, false);
  // Must come before the picture is loaded below, which takes its size from size().
  setFixedSize(kPictureWidth, kPictureHeight);
  setAccessibleName(QStringLiteral("Twinbane"));

  imgSplash = new QLabel(this);
  imgSplash->setObjectName(QStringLiteral("imgSplash"));
  imgSplash->setGeometry(0, 0, kPictureWidth, kPictureHeight);
  imgSplash->setPixmap(SplashPicture(size(), devicePixelRatioF()));
  imgSplash->setAccessibleName(QStringLiteral("Twinbane"));

  // The version and the release comment sit in the picture's lower right corner.
  auto* texts = new QWidget(this);
  texts->setGeometry(0, 0, kPictureWidth, kPictureHeight - kBarHeight);
  auto* layout = new QVBoxLayout(texts);
  layout->setContentsMargins(12, 8, 12, 6);
  layout->addStretch(1);
  lblVersion = new QLabel(texts);
  lblVersion->setObjectName(QStringLiteral("lblVersion"));
  lblComment = new QLabel(texts);
  lblComment->setObjectName(QStringLiteral("lblComment"));
  for (QLabel* label : {lblVersion, lblComment}) {
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Light text on the picture's dark ground, whatever the desktop's palette.
    label->setStyleSheet(QStringLiteral("color: #dbe7f3; background: transparent;"));
    layout->addWidget(label);
  }

  // Made after the picture and the texts, so it is stacked above them. A plain widget draws
  // nothing itself: the bar is its filled background, which is why the highlight colour goes into
  // the Window role.
  shpProgress = new QWidget(this);
  shpProgress->setObjectName(QStringLiteral("shpProgress"));
  shpProgress->setAutoFillBackground(true);
  QPalette bar = shpProgress->palette();
  bar.setColor(QPalette::Window, bar.color(QPalette::Highlight));
  shpProgress->setPalette(bar);
  shpProgress->setGeometry(0, kPictureHeight - kBarHeight, 1, kBarHeight);

  tmrAutohide.setObjectName(QStringLiteral("tmrAutohide"));
  tmrAutohide.setInterval(kAutohideMs);
  tmrAutohide.setSingleShot(true);
  connect(&tmrAutohide, &QTimer::timeout, this, &QWidget::close);

  fade_timer_.setInterval(kFadeTickMs);
  connect(&fade_timer_, &QTimer::timeout, this, &TfrmSplashScreen::FadeStep);
}

TfrmSplashScreen::~TfrmSplashScreen() = default;

void TfrmSplashScreen::ShowCentred() {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (screen != nullptr) {
    const QRect area = screen->availableGeometry();
    // On an available area of 1920 x 1040 at the origin the centres are (959, 519) and (164, 84),
    // so the window goes to (795, 435).
    move(area.center() - rect().center());
  }
  alpha_ = 0;
  // Set before show(), so the window does not flash up opaque before the fade starts.
  setWindowOpacity(0.0);
  show();
  raise();
  // Paints now, since the start-up work may not return to the event loop soon. The fade does need
  // that loop for its ticks.
  repaint();
  fade_timer_.start();
}

void TfrmSplashScreen::FadeStep() {
  if (alpha_ >= 255) {
    fade_timer_.stop();
    return;
  }
  // 240 goes to 248, and 248 goes to 255 instead of 256. The tick after that finds 255 and stops
  // the timer.
  alpha_ = alpha_ + kFadeStep > 248 ? 255 : alpha_ + kFadeStep;
  setWindowOpacity(alpha_ / 255.0);
}

void TfrmSplashScreen::SplashProgress(double percent) {
  shpProgress->resize(BarWidth(kPictureWidth, percent), kBarHeight);
  shpProgress->repaint();
}

int TfrmSplashScreen::ProgressWidth() const { return shpProgress->width(); }

void TfrmSplashScreen::SetVersionText(const QString& text) { lblVersion->setText(text); }

void TfrmSplashScreen::SetCommentText(const QString& text) {
  lblComment->setText(text);
  // A hidden label takes no room in the layout, so without a comment the version moves down into
  // its place.
  lblComment->setVisible(!text.isEmpty());
}

void TfrmSplashScreen::StartAutohide() { tmrAutohide.start(); }

void TfrmSplashScreen::mousePressEvent(QMouseEvent* event) {
  event->accept();
  // Deletion waits for the event loop after close(), so another press could still arrive; it is
  // ignored.
  if (closing_) return;
  closing_ = true;
  // main_window_ is a QPointer and turns null if the main window is destroyed first. A hidden or
  // disabled main window is not activated, but the splash closes all the same.
  if (main_window_ != nullptr && main_window_->isVisible() && main_window_->isEnabled()) {
    main_window_->activateWindow();
    main_window_->setFocus();
  }
  close();
}

}  // namespace twinbane
