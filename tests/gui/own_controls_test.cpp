/*
 * Drives the check box, the spaced number edit and the byte and percent edits with key presses and
 * focus changes. Most edit tests run the same way: a starting text is set, FocusHost shows the
 * control in an active window, and TypeInto enters the edit, types and leaves it, which is when
 * the text is accepted, rewritten or reverted. Expected texts depend on the default locale that
 * the fixture sets; a test that needs another locale switches it before creating the control.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <QApplication>
#include <QLocale>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <stdexcept>

#include "app/ui/own_controls.h"
#include "gui/gui_app.h"

namespace twinbane {
namespace {

// Every test starts in the C locale (point, comma separator) and leaves the default
// locale as it found it.
class OwnControls : public ::testing::Test {
 protected:
  void SetUp() override {
    GuiApp();
    // Copies the current default locale, so it has to run before setDefault replaces it.
    saved_locale_ = QLocale();
    QLocale::setDefault(QLocale::c());
  }
  void TearDown() override { QLocale::setDefault(saved_locale_); }

 private:
  QLocale saved_locale_;
};

// A shown, active window with the control under test and a second edit to move the
// focus to, so focus changes are the real ones of the widget system.
class FocusHost {
 public:
  // The layout makes window_ the parent of the control, and window_ deletes its children, so the
  // control must come from new and must not be deleted by the test.
  explicit FocusHost(QWidget* control) {
    auto* layout = new QVBoxLayout(&window_);
    layout->addWidget(control);
    other_ = new QLineEdit(&window_);
    layout->addWidget(other_);
    window_.show();
    QApplication::setActiveWindow(&window_);
    // The result is stored because an ASSERT cannot be used in a constructor. Tests check Active()
    // before they send keys, since without an active window the focus steps would mean nothing.
    active_ = QTest::qWaitForWindowActive(&window_, 5000);
  }
  bool Active() const { return active_; }
  QWidget& Window() { return window_; }

  // Gives the edit the focus, replaces its text as a user would, and leaves it.
  void TypeInto(QLineEdit* edit, const QString& text) {
    // The edit takes the value to fall back to when it receives the focus, so entering comes
    // before typing. Selecting everything lets the first key replace the old text; with an empty
    // text no key is pressed and the selected text stays.
    edit->setFocus(Qt::MouseFocusReason);
    edit->selectAll();
    QTest::keyClicks(edit, text);
    other_->setFocus(Qt::TabFocusReason);
  }

 private:
  QWidget window_;
  QLineEdit* other_ = nullptr;
  bool active_ = false;
};

// The signal follows a change of state, not the call that asked for it: Qt's own setChecked and a
// click count as much as SetChecked, while setting the state already held stays silent.
TEST_F(OwnControls, CheckBoxFiresOnEveryChangeOnly) {
  TZuCheckBox box(QStringLiteral("Same name"));
  QSignalSpy clicks(&box, &TZuCheckBox::Click);
  box.SetChecked(false);
  EXPECT_EQ(clicks.count(), 0);
  box.SetChecked(true);
  EXPECT_EQ(clicks.count(), 1);
  box.SetChecked(true);
  EXPECT_EQ(clicks.count(), 1);
  box.setChecked(false);
  EXPECT_EQ(clicks.count(), 2);
  box.click();  // as a mouse click does
  EXPECT_EQ(clicks.count(), 3);
  EXPECT_TRUE(box.isChecked());
}

// An exception must not travel out through Qt's signal delivery, so the box has to stop it. The
// new state stands although the handler failed, and the handler is still called for the next
// change.
TEST_F(OwnControls, CheckBoxSwallowsAFailingHandler) {
  TZuCheckBox box;
  int calls = 0;
  QObject::connect(&box, &TZuCheckBox::Click, [&calls] {
    ++calls;
    throw std::runtime_error("handler failed");
  });
  EXPECT_NO_THROW(box.SetChecked(true));
  EXPECT_TRUE(box.isChecked());
  EXPECT_NO_THROW(box.click());
  EXPECT_FALSE(box.isChecked());
  EXPECT_EQ(calls, 2);
}

TEST_F(OwnControls, AccessKeyFocusesAndInvertsAtOnce) {
  auto* box = new TZuCheckBox(QStringLiteral("Same &content"));
  FocusHost host(box);
  ASSERT_TRUE(host.Active());
  QSignalSpy clicks(box, &TZuCheckBox::Click);
  // The key goes to the window, not to the box, so that it arrives through the shortcut made from
  // the "&c" in the caption.
  QTest::keyClick(&host.Window(), Qt::Key_C, Qt::AltModifier);
  EXPECT_TRUE(box->hasFocus());
  EXPECT_TRUE(box->isChecked());
  EXPECT_EQ(clicks.count(), 1);
  QTest::keyClick(&host.Window(), Qt::Key_C, Qt::AltModifier);
  EXPECT_FALSE(box->isChecked());
  EXPECT_EQ(clicks.count(), 2);
}

TEST_F(OwnControls, ASharedAccessKeyOnlyMovesTheFocus) {
  // Two boxes with one access key: each press goes to the next, none is inverted, so
  // the user can reach both and choose with the space bar.
  auto* panel = new QWidget;
  auto* first = new TZuCheckBox(QStringLiteral("&Cat"), panel);
  auto* second = new TZuCheckBox(QStringLiteral("&Cow"), panel);
  auto* layout = new QVBoxLayout(panel);
  layout->addWidget(first);
  layout->addWidget(second);
  FocusHost host(panel);
  ASSERT_TRUE(host.Active());
  QTest::keyClick(&host.Window(), Qt::Key_C, Qt::AltModifier);
  EXPECT_TRUE(first->hasFocus() || second->hasFocus());
  // Which box is reached first is left open; what counts is that the second press lands on a
  // different one.
  QWidget* reached = QApplication::focusWidget();
  QTest::keyClick(&host.Window(), Qt::Key_C, Qt::AltModifier);
  EXPECT_NE(QApplication::focusWidget(), reached);
  EXPECT_FALSE(first->isChecked());
  EXPECT_FALSE(second->isChecked());
}

TEST_F(OwnControls, AccessKeyOfADisabledBoxDoesNothing) {
  auto* box = new TZuCheckBox(QStringLiteral("Same &content"));
  box->setEnabled(false);
  FocusHost host(box);
  ASSERT_TRUE(host.Active());
  QTest::keyClick(&host.Window(), Qt::Key_C, Qt::AltModifier);
  EXPECT_FALSE(box->isChecked());
}

TEST_F(OwnControls, SpaceInvertsTheFocusedBox) {
  auto* box = new TZuCheckBox(QStringLiteral("Same size"));
  FocusHost host(box);
  ASSERT_TRUE(host.Active());
  QSignalSpy clicks(box, &TZuCheckBox::Click);
  box->setFocus(Qt::TabFocusReason);
  QTest::keyClick(box, Qt::Key_Space);
  EXPECT_TRUE(box->isChecked());
  EXPECT_EQ(clicks.count(), 1);
}

TEST_F(OwnControls, SpacedEditWritesTheCanonicalFormOnLeaving) {
  auto* edit = new TZuSpacedEdit;
  FocusHost host(edit);
  ASSERT_TRUE(host.Active());
  host.TypeInto(edit, QStringLiteral("1234567"));
  EXPECT_EQ(edit->text(), QStringLiteral("1,234,567"));
  EXPECT_EQ(edit->SpacedValue(), 1234567);
  // A text without a number is replaced by the default value, which is -1 until
  // SetDefaultSpacedValue changes it.
  host.TypeInto(edit, QStringLiteral("none"));
  EXPECT_EQ(edit->text(), QStringLiteral("-1"));
  edit->SetDefaultSpacedValue(7);
  // The edit does not have the focus here, so nothing rewrites "x"; SpacedValue itself falls back
  // to the default.
  edit->setText(QStringLiteral("x"));
  EXPECT_EQ(edit->SpacedValue(), 7);
  edit->SetSpacedValue(5000000000LL);  // the full 64 bits
  EXPECT_EQ(edit->SpacedValue(), 5000000000LL);
}

// The byte edits of the settings pages, each with its range and focus default.
struct TByteCase {
  const char* name;
  // Both limits are allowed values: with 1 to 1024, typing 1 or 1024 is accepted while 0 and 2000
  // are refused. focus_default is what a refused text reverts to when the text before the visit
  // held no number, as with "x" before and "y" typed, which ends as "0".
  int64_t low, high, focus_default;
  const char* before;  // the text when the edit receives the focus
  const char* typed;
  const char* after;  // in the C locale
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TByteCase; without it a failure would print the raw bytes of the struct.
void PrintTo(const TByteCase& c, std::ostream* os) { *os << c.name; }

class ByteEdits : public OwnControls, public ::testing::WithParamInterface<TByteCase> {};

// Range, default and starting text are set before the edit gets the focus, because entering fixes
// the fallback. "12abc34" loses its letters, 1234 is in range, and the edit shows "1,234". For the
// append rows, 2000 exceeds 1024, so "50" comes back.
TEST_P(ByteEdits, AcceptOrRevertOnLeaving) {
  const TByteCase& c = GetParam();
  auto* edit = new TNumberEdit(TNumberKind::kBytes);
  edit->SetRange(c.low, c.high);
  edit->SetFocusDefault(c.focus_default);
  edit->setText(QString::fromLatin1(c.before));
  FocusHost host(edit);
  ASSERT_TRUE(host.Active());
  host.TypeInto(edit, QString::fromLatin1(c.typed));
  EXPECT_EQ(edit->text(), QString::fromLatin1(c.after));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ByteEdits,
    ::testing::Values(
        // edtMore, edtLess, edtDiffer, edtViewerMaxSize: 0 or more
        TByteCase{"Digits", 0, INT32_MAX, 0, "5", "12abc34", "1,234"},
        TByteCase{"LettersOnly", 0, INT32_MAX, 0, "5,000", "abc", "5,000"},
        TByteCase{"Empty", 0, INT32_MAX, 0, "5,000", "", "5,000"},
        TByteCase{"MinusIsDropped", 0, INT32_MAX, 0, "5", "-7", "7"},
        TByteCase{"Zero", 0, INT32_MAX, 0, "5", "0", "0"},
        TByteCase{"LargestKept", 0, INT32_MAX, 0, "5", "2147483647", "2,147,483,647"},
        // Too large for the settings: refused, not wrapped into a small number.
        TByteCase{"TooLarge", 0, INT32_MAX, 0, "5", "5000000000", "5"},
        TByteCase{"Overflow", 0, INT32_MAX, 0, "5", "99999999999999999999", "5"},
        TByteCase{"UnreadableBeforeRemembersDefault", 0, INT32_MAX, 0, "x", "y", "0"},
        // edtAppend: kilobytes, 1 to 1024, 100 when unreadable on entering
        TByteCase{"AppendZero", 1, 1024, 100, "50", "0", "50"},
        TByteCase{"AppendTooLarge", 1, 1024, 100, "50", "2000", "50"},
        TByteCase{"AppendLargest", 1, 1024, 100, "50", "1024", "1,024"},
        TByteCase{"AppendSmallest", 1, 1024, 100, "50", "1", "1"},
        TByteCase{"AppendUnreadableBefore", 1, 1024, 100, "", "0", "100"}),
    [](const ::testing::TestParamInfo<TByteCase>& info) { return std::string(info.param.name); });

TEST_F(OwnControls, ByteEditGroupsWithTheLocaleSeparator) {
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  const QChar separator = QLocale().groupSeparator();
  // The separator is taken from the locale and only required to be some kind of space, since it
  // need not be the plain space character.
  ASSERT_TRUE(separator.isSpace()) << separator.unicode();  // a blank
  auto* edit = new TNumberEdit(TNumberKind::kBytes);
  FocusHost host(edit);
  ASSERT_TRUE(host.Active());
  host.TypeInto(edit, QStringLiteral("12abc34"));
  EXPECT_EQ(edit->text(), QStringLiteral("1") + separator + QStringLiteral("234"));
  EXPECT_EQ(edit->Bytes(), 1234);
}

TEST_F(OwnControls, EnteredFiresBeforeTheValueIsRemembered) {
  // A handler of Entered may still change the text; that text is the one kept.
  auto* edit = new TNumberEdit(TNumberKind::kBytes);
  edit->setText(QStringLiteral("5"));
  QObject::connect(edit, &TNumberEdit::Entered, [edit] { edit->setText(QStringLiteral("9")); });
  FocusHost host(edit);
  ASSERT_TRUE(host.Active());
  // "letters" holds no digit, so the edit reverts. It goes back to the 9 set by the handler and
  // not to the 5 from before, which shows that Entered fires first.
  host.TypeInto(edit, QStringLiteral("letters"));
  EXPECT_EQ(edit->text(), QStringLiteral("9"));
}

struct TPercentCase {
  const char* name;
  const char* typed;
  const char* after;  // "99.5" was in the edit before
};

void PrintTo(const TPercentCase& c, std::ostream* os) { *os << c.name; }

class PercentEdit : public OwnControls, public ::testing::WithParamInterface<TPercentCase> {};

// Unlike a byte edit, a percent edit refuses a text that mixes digits and letters: "12abc" gives
// back "87.25". Accepted values run from 0 to 100 inclusive and are rewritten in short form, so
// "50.500" becomes "50.5" and "-0" becomes "0".
TEST_P(PercentEdit, AcceptOrRevertOnLeaving) {
  const TPercentCase& c = GetParam();
  auto* edit = new TNumberEdit(TNumberKind::kPercent);
  edit->setText(QStringLiteral("87.25"));
  FocusHost host(edit);
  ASSERT_TRUE(host.Active());
  host.TypeInto(edit, QString::fromLatin1(c.typed));
  EXPECT_EQ(edit->text(), QString::fromLatin1(c.after));
}

INSTANTIATE_TEST_SUITE_P(
    Table, PercentEdit,
    ::testing::Values(TPercentCase{"Decimal", "99.5", "99.5"}, TPercentCase{"Whole", "100", "100"},
                      TPercentCase{"Zero", "0", "0"}, TPercentCase{"NegativeZero", "-0", "0"},
                      TPercentCase{"TrailingZeros", "50.500", "50.5"},
                      TPercentCase{"Blanks", " 42 ", "42"},
                      TPercentCase{"AboveHundred", "150", "87.25"},
                      TPercentCase{"JustAboveHundred", "100.001", "87.25"},
                      TPercentCase{"Negative", "-1", "87.25"},
                      TPercentCase{"Letters", "abc", "87.25"}, TPercentCase{"Empty", "", "87.25"},
                      TPercentCase{"NotANumber", "nan", "87.25"},
                      TPercentCase{"Infinite", "inf", "87.25"},
                      TPercentCase{"DigitsAndLetters", "12abc", "87.25"}),
    [](const ::testing::TestParamInfo<TPercentCase>& info) {
      // The name becomes part of the test's name, so it must be unique within the table and use
      // only letters, digits and underscores.
      return std::string(info.param.name);
    });

TEST_F(OwnControls, PercentEditRemembersThousandths) {
  auto* edit = new TNumberEdit(TNumberKind::kPercent);
  edit->setText(QStringLiteral("12.34567"));
  FocusHost host(edit);
  ASSERT_TRUE(host.Active());
  // 200 is above 100 and is refused. The text that comes back is the earlier value rounded to
  // three decimals, not the original "12.34567".
  host.TypeInto(edit, QStringLiteral("200"));
  EXPECT_EQ(edit->text(), QStringLiteral("12.346"));
}

TEST_F(OwnControls, PercentEditReadsTheLocaleDecimalSeparator) {
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  ASSERT_EQ(QLocale().decimalPoint(), QLatin1Char(','));
  auto* edit = new TNumberEdit(TNumberKind::kPercent);
  // A new percent edit starts at 100 without being given a value.
  EXPECT_EQ(edit->text(), QStringLiteral("100"));
  FocusHost host(edit);
  ASSERT_TRUE(host.Active());
  host.TypeInto(edit, QStringLiteral("99,5"));
  EXPECT_EQ(edit->text(), QStringLiteral("99,5"));
  EXPECT_DOUBLE_EQ(edit->Percent(), 99.5);
}

TEST_F(OwnControls, AContextMenuVisitKeepsTheTypedText) {
  // The focus leaves for the menu and comes back: nothing is checked or remembered.
  auto* edit = new TNumberEdit(TNumberKind::kBytes);
  edit->setText(QStringLiteral("5"));
  FocusHost host(edit);
  ASSERT_TRUE(host.Active());
  edit->setFocus(Qt::TabFocusReason);
  edit->setText(QStringLiteral("abc"));
  QFocusEvent out(QEvent::FocusOut, Qt::PopupFocusReason);
  QApplication::sendEvent(edit, &out);
  EXPECT_EQ(edit->text(), QStringLiteral("abc"));
  QFocusEvent in(QEvent::FocusIn, Qt::PopupFocusReason);
  QApplication::sendEvent(edit, &in);
  // Runs the check that leaving would run. "abc" has no digits, and getting 5 back shows that the
  // returning focus did not replace the remembered value.
  edit->CheckText();
  EXPECT_EQ(edit->text(), QStringLiteral("5"));
}

TEST_F(OwnControls, AnotherWindowTakingTheFocusKeepsTheVisit) {
  // Switching to another window and back leaves the half-typed text alone, and the
  // value to fall back to is still the one from before the visit.
  auto* edit = new TNumberEdit(TNumberKind::kBytes);
  edit->setText(QStringLiteral("5"));
  FocusHost host(edit);
  ASSERT_TRUE(host.Active());
  edit->setFocus(Qt::TabFocusReason);
  edit->selectAll();
  QTest::keyClicks(edit, QStringLiteral("abc"));
  QWidget other_window;
  other_window.show();
  QApplication::setActiveWindow(&other_window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other_window, 5000));
  EXPECT_EQ(edit->text(), QStringLiteral("abc"));
  QApplication::setActiveWindow(&host.Window());
  ASSERT_TRUE(QTest::qWaitForWindowActive(&host.Window(), 5000));
  // clearFocus does nothing on a widget without the focus, so the last check would prove nothing
  // if the edit had not got it back.
  ASSERT_TRUE(edit->hasFocus());
  edit->clearFocus();
  EXPECT_EQ(edit->text(), QStringLiteral("5"));
}

}  // namespace
}  // namespace twinbane
