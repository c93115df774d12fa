#include "app/ui/own_controls.h"

#include "text/number_texts.h"

namespace twinbane {

TZuCheckBox::TZuCheckBox(QWidget* parent) : TZuCheckBox(QString(), parent) {}

TZuCheckBox::TZuCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) {
  // toggled fires for user clicks and programmatic changes alike, and only on a change.
  connect(this, &QCheckBox::toggled, this, [this] { Q_EMIT Click(); });
}

void TZuCheckBox::SetChecked(bool on) { setChecked(on); }

TZuSpacedEdit::TZuSpacedEdit(QWidget* parent) : QLineEdit(parent) {
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  setText(QStringLiteral("0"));
}

int64_t TZuSpacedEdit::SpacedValue() const { return ParseSize(text(), default_value_); }

void TZuSpacedEdit::SetSpacedValue(int64_t value) { setText(FormatSize(value)); }

void TZuSpacedEdit::focusOutEvent(QFocusEvent* event) {
  SetSpacedValue(SpacedValue());
  QLineEdit::focusOutEvent(event);
}

}  // namespace twinbane
