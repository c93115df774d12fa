#pragma once

#include <QStatusBar>
#include <QString>
#include <QWidget>

class QLabel;

namespace twinbane {

// Panel 2 of the status bar: its text drawn with a light halo over a progress bar.
// The bar shows when the panel was given a percentage (SetProgress) or, failing that,
// when its text reads as one ("42 %"); it is left out otherwise.
class TStatusProgressPanel : public QWidget {
  Q_OBJECT
 public:
  explicit TStatusProgressPanel(QWidget* parent = nullptr);

  void SetText(const QString& text);
  QString Text() const { return text_; }
  void SetProgress(int percent);
  // The value the bar shows (0..100), or -1 when no bar is drawn.
  int ShownProgress() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
  int progress_ = -1;
};

// The main window's status bar stbStatus: panel 0 (the phase) and panel 1 (counts)
// of fixed widths, and panel 2 (folder or progress) taking the rest.
class TStatusBar : public QStatusBar {
  Q_OBJECT
 public:
  static constexpr int kPanelCount = 3;

  explicit TStatusBar(QWidget* parent = nullptr);

  void SetPanelText(int panel, const QString& text);
  QString PanelText(int panel) const;
  void SetProgress(int percent);
  TStatusProgressPanel* ProgressPanel() const { return progress_panel_; }
  // The hint of the whole bar: the panels' texts that are not empty, one per line, with
  // every " | " as a line break.
  QString Hint() const;

 Q_SIGNALS:
  // A mouse button went down or up anywhere on the bar.
  void ButtonPressed();
  void ButtonReleased();

 protected:
  void changeEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void SizePanels();
  void UpdateHint();

  QLabel* panels_[2] = {};
  TStatusProgressPanel* progress_panel_ = nullptr;
};

// A size given in pixels of the classic 96-dpi, 8-point layout, scaled for the font
// the widget shows (device pixels are already taken care of by Qt's scaling).
int ScaledPixels(const QWidget* widget, int pixels);

}  // namespace twinbane
