/*
 * Shows one tip at a time in a modal dialog with a picture strip at its left. The constructor only
 * builds the controls; the loading waits for a short timer that the show event starts. The timer's
 * handler reads the tips file when needed, fits the window to the tallest tip and then steps to
 * the next tip, as a click on the button does. The number of the tip shown and the name of the
 * tips loaded live in the settings, the tips themselves in the dialog, so a new dialog reads the
 * file again but goes on from the stored number.
 */
#include "app/ui/tip_window.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "app/ui/own_controls.h"
#include "app/ui/status_bar.h"
#include "i18n/string_table.h"
#include "i18n/text_ids.h"
#include "platform/dirs.h"
#include "settings/settings_target.h"
#include "settings/tips.h"

namespace twinbane {

namespace {

// The delay lets showEvent return first, so the tips are read from the event loop and reject() is
// not called inside the show event.
constexpr int kInitMs = 10;
// The width of the tip text; the window's height follows the longest tip.
constexpr int kTipWidth = 380;
// In unscaled pixels, like kTipWidth; both go through ScaledPixels before use.
constexpr int kPictureWidth = 64;

// The strip at the left: a colour gradient with the program's picture at its top.
class TTipPicture : public QWidget {
 public:
  explicit TTipPicture(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("imgTip"));
    // Only the width is fixed. The height comes from the layout, and the gradient is stretched
    // over it at each paint.
    setFixedWidth(ScaledPixels(this, kPictureWidth));
    setAccessibleName(QStringLiteral("Tip picture"));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, palette().color(QPalette::Highlight));
    gradient.setColorAt(1, palette().color(QPalette::Window));
    painter.fillRect(rect(), gradient);
    // The application's own icon comes first; the other two are tried in turn only while the icon
    // is null.
    QIcon icon = QApplication::windowIcon();
    if (icon.isNull()) icon = QIcon(ProgramDir() + QStringLiteral("/twinbane.svg"));
    if (icon.isNull()) icon = QIcon::fromTheme(QStringLiteral("help-hint"));
    const int side = ScaledPixels(this, 40);
    // Centred across the strip: unscaled, (64 - 40) / 2 leaves 12 pixels at each side, the same as
    // the gap at the top.
    icon.paint(&painter, QRect((width() - side) / 2, ScaledPixels(this, 12), side, side));
  }
};

}  // namespace

// The settings are kept by reference and must outlive the dialog; the folder list is copied.
TfrmTip::TfrmTip(TSettingsTarget& settings, const QStringList& tip_folders, QWidget* parent)
    : QDialog(parent), settings_(settings), tip_folders_(tip_folders) {
  setObjectName(QStringLiteral("frmTip"));
  setWindowTitle(QStringLiteral("Tip of the day"));
  setModal(true);
  // A single border with only the system menu: no resizing, no help button.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

  auto* picture = new TTipPicture(this);

  lblDidYouKnow = new QLabel(QStringLiteral("Did you know..."), this);
  lblDidYouKnow->setObjectName(QStringLiteral("lblDidYouKnow"));
  QFont heading = lblDidYouKnow->font();
  heading.setBold(true);
  // A label font of 8 points gives a heading of 10.
  heading.setPointSizeF(heading.pointSizeF() * 1.25);
  lblDidYouKnow->setFont(heading);

  pnlTip2 = new QFrame(this);
  pnlTip2->setObjectName(QStringLiteral("pnlTip2"));
  pnlTip2->setFrameShape(QFrame::StyledPanel);
  pnlTip2->setBackgroundRole(QPalette::Base);
  pnlTip2->setAutoFillBackground(true);
  lblTip = new QLabel(pnlTip2);
  lblTip->setObjectName(QStringLiteral("lblTip"));
  // Markup characters in a tip are shown as they are written.
  lblTip->setTextFormat(Qt::PlainText);
  lblTip->setWordWrap(true);
  lblTip->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // With the width fixed, the wrapped height depends on the text alone, which SizeToLongestTip
  // relies on.
  lblTip->setFixedWidth(ScaledPixels(this, kTipWidth));
  lblTip->setAccessibleName(QStringLiteral("Tip"));
  auto* tip_layout = new QVBoxLayout(pnlTip2);
  tip_layout->addWidget(lblTip);
  tip_layout->addStretch(1);

  chbTip = new TZuCheckBox(QStringLiteral("Show tips at start-up"), this);
  chbTip->setObjectName(QStringLiteral("chbTip"));
  btnPrevTip = new QPushButton(QStringLiteral("<< Previous"), this);
  btnPrevTip->setObjectName(QStringLiteral("btnPrevTip"));
  // Buttons in a dialog are auto-default unless told otherwise; a focused one would take the Enter
  // key from Next.
  btnPrevTip->setAutoDefault(false);
  btnNextTip = new QPushButton(QStringLiteral("Next >>"), this);
  btnNextTip->setObjectName(QStringLiteral("btnNextTip"));
  btnNextTip->setDefault(true);
  btnClose = new QPushButton(QStringLiteral("Close"), this);
  btnClose->setObjectName(QStringLiteral("btnClose"));
  btnClose->setAutoDefault(false);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(chbTip);
  buttons->addStretch(1);
  buttons->addWidget(btnPrevTip);
  buttons->addWidget(btnNextTip);
  buttons->addWidget(btnClose);

  auto* texts = new QVBoxLayout;
  texts->addWidget(lblDidYouKnow);
  texts->addWidget(pnlTip2, 1);
  texts->addLayout(buttons);

  auto* layout = new QHBoxLayout(this);
  // No margin at the left and top, so the strip touches those edges; the right column gets its top
  // margin separately below.
  layout->setContentsMargins(0, 0, ScaledPixels(this, 10), ScaledPixels(this, 10));
  layout->addWidget(picture);
  auto* right = new QVBoxLayout;
  right->setContentsMargins(0, ScaledPixels(this, 10), 0, 0);
  right->addLayout(texts);
  layout->addLayout(right, 1);
  // The window follows the layout's size hint and cannot be resized by hand, so a new label height
  // resizes it.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  tmrInit.setObjectName(QStringLiteral("tmrInit"));
  tmrInit.setSingleShot(true);
  tmrInit.setInterval(kInitMs);
  connect(&tmrInit, &QTimer::timeout, this, &TfrmTip::tmrInitTimer);
  connect(btnNextTip, &QPushButton::clicked, this, &TfrmTip::btnNextTipClick);
  connect(btnPrevTip, &QPushButton::clicked, this, &TfrmTip::btnPrevTipClick);
  // The cancel button: Escape and the close button answer as it does.
  connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
  connect(chbTip, &TZuCheckBox::Click, this,
          [this] { settings_.SetBool(TSetting::Tip, chbTip->isChecked()); });
}

void TfrmTip::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Starting a timer that already runs restarts it, so two quick show events lead to one loading.
  tmrInit.start();
}

void TfrmTip::tmrInitTimer() {
  const QString name = Text(tid::kLanguageTip);
  // The list is empty in a new dialog, so its first showing reads the file even when the stored
  // name matches.
  if (tips_.isEmpty() || settings_.GetText(TSetting::CurrentTipText) != name) {
    const QString file = TipsFile(tip_folders_, name);
    const std::optional<QStringList> tips = file.isEmpty() ? std::nullopt : ReadTips(file);
    // No file and an unreadable one both end as an empty list, which closes the window below.
    tips_ = tips.value_or(QStringList());
    settings_.SetText(TSetting::CurrentTipText, name);
  }
  if (tips_.isEmpty()) {
    // Nothing to show: the window goes as it came, without a word.
    reject();
    return;
  }
  // Measuring leaves the last tip's text in the label, so it must come before the first tip is
  // shown.
  SizeToLongestTip();
  btnNextTipClick();
  chbTip->SetChecked(settings_.GetBool(TSetting::Tip));
  btnNextTip->setFocus();
}

void TfrmTip::SizeToLongestTip() {
  int tallest = 0;
  const int width = lblTip->width() > 0 ? lblTip->width() : lblTip->minimumWidth();
  for (const QString& tip : tips_) {
    lblTip->setText(TipDisplayText(tip));
    // Tips that need 40, 75 and 60 pixels make the label 75 high, so stepping through them never
    // resizes the window.
    tallest = std::max(tallest, lblTip->heightForWidth(width));
  }
  lblTip->setFixedHeight(tallest);
  // The new size has to be in place before the frame is centred.
  adjustSize();
  const QScreen* screen =
      this->screen() != nullptr ? this->screen() : QApplication::primaryScreen();
  if (screen != nullptr) {
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
}

void TfrmTip::ShowTip(int number) {
  // The number is stored even when it is out of range. With five tips, 0 to 4 show a text and 5
  // leaves the label empty.
  settings_.SetInt(TSetting::TipNumber, number);
  lblTip->setText(number >= 0 && number < tips_.size() ? TipDisplayText(tips_.at(number))
                                                       : QString());
}

void TfrmTip::btnNextTipClick() {
  ShowTip(NextTipNumber(settings_.GetInt(TSetting::TipNumber), static_cast<int>(tips_.size())));
}

void TfrmTip::btnPrevTipClick() {
  ShowTip(PreviousTipNumber(settings_.GetInt(TSetting::TipNumber), static_cast<int>(tips_.size())));
}

}  // namespace twinbane
