#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

class QLabel;

namespace twinbane {

// The program's picture (ProgramDir/splash.svg) drawn at size for a device pixel
// ratio; a null pixmap when the picture cannot be read.
QPixmap SplashPicture(const QSize& size, qreal device_pixel_ratio);

// The window shown while the program starts: the picture, the version, and a thin
// progress bar along its bottom edge. Frameless, on top, centred on the screen; it
// fades in. A click on it hands the focus to the main window and closes it.
class TfrmSplashScreen : public QWidget {
  Q_OBJECT
 public:
  // The size of the picture in device-independent pixels.
  static constexpr int kPictureWidth = 330;
  static constexpr int kPictureHeight = 170;
  // How long the splash stays once the start-up has finished.
  static constexpr int kAutohideMs = 3000;

  // main_window: gets the focus when the splash is clicked (may be null). The window
  // deletes itself when it closes: create it with new.
  explicit TfrmSplashScreen(QWidget* main_window = nullptr);
  ~TfrmSplashScreen() override;

  // Shows the window centred on the screen and starts the fade-in.
  void ShowCentred();

  // Sets the bar to percent of the picture's width: at least 1 pixel, at most the
  // whole width.
  void SplashProgress(double percent);
  int ProgressWidth() const;

  void SetVersionText(const QString& text);
  void SetCommentText(const QString& text);

  // Starts tmrAutohide, which closes the window when it fires.
  void StartAutohide();
  QTimer* AutohideTimer() { return &tmrAutohide; }

  // The width of the bar for a percentage of a picture width.
  static int BarWidth(int picture_width, double percent);

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void FadeStep();

  QPointer<QWidget> main_window_;
  QLabel* imgSplash = nullptr;
  QLabel* lblVersion = nullptr;
  QLabel* lblComment = nullptr;
  QWidget* shpProgress = nullptr;
  QTimer tmrAutohide;
  QTimer fade_timer_;
  int alpha_ = 0;
  bool closing_ = false;
};

}  // namespace twinbane
