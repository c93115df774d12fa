/*
 * Implements a status bar of two fixed-width labels and a stretching last panel that paints a
 * progress bar under its text. SetPanelText passes a text to its panel and then rebuilds the
 * tooltip that the bar and its panels share. The last panel's bar follows the number given to
 * SetProgress or, while there is none, a percentage parsed from the panel's text. Widths are
 * scaled from the design font and set again when the bar's font changes. Mouse presses and
 * releases are passed on as signals.
 */
#include "app/ui/status_bar.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStringList>
#include <QStyleOptionProgressBar>
#include <algorithm>
#include <cmath>

#include "text/number_texts.h"

namespace twinbane {

namespace {

// The height of a line of text in the font the classic layout was drawn for.
constexpr int kDesignLineHeight = 13;
// Widths of panels 0 and 1, and the least width of panel 2.
constexpr int kPanelWidths[TStatusBar::kPanelCount] = {250, 170, 50};

}  // namespace

// Scales up only: with a line height of 20, 250 pixels become 385 and 50 become 77, while a height
// of 13 or less leaves them unchanged.
int ScaledPixels(const QWidget* widget, int pixels) {
  const int line = widget->fontMetrics().height();
  if (line <= kDesignLineHeight) return pixels;
  return static_cast<int>(std::lround(static_cast<double>(pixels) * line / kDesignLineHeight));
}

TStatusProgressPanel::TStatusProgressPanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("stbStatusPanel2"));
  setAccessibleName(QStringLiteral("Progress"));
}

void TStatusProgressPanel::SetText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  setAccessibleDescription(text);
  update();
}

void TStatusProgressPanel::SetProgress(int percent) {
  // Negative values all become -1, meaning no number is set and the text decides; 130 becomes 100.
  // Clamping before the comparison avoids a repaint when, say, -5 follows -1.
  const int value = percent < 0 ? -1 : std::min(percent, 100);
  if (value == progress_) return;
  progress_ = value;
  update();
}

// A set number wins over the text. Otherwise 42.6 parsed from the text shows as 43 and 250 as 100.
int TStatusProgressPanel::ShownProgress() const {
  if (progress_ >= 0) return progress_;
  const double parsed = ParsePercent(text_);
  const long rounded = std::lround(parsed);
  // parsed is tested as well as rounded, because a value such as -0.3 rounds to 0 and would pass
  // as a real percentage.
  if (parsed < 0 || rounded < 0) return -1;
  return static_cast<int>(std::min(rounded, 100L));
}

QSize TStatusProgressPanel::sizeHint() const {
  return {ScaledPixels(this, kPanelWidths[2]), fontMetrics().height() + 4};
}

// With the hint as minimum, the layout does not squeeze the panel below its scaled 50 pixels.
QSize TStatusProgressPanel::minimumSizeHint() const { return sizeHint(); }

void TStatusProgressPanel::paintEvent(QPaintEvent* event) {
  (void)event;
  QPainter painter(this);
  const int value = ShownProgress();
  // Zero still draws an empty bar; only -1 leaves it out.
  if (value >= 0) {
    QStyleOptionProgressBar bar;
    bar.initFrom(this);
    bar.rect = rect();
    bar.minimum = 0;
    bar.maximum = 100;
    bar.progress = value;
    bar.textVisible = false;
    // Added after initFrom, which sets the state afresh and would drop the flag.
    bar.state |= QStyle::State_Horizontal;
    style()->drawControl(QStyle::CE_ProgressBar, &bar, &painter, this);
  }
  if (text_.isEmpty()) return;
  // The halo keeps the text readable where the bar's chunk runs under it: the text
  // first in the button face colour around its place, then in the text colour on it.
  const QRect text_rect = rect().adjusted(2, 0, -2, 0);
  const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
  // Shortened once, so the halo and the text on it match. Cutting in the middle keeps both ends of
  // a long text readable.
  const QString shown = fontMetrics().elidedText(text_, Qt::ElideMiddle, text_rect.width());
  painter.setPen(palette().color(QPalette::Button));
  // Draws eight copies, one pixel off in every direction; the centre is left to the final drawing.
  for (int dx = -1; dx <= 1; ++dx) {
    for (int dy = -1; dy <= 1; ++dy) {
      if (dx != 0 || dy != 0) painter.drawText(text_rect.translated(dx, dy), flags, shown);
    }
  }
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawText(text_rect, flags, shown);
}

TStatusBar::TStatusBar(QWidget* parent) : QStatusBar(parent) {
  setObjectName(QStringLiteral("stbStatus"));
  setAccessibleName(QStringLiteral("Status"));
  setSizeGripEnabled(true);
  const char* names[] = {"stbStatusPanel0", "stbStatusPanel1"};
  const char* accessible[] = {"Status", "Counts"};
  for (int i = 0; i < 2; ++i) {
    panels_[i] = new QLabel(this);
    panels_[i]->setObjectName(QString::fromLatin1(names[i]));
    panels_[i]->setAccessibleName(QString::fromLatin1(accessible[i]));
    // Without this, a text that looks like markup would be shown as rich text.
    panels_[i]->setTextFormat(Qt::PlainText);
    addWidget(panels_[i]);
  }
  progress_panel_ = new TStatusProgressPanel(this);
  // The stretch of 1 gives this panel the width the two fixed labels leave over.
  addWidget(progress_panel_, 1);
  // A long hint needs time to be read.
  for (QWidget* part : {static_cast<QWidget*>(this), static_cast<QWidget*>(panels_[0]),
                        static_cast<QWidget*>(panels_[1]),
                        static_cast<QWidget*>(progress_panel_)}) {
    part->setToolTipDuration(60000);
  }
  SizePanels();
}

QString TStatusBar::Hint() const {
  QStringList lines;
  for (int panel = 0; panel < kPanelCount; ++panel) {
    const QString text = PanelText(panel);
    // Panels "a | b", "" and "50%" give the three lines "a", "b" and "50%". The copy is needed
    // because replace() changes the string it is called on.
    if (!text.isEmpty()) lines << QString(text).replace(QStringLiteral(" | "), QStringLiteral("\n"));
  }
  return lines.join(QLatin1Char('\n'));
}

void TStatusBar::UpdateHint() {
  // Every panel shows the same hint: the whole bar, not the panel under the pointer.
  const QString hint = Hint();
  setToolTip(hint);
  for (QWidget* panel : {static_cast<QWidget*>(panels_[0]), static_cast<QWidget*>(panels_[1]),
                         static_cast<QWidget*>(progress_panel_)}) {
    panel->setToolTip(hint);
  }
}

// The panels do not handle mouse buttons themselves, so presses on them reach the bar too. The
// signal does not tell which button or panel it was.
void TStatusBar::mousePressEvent(QMouseEvent* event) {
  QStatusBar::mousePressEvent(event);
  Q_EMIT ButtonPressed();
}

void TStatusBar::mouseReleaseEvent(QMouseEvent* event) {
  QStatusBar::mouseReleaseEvent(event);
  Q_EMIT ButtonReleased();
}

void TStatusBar::SetPanelText(int panel, const QString& text) {
  // An index outside 0 to 2 is ignored here, and PanelText answers it with an empty text.
  if (panel < 0 || panel >= kPanelCount) return;
  if (panel == 2) {
    progress_panel_->SetText(text);
  } else {
    panels_[panel]->setText(text);
  }
  UpdateHint();
}

QString TStatusBar::PanelText(int panel) const {
  if (panel < 0 || panel >= kPanelCount) return {};
  return panel == 2 ? progress_panel_->Text() : panels_[panel]->text();
}

// Leaves the panel's text and the hint as they are.
void TStatusBar::SetProgress(int percent) { progress_panel_->SetProgress(percent); }

void TStatusBar::changeEvent(QEvent* event) {
  QStatusBar::changeEvent(event);
  // The labels' fixed widths were computed from the old font and would not follow by themselves;
  // the last panel computes its size hint when asked.
  if (event->type() == QEvent::FontChange) SizePanels();
}

void TStatusBar::SizePanels() {
  // Fixed widths keep the panels in place while their texts change length.
  for (int i = 0; i < 2; ++i) panels_[i]->setFixedWidth(ScaledPixels(this, kPanelWidths[i]));
}

}  // namespace twinbane
