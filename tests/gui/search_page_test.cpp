/*
 * Tests the page of search settings and the dialog it owns for groups of same-type file masks,
 * both without running a scan. Widgets are looked up by object name, changed through their own
 * setters or simulated input, and then asked for their enabled state, check mark, text or focus.
 * One table sets check marks in order and compares the dependent controls; a second feeds stored
 * strings to the dialog and compares the memo lines and the string written back. The application
 * object has to exist before a widget is built, so plain tests call GuiApp() first and the
 * fixtures inherit from WithApp. Tests that depend on focus or typing also need a shown, active
 * window.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <utility>
#include <vector>

#include "app/ui/main_window.h"
#include "app/ui/own_controls.h"
#include "app/ui/page_search_settings.h"
#include "app/ui/same_type_dialog.h"
#include "gui/gui_app.h"

namespace twinbane {
namespace {

// Reports a missing control by name, but still returns the null pointer. GoogleTest's ASSERT
// macros return without a value, so they cannot be used in a function that returns a pointer.
QWidget* Control(QWidget& page, const char* name) {
  QWidget* control = FindControl<QWidget>(&page, name);
  EXPECT_NE(control, nullptr) << name;
  return control;
}

// Finds boxes of type TZuCheckBox only. The attribute boxes are not of that type, so asking for
// "chbAttrHidden" here would fail and return null although the page has such a control.
TZuCheckBox* Box(QWidget& page, const char* name) {
  auto* box = FindControl<TZuCheckBox>(&page, name);
  EXPECT_NE(box, nullptr) << name;
  return box;
}

// Object names are the contract between the page and these tests: a renamed or retyped control
// shows up here by name before it breaks the lookups in the other tests.
TEST(SearchPage, HasEveryControlUnderItsName) {
  GuiApp();
  TPageSearchSettings page;
  const char* own_boxes[] = {"chbSameName",
                             "chbIgnoreExt",
                             "chbSameTime",
                             "chbSameSize",
                             "chbSameType",
                             "chbSimilarName",
                             "chbSimilarNameIgnoreExt",
                             "chbIgnoreExactNames",
                             "chbUseScanPlugins",
                             "chbSameContent",
                             "chbQuickCompare",
                             "chbMore",
                             "chbLess",
                             "chbDiffer",
                             "chbSkipZeroLens",
                             "chbResolveShortcutsWhenScan"};
  for (const char* name : own_boxes)
    EXPECT_NE(FindControl<TZuCheckBox>(&page, name), nullptr) << name;
  const char* number_edits[] = {"edtMatch", "edtMore", "edtLess", "edtDiffer"};
  for (const char* name : number_edits) {
    auto* edit = FindControl<TNumberEdit>(&page, name);
    // Fatal, unlike the plain existence checks around it, because the next lines dereference the
    // pointer.
    ASSERT_NE(edit, nullptr) << name;
    EXPECT_TRUE(edit->alignment() & Qt::AlignRight) << name;
    EXPECT_FALSE(edit->accessibleName().isEmpty()) << name;
  }
  EXPECT_EQ(FindControl<TNumberEdit>(&page, "edtMatch")->Kind(), TNumberKind::kPercent);
  // Looked up as plain QWidget, since these are of mixed types and only their presence under the
  // name matters here.
  const char* others[] = {
      "grbSame",           "btnSameType",       "pnlSimilarName",      "sldSimilarName",
      "lblSimilarNameMin", "lblSimilarNameMax", "lblSimilarNameValue", "btnUseScanPlugins",
      "rdgCompare",        "grbMatch",          "lblMatch1",           "lblMatch2",
      "grbFindFiles",      "lblDiffer",         "grbShortcuts",        "grbFileAttrs",
      "grbFolderAttrs"};
  for (const char* name : others) EXPECT_NE(FindControl<QWidget>(&page, name), nullptr) << name;
  EXPECT_FALSE(FindControl<QSlider>(&page, "sldSimilarName")->accessibleName().isEmpty());
}

// The third state, Qt::PartiallyChecked, is the starting one for all eight attribute boxes, four
// for files and four for folders.
TEST(SearchPage, AttributeBoxesStartGreyAndHaveThreeStates) {
  GuiApp();
  TPageSearchSettings page;
  const char* names[] = {"chbAttrReadOnly", "chbAttrHidden",     "chbAttrSystem",
                         "chbAttrArchive",  "chbFolderReadOnly", "chbFolderHidden",
                         "chbFolderSystem", "chbFolderArchive"};
  for (const char* name : names) {
    auto* box = FindControl<QCheckBox>(&page, name);
    ASSERT_NE(box, nullptr) << name;
    // A null cast result proves that the box is a QCheckBox but not the derived TZuCheckBox used
    // for the two-state options.
    EXPECT_EQ(qobject_cast<TZuCheckBox*>(box), nullptr) << name;
    EXPECT_TRUE(box->isTristate()) << name;
    EXPECT_EQ(box->checkState(), Qt::PartiallyChecked) << name;
  }
}

// One interlock case: check marks set in order (as a load of settings or the user
// does), then the enabled and checked states that must follow.
struct TInterlockCase {
  // Also serves as the suffix of the test name, so it has to be unique within the table and made
  // of characters GoogleTest accepts there.
  const char* name;
  // A vector and not a map, because order counts and a box may appear twice: {chbSameType, true},
  // {chbSameType, false} checks it and then unchecks it.
  std::vector<std::pair<const char*, bool>> set;
  // Names of any widget, looked up through Control(), so labels, edits and groups may be listed as
  // well as boxes.
  std::vector<std::pair<const char*, bool>> enabled;
  // Looked up through Box(), so only TZuCheckBox names work here. An empty list means that the
  // case makes no claim about check marks.
  std::vector<std::pair<const char*, bool>> checked;
};
// The case's name, so that test names stay the same from one build to the next.
void PrintTo(const TInterlockCase& c, std::ostream* os) { *os << c.name; }

// Holds no state of its own; the test body builds a new page per case, so no check mark carries
// over from one case to the next.
class Interlocks : public ::testing::TestWithParam<TInterlockCase> {};

// Applies the check marks one after the other and compares only at the end, so a case describes
// the state after its last step and not the states in between.
TEST_P(Interlocks, Follow) {
  GuiApp();
  TPageSearchSettings page;
  const TInterlockCase& c = GetParam();
  for (const auto& [name, on] : c.set) Box(page, name)->SetChecked(on);
  for (const auto& [name, on] : c.enabled) EXPECT_EQ(Control(page, name)->isEnabled(), on) << name;
  for (const auto& [name, on] : c.checked) EXPECT_EQ(Box(page, name)->isChecked(), on) << name;
  // A refresh after a load finds nothing to change.
  page.RefreshDependentControls();
  // The same expectations again: the states reached step by step must equal those that a single
  // refresh works out from the check marks alone.
  for (const auto& [name, on] : c.enabled) EXPECT_EQ(Control(page, name)->isEnabled(), on) << name;
  for (const auto& [name, on] : c.checked) EXPECT_EQ(Box(page, name)->isChecked(), on) << name;
}

// The controls that are usable only while "chbSimilarName" is checked. The table takes them from
// here, so a new dependant has to be added in this one place.
const char* const kSimilarDependants[] = {"chbSimilarNameIgnoreExt", "chbIgnoreExactNames",
                                          "sldSimilarName",          "lblSimilarNameMin",
                                          "lblSimilarNameMax",       "lblSimilarNameValue"};

// Pairs each dependant with the same expected state, giving six entries ready for the enabled list
// of a case.
std::vector<std::pair<const char*, bool>> SimilarDependants(bool on) {
  std::vector<std::pair<const char*, bool>> out;
  for (const char* name : kSimilarDependants) out.emplace_back(name, on);
  return out;
}

// Takes both lists by value, so it can extend its own copy of a and leave shared lists such as
// kMatchOn unchanged.
std::vector<std::pair<const char*, bool>> Joined(std::vector<std::pair<const char*, bool>> a,
                                                 std::vector<std::pair<const char*, bool>> b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The controls that follow "chbSameContent", in the state expected while it is checked; kMatchOff
// lists the same four for when it is not.
const std::vector<std::pair<const char*, bool>> kMatchOn = {
    {"lblMatch1", true}, {"lblMatch2", true}, {"edtMatch", true}, {"rdgCompare", true}};
const std::vector<std::pair<const char*, bool>> kMatchOff = {
    {"lblMatch1", false}, {"lblMatch2", false}, {"edtMatch", false}, {"rdgCompare", false}};

// Two rules take several cases. Of the two name boxes the one checked last wins and unchecks the
// other. The difference edit needs content checked, same size unchecked and "chbDiffer" checked.
// Take content, differ, then same size: the differ box turns disabled but keeps its check mark,
// and its edit turns disabled too. That kept mark is why unchecking same size later enables box
// and edit together, with no new click on the differ box.
INSTANTIATE_TEST_SUITE_P(
    Table, Interlocks,
    ::testing::Values(
        TInterlockCase{"AtStart",
                       {},
                       Joined({{"chbIgnoreExt", false},
                               {"btnSameType", false},
                               {"chbUseScanPlugins", false},
                               {"btnUseScanPlugins", false},
                               {"chbDiffer", false},
                               {"edtDiffer", false},
                               {"lblDiffer", false},
                               {"edtMore", false},
                               {"edtLess", false}},
                              Joined(SimilarDependants(false), kMatchOff)),
                       {}},
        TInterlockCase{"SameNameEnablesIgnoreExtension",
                       {{"chbSameName", true}},
                       {{"chbIgnoreExt", true}},
                       {}},
        TInterlockCase{"SameNameUnchecksSimilarName",
                       {{"chbSimilarName", true}, {"chbSameName", true}},
                       Joined({{"chbIgnoreExt", true}}, SimilarDependants(false)),
                       {{"chbSimilarName", false}, {"chbSameName", true}}},
        TInterlockCase{"SimilarNameUnchecksSameName",
                       {{"chbSameName", true}, {"chbSimilarName", true}},
                       Joined({{"chbIgnoreExt", false}}, SimilarDependants(true)),
                       {{"chbSimilarName", true}, {"chbSameName", false}}},
        TInterlockCase{"BothNamesUnchecked",
                       {{"chbSimilarName", true}, {"chbSimilarName", false}},
                       Joined({{"chbIgnoreExt", false}}, SimilarDependants(false)),
                       {{"chbSimilarName", false}, {"chbSameName", false}}},
        TInterlockCase{
            "SameTypeEnablesItsButton", {{"chbSameType", true}}, {{"btnSameType", true}}, {}},
        TInterlockCase{"SameTypeUncheckedAgain",
                       {{"chbSameType", true}, {"chbSameType", false}},
                       {{"btnSameType", false}},
                       {}},
        TInterlockCase{"PluginsWithoutComparersStayOff",
                       {{"chbUseScanPlugins", true}},
                       {{"btnUseScanPlugins", false}},
                       {}},
        TInterlockCase{
            "SameContentEnablesMatchAndDiffer",
            {{"chbSameContent", true}},
            Joined(kMatchOn, {{"chbDiffer", true}, {"edtDiffer", false}, {"lblDiffer", false}}),
            {}},
        TInterlockCase{"DifferEnablesItsEdit",
                       {{"chbSameContent", true}, {"chbDiffer", true}},
                       {{"chbDiffer", true}, {"edtDiffer", true}, {"lblDiffer", true}},
                       {}},
        TInterlockCase{
            "SameSizeRulesOutDiffer",
            {{"chbSameContent", true}, {"chbDiffer", true}, {"chbSameSize", true}},
            Joined(kMatchOn, {{"chbDiffer", false}, {"edtDiffer", false}, {"lblDiffer", false}}),
            {{"chbDiffer", true}}},
        TInterlockCase{"SameSizeBeforeContent",
                       {{"chbSameSize", true}, {"chbSameContent", true}},
                       {{"chbDiffer", false}, {"edtDiffer", false}, {"lblDiffer", false}},
                       {}},
        // Checked while "Same size" rules it out: the edit stays off until it is allowed.
        TInterlockCase{"DifferCheckedWhileRuledOut",
                       {{"chbSameSize", true}, {"chbSameContent", true}, {"chbDiffer", true}},
                       {{"chbDiffer", false}, {"edtDiffer", false}, {"lblDiffer", false}},
                       {}},
        TInterlockCase{"SameSizeUncheckedWithContent",
                       {{"chbSameSize", true},
                        {"chbSameContent", true},
                        {"chbDiffer", true},
                        {"chbSameSize", false}},
                       {{"chbDiffer", true}, {"edtDiffer", true}, {"lblDiffer", true}},
                       {}},
        TInterlockCase{
            "ContentUncheckedRulesOutDiffer",
            {{"chbSameContent", true}, {"chbDiffer", true}, {"chbSameContent", false}},
            Joined(kMatchOff, {{"chbDiffer", false}, {"edtDiffer", false}, {"lblDiffer", false}}),
            {}},
        TInterlockCase{"SizeBoundsEnableTheirEdits",
                       {{"chbMore", true}, {"chbLess", true}},
                       {{"edtMore", true}, {"edtLess", true}},
                       {}},
        TInterlockCase{"SizeBoundsUncheckedAgain",
                       {{"chbMore", true}, {"chbLess", true}, {"chbMore", false}},
                       {{"edtMore", false}, {"edtLess", true}},
                       {}}),
    [](const ::testing::TestParamInfo<TInterlockCase>& info) {
      // Replaces the default numeric suffix, so the first case runs as
      // Table/Interlocks.Follow/AtStart and inserting a case does not rename those after it.
      return std::string(info.param.name);
    });

// Quick compare is left out of the interlock table because its state is checked after
// UpdateControlStates(). The test calls that method itself, so it does not have to wait for a
// timer.
TEST(SearchPage, QuickCompareFollowsSameContentOnTheTimer) {
  GuiApp();
  TPageSearchSettings page;
  QWidget* quick = Control(page, "chbQuickCompare");
  EXPECT_FALSE(quick->isEnabled());
  Box(page, "chbSameContent")->SetChecked(true);
  page.UpdateControlStates();
  EXPECT_TRUE(quick->isEnabled());
  Box(page, "chbSameContent")->SetChecked(false);
  page.UpdateControlStates();
  EXPECT_FALSE(quick->isEnabled());
}

TEST(SearchPage, ScanPluginsFollowTheLoader) {
  GuiApp();
  TPageSearchSettings page;
  QWidget* button = Control(page, "btnUseScanPlugins");
  // The box is checked while no plugins are available, so the mark alone must not enable the
  // button. Once they are reported as available, the button has to come on without another click.
  Box(page, "chbUseScanPlugins")->SetChecked(true);
  EXPECT_FALSE(button->isEnabled());
  page.SetScanPluginsAvailable(true);
  EXPECT_TRUE(Control(page, "chbUseScanPlugins")->isEnabled());
  EXPECT_TRUE(button->isEnabled());
  // The button follows the box's own state, not that of the page around it.
  page.setEnabled(false);
  // In Qt a child of a disabled parent reports itself as disabled. A refresh that read the box
  // that way would switch the button off explicitly, and enabling the page again would not bring
  // it back.
  page.RefreshDependentControls();
  page.setEnabled(true);
  EXPECT_TRUE(button->isEnabled());
  // The spy has to be connected before the click, as it records only signals emitted after its
  // construction.
  QSignalSpy requests(&page, &TPageSearchSettings::ScanPluginsDialogRequested);
  // click() does nothing on a disabled button, so the one recorded request also confirms that the
  // button is usable.
  static_cast<QPushButton*>(button)->click();
  EXPECT_EQ(requests.count(), 1);
  page.SetScanPluginsAvailable(false);
  EXPECT_FALSE(button->isEnabled());
}

TEST(SearchPage, SliderWritesItsValue) {
  GuiApp();
  TPageSearchSettings page;
  auto* slider = FindControl<QSlider>(&page, "sldSimilarName");
  auto* value = FindControl<QLabel>(&page, "lblSimilarNameValue");
  ASSERT_NE(slider, nullptr);
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(slider->minimum(), 0);
  EXPECT_EQ(slider->maximum(), 100);
  // Checked before the slider is moved: the label must already show the starting value, not only
  // later changes.
  EXPECT_EQ(value->text(), QString::number(slider->value()));
  slider->setValue(87);
  EXPECT_EQ(value->text(), QStringLiteral("87"));
}

TEST(SearchPage, CompareHasTwoEntries) {
  GuiApp();
  TPageSearchSettings page;
  auto* group = FindControl<QGroupBox>(&page, "rdgCompare");
  ASSERT_NE(group, nullptr);
  // Counts the radio buttons inside the group, which fixes the valid indexes at 0 and 1; the call
  // with 7 below lies outside them.
  EXPECT_EQ(group->findChildren<QRadioButton*>().size(), 2);
  EXPECT_EQ(page.CompareIndex(), 0);
  page.SetCompareIndex(1);
  EXPECT_EQ(page.CompareIndex(), 1);
  page.SetCompareIndex(7);  // no such entry: the choice stays
  EXPECT_EQ(page.CompareIndex(), 1);
}

// The application object exists before a fixture makes its windows (each test may
// run alone in its own process).
struct WithApp {
  WithApp() { GuiApp(); }
};

// The page in a shown, active window, so focus moves are real.
class ShownPage : public ::testing::Test, private WithApp {
 protected:
  // hasFocus() is true only in the active window, so the test waits up to five seconds for
  // activation. A fatal failure in SetUp() keeps the test body from running.
  void SetUp() override {
    page_.show();
    QApplication::setActiveWindow(&page_);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page_, 5000));
  }
  // Members are constructed after the base classes, so WithApp has already created the application
  // when this widget is built.
  TPageSearchSettings page_;
};

// Checking a box has to enable its edit before moving the focus, since Qt gives no focus to a
// disabled widget.
TEST_F(ShownPage, CheckingASizeBoundMovesTheFocusToItsEdit) {
  const std::pair<const char*, const char*> pairs[] = {{"chbMore", "edtMore"},
                                                       {"chbLess", "edtLess"}};
  for (const auto& [box, edit] : pairs) {
    Box(page_, box)->SetChecked(true);
    EXPECT_TRUE(Control(page_, edit)->hasFocus()) << edit;
  }
  // Content comes first because "chbDiffer" is ruled out without it, and its edit would then stay
  // disabled.
  Box(page_, "chbSameContent")->SetChecked(true);
  Box(page_, "chbDiffer")->SetChecked(true);
  EXPECT_TRUE(Control(page_, "edtDiffer")->hasFocus());
}

TEST_F(ShownPage, ARuledOutDifferTakesNoFocus) {
  Box(page_, "chbSameSize")->SetChecked(true);
  Box(page_, "chbSameContent")->SetChecked(true);
  // Remembered after the two setup steps, so that only the effect of checking "chbDiffer" is
  // compared.
  QWidget* before = QApplication::focusWidget();
  Box(page_, "chbDiffer")->SetChecked(true);
  EXPECT_EQ(QApplication::focusWidget(), before);
}

TEST_F(ShownPage, EnteringTheDifferenceChecksDiffer) {
  Box(page_, "chbSameContent")->SetChecked(true);
  TZuCheckBox* differ = Box(page_, "chbDiffer");
  ASSERT_FALSE(differ->isChecked());
  // The edit is still disabled here, as "chbDiffer" is unchecked, so setFocus() would not reach
  // it. The focus event is therefore sent to it directly.
  QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
  QApplication::sendEvent(Control(page_, "edtDiffer"), &in);
  EXPECT_TRUE(differ->isChecked());
  EXPECT_TRUE(Control(page_, "edtDiffer")->isEnabled());
}

TEST_F(ShownPage, TypedSizesAreCheckedOnLeaving) {
  QLocale saved;
  // The expected text contains a grouping comma, so the default locale is fixed for this test and
  // put back at the end; otherwise the result would depend on the machine's settings.
  QLocale::setDefault(QLocale::c());
  Box(page_, "chbMore")->SetChecked(true);
  auto* more = FindControl<TNumberEdit>(&page_, "edtMore");
  // Checking "chbMore" has moved the focus here. Without it, the setFocus() call below would not
  // make this edit lose the focus.
  ASSERT_TRUE(more->hasFocus());
  more->selectAll();
  QTest::keyClicks(more, QStringLiteral("12abc34"));
  // Leaving the edit triggers the clean-up: of "12abc34" the digits 1234 remain, and they are
  // shown grouped as 1,234.
  Control(page_, "chbSameName")->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(more->text(), QStringLiteral("1,234"));
  QLocale::setDefault(saved);
}

TEST_F(ShownPage, SameTypeButtonShowsTheDialogModally) {
  Box(page_, "chbSameType")->SetChecked(true);
  TfrmSameType* dialog = page_.SameTypeDialog();
  ASSERT_NE(dialog, nullptr);
  // The dialog must also be found below the page under its own object name, and be the same object
  // the accessor returns.
  EXPECT_EQ(FindControl<TfrmSameType>(&page_, "frmSameType"), dialog);
  bool was_modal = false;
  QTimer closer;
  closer.setInterval(10);
  // Runs from the event loop while the dialog is open. Ticks that come before it is visible are
  // ignored; the first one after that notes whether it is the active modal widget and then closes
  // it, in that order, because a closed dialog is no longer modal.
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (!dialog->isVisible()) return;
    was_modal = QApplication::activeModalWidget() == dialog;
    dialog->reject();
  });
  closer.start();
  // A safety net: a dialog that never shows must not stall the run.
  QTimer::singleShot(5000, dialog, [dialog] { dialog->done(QDialog::Rejected); });
  // The click is expected to return only after the dialog has closed, so the timer that closes it
  // must already be running, and was_modal can be read right afterwards.
  FindControl<QPushButton>(&page_, "btnSameType")->click();
  EXPECT_TRUE(was_modal);
}

// ---- the same-type dialog ----------------------------------------------------------

class SameType : public ::testing::Test, private WithApp {
 protected:
  // Returns the memo as one string with its lines separated by \n, the form in which the tests
  // write their expected lines.
  QString Memo() { return dialog_.Memo()->toPlainText(); }
  TfrmSameType dialog_;
};

// A round trip: a stored string, the memo lines it must turn into, and the string those lines give
// when written back.
struct TStoredCase {
  const char* name;
  const char* stored;
  const char* lines;
  // May differ from the stored string, since reading tidies it: "  *.a  |\t*.b " comes back as
  // "*.a|*.b".
  const char* stored_again;
};
void PrintTo(const TStoredCase& c, std::ostream* os) { *os << c.name; }

// Uses WithParamInterface because SameType already derives from ::testing::Test; TestWithParam
// would bring in that base a second time.
class SameTypeStored : public SameType, public ::testing::WithParamInterface<TStoredCase> {};

TEST_P(SameTypeStored, ReadAndWrittenBack) {
  const TStoredCase& c = GetParam();
  dialog_.SetSameTypeText(QString::fromUtf8(c.stored));
  EXPECT_EQ(Memo(), QString::fromUtf8(c.lines));
  EXPECT_EQ(dialog_.GetSameTypeText(), QString::fromUtf8(c.stored_again));
}

// A bar separates groups and becomes a line break in the memo; blanks around a group go, those
// between masks stay. Reading ends at the first group that is empty or blank, so "|*.a" gives
// nothing at all, while in "*.a|*.b|" the empty group comes last and nothing is lost.
INSTANTIATE_TEST_SUITE_P(
    Table, SameTypeStored,
    ::testing::Values(TStoredCase{"TheDefault", "*.jpg *.jpe *.jpeg | *.bmp *.wbmp",
                                  "*.jpg *.jpe *.jpeg\n*.bmp *.wbmp",
                                  "*.jpg *.jpe *.jpeg|*.bmp *.wbmp"},
                      TStoredCase{"OneGroup", "*.a", "*.a", "*.a"},
                      TStoredCase{"Empty", "", "", ""},
                      // Everything after an empty group is dropped.
                      TStoredCase{"TwoBars", "*.a||*.b", "*.a", "*.a"},
                      TStoredCase{"BlankGroup", "*.a|  |*.b", "*.a", "*.a"},
                      TStoredCase{"LeadingBar", "|*.a", "", ""},
                      TStoredCase{"TrailingBar", "*.a|*.b|", "*.a\n*.b", "*.a|*.b"},
                      TStoredCase{"Blanks", "  *.a  |\t*.b ", "*.a\n*.b", "*.a|*.b"}),
    [](const ::testing::TestParamInfo<TStoredCase>& info) { return std::string(info.param.name); });

// Setting a text replaces the old lines; if it only appended, "*.old" would remain above "*.new".
TEST_F(SameType, EmptiesTheMemoBeforeFilling) {
  dialog_.Memo()->setPlainText(QStringLiteral("*.old"));
  dialog_.SetSameTypeText(QStringLiteral("*.new"));
  EXPECT_EQ(Memo(), QStringLiteral("*.new"));
}

// Seven lines go in and two remain. Blank lines between masks are removed here and do not end the
// list, so "*.c" survives, whereas an empty group in a stored string drops whatever follows it.
TEST_F(SameType, SimplifyTrimsAndDropsEmptyLines) {
  dialog_.Memo()->setPlainText(QStringLiteral("\n  *.a *.b  \n\n \t \n*.c\n\n"));
  dialog_.Simplify();
  EXPECT_EQ(Memo(), QStringLiteral("*.a *.b\n*.c"));
  EXPECT_EQ(dialog_.GetSameTypeText(), QStringLiteral("*.a *.b|*.c"));
}

// Tidying happens at two moments, on showing and on OK. Untidy text is therefore put in again
// after show(), so that the second check cannot pass on the work of the first.
TEST_F(SameType, ShowingTidiesAndOkKeeps) {
  dialog_.Memo()->setPlainText(QStringLiteral(" *.a \n\n*.b"));
  dialog_.show();
  EXPECT_EQ(Memo(), QStringLiteral("*.a\n*.b"));
  dialog_.Memo()->setPlainText(QStringLiteral("*.a\n\n  *.c  "));
  QTest::mouseClick(FindControl<QPushButton>(&dialog_, "btnOk"), Qt::LeftButton);
  EXPECT_FALSE(dialog_.isVisible());
  EXPECT_EQ(dialog_.result(), QDialog::Accepted);
  EXPECT_EQ(Memo(), QStringLiteral("*.a\n*.c"));
  EXPECT_EQ(dialog_.GetSameTypeText(), QStringLiteral("*.a|*.c"));
}

// Cancel returns to the lines as they were when the dialog was shown, so "*.x", typed afterwards,
// is lost.
TEST_F(SameType, CancelBringsBackTheShownLines) {
  dialog_.SetSameTypeText(QStringLiteral("*.a|*.b"));
  dialog_.show();
  dialog_.Memo()->setPlainText(QStringLiteral("*.x"));
  QTest::mouseClick(FindControl<QPushButton>(&dialog_, "btnCancel"), Qt::LeftButton);
  EXPECT_FALSE(dialog_.isVisible());
  EXPECT_EQ(dialog_.result(), QDialog::Rejected);
  EXPECT_EQ(Memo(), QStringLiteral("*.a\n*.b"));
  // The next showing remembers anew.
  dialog_.show();
  dialog_.Memo()->setPlainText(QStringLiteral("*.c"));
  // Accepting makes "*.c" the current text, and the next show() must remember that. The reject
  // below then brings back "*.c", not the "*.a" and "*.b" of the first showing.
  dialog_.accept();
  dialog_.show();
  dialog_.Memo()->setPlainText(QStringLiteral("*.d"));
  dialog_.reject();
  EXPECT_EQ(dialog_.GetSameTypeText(), QStringLiteral("*.c"));
}

TEST_F(SameType, EscapeInTheMemoCancels) {
  dialog_.SetSameTypeText(QStringLiteral("*.a"));
  dialog_.show();
  QApplication::setActiveWindow(&dialog_);
  // Key focus in the memo needs an active window, so the test stops here if the window never
  // becomes active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog_, 5000));
  dialog_.Memo()->setFocus();
  // Without this the typed text could land in front of "*.a" and not after it.
  dialog_.Memo()->moveCursor(QTextCursor::End);
  QTest::keyClicks(dialog_.Memo(), QStringLiteral(" *.b"));
  EXPECT_EQ(Memo(), QStringLiteral("*.a *.b"));
  // The key goes to the memo, not to the dialog, so this also checks that the memo does not
  // swallow Escape. The text typed since show() is then discarded as with Cancel.
  QTest::keyClick(dialog_.Memo(), Qt::Key_Escape);
  EXPECT_FALSE(dialog_.isVisible());
  EXPECT_EQ(Memo(), QStringLiteral("*.a"));
}

TEST_F(SameType, EnterInTheMemoStartsANewLine) {
  dialog_.SetSameTypeText(QStringLiteral("*.a"));
  dialog_.show();
  QApplication::setActiveWindow(&dialog_);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog_, 5000));
  dialog_.Memo()->setFocus();
  dialog_.Memo()->moveCursor(QTextCursor::End);
  // In a QDialog, Return normally presses the default button. Here the memo has to use the key
  // itself, so the dialog stays open and "*.b" starts a second line.
  QTest::keyClick(dialog_.Memo(), Qt::Key_Return);
  QTest::keyClicks(dialog_.Memo(), QStringLiteral("*.b"));
  EXPECT_TRUE(dialog_.isVisible());
  EXPECT_EQ(Memo(), QStringLiteral("*.a\n*.b"));
}

}  // namespace
}  // namespace twinbane
