#pragma once

#include <QCheckBox>
#include <QLineEdit>
#include <cstdint>

namespace twinbane {

// The check box of nearly every option: its Click signal fires whenever the check
// mark changes, by the user or by the program (loading settings, defaults), so the
// controls that depend on it always follow. Setting the value it already has fires
// nothing.
class TZuCheckBox : public QCheckBox {
  Q_OBJECT
 public:
  explicit TZuCheckBox(QWidget* parent = nullptr);
  explicit TZuCheckBox(const QString& text, QWidget* parent = nullptr);

  void SetChecked(bool on);

 Q_SIGNALS:
  void Click();
};

// A right-aligned count edit: the text always ends up with thousands separators.
class TZuSpacedEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit TZuSpacedEdit(QWidget* parent = nullptr);

  // The text read as a count; DefaultSpacedValue when it holds no readable number.
  int64_t SpacedValue() const;
  void SetSpacedValue(int64_t value);
  int64_t DefaultSpacedValue() const { return default_value_; }
  void SetDefaultSpacedValue(int64_t value) { default_value_ = value; }

 protected:
  void focusOutEvent(QFocusEvent* event) override;

 private:
  int64_t default_value_ = -1;
};

}  // namespace twinbane
