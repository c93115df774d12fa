#include "app/ui/message_box_dialog.h"

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSoundEffect>
#include <QStyle>
#include <QTextLayout>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/ui/outcome_dialog.h"
#include "app/ui/rename_dialog.h"
#include "platform/dirs.h"
#include "platform/file_names.h"
#include "platform/file_ops.h"

namespace twinbane {
namespace {

// The font the dialog's measures were made for was 13 pixels high.
constexpr double kDesignFontHeight = 13.0;

// Measures of the dialog, in design pixels.
constexpr int kIconColumn = 80;   // the icon column left of the text
constexpr int kIconArea = 62;     // the picture is centred in the column's top part
constexpr int kIconSize = 32;     // the picture itself
constexpr int kStrip = 8;         // above the text, right of it, gaps between buttons
constexpr int kTextPadding = 16;  // the text control's own inner margins, both sides
constexpr int kMaxTextWidth = 450;
constexpr int kButtonPadding = 34;  // added to a caption's width
constexpr int kMinButtonWidth = 72;
constexpr int kRowLeftMargin = 1;

// The order in which Escape looks for a cancel button to press.
constexpr int32_t kEscapeOrder[] = {
    mb::kHelp, mb::kIgnore, mb::kRetry, mb::kAbort, mb::kCancel,  mb::kNoToAll, mb::kYesToAll,
    mb::kAll,  mb::kNo,     mb::kYes,   mb::kOk,    mb::kButton3, mb::kButton2, mb::kButton1};

// Buttons that are cancel buttons whenever they show.
constexpr int32_t kCancelWhenShown = mb::kOk | mb::kCancel | mb::kAbort | mb::kNo | mb::kNoToAll;

// A caption as the button shows it: "&" marks the access key and is not drawn,
// "&&" is one "&".
QString ShownCaption(const QString& caption) {
  QString shown;
  shown.reserve(caption.size());
  for (int i = 0; i < caption.size(); ++i) {
    if (caption[i] == QLatin1Char('&') && i + 1 < caption.size()) ++i;
    shown += caption[i];
  }
  return shown;
}

// The lines of a paragraph as they wrap in the given width (at word boundaries, and
// inside a word only when the word alone is wider, as a long path is), with the width
// of the widest.
struct TWrapped {
  QStringList lines;
  qreal widest = 0;
};

TWrapped Wrap(const QStringList& paragraphs, const QFont& font, qreal width) {
  TWrapped wrapped;
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  for (const QString& paragraph : paragraphs) {
    if (paragraph.isEmpty()) {
      wrapped.lines << QString();
      continue;
    }
    QTextLayout layout(paragraph, font);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(width);
      // The blanks a line ends with are where it broke; they are not shown.
      QString text = paragraph.mid(line.textStart(), line.textLength());
      while (text.endsWith(QLatin1Char(' '))) text.chop(1);
      wrapped.lines << text;
      wrapped.widest = std::max(wrapped.widest, line.naturalTextWidth());
    }
    layout.endLayout();
  }
  return wrapped;
}

}  // namespace

const std::array<TfrmMessageBox::TButtonSlot, TfrmMessageBox::kButtonCount>&
TfrmMessageBox::Slots() {
  // Left to right as they stand in the button row.
  static const std::array<TButtonSlot, kButtonCount> kSlots = {{
      {mb::kOk, mr::kOk, "btnOk", "OK"},
      {mb::kYes, mr::kYes, "btnYes", "Yes"},
      {mb::kNo, mr::kNo, "btnNo", "No"},
      {mb::kAll, mr::kAll, "btnAll", "All"},
      {mb::kYesToAll, mr::kYesToAll, "btnYesToAll", "Yes to all"},
      {mb::kNoToAll, mr::kNoToAll, "btnNoToAll", "No to all"},
      {mb::kAbort, mr::kAbort, "btnAbort", "Abort"},
      {mb::kRetry, mr::kRetry, "btnRetry", "Retry"},
      {mb::kIgnore, mr::kIgnore, "btnIgnore", "Ignore"},
      {mb::kButton1, mr::kButton1, "btnButton1", "1"},
      {mb::kButton2, mr::kButton2, "btnButton2", "2"},
      {mb::kButton3, mr::kButton3, "btnButton3", "3"},
      {mb::kCancel, mr::kCancel, "btnCancel", "Cancel"},
      {mb::kHelp, mr::kHelp, "btnHelp", "Help"},
  }};
  return kSlots;
}

TfrmMessageBox::TfrmMessageBox(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmMessageBox"));
  // A fixed border with the title and the window menu: no help or size buttons.
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  setModal(true);

  icon_label_ = new QLabel(this);
  icon_label_->setObjectName(QStringLiteral("imgIcon"));
  icon_label_->setAlignment(Qt::AlignCenter);

  // The message: plain text, no tab stop, on the dialog's own face colour. It is
  // wrapped here, not by the label, so that its lines are exactly the ones the size
  // was computed for.
  message_ = new QLabel(this);
  message_->setObjectName(QStringLiteral("memMessage"));
  message_->setTextFormat(Qt::PlainText);
  message_->setWordWrap(false);
  message_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  message_->setFocusPolicy(Qt::NoFocus);

  auto* icon_column = new QVBoxLayout;
  icon_column->setContentsMargins(0, 0, 0, 0);
  icon_column->setSpacing(0);
  icon_column->addWidget(icon_label_);
  icon_column->addStretch(1);

  text_area_ = new QHBoxLayout;
  text_area_->setSpacing(0);
  text_area_->addLayout(icon_column);
  text_area_->addWidget(message_, 0, Qt::AlignTop);

  button_row_ = new QHBoxLayout;
  button_row_->addStretch(1);
  for (int i = 0; i < kButtonCount; ++i) {
    const TButtonSlot& slot = Slots()[i];
    auto* button = new QPushButton(QString::fromUtf8(slot.caption), this);
    button->setObjectName(QString::fromLatin1(slot.name));
    // Enter presses the button that has the focus and no other: no default button.
    button->setAutoDefault(false);
    button->setDefault(false);
    const int result = slot.result;
    connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
    button_row_->addWidget(button);
    buttons_[i] = button;
  }
  button_row_->addStretch(1);

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  root->addLayout(text_area_);
  root->addLayout(button_row_);
  // The size follows the content of each call and the user cannot change it.
  root->setSizeConstraint(QLayout::SetFixedSize);

  sound_player_ = [this](const QString& path) { PlayWithEffect(path); };
}

QPushButton* TfrmMessageBox::Button(int32_t id) const {
  for (int i = 0; i < kButtonCount; ++i) {
    if (Slots()[i].id == id) return buttons_[i];
  }
  return nullptr;
}

int TfrmMessageBox::Px(int pixels) const {
  const double scale = std::max(1.0, QFontMetrics(font()).height() / kDesignFontHeight);
  return static_cast<int>(std::lround(pixels * scale));
}

QString TfrmMessageBox::SoundFileName(int32_t flags) {
  // Later rules win: a question or information flag over a warning, a warning over
  // an error.
  QString name = QStringLiteral("information.wav");
  if (flags & mb::kIconError) name = QStringLiteral("error.wav");
  if (flags & mb::kIconWarning) name = QStringLiteral("warning.wav");
  if (flags & (mb::kIconInformation | mb::kIconQuestion)) name = QStringLiteral("information.wav");
  return name;
}

int TfrmMessageBox::ShowMessageBox(const QString& text, const QString& caption, int32_t flags,
                                   int32_t focus_button, int32_t cancel_button,
                                   const QString& button1, const QString& button2,
                                   const QString& button3) {
  if (isVisible()) {
    // A box is asked for while this one is open (an event handled during its modal
    // loop): this call must neither rebuild the open box nor fail, so a second box
    // with the same fixed captions and sound answers it.
    TfrmMessageBox spare(parentWidget());
    spare.setObjectName(QStringLiteral("frmMessageBoxSpare"));
    spare.sound_player_ = sound_player_;
    for (int i = 0; i < kButtonCount; ++i) spare.buttons_[i]->setText(buttons_[i]->text());
    return spare.ShowMessageBox(text, caption, flags, focus_button, cancel_button, button1, button2,
                                button3);
  }
  Prepare(text, caption, flags, focus_button, cancel_button, button1, button2, button3);
  PlaySound(flags);
  return exec();
}

void TfrmMessageBox::Prepare(const QString& text, const QString& caption, int32_t flags,
                             int32_t focus_button, int32_t cancel_button, const QString& button1,
                             const QString& button2, const QString& button3) {
  setWindowTitle(caption);

  // Nothing of an earlier call stays: every button hidden, none a cancel button, and
  // the focus given back so that this call's rules decide it.
  if (QWidget* focused = focusWidget()) focused->clearFocus();
  for (QPushButton* button : buttons_) button->hide();
  cancel_buttons_ = 0;

  for (int i = 0; i < kButtonCount; ++i) {
    const int32_t id = Slots()[i].id;
    if (!(flags & id)) continue;
    buttons_[i]->show();
    if (kCancelWhenShown & id) cancel_buttons_ |= id;
  }
  // A hidden button cannot take the focus; the request is then left alone. The focus
  // is given when the window shows (a window that is not shown yet, or is hidden but
  // still counts as the active one, does not keep it reliably).
  focus_button_ = nullptr;
  if (QPushButton* focus = Button(focus_button); focus && !focus->isHidden()) {
    focus_button_ = focus;
  }
  if (Button(cancel_button)) cancel_buttons_ |= cancel_button;

  if (flags & mb::kIconError) {
    icon_ = kIconError;
  } else if (flags & mb::kIconQuestion) {
    icon_ = kIconQuestion;
  } else if (flags & mb::kIconWarning) {
    icon_ = kIconWarning;
  } else if (flags & mb::kIconInformation) {
    icon_ = kIconInformation;
  } else {
    icon_ = kIconQuestion;
  }
  static const QStyle::StandardPixmap kPixmaps[] = {
      QStyle::SP_MessageBoxWarning, QStyle::SP_MessageBoxCritical, QStyle::SP_MessageBoxInformation,
      QStyle::SP_MessageBoxQuestion};
  static const char* const kIconNames[] = {"Warning", "Error", "Information", "Question"};
  const QIcon picture = style()->standardIcon(kPixmaps[icon_], nullptr, this);
  icon_label_->setAccessibleName(QString::fromLatin1(kIconNames[icon_]));
  icon_label_->setPixmap(picture.pixmap(QSize(Px(kIconSize), Px(kIconSize))));

  Button(mb::kButton1)->setText(button1);
  Button(mb::kButton2)->setText(button2);
  Button(mb::kButton3)->setText(button3);

  ArrangeSizes(text);
}

void TfrmMessageBox::ArrangeSizes(const QString& text) {
  const QFontMetrics metrics(font());

  // The button row: each shown button as wide as its caption plus padding, with a gap
  // before it, a narrow margin on the left and a strip on the right.
  int row_width = Px(kRowLeftMargin) + Px(kStrip);
  for (QPushButton* button : buttons_) {
    const int width =
        std::max(Px(kMinButtonWidth),
                 metrics.horizontalAdvance(ShownCaption(button->text())) + Px(kButtonPadding));
    button->setFixedWidth(width);
    if (!button->isHidden()) row_width += Px(kStrip) + width;
  }
  button_row_->setSpacing(Px(kStrip));
  button_row_->setContentsMargins(Px(kRowLeftMargin) + Px(kStrip), Px(kStrip), Px(kStrip),
                                  Px(kStrip));

  // The text: as wide as its widest line, but a long line wraps at the maximum width and
  // then the widest wrapped line counts.
  const QStringList paragraphs = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
  const int max_width = Px(kMaxTextWidth);
  qreal text_width = Wrap(paragraphs, font(), 1e9).widest;
  if (text_width > max_width) text_width = Wrap(paragraphs, font(), max_width).widest;
  const int around_text = Px(kIconColumn) + Px(kStrip) + Px(kTextPadding);
  const int text_need =
      static_cast<int>(std::ceil(std::min<qreal>(text_width, max_width))) + around_text;
  // When the buttons need more room than the text, the text may use it; when the text
  // needs more, the buttons are centred under it (the row's stretches share the room).
  const int dialog_width = std::max(row_width, text_need);
  const int wrap_width = dialog_width - around_text;

  shown_lines_ = Wrap(paragraphs, font(), wrap_width).lines;
  const int line_height = metrics.lineSpacing();
  const int lines_height = static_cast<int>(shown_lines_.size()) * line_height;
  const int text_height = std::max(lines_height, Px(kIconArea));
  // Short messages stand in the middle of the icon's height: whole blank lines before.
  blank_lines_ = (text_height - lines_height) / line_height / 2;

  message_->setText(shown_lines_.join(QLatin1Char('\n')));
  message_->setContentsMargins(Px(kTextPadding) / 2, blank_lines_ * line_height,
                               Px(kTextPadding) - Px(kTextPadding) / 2, 0);
  message_->setFixedSize(wrap_width + Px(kTextPadding), text_height);
  icon_label_->setFixedSize(Px(kIconColumn), Px(kIconArea));
  text_area_->setContentsMargins(0, Px(kStrip), Px(kStrip), 0);

  layout()->activate();
  adjustSize();

  // In the middle of the screen the main window is on (the screen under the cursor
  // when there is no main window).
  QScreen* screen = parentWidget() ? parentWidget()->screen() : nullptr;
  if (!screen) screen = QGuiApplication::screenAt(QCursor::pos());
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (screen) {
    const QRect area = screen->availableGeometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
  }
}

void TfrmMessageBox::PlaySound(int32_t flags) {
  const QString path = ProgramDir() + QStringLiteral("/Sounds/") + SoundFileName(flags);
  if (sound_player_) sound_player_(path);
}

void TfrmMessageBox::PlayWithEffect(const QString& path) {
  // A missing file or a machine without sound plays nothing and says nothing.
  if (!ExistsFollowingLinks(path)) return;
  QSoundEffect*& effect = effects_[path];
  if (!effect) {
    effect = new QSoundEffect(this);
    // Qt reads the sound itself and takes only a URL: the program's own data.
    effect->setSource(FileUrl(path));
  }
  effect->play();  // starts when loaded; the dialog does not wait for it
}

void TfrmMessageBox::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (focus_button_) focus_button_->setFocus(Qt::OtherFocusReason);
}

void TfrmMessageBox::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if (key == Qt::Key_Escape) {
    if (!(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
      for (int32_t id : kEscapeOrder) {
        QPushButton* button = Button(id);
        if (IsCancelButton(id) && !button->isHidden()) {
          button->click();
          break;
        }
      }
    }
    event->accept();
    return;
  }
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    // Enter presses the focused button; without one it does nothing.
    for (QPushButton* button : buttons_) {
      if (button->hasFocus() && !button->isHidden()) {
        button->click();
        break;
      }
    }
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void TfrmMessageBox::reject() { done(mr::kCancel); }

namespace {

class TWindowMessageBoxHost : public TMessageBoxHost {
 public:
  explicit TWindowMessageBoxHost(QWidget* parent)
      : parent_(parent), box_(new TfrmMessageBox(parent)), rename_(new TfrmRename(parent)) {}
  ~TWindowMessageBoxHost() override {
    // With a parent they would go with it; the host may go first.
    delete box_.data();
    delete rename_.data();
  }

  int ShowMessageBox(const QString& text, const QString& caption, int32_t flags,
                     int32_t focus_button, int32_t cancel_button, const QString& button1,
                     const QString& button2, const QString& button3) override {
    if (!box_) return mr::kCancel;
    return box_->ShowMessageBox(text, caption, flags, focus_button, cancel_button, button1, button2,
                                button3);
  }

  std::optional<QString> AskFolder(const QString& title, const QString& start) override {
    // The dialog works on Qt's own file names; a start folder whose name is not
    // readable text cannot be handed to it and the dialog starts where it likes.
    const QString start_dir = HasEscapedBytes(start) ? QString() : start;
    const QString chosen =
        QFileDialog::getExistingDirectory(parent_, title, start_dir, QFileDialog::ShowDirsOnly);
    if (chosen.isEmpty()) return std::nullopt;
    // Qt decoded the name it read with the locale's encoding; encoding it again gives
    // back those bytes, which is all a dialog of Qt's can give.
    return PathFromBytes(QFile::encodeName(chosen));  // bytes-ok: undoes Qt's decoding
  }

  std::optional<QString> AskRename(const QString& name) override {
    if (!rename_) return std::nullopt;
    return rename_->AskRename(name);
  }

  void ShowReport(const QString& caption, const QString& summary, const QString& details,
                  bool warning) override {
    TfrmOutcome outcome(parent_);
    outcome.ShowOutcome(caption, summary, details, warning);
  }

 private:
  QPointer<QWidget> parent_;
  QPointer<TfrmMessageBox> box_;
  QPointer<TfrmRename> rename_;
};

}  // namespace

std::unique_ptr<TMessageBoxHost> CreateWindowMessageBoxHost(QWidget* parent) {
  return std::make_unique<TWindowMessageBoxHost>(parent);
}

}  // namespace twinbane
