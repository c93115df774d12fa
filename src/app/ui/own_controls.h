#pragma once

#include <QCheckBox>
#include <QLineEdit>
#include <cstdint>

namespace twinbane {

// Gives a control its name (the name the settings, the languages and the tests find it
// by) and hands it back, so a control is made and named in one expression.
template <typename T>
T* Named(T* control, const char* name) {
  control->setObjectName(QString::fromLatin1(name));
  return control;
}

// The check box of nearly every option: its Click signal fires whenever the check
// mark changes, by the user or by the program (loading settings, defaults), so the
// controls that depend on it always follow. Setting the value it already has fires
// nothing. An exception thrown by a handler of Click is swallowed, so setting a check
// mark from code always completes.
//
// Keyboard: its access key (the character after "&" in the caption) moves the focus to
// it and, once it has the focus, inverts the check mark; the space bar inverts it while
// it has the focus.
class TZuCheckBox : public QCheckBox {
  Q_OBJECT
 public:
  explicit TZuCheckBox(QWidget* parent = nullptr);
  explicit TZuCheckBox(const QString& text, QWidget* parent = nullptr);

  void SetChecked(bool on);

 Q_SIGNALS:
  void Click();

 protected:
  bool event(QEvent* event) override;

 private:
  void FireClick();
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

// What a number edit holds.
enum class TNumberKind {
  // A whole count (bytes, kilobytes) shown with thousands separators; any other
  // character typed is dropped.
  kBytes,
  // A percentage from 0 to 100, decimals allowed, written in the user's locale.
  kPercent,
};

// A right-aligned edit for one number of the settings pages. It remembers its value
// when it receives the focus and checks its text when it loses it: a text that reads as
// a number in range is written back in its canonical form, anything else brings back
// the remembered value. So an invalid number never reaches the settings. A context menu
// or another window taking the focus for a moment neither checks nor remembers.
//
// Byte edits read their text with ParseSize (digits only) and accept low..high; the
// default range is 0 up to the largest 32-bit value, the range the settings keep byte
// values in. When the text cannot be read on receiving the focus, the focus default is
// remembered. Percent edits accept 0 to 100.
class TNumberEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit TNumberEdit(TNumberKind kind, QWidget* parent = nullptr);

  TNumberKind Kind() const { return kind_; }

  // Byte edits: the accepted range (inclusive) and the value remembered on receiving
  // the focus when the text holds no number.
  void SetRange(int64_t low, int64_t high);
  int64_t Low() const { return low_; }
  int64_t High() const { return high_; }
  void SetFocusDefault(int64_t value) { focus_default_ = value; }
  int64_t FocusDefault() const { return focus_default_; }

  // Byte edits: the text read with ParseSize (focus default when unreadable), and the
  // value written with thousands separators.
  int64_t Bytes() const;
  void SetBytes(int64_t value);

  // Percent edits: the text read as a decimal number in the user's locale (ok false and
  // 0 when it is not one), and the value written as its shortest decimal text.
  double Percent(bool* ok = nullptr) const;
  void SetPercent(double value);

  // Checks the text as on losing the focus: keeps it in canonical form when it is
  // valid, otherwise writes back the value remembered on receiving the focus.
  void CheckText();

 Q_SIGNALS:
  // The edit receives the focus. Fired before the value is remembered, so a handler
  // may still change what the edit holds.
  void Entered();

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void Remember();

  TNumberKind kind_;
  int64_t low_ = 0;
  int64_t high_ = INT32_MAX;
  int64_t focus_default_ = 0;
  // Bytes: the value itself; percent: thousandths of a percent.
  int64_t remembered_ = 0;
  // Between receiving the focus and really leaving: a menu or another window taking
  // the focus for a moment does not end a visit.
  bool visiting_ = false;
};

}  // namespace twinbane
