#include "app/ui/own_controls.h"

#include <QEvent>
#include <QFocusEvent>
#include <QLocale>
#include <QShortcutEvent>
#include <cmath>

#include "settings/settings_store.h"
#include "text/number_texts.h"

namespace twinbane {

namespace {

// The focus leaves only for a moment: a context menu of the edit, or another window
// (a message box, another program). The user has not left the edit.
bool LeavesForAMoment(const QFocusEvent* event) {
  return event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason;
}

}  // namespace

TZuCheckBox::TZuCheckBox(QWidget* parent) : TZuCheckBox(QString(), parent) {}

TZuCheckBox::TZuCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) {
  // toggled fires for user clicks and programmatic changes alike, and only on a change.
  connect(this, &QCheckBox::toggled, this, &TZuCheckBox::FireClick);
}

void TZuCheckBox::SetChecked(bool on) { setChecked(on); }

void TZuCheckBox::FireClick() {
  // Whoever set the check mark (a load of settings, a rule of another control) must
  // get to the end of what it does; a failing handler must not break that off.
  try {
    Q_EMIT Click();
  } catch (...) {
  }
}

bool TZuCheckBox::event(QEvent* event) {
  // The platform's own handling of an access key only presses the box after a delay
  // and leaves the focus where it was; here the key moves the focus to the box and
  // inverts the mark at once. Two controls sharing one access key keep the platform's
  // rule (the key only moves the focus between them), so each stays reachable.
  if (event->type() == QEvent::Shortcut) {
    auto* shortcut = static_cast<QShortcutEvent*>(event);
    if (!isEnabled()) return true;
    if (focusPolicy() != Qt::NoFocus) setFocus(Qt::ShortcutFocusReason);
    window()->setAttribute(Qt::WA_KeyboardFocusChange);
    if (!shortcut->isAmbiguous() && hasFocus()) SetChecked(!isChecked());
    return true;
  }
  return QCheckBox::event(event);
}

TZuSpacedEdit::TZuSpacedEdit(QWidget* parent) : QLineEdit(parent) {
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  setText(QStringLiteral("0"));
}

int64_t TZuSpacedEdit::SpacedValue() const { return ParseSize(text(), default_value_); }

void TZuSpacedEdit::SetSpacedValue(int64_t value) { setText(FormatSize(value)); }

void TZuSpacedEdit::focusOutEvent(QFocusEvent* event) {
  // A context menu or another window takes the focus only for a moment; the text is
  // rewritten when the user really leaves the edit.
  if (!LeavesForAMoment(event)) SetSpacedValue(SpacedValue());
  QLineEdit::focusOutEvent(event);
}

TNumberEdit::TNumberEdit(TNumberKind kind, QWidget* parent) : QLineEdit(parent), kind_(kind) {
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  if (kind_ == TNumberKind::kPercent) {
    low_ = 0;
    high_ = 100;
    focus_default_ = 100;
    SetPercent(100);
  } else {
    SetBytes(0);
  }
  Remember();
}

void TNumberEdit::SetRange(int64_t low, int64_t high) {
  low_ = low;
  high_ = high;
}

int64_t TNumberEdit::Bytes() const { return ParseSize(text(), focus_default_); }

void TNumberEdit::SetBytes(int64_t value) { setText(FormatSize(value)); }

double TNumberEdit::Percent(bool* ok) const {
  bool read = false;
  const double value = QLocale().toDouble(text().trimmed(), &read);
  if (ok) *ok = read;
  return read ? value : 0;
}

void TNumberEdit::SetPercent(double value) {
  // Adding zero turns a negative zero into zero, which has no sign to show.
  setText(ShortestDecimalText(value + 0.0));
}

void TNumberEdit::Remember() {
  if (kind_ == TNumberKind::kPercent) {
    bool ok = false;
    const double value = Percent(&ok);
    const double kept = ok && std::isfinite(value) ? value : double(focus_default_);
    remembered_ = std::llround(kept * 1000);
  } else {
    remembered_ = Bytes();
  }
}

void TNumberEdit::CheckText() {
  if (kind_ == TNumberKind::kPercent) {
    bool ok = false;
    double value = Percent(&ok);
    // Written so that NaN, which no comparison admits, is refused as well.
    if (!ok || !(value >= 0 && value <= 100)) value = double(remembered_) / 1000;
    SetPercent(value);
    return;
  }
  // An unreadable text reads as the remembered value; so does one out of range. The
  // range check is on the full 64-bit number, so a number too large for the settings
  // is refused and never wraps around into an accepted one.
  int64_t value = ParseSize(text(), remembered_);
  if (value < low_ || value > high_) value = remembered_;
  SetBytes(value);
}

void TNumberEdit::focusInEvent(QFocusEvent* event) {
  // Coming back from a menu or another window is not a new visit: the value
  // remembered on entering stays the one to fall back to.
  if (!visiting_) {
    visiting_ = true;
    Q_EMIT Entered();
    Remember();
  }
  QLineEdit::focusInEvent(event);
}

void TNumberEdit::focusOutEvent(QFocusEvent* event) {
  if (visiting_ && !LeavesForAMoment(event)) {
    visiting_ = false;
    CheckText();
  }
  QLineEdit::focusOutEvent(event);
}

}  // namespace twinbane
