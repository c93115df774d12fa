/*
 * Runs the message box, the rename dialog and the folder dialog through their modal loops and
 * checks results, keys, layout, icons, sounds and texts from inside. Showing a dialog blocks the
 * test, so WhileOpen must be called first: it queues an action on a timer, and the dialog's own
 * event loop then runs it. RunBox joins the two steps for direct calls of the box, while the host
 * tests write them out. An action has to end its dialog, or the guard timer does. The fixture's
 * box serves several calls in one test, which also shows whether state of one call leaks into the
 * next.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "app/ui/language_mapping.h"
#include "app/ui/message_box_dialog.h"
#include "app/ui/rename_dialog.h"
#include "gui/gui_app.h"
#include "i18n/language_files.h"
#include "i18n/string_table.h"
#include "platform/dirs.h"

namespace twinbane {
namespace {

// Applied separately to three waits: for the dialog to show, for it to become active, and for the
// guard that closes it, which counts from the call of WhileOpen.
constexpr int kTimeLimitMs = 5000;
// Outside the button results 1 to 14 and the 0 that tests pass to done(), so a comparison with an
// expected result fails when the guard ended the dialog.
constexpr int kResultOfGuard = -100;

// The arguments of one ShowMessageBox call. The defaults give a plain OK box with no focus or
// cancel button named, so a test sets only what it is about.
struct TCall {
  QString text = QStringLiteral("Message");
  QString caption = QStringLiteral("Caption");
  int32_t flags = mb::kOk;
  int32_t focus = 0;
  int32_t cancel = 0;
  QString button1 = QStringLiteral("1");
  QString button2 = QStringLiteral("2");
  QString button3 = QStringLiteral("3");
};

// Waits (with a time limit) until the modal widget of the given type is shown and
// active, and returns it.
template <typename T>
T* WaitForModal() {
  // Filled by the polling lambda below, hence captured by reference. A modal widget of another
  // type casts to null, and the wait goes on.
  T* found = nullptr;
  const bool shown = QTest::qWaitFor(
      [&] {
        found = qobject_cast<T*>(QApplication::activeModalWidget());
        return found && found->isVisible();
      },
      kTimeLimitMs);
  // Null tells WhileOpen to skip the action; the dialog then stays open until the guard closes it.
  if (!shown) return nullptr;
  // The offscreen platform has no window manager to activate a window, and it keeps a
  // hidden window as its focus window, so a dialog shown again is not made active.
  found->activateWindow();
  if (!QTest::qWaitForWindowActive(found, kTimeLimitMs)) return nullptr;
  // Fallback for the case described above: the window is shown but was not made active, and
  // without activation its focus widget would not count as focused.
  if (!found->isActiveWindow()) QApplication::setActiveWindow(found);
  return found->isActiveWindow() ? found : nullptr;
}

// Runs code while the next modal dialog is open. A dialog still open when the time
// limit ends is closed with kResultOfGuard, so a test fails instead of hanging.
template <typename T>
void WhileOpen(std::function<void(T&)> action, bool* acted) {
  // Dialogs are reused: a guard belongs to its own call only.
  static int calls = 0;
  // The counter is static in a template, so there is one for each dialog type. A guard acts only
  // while its call is the latest: once a third call has set the counter to 3, the guard holding 2
  // does nothing, even if its time ends while the third dialog is open.
  const int call = ++calls;
  QTimer::singleShot(kTimeLimitMs, [call] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    // Goes through QDialog because T may be a class such as QFileDialog, whose own done() is
    // protected. The virtual call still reaches the override.
    if (call == calls && dialog) dialog->done(kResultOfGuard);
  });
  // A zero timer fires only when an event loop runs, which is the loop of the dialog the caller
  // opens next. By then WhileOpen has returned, so the action is captured by value; acted is a
  // bare pointer, and its target must live until the dialog has closed.
  QTimer::singleShot(0, [action, acted] {
    T* dialog = WaitForModal<T>();
    if (!dialog) return;
    *acted = true;
    action(*dialog);
  });
}

// One call of the box, with action run while it shows.
int RunBox(TfrmMessageBox& box, const TCall& call, std::function<void(TfrmMessageBox&)> action) {
  // Set just before the action starts, so it tells a box that never became active from one whose
  // action ran and failed a check.
  bool acted = false;
  WhileOpen<TfrmMessageBox>(std::move(action), &acted);
  // Blocks until the box closes. The action must be queued before this, since nothing after this
  // line runs while the box is open.
  const int result = box.ShowMessageBox(call.text, call.caption, call.flags, call.focus,
                                        call.cancel, call.button1, call.button2, call.button3);
  EXPECT_TRUE(acted) << "the box never showed";
  return result;
}

// A key pressed where the keyboard focus is, as the user presses it.
void Press(TfrmMessageBox& box, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  // Sending the key to the focus widget lets Enter and Space reach the focused button. Without a
  // focus widget in this box, for example when the focus is in another window, the box itself gets
  // the key.
  QWidget* target = QApplication::focusWidget();
  if (!target || target->window() != &box) target = &box;
  QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
}

// The box with a recorder in place of the sound device.
struct TBoxFixture : ::testing::Test {
  TBoxFixture() {
    box.SetSoundPlayer([this](const QString& path) { sounds << path; });
  }
  // Members are initialised in the order of declaration, and a QWidget needs an existing
  // QApplication, so this one must stay ahead of the box.
  QApplication& app = GuiApp();
  TfrmMessageBox box;
  // Paths in the order they were to be played. They add up over the calls of a test unless it
  // clears the list.
  QStringList sounds;
};

using MessageBox = TBoxFixture;

// One row ties the flag that shows a button to the result it must return and to its object name.
// The results are plain numbers, so a changed result constant fails the test.
struct TButtonCase {
  int32_t id;
  int result;
  const char* name;
};

TEST_F(MessageBox, EveryButtonEndsTheBoxWithItsResult) {
  const TButtonCase cases[] = {
      {mb::kOk, 1, "btnOk"},
      {mb::kCancel, 2, "btnCancel"},
      {mb::kAbort, 3, "btnAbort"},
      {mb::kRetry, 4, "btnRetry"},
      {mb::kIgnore, 5, "btnIgnore"},
      {mb::kYes, 6, "btnYes"},
      {mb::kNo, 7, "btnNo"},
      {mb::kHelp, 8, "btnHelp"},
      {mb::kAll, 9, "btnAll"},
      {mb::kNoToAll, 10, "btnNoToAll"},
      {mb::kYesToAll, 11, "btnYesToAll"},
      {mb::kButton1, 12, "btnButton1"},
      {mb::kButton2, 13, "btnButton2"},
      {mb::kButton3, 14, "btnButton3"},
  };
  // Every button shows at once, so each click must reach the button it names.
  int32_t all = 0;
  // Combines the 14 ids by OR into one flags value, which is then used for each of the 14 calls.
  for (const TButtonCase& c : cases) all |= c.id;
  for (const TButtonCase& c : cases) {
    TCall call;
    call.flags = all;
    const int result = RunBox(box, call, [&](TfrmMessageBox& b) {
      auto* button = b.findChild<QPushButton*>(QString::fromLatin1(c.name));
      // A failed ASSERT returns from the lambda only, not from the test. The box then stays open
      // until the guard ends it.
      ASSERT_NE(button, nullptr) << c.name;
      ASSERT_TRUE(button->isVisible()) << c.name;
      QTest::mouseClick(button, Qt::LeftButton);
    });
    EXPECT_EQ(result, c.result) << c.name;
  }
}

TEST_F(MessageBox, ShowsOnlyTheButtonsOfTheFlagsInTheirOrder) {
  TCall call;
  // A bit mask carries no order: Cancel is written first here, yet is expected last in the row.
  call.flags = mb::kCancel | mb::kNo | mb::kYes | mb::kButton1 | mb::kButton2 | mb::kIconWarning;
  RunBox(box, call, [](TfrmMessageBox& b) {
    std::vector<QPushButton*> shown;
    // The box owns buttons that the flags leave hidden too, so visibility has to be checked.
    for (QPushButton* button : b.findChildren<QPushButton*>()) {
      if (button->isVisible()) shown.push_back(button);
    }
    // findChildren follows the object tree, which says nothing about positions. Sorting by x gives
    // the order the user sees from left to right.
    std::sort(shown.begin(), shown.end(),
              [](QPushButton* l, QPushButton* r) { return l->x() < r->x(); });
    QStringList names;
    for (QPushButton* button : shown) names << button->objectName();
    EXPECT_EQ(names, (QStringList{QStringLiteral("btnYes"), QStringLiteral("btnNo"),
                                  QStringLiteral("btnButton1"), QStringLiteral("btnButton2"),
                                  QStringLiteral("btnCancel")}));
    b.done(0);
  });
}

// One Escape press: the call's flags, focus and cancel arguments, the modifiers held, and the
// expected result.
struct TEscapeCase {
  const char* what;
  int32_t flags;
  int32_t focus;
  int32_t cancel;
  Qt::KeyboardModifiers modifiers;
  int result;  // 0: Escape leaves the box open
};

// Naming a button as cancel makes it eligible but does not put it first: a named Help wins over
// OK, while a named Button 1 comes after it. With flags 96 (Yes and No) and No named, Escape gives
// 7. With Yes alone nothing is eligible and the box stays open, as it does when Shift, Ctrl or Alt
// is held.
TEST_F(MessageBox, EscapePressesTheFirstCancelButtonByPrecedence) {
  const TEscapeCase cases[] = {
      {"OK is a cancel button", 1025, 0, 0, Qt::NoModifier, 1},
      {"No named as cancel", 96, 64, 64, Qt::NoModifier, 7},
      {"Cancel before No", 610, 64, 0, Qt::NoModifier, 2},
      {"Abort before OK", mb::kOk | mb::kAbort, 0, 0, Qt::NoModifier, 3},
      {"No to all before No", mb::kNo | mb::kNoToAll, 0, 0, Qt::NoModifier, 10},
      {"named Retry before Cancel", mb::kRetry | mb::kCancel, 0, mb::kRetry, Qt::NoModifier, 4},
      {"named Help first of all", mb::kOk | mb::kHelp, 0, mb::kHelp, Qt::NoModifier, 8},
      {"named Button 1 after OK", mb::kOk | mb::kButton1, 0, mb::kButton1, Qt::NoModifier, 1},
      {"a hidden named button is not pressed", mb::kYes, 0, mb::kNo, Qt::NoModifier, 0},
      {"Yes alone is no cancel button", mb::kYes, 0, 0, Qt::NoModifier, 0},
      {"Shift+Escape", 1025, 0, 0, Qt::ShiftModifier, 0},
      {"Ctrl+Escape", 1025, 0, 0, Qt::ControlModifier, 0},
      {"Alt+Escape", 1025, 0, 0, Qt::AltModifier, 0},
  };
  for (const TEscapeCase& c : cases) {
    TCall call;
    call.flags = c.flags;
    call.focus = c.focus;
    call.cancel = c.cancel;
    bool stayed_open = false;
    const int result = RunBox(box, call, [&](TfrmMessageBox& b) {
      Press(b, Qt::Key_Escape, c.modifiers);
      // keyClick delivers the key before it returns, so a box still visible here ignored Escape.
      // It must be closed by hand, or the test would wait for the guard.
      if (b.isVisible()) {
        stayed_open = true;
        b.done(0);
      }
    });
    // The 0 from done(0) cannot prove that the box stayed open, so a separate flag records it.
    if (c.result == 0) {
      EXPECT_TRUE(stayed_open) << c.what;
    } else {
      EXPECT_FALSE(stayed_open) << c.what;
      EXPECT_EQ(result, c.result) << c.what;
    }
  }
}

// Closing is not the same as Escape: with flags 1025 Escape presses OK and gives 1, while close()
// gives the cancel result even though no Cancel button shows.
TEST_F(MessageBox, ClosingTheWindowReturnsCancel) {
  // Without a cancel button, and without any button at all: only closing ends these.
  for (int32_t flags : {int32_t{mb::kYes}, int32_t{mb::kIconWarning}, int32_t{1025}}) {
    TCall call;
    call.flags = flags;
    EXPECT_EQ(RunBox(box, call, [](TfrmMessageBox& b) { b.close(); }), mr::kCancel) << flags;
  }
}

// Covers Return, the keypad's Enter and Space. With flags 610 and the focus on Cancel, Space must
// press Cancel although Yes and No show as well.
TEST_F(MessageBox, FocusButtonTakesEnterAndSpace) {
  struct {
    int32_t flags;
    int32_t focus;
    int key;
    int result;
  } cases[] = {
      {96, mb::kNo, Qt::Key_Return, mr::kNo},
      {96, mb::kYes, Qt::Key_Return, mr::kYes},
      {610, mb::kNo, Qt::Key_Enter, mr::kNo},
      {610, mb::kCancel, Qt::Key_Space, mr::kCancel},
      {98912, mb::kButton1, Qt::Key_Return, mr::kButton1},
  };
  for (const auto& c : cases) {
    TCall call;
    call.flags = c.flags;
    call.focus = c.focus;
    const int result = RunBox(box, call, [&](TfrmMessageBox& b) {
      // Checked before the key is sent, so a failure tells a misplaced focus from a key that did
      // not press the button.
      EXPECT_TRUE(b.Button(c.focus)->hasFocus()) << c.flags << " " << c.focus;
      Press(b, c.key);
    });
    EXPECT_EQ(result, c.result) << c.flags << " " << c.focus;
  }
}

TEST_F(MessageBox, FocusRequestForAHiddenButtonIsIgnored) {
  // An earlier call focused No; this one asks for Cancel, which does not show. The
  // focus then goes where the toolkit puts it, the first shown button, not to the No
  // of the earlier call.
  TCall first;
  first.flags = 96;
  first.focus = mb::kNo;
  RunBox(box, first, [](TfrmMessageBox& b) { b.done(0); });
  TCall call;
  call.flags = 96;
  call.focus = mb::kCancel;
  const int result = RunBox(box, call, [](TfrmMessageBox& b) {
    EXPECT_FALSE(b.Button(mb::kCancel)->isVisible());
    EXPECT_TRUE(b.Button(mb::kYes)->hasFocus());
    Press(b, Qt::Key_Return);
  });
  EXPECT_EQ(result, mr::kYes);
}

// A button is as wide as its caption plus Px(34), but at least Px(72). The long first caption
// exceeds the minimum; "A" and "&B" stay below it and get exactly Px(72).
TEST_F(MessageBox, FreeButtonsTakeTheCallersCaptionsAndWidths) {
  TCall call;
  call.flags = mb::kButton1 | mb::kButton2 | mb::kButton3;
  call.button1 = QStringLiteral("Rename and keep both files in the same folder...");
  call.button2 = QStringLiteral("A");
  call.button3 = QStringLiteral("&B");
  RunBox(box, call, [&](TfrmMessageBox& b) {
    const QFontMetrics metrics(b.font());
    EXPECT_EQ(b.Button(mb::kButton1)->text(), call.button1);
    EXPECT_EQ(b.Button(mb::kButton1)->width(), metrics.horizontalAdvance(call.button1) + b.Px(34));
    EXPECT_GT(b.Button(mb::kButton1)->width(), b.Px(72));
    EXPECT_EQ(b.Button(mb::kButton2)->width(), b.Px(72));
    EXPECT_EQ(b.Button(mb::kButton3)->width(), b.Px(72));
    b.done(0);
  });
  // The next call starts afresh: the captions passed now, "1" by default.
  TCall plain;
  plain.flags = mb::kButton1;
  RunBox(box, plain, [](TfrmMessageBox& b) {
    EXPECT_EQ(b.Button(mb::kButton1)->text(), QStringLiteral("1"));
    EXPECT_EQ(b.Button(mb::kButton1)->width(), b.Px(72));
    b.done(0);
  });
}

TEST_F(MessageBox, FixedCaptionsSetByALanguageStayAndSizeTheirButtons) {
  const QString long_yes = QStringLiteral("Yes, overwrite every file of the list");
  // Set on the button itself, before the call, as a language does. ShowMessageBox replaces the
  // captions of the three free buttons only, so this one has to survive and still decide the
  // width.
  box.Button(mb::kYes)->setText(long_yes);
  TCall call;
  call.flags = 96;
  RunBox(box, call, [&](TfrmMessageBox& b) {
    EXPECT_EQ(b.Button(mb::kYes)->text(), long_yes);
    EXPECT_EQ(b.Button(mb::kYes)->width(),
              QFontMetrics(b.font()).horizontalAdvance(long_yes) + b.Px(34));
    b.done(0);
  });
}

// The horizontal room left and right of the shown buttons.
struct TRowRoom {
  int left;
  int right;
};
// QRect::right() is left + width - 1, so 1 is added to get the outer edge. A button at x 10 with
// width 72 has right() 81 and ends at 82; in a box 90 wide that leaves 8 on the right.
TRowRoom RowRoom(TfrmMessageBox& b) {
  int left = b.width();
  int right = 0;
  for (QPushButton* button : b.findChildren<QPushButton*>()) {
    if (!button->isVisible()) continue;
    left = std::min(left, button->geometry().left());
    right = std::max(right, button->geometry().right() + 1);
  }
  return {left, b.width() - right};
}

// The text is short, so here the row of buttons decides the width, with Px(8) of room at both ends
// and a further Px(1) on the left.
TEST_F(MessageBox, ManyButtonsMakeTheBoxExactlyAsWideAsTheRow) {
  TCall call;
  call.text = QStringLiteral("Short.");
  call.flags = mb::kOk | mb::kYes | mb::kNo | mb::kAll | mb::kYesToAll | mb::kNoToAll |
               mb::kCancel | mb::kIconWarning;
  RunBox(box, call, [](TfrmMessageBox& b) {
    const TRowRoom room = RowRoom(b);
    EXPECT_EQ(room.left, b.Px(1) + b.Px(8));
    EXPECT_EQ(room.right, b.Px(8));
    // The text uses the room the buttons make: a short line needs no wrapping.
    EXPECT_EQ(b.ShownLines(), QStringList{QStringLiteral("Short.")});
    b.done(0);
  });
}

TEST_F(MessageBox, WidthGrowsWithTheTextUpToTheLimitAndTheRowIsCentred) {
  const QString word = QStringLiteral("duplicate ");
  int previous_width = 0;
  for (int words : {1, 20, 200}) {
    TCall call;
    call.text = word.repeated(words).trimmed();
    RunBox(box, call, [&](TfrmMessageBox& b) {
      EXPECT_GE(b.width(), previous_width) << words;
      previous_width = b.width();
      // The text may take up to Px(450), and Px(104) is the fixed room around it.
      EXPECT_LE(b.width(), b.Px(450) + b.Px(104)) << words;
      const TRowRoom room = RowRoom(b);
      // The extra Px(1) on the left is taken off first. One pixel of difference is allowed because
      // an odd remainder cannot be halved: 101 splits into 50 and 51.
      EXPECT_LE(std::abs((room.left - b.Px(1)) - room.right), 1) << words;
      // More room than in a box sized by its row, which shows that the text sets the width here.
      EXPECT_GT(room.left, b.Px(9)) << words;
      b.done(0);
    });
  }
  TCall one;
  one.text = word;
  int short_width = 0;
  RunBox(box, one, [&](TfrmMessageBox& b) {
    short_width = b.width();
    b.done(0);
  });
  // The one-word call follows the 200-word call on the same box, so the box must shrink again and
  // not only grow.
  EXPECT_LT(short_width, previous_width);
}

TEST_F(MessageBox, LongLinesWrapWithinTheLimitAndLoseNothing) {
  // A long path has no blank to break at; it must wrap inside, not be cut off.
  const QString path = QStringLiteral("/home/user/") + QStringLiteral("Folder").repeated(60) +
                       QStringLiteral("/file.txt");
  TCall call;
  call.text = QStringLiteral("The file\r\n") + path + QStringLiteral("\r\nis missing!");
  RunBox(box, call, [&](TfrmMessageBox& b) {
    const QStringList lines = b.ShownLines();
    // The path has 11 + 360 + 9 = 380 characters and must wrap, so it takes at least two lines
    // between the first and the last.
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines.first(), QStringLiteral("The file"));
    EXPECT_EQ(lines.last(), QStringLiteral("is missing!"));
    // Joined without a separator, the pieces must give the path back: wrapping may neither drop
    // nor insert a character.
    EXPECT_EQ(lines.mid(1, lines.size() - 2).join(QString()), path);
    const QFontMetrics metrics(b.font());
    int widest = 0;
    for (const QString& line : lines) widest = std::max(widest, metrics.horizontalAdvance(line));
    EXPECT_LE(widest, b.Px(450));
    // Outer width: the widest wrapped line and the room around it.
    EXPECT_NEAR(b.width(), widest + b.Px(104), 1);
    // Every line is inside the text control.
    auto* message = b.findChild<QLabel*>(QStringLiteral("memMessage"));
    ASSERT_NE(message, nullptr);
    // contentsRect leaves out the label's margins, so this is the area the text can really use.
    EXPECT_LE(widest, message->contentsRect().width());
    EXPECT_LE(metrics.lineSpacing() * lines.size(), message->contentsRect().height());
    b.done(0);
  });
}

TEST_F(MessageBox, HeightGrowsWithTheLinesAndAShortMessageIsCentredBesideTheIcon) {
  int one_line_height = 0;
  int line_spacing = 0;
  TCall call;
  call.text = QStringLiteral("One line.");
  RunBox(box, call, [&](TfrmMessageBox& b) {
    one_line_height = b.height();
    line_spacing = QFontMetrics(b.font()).lineSpacing();
    auto* message = b.findChild<QLabel*>(QStringLiteral("memMessage"));
    auto* icon = b.findChild<QLabel*>(QStringLiteral("imgIcon"));
    ASSERT_NE(message, nullptr);
    ASSERT_NE(icon, nullptr);
    EXPECT_GE(b.BlankLinesBefore(), 1);
    // The label's top margin moves the text down inside the control, so it counts towards the
    // middle of the first line. A distance of one line from the icon's middle is tolerated.
    const int text_middle =
        message->geometry().top() + message->contentsMargins().top() + line_spacing / 2;
    EXPECT_LE(std::abs(text_middle - icon->geometry().center().y()), line_spacing);
    b.done(0);
  });
  // Twelve lines "Line" and the closing "End" make 13.
  call.text = QStringLiteral("Line\r\n").repeated(12) + QStringLiteral("End");
  RunBox(box, call, [&](TfrmMessageBox& b) {
    EXPECT_EQ(b.ShownLines().size(), 13);
    EXPECT_EQ(b.BlankLinesBefore(), 0);
    // A one-line message still gets a text area of Px(62), while 13 lines take their real height;
    // the rest of the box cancels out. With a line spacing of 15 and Px(62) equal to 62, the
    // difference is 195 - 62 = 133.
    EXPECT_EQ(b.height() - one_line_height, 13 * line_spacing - b.Px(62));
    b.done(0);
  });
}

TEST_F(MessageBox, NothingOfAnEarlierCallSurvives) {
  TCall big;
  big.text = QStringLiteral("word ").repeated(300);
  big.flags = 98912 | mb::kCancel;
  big.button1 = QStringLiteral("Rename...");
  RunBox(box, big, [](TfrmMessageBox& b) { b.done(0); });
  // Read after the call: a hidden widget keeps its size, so this is still the height of the big
  // box.
  const int big_height = box.height();
  TCall small;
  small.text = QStringLiteral("Done.");
  small.flags = 1025;
  RunBox(box, small, [&](TfrmMessageBox& b) {
    int shown = 0;
    for (QPushButton* button : b.findChildren<QPushButton*>()) shown += button->isVisible();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(b.Button(mb::kOk)->isVisible());
    // Cancel showed in the big call and was a cancel button there. A mark left over from it would
    // make Escape act on a button that is no longer visible.
    EXPECT_FALSE(b.IsCancelButton(mb::kCancel));
    EXPECT_FALSE(b.IsCancelButton(mb::kNo));
    EXPECT_LT(b.height(), big_height);
    EXPECT_EQ(b.windowTitle(), QStringLiteral("Caption"));
    b.done(0);
  });
}

TEST_F(MessageBox, ABoxAskedForWhileOneIsOpenGetsItsOwnWindow) {
  box.Button(mb::kYes)->setText(QStringLiteral("Da"));
  TCall outer;
  outer.text = QStringLiteral("Outer question");
  outer.flags = 96;
  outer.focus = mb::kNo;
  int inner_result = 0;
  const int outer_result = RunBox(box, outer, [&](TfrmMessageBox& b) {
    TCall inner;
    inner.text = QStringLiteral("Inner message");
    inner.caption = QStringLiteral("Inner");
    inner.flags = mb::kYes | mb::kNo | mb::kIconWarning;
    // Asks the box that is already open. The inner loop runs inside the outer action, so the outer
    // call cannot return before the inner one has.
    inner_result = RunBox(b, inner, [&](TfrmMessageBox& spare) {
      EXPECT_NE(&spare, &b);
      EXPECT_EQ(spare.ShownLines(), QStringList{QStringLiteral("Inner message")});
      // The caption was set on the first box only, so the spare one has to take it over.
      EXPECT_EQ(spare.Button(mb::kYes)->text(), QStringLiteral("Da"));
      QTest::mouseClick(spare.Button(mb::kYes), Qt::LeftButton);
    });
    // The open box is as it was.
    EXPECT_TRUE(b.isVisible());
    EXPECT_EQ(b.windowTitle(), QStringLiteral("Caption"));
    EXPECT_EQ(b.ShownLines(), QStringList{QStringLiteral("Outer question")});
    // The inner call named no cancel button. Had it worked on the outer box's state, Escape below
    // might not give No.
    EXPECT_TRUE(b.IsCancelButton(mb::kNo));
    Press(b, Qt::Key_Escape);
  });
  EXPECT_EQ(inner_result, mr::kYes);
  EXPECT_EQ(outer_result, mr::kNo);
  // One sound for each of the two boxes: the spare one also plays through the recorder set on the
  // first.
  EXPECT_EQ(sounds.size(), 2);
}

struct TIconCase {
  int32_t flags;
  TfrmMessageBox::TIcon icon;
  const char* sound;
};

// Icon and sound follow different orders when several icon flags are set: error with information
// shows the error icon but plays information.wav, and error with warning plays warning.wav. Yes
// and No without an icon flag (96) give the question icon, which shares information.wav.
TEST_F(MessageBox, FlagsChooseIconAndSound) {
  const TIconCase cases[] = {
      {1025, TfrmMessageBox::kIconInformation, "information.wav"},
      {129, TfrmMessageBox::kIconError, "error.wav"},
      {513, TfrmMessageBox::kIconWarning, "warning.wav"},
      {96, TfrmMessageBox::kIconQuestion, "information.wav"},
      {352, TfrmMessageBox::kIconQuestion, "information.wav"},
      {608, TfrmMessageBox::kIconWarning, "warning.wav"},
      {mb::kOk | mb::kIconError | mb::kIconInformation, TfrmMessageBox::kIconError,
       "information.wav"},
      {mb::kOk | mb::kIconError | mb::kIconWarning, TfrmMessageBox::kIconError, "warning.wav"},
      {mb::kOk | mb::kIconWarning | mb::kIconQuestion, TfrmMessageBox::kIconQuestion,
       "information.wav"},
  };
  for (const TIconCase& c : cases) {
    // The whole list is compared below, so paths of earlier cases must go. This also checks that a
    // call plays exactly one sound.
    sounds.clear();
    TCall call;
    call.flags = c.flags;
    RunBox(box, call, [&](TfrmMessageBox& b) {
      EXPECT_EQ(b.Icon(), c.icon) << c.flags;
      auto* icon = b.findChild<QLabel*>(QStringLiteral("imgIcon"));
      ASSERT_NE(icon, nullptr);
      EXPECT_FALSE(icon->pixmap(Qt::ReturnByValue).isNull()) << c.flags;
      b.done(0);
    });
    EXPECT_EQ(sounds,
              QStringList{ProgramDir() + QStringLiteral("/Sounds/") + QString::fromLatin1(c.sound)})
        << c.flags;
  }
}

TEST(MessageBoxSounds, TheProgramDataHoldsTheThreeSounds) {
  for (const char* name : {"error.wav", "warning.wav", "information.wav"}) {
    QFile file(ProgramDir() + QStringLiteral("/Sounds/") + QString::fromLatin1(name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    const QByteArray header = file.read(44);
    ASSERT_EQ(header.size(), 44) << name;
    EXPECT_EQ(header.left(4), QByteArray("RIFF")) << name;
    // A RIFF file has a four-byte size after its tag, so the form type and the first chunk's name
    // are at bytes 8 to 15.
    EXPECT_EQ(header.mid(8, 8), QByteArray("WAVEfmt ")) << name;
    EXPECT_GT(file.size(), 1000) << name;
  }
}

TEST(MessageBoxSounds, TheBoxWorksWhetherOrNotASoundCanPlay) {
  GuiApp();
  TfrmMessageBox box;  // the real player: a machine without sound plays nothing
  TCall call;
  call.flags = 129;
  EXPECT_EQ(RunBox(box, call, [](TfrmMessageBox& b) { Press(b, Qt::Key_Escape); }), mr::kOk);
  // A program folder without sounds is no failure either.
  QTemporaryDir empty;
  // The program folder is shared by the whole process, so it is saved here to be put back at the
  // end.
  const QString program_dir = ProgramDir();
  SetProgramDir(empty.path());
  call.flags = 513;
  EXPECT_EQ(RunBox(box, call, [](TfrmMessageBox& b) { Press(b, Qt::Key_Escape); }), mr::kOk);
  // Other tests look for their sounds under ProgramDir(). The check above is an EXPECT, so a
  // failure there still reaches this line.
  SetProgramDir(program_dir);
}

// ---- the host the windows hand to logic ---------------------------------------------

TEST(WindowMessageBoxHost, AnswersWithTheDialogsItMadeUnderTheWindow) {
  GuiApp();
  QWidget window;
  std::unique_ptr<TMessageBoxHost> host = CreateWindowMessageBoxHost(&window);
  // The host makes its dialogs as children of the window, which is how they are found by object
  // name here and how a language reaches them.
  auto* box = window.findChild<TfrmMessageBox*>(QStringLiteral("frmMessageBox"));
  ASSERT_NE(box, nullptr);
  ASSERT_NE(window.findChild<TfrmRename*>(QStringLiteral("frmRename")), nullptr);
  box->SetSoundPlayer([](const QString&) {});

  bool acted = false;
  WhileOpen<TfrmMessageBox>(
      [](TfrmMessageBox& b) {
        EXPECT_EQ(b.windowTitle(), QStringLiteral("Twinbane"));
        EXPECT_EQ(b.Icon(), TfrmMessageBox::kIconInformation);
        EXPECT_EQ(b.ShownLines(), QStringList{QStringLiteral("All done.")});
        Press(b, Qt::Key_Escape);
      },
      &acted);
  EXPECT_EQ(host->ShowInformation(QStringLiteral("All done.")), mr::kOk);
  EXPECT_TRUE(acted);

  // A failure of logic, shown the way the windows show every failure.
  acted = false;
  WhileOpen<TfrmMessageBox>(
      [](TfrmMessageBox& b) {
        EXPECT_EQ(b.Icon(), TfrmMessageBox::kIconError);
        EXPECT_TRUE(b.Button(mb::kOk)->isVisible());
        QTest::mouseClick(b.Button(mb::kOk), Qt::LeftButton);
      },
      &acted);
  TFailure failure;
  failure.text_id = 1;
  failure.error = true;
  // Gives no result to compare, so the action's checks and acted are the only proof that the
  // failure was shown.
  ShowFailures(*host, TResult(failure));
  EXPECT_TRUE(acted);

  acted = false;
  WhileOpen<TfrmMessageBox>(
      [](TfrmMessageBox& b) { QTest::mouseClick(b.Button(mb::kButton2), Qt::LeftButton); }, &acted);
  // The focus is on Button 1 but Button 2 is clicked, so the result must come from the click. The
  // third caption is left out and takes its default.
  EXPECT_EQ(
      host->ShowMessageBox(QStringLiteral("Exists."), QStringLiteral("Copy"), 98912, mb::kButton1,
                           0, QStringLiteral("Rename..."), QStringLiteral("Save as a0000.txt")),
      mr::kButton2);
  EXPECT_TRUE(acted);
}

TEST(WindowMessageBoxHost, AsksForANewNameInTheRenameDialog) {
  GuiApp();
  QWidget window;
  std::unique_ptr<TMessageBoxHost> host = CreateWindowMessageBoxHost(&window);

  bool acted = false;
  WhileOpen<TfrmRename>(
      [](TfrmRename& dialog) {
        EXPECT_EQ(dialog.objectName(), QStringLiteral("frmRename"));
        QLineEdit* edit = dialog.Edit();
        EXPECT_EQ(edit->objectName(), QStringLiteral("edtRename"));
        EXPECT_EQ(edit->text(), QStringLiteral("old name.txt"));
        EXPECT_TRUE(edit->hasFocus());
        // Empties the edit so that the result is the typed text alone, whatever part of the old
        // name was selected.
        edit->clear();
        QTest::keyClicks(edit, QStringLiteral("new name.txt"));
        QTest::keyClick(edit, Qt::Key_Return);
      },
      &acted);
  // The old name is passed with blanks around it and appears trimmed in the edit. The name the
  // user types is not trimmed, as the last call of this test shows.
  EXPECT_EQ(host->AskRename(QStringLiteral("  old name.txt ")),
            std::optional<QString>(QStringLiteral("new name.txt")));
  EXPECT_TRUE(acted);

  // Escape, Cancel and the close box all give no name, whatever was typed.
  const std::function<void(TfrmRename&)> cancels[] = {
      [](TfrmRename& d) {
        QTest::keyClicks(d.Edit(), QStringLiteral("x"));
        QTest::keyClick(d.Edit(), Qt::Key_Escape);
      },
      [](TfrmRename& d) {
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("btnCancel")), Qt::LeftButton);
      },
      [](TfrmRename& d) { d.close(); },
  };
  for (const auto& cancel : cancels) {
    acted = false;
    WhileOpen<TfrmRename>(cancel, &acted);
    EXPECT_EQ(host->AskRename(QStringLiteral("a.txt")), std::nullopt);
    EXPECT_TRUE(acted);
  }

  // OK keeps the name as typed: the caller trims and checks it.
  acted = false;
  WhileOpen<TfrmRename>(
      [](TfrmRename& d) {
        EXPECT_TRUE(d.Edit()->hasFocus());
        // The host reuses its rename dialog, so the "x" typed before the cancelling Escape must
        // not come back.
        EXPECT_EQ(d.Edit()->text(), QStringLiteral("a.txt"));
        d.Edit()->setText(QStringLiteral(" b.txt "));
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("btnOk")), Qt::LeftButton);
      },
      &acted);
  EXPECT_EQ(host->AskRename(QStringLiteral("a.txt")),
            std::optional<QString>(QStringLiteral(" b.txt ")));
  EXPECT_TRUE(acted);
}

TEST(WindowMessageBoxHost, AsksForAFolderInTheFolderDialog) {
  GuiApp();
  QWidget window;
  std::unique_ptr<TMessageBoxHost> host = CreateWindowMessageBoxHost(&window);
  QTemporaryDir root;
  ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("target")));
  const QString target = root.path() + QStringLiteral("/target");

  bool acted = false;
  WhileOpen<QFileDialog>(
      [&](QFileDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Copy to"));
        // Canonical paths are compared because the temporary folder may be reached through a
        // symbolic link.
        EXPECT_EQ(QDir(dialog.directory()).canonicalPath(), QDir(root.path()).canonicalPath());
        dialog.setDirectory(target);
        // QFileDialog::accept() is protected, but the same virtual slot is public in QDialog. The
        // cast permits the call, and QFileDialog's override still runs.
        static_cast<QDialog&>(dialog).accept();
      },
      &acted);
  const std::optional<QString> chosen = host->AskFolder(QStringLiteral("Copy to"), root.path());
  EXPECT_TRUE(acted);
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(QDir(*chosen).canonicalPath(), QDir(target).canonicalPath());

  acted = false;
  WhileOpen<QFileDialog>([](QFileDialog& dialog) { static_cast<QDialog&>(dialog).reject(); },
                         &acted);
  EXPECT_EQ(host->AskFolder(QStringLiteral("Copy to"), root.path()), std::nullopt);
  EXPECT_TRUE(acted);
}

TEST(WindowMessageBoxHost, ALanguageReachesTheDialogsAndTheBoxSizesToItsCaptions) {
  GuiApp();
  QWidget window;
  std::unique_ptr<TMessageBoxHost> host = CreateWindowMessageBoxHost(&window);
  auto table = std::make_unique<TStringTable>();
  LoadLanguages(*table, {QStringLiteral(TWINBANE_SOURCE_DATA_DIR)});
  // Languages are numbered from 1, so 0 can stand for not found.
  int russian = 0;
  for (int i = 1; i <= table->LanguageCount; ++i) {
    if (table->LanguageName(i) == QLatin1String("Russian")) russian = i;
  }
  ASSERT_NE(russian, 0);
  // Must come after the host is made: its dialogs are children of the window only from then on,
  // and the texts reach them through it.
  ApplyLanguageTexts({&window}, [&](int id) { return table->Slot(russian, id); });

  auto* box = window.findChild<TfrmMessageBox*>(QStringLiteral("frmMessageBox"));
  ASSERT_NE(box, nullptr);
  box->SetSoundPlayer([](const QString&) {});
  bool acted = false;
  WhileOpen<TfrmMessageBox>(
      [&](TfrmMessageBox& b) {
        const QFontMetrics metrics(b.font());
        // Pairs a button with the id of its text in the string table.
        for (const auto& [id, text] : {std::pair{mb::kYes, 93}, {mb::kNo, 94}, {mb::kCancel, 91}}) {
          const QString caption = table->Slot(russian, text);
          EXPECT_EQ(b.Button(id)->text(), caption);
          // The same rule as for free captions, written with its minimum because the translated
          // captions may be shorter or longer than Px(72) allows.
          EXPECT_EQ(b.Button(id)->width(),
                    std::max(b.Px(72), metrics.horizontalAdvance(caption) + b.Px(34)));
        }
        EXPECT_EQ(b.Button(mb::kYesToAll)->text(), table->Slot(russian, 465));
        Press(b, Qt::Key_Escape);
      },
      &acted);
  // No has the focus and no cancel button is named, so Escape goes by precedence and presses
  // Cancel before No.
  EXPECT_EQ(host->ShowMessageBox(QStringLiteral("?"), QStringLiteral("Twinbane"), 610, mb::kNo, 0),
            mr::kCancel);
  EXPECT_TRUE(acted);

  acted = false;
  WhileOpen<TfrmRename>(
      [&](TfrmRename& d) {
        EXPECT_EQ(d.windowTitle(), table->Slot(russian, 286));
        // The edit takes the dialog's title as its accessible name, so a screen reader announces
        // it in the chosen language.
        EXPECT_EQ(d.Edit()->accessibleName(), table->Slot(russian, 286));
        EXPECT_EQ(d.findChild<QPushButton*>(QStringLiteral("btnCancel"))->text(),
                  table->Slot(russian, 91));
        d.reject();
      },
      &acted);
  EXPECT_EQ(host->AskRename(QStringLiteral("a.txt")), std::nullopt);
  EXPECT_TRUE(acted);
}

}  // namespace
}  // namespace twinbane
