/*
 * Drives the colour box and the statistics, other settings and removal pages as a user would, with
 * clicks, key presses and focus changes, and compares what they show and report with expected
 * values. A test begins with GuiApp(), because Qt needs its application object before a widget is
 * built. Controls are then looked up by object name through Control(), so those names are part of
 * what is tested. Tests that reach log files, desktop entries or questions put a TempHome or a
 * ScriptedMessageBox in place first. Steps inside a test often build on the state left by earlier
 * steps, so their order matters.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include "app/ui/accessible_names.h"
#include "app/ui/color_box.h"
#include "app/ui/main_window.h"
#include "app/ui/own_controls.h"
#include "app/ui/page_other_settings.h"
#include "app/ui/page_removal.h"
#include "app/ui/page_statistics.h"
#include "gui/gui_app.h"
#include "i18n/string_table.h"
#include "i18n/text_ids.h"
#include "platform/dirs.h"
#include "platform/registry_store.h"
#include "settings/associations.h"
#include "settings/plain_settings.h"
#include "settings/settings_store.h"
#include "support/scripted_message_box.h"
#include "support/temp_home.h"
#include "text/number_texts.h"

namespace twinbane {
namespace {

using testing::ReadFile;
using testing::ScriptedMessageBox;
using testing::TempHome;
using testing::WriteFile;

// Looks up a child by its object name. A miss is reported with that name but does not end the
// test, and the null pointer is still returned, so a caller that uses the result at once depends
// on the name being right.
template <typename T>
T* Control(QWidget* root, const char* name) {
  T* control = FindControl<T>(root, name);
  EXPECT_NE(control, nullptr) << name;
  return control;
}

// ---- the colour box ----------------------------------------------------------------

TEST(ColorBox, KeepsEveryKindOfStoredValue) {
  GuiApp();
  struct Case {
    int32_t stored;
    bool custom;  // shown by the "Custom..." entry
    const char* what;
  };
  // Stored colours keep red in the lowest byte and blue in the third. The default selection colour
  // 16772055 is 0xFFEBD7, so blue 255, green 235, red 215. A value that has no entry of its own
  // must land on the custom entry with all its bits kept.
  const Case cases[] = {
      {0x000000, false, "black, the first standard colour"},
      {0x0000FF, false, "red, stored blue-green-red"},
      {0xFFFFFF, false, "white, the last standard colour"},
      {0xC0DCC0, false, "an extended colour"},
      {StoredSystemColor(5), false, "the system window colour"},
      {StoredSystemColor(15), false, "the system button face"},
      {StoredSystemColor(30), false, "the last system colour"},
      {16772055, true, "the default selection colour"},
      {16316664, true, "the default sorted colour"},
      {0x00123456, true, "any other colour"},
      {StoredSystemColor(25), true, "a system colour index without a colour"},
      {static_cast<int32_t>(0x01123456), true, "a colour with a byte above blue"},
  };
  // One box serves all the cases, so each value also has to replace whatever the case before it
  // left selected.
  TColorBox box;
  QSignalSpy chosen(&box, &TColorBox::ColorChosen);
  for (const Case& c : cases) {
    box.SetValue(c.stored);
    EXPECT_EQ(box.Value(), c.stored) << c.what;
    EXPECT_EQ(box.currentIndex() == TColorBox::kCustomIndex, c.custom) << c.what;
  }
  // Showing a value is not a choice of the user.
  EXPECT_EQ(chosen.count(), 0);
}

TEST(ColorBox, ResolvesStoredColoursAndSystemColoursThroughThePalette) {
  GuiApp();
  // 16711680 is 0xFF0000. Its set byte is the third one, which is blue in the stored order, so the
  // result is pure blue and not red.
  EXPECT_EQ(ResolveStoredColor(16711680, QPalette()), QColor(0, 0, 255));
  EXPECT_EQ(ResolveStoredColor(16772055, QPalette()), QColor(215, 235, 255));
  EXPECT_EQ(StoredColorFromRgb(QColor(215, 235, 255)), 16772055);
  // The alpha of 10 has no place in the stored form and is dropped, which gives the same number as
  // opaque blue.
  EXPECT_EQ(StoredColorFromRgb(QColor(0, 0, 255, 10)), 16711680);

  // A dark theme: the list's "window" background and text follow it.
  QPalette dark;
  dark.setColor(QPalette::Base, QColor(30, 30, 30));
  dark.setColor(QPalette::Text, QColor(230, 230, 230));
  dark.setColor(QPalette::Button, QColor(50, 50, 60));
  EXPECT_EQ(ResolveStoredColor(StoredSystemColor(5), dark), QColor(30, 30, 30));
  EXPECT_EQ(ResolveStoredColor(StoredSystemColor(8), dark), QColor(230, 230, 230));
  EXPECT_EQ(ResolveStoredColor(StoredSystemColor(15), dark), QColor(50, 50, 60));
  // This form puts red first, the reverse of the stored order: 50, 50, 60 becomes 0x32, 0x32,
  // 0x3C.
  EXPECT_EQ(ResolveStoredColorRgb(StoredSystemColor(15), dark), 0x32323Cu);
  // Index 25 has no colour behind it, so it falls back to black whatever the palette holds.
  EXPECT_EQ(ResolveStoredColor(StoredSystemColor(25), dark), QColor(Qt::black));
}

// Reads the middle pixel of an entry's icon, which keeps clear of anything drawn along the edge.
// Half the image's own width and height is the centre at any screen scale.
QColor SwatchCentre(const TColorBox& box, int index) {
  const QImage image = box.itemIcon(index).pixmap(box.iconSize()).toImage();
  return image.pixelColor(image.width() / 2, image.height() / 2);
}

TEST(ColorBox, SystemSwatchesFollowAPaletteChange) {
  GuiApp();
  TColorBox box;
  box.SetValue(StoredSystemColor(5));
  // The index is taken before the palette changes and SetValue is not called again, so the new
  // swatch can only come from the box's own response to setPalette.
  const int window_entry = box.currentIndex();
  QPalette palette = box.palette();
  palette.setColor(QPalette::Base, QColor(10, 200, 30));
  box.setPalette(palette);
  EXPECT_EQ(SwatchCentre(box, window_entry), QColor(10, 200, 30));
}

TEST(ColorBox, CustomEntryAsksForAColourAndCancelKeepsTheOldOne) {
  GuiApp();
  TColorBox box;
  box.SetValue(0x0000FF);
  QColor offered;
  // The asker below captures this by reference, so the test can change the reply later. A colour
  // means the user accepted, and an empty optional means the dialog was cancelled.
  std::optional<QColor> answer = QColor(1, 2, 3);
  box.SetColorAsker([&](const QColor& initial) {
    offered = initial;
    return answer;
  });
  QSignalSpy chosen(&box, &TColorBox::ColorChosen);

  // The user goes to the first entry with the keyboard.
  QTest::keyClick(&box, Qt::Key_Home);
  // Has to stop the test on failure, because the next line reads the first recorded signal. The
  // colour 1, 2, 3 is stored as 1 + 2 * 256 + 3 * 65536 = 197121.
  ASSERT_EQ(chosen.count(), 1);
  EXPECT_EQ(chosen.at(0).at(0).value<int32_t>(), StoredColorFromRgb(QColor(1, 2, 3)));
  EXPECT_EQ(box.Value(), StoredColorFromRgb(QColor(1, 2, 3)));
  EXPECT_EQ(box.currentIndex(), TColorBox::kCustomIndex);

  // A named colour, then the custom entry again, cancelled.
  QTest::keyClick(&box, Qt::Key_Down);
  ASSERT_EQ(chosen.count(), 2);
  // Kept because a cancelled dialog must bring the box back to this value, not to the custom
  // colour chosen earlier.
  const int32_t named = box.Value();
  EXPECT_NE(box.currentIndex(), TColorBox::kCustomIndex);
  answer.reset();
  QTest::keyClick(&box, Qt::Key_Home);
  // The named colour was showing when the dialog opened, yet the one offered is the last custom
  // colour. The box therefore remembers it separately from its current value.
  EXPECT_EQ(offered, QColor(1, 2, 3));  // the dialog starts at the custom colour
  EXPECT_EQ(chosen.count(), 2);
  EXPECT_EQ(box.Value(), named);
}

// ---- the statistics page -----------------------------------------------------------

QStringList ShownLines(TPageStatistics& page) {
  // Splitting keeps empty parts, so a blank line in the log counts as a line. An empty view gives
  // a list with one empty string, not an empty list.
  return Control<QPlainTextEdit>(&page, "memLog")->toPlainText().split(QLatin1Char('\n'));
}

TEST(StatisticsPage, ShowsTheLogLinesAsTheyArrive) {
  GuiApp();
  TempHome home;
  TPageStatistics page;
  TLogLines& log = page.LogLines();
  // An empty first line is a line too: the next one goes under it.
  log.AddEmptyLine();
  log.AddRawLogLine(QStringLiteral("first"));
  log.AddSingleRule();
  // The first entry is the empty line. If the view took empty text to mean "no lines yet", "first"
  // would replace it and the two lists would differ in length.
  EXPECT_EQ(ShownLines(page), log.Lines());
  log.SetLines({QStringLiteral("a"), QStringLiteral("b")});
  EXPECT_EQ(ShownLines(page), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
  log.AddRawLogLine(QStringLiteral("c"));
  EXPECT_EQ(ShownLines(page),
            (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
}

TEST(StatisticsPage, ShowsTheLogItIsGiven) {
  GuiApp();
  TempHome home;
  // The page is handed a pointer to the log, and the log is built on these lines. Both are
  // declared before the page, so they are destroyed after it.
  TLogLines lines;
  TActivityLog log(lines);
  lines.AddRawLogLine(QStringLiteral("before"));
  TPageStatistics page;
  page.LogLines().AddRawLogLine(QStringLiteral("own"));
  page.SetActivityLog(&log);
  // Compares addresses: the page now works on the given object itself, not on a copy of its lines.
  EXPECT_EQ(&page.LogLines(), &lines);
  // "before" was added when the page did not exist yet, so switching logs must fill the view from
  // the lines already there. The page's own line is hidden but not lost, as the switch back shows.
  EXPECT_EQ(ShownLines(page), QStringList{QStringLiteral("before")});
  lines.AddRawLogLine(QStringLiteral("after"));
  EXPECT_EQ(ShownLines(page), (QStringList{QStringLiteral("before"), QStringLiteral("after")}));

  // The buttons act on that log.
  Control<QPushButton>(&page, "btnViewLog")->click();
  EXPECT_FALSE(log.CanViewEntireLog());
  Control<QPushButton>(&page, "btnClearLog")->click();
  // Clearing leaves three lines in place of the old ones: a rule, the message that the log was
  // cleared, and another rule.
  EXPECT_EQ(lines.Lines().size(), 3);
  EXPECT_EQ(ShownLines(page), lines.Lines());

  // Back to its own log, which the other no longer reaches.
  page.SetActivityLog(nullptr);
  EXPECT_EQ(ShownLines(page), QStringList{QStringLiteral("own")});
  // Whether the entire log was already viewed belongs to the log, not to the button. The page's
  // own log was never expanded, so the button is usable again.
  EXPECT_TRUE(Control<QPushButton>(&page, "btnViewLog")->isEnabled());
  lines.AddRawLogLine(QStringLiteral("elsewhere"));
  EXPECT_EQ(ShownLines(page), QStringList{QStringLiteral("own")});
}

TEST(StatisticsPage, ViewEntireLogShowsTheOldFileOnce) {
  GuiApp();
  TempHome home;
  WriteFile(TActivityLog::LogFilePath(), "old 1\r\nold 2\r\n");
  TPageStatistics page;
  // Loading the file does not put its lines in the view by itself. They appear above this run's
  // lines only once the button is clicked.
  page.ActivityLog().LoadLogFile();
  page.LogLines().AddRawLogLine(QStringLiteral("new 1"));
  auto* view = Control<QPushButton>(&page, "btnViewLog");
  page.UpdateControlStates();
  // Must hold before going on, because click() does nothing on a disabled button and the later
  // checks would then mislead.
  ASSERT_TRUE(view->isEnabled());

  view->click();
  EXPECT_FALSE(view->isEnabled());
  // A refresh works the state out again, so this proves that the log remembers it was expanded and
  // that the button was not just switched off once.
  page.UpdateControlStates();
  EXPECT_FALSE(view->isEnabled());
  page.LogLines().AddRawLogLine(QStringLiteral("new 2"));
  EXPECT_EQ(ShownLines(page), (QStringList{QStringLiteral("old 1"), QStringLiteral("old 2"),
                                           QStringLiteral("new 1"), QStringLiteral("new 2")}));
}

TEST(StatisticsPage, ClearLogEmptiesTheViewAndTheFileAtOnce) {
  GuiApp();
  TempHome home;
  WriteFile(TActivityLog::LogFilePath(), "old\r\n");
  TPageStatistics page;
  ScriptedMessageBox boxes;
  page.SetMessageBoxHost(&boxes);
  page.ActivityLog().LoadLogFile();
  page.LogLines().AddRawLogLine(QStringLiteral("this run"));

  Control<QPushButton>(&page, "btnClearLog")->click();
  // Read while the page still exists, so the click itself must have emptied the file, not some
  // later save.
  EXPECT_EQ(ReadFile(TActivityLog::LogFilePath()), QByteArray());
  const QStringList shown = ShownLines(page);
  // Every string ends with the empty string, so without this check the endsWith test below would
  // pass even if the text were missing from the table.
  ASSERT_FALSE(Text(tid::kLogCleared).isEmpty());
  ASSERT_EQ(shown.size(), 3);
  EXPECT_EQ(shown[0], QString(85, QLatin1Char('=')));
  EXPECT_TRUE(shown[1].endsWith(Text(tid::kLogCleared))) << shown[1].toStdString();
  EXPECT_EQ(shown[2], QString(85, QLatin1Char('-')));
  // No answer was queued, and none was needed: clearing neither asks first nor reports success.
  EXPECT_TRUE(boxes.Calls().empty());
}

TEST(StatisticsPage, ClearLogThatCannotWriteTheFileSaysSo) {
  GuiApp();
  TempHome home;
  // A folder where the file should be: the file cannot be replaced.
  ASSERT_TRUE(QDir().mkpath(TActivityLog::LogFilePath()));
  TPageStatistics page;
  ScriptedMessageBox boxes;
  // The reply is queued before the click, because the box is answered while click() is still
  // running.
  boxes.Answer(mr::kOk);
  page.SetMessageBoxHost(&boxes);
  Control<QPushButton>(&page, "btnClearLog")->click();
  ASSERT_EQ(boxes.Calls().size(), 1u);
  EXPECT_EQ(boxes.Calls()[0].text, Text(tid::kLogNotWritten));
}

// Gives the edit the focus in its shown, active window, replaces its text as a user
// would, and leaves it for another control.
void TypeInto(QLineEdit* edit, QWidget* next, const QString& text) {
  // The selected text is replaced by the first key typed, so what the edit held before does not
  // mix with the new input.
  edit->setFocus(Qt::MouseFocusReason);
  edit->selectAll();
  QTest::keyClicks(edit, text);
  // Moving the focus ends the edit. Callers read the text after this, when input has been accepted
  // and formatted or the old value put back.
  next->setFocus(Qt::TabFocusReason);
}

TEST(StatisticsPage, SizeEditsAcceptTheirRangeOnly) {
  GuiApp();
  TPageOtherSettings other;
  TPageStatistics statistics;
  // The size edit is disabled while this box is unchecked and could then not take the focus or the
  // keys.
  Control<TZuCheckBox>(&other, "chbViewerMaxSize")->SetChecked(true);
  struct Case {
    QWidget* page;
    const char* edit;
    const char* next;
    const char* typed;
    QString shown;
  };
  // The rows of one page run in order, each from the value the last one left. For the log size, 0
  // and 2000 are refused and 100 stays, while 1024 and 5 are taken. "kb" has no digits, so 5
  // stays. For the viewer size, "12abc34" keeps its digits as 1234, "none" changes nothing, and 0
  // is allowed.
  const Case cases[] = {
      {&statistics, "edtAppend", "btnClearLog", "0", FormatSize(100)},
      {&statistics, "edtAppend", "btnClearLog", "2000", FormatSize(100)},
      {&statistics, "edtAppend", "btnClearLog", "1024", FormatSize(1024)},
      {&statistics, "edtAppend", "btnClearLog", "5", FormatSize(5)},
      {&statistics, "edtAppend", "btnClearLog", "kb", FormatSize(5)},
      {&other, "edtViewerMaxSize", "chbViewerMaxSize", "12abc34", FormatSize(1234)},
      {&other, "edtViewerMaxSize", "chbViewerMaxSize", "none", FormatSize(1234)},
      {&other, "edtViewerMaxSize", "chbViewerMaxSize", "0", FormatSize(0)},
  };
  // The pages take turns because only one window can be active, and focus changes take effect only
  // in the active one.
  for (QWidget* page : {static_cast<QWidget*>(&other), static_cast<QWidget*>(&statistics)}) {
    page->show();
    QApplication::setActiveWindow(page);
    // Activation comes from the window system and may arrive late, so the test waits up to five
    // seconds for it before typing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(page, 5000));
    for (const Case& c : cases) {
      if (c.page != page) continue;
      auto* edit = Control<QLineEdit>(page, c.edit);
      TypeInto(edit, Control<QWidget>(page, c.next), QString::fromLatin1(c.typed));
      EXPECT_EQ(edit->text(), c.shown) << c.edit << " " << c.typed;
    }
    page->hide();
  }
  EXPECT_EQ(statistics.AppendKb(), 5);
}

TEST(StatisticsPage, AppendEditGivesTheLogLimit) {
  GuiApp();
  TPageStatistics page;
  auto* edit = Control<QLineEdit>(&page, "edtAppend");
  EXPECT_EQ(page.AppendKb(), 100);
  // The mask leaves out the vertical alignment bits, which would otherwise make the comparison
  // fail.
  EXPECT_EQ(edit->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
  // Set by the program, so no focus change tidies the text and AppendKb() has to read it as it
  // stands. The space between the digits is skipped, giving 1024, and text without digits gives 0.
  edit->setText(QStringLiteral("1 024"));
  EXPECT_EQ(page.AppendKb(), 1024);
  edit->setText(QStringLiteral("none"));
  EXPECT_EQ(page.AppendKb(), 0);
}

// ---- the other settings page -------------------------------------------------------

TEST(OtherSettingsPage, CheckingOneFinishOptionUnchecksTheOther) {
  GuiApp();
  TPageOtherSettings page;
  auto* statistics_finish = Control<TZuCheckBox>(&page, "chbStatisticsFinish");
  auto* list_finish = Control<TZuCheckBox>(&page, "chbListFinish");
  auto* statistics_start = Control<TZuCheckBox>(&page, "chbStatisticsStart");
  // The table below assumes this starting point, the statistics option off and the list option on,
  // so a different default must stop the test here.
  ASSERT_FALSE(statistics_finish->isChecked());
  ASSERT_TRUE(list_finish->isChecked());

  struct Step {
    TZuCheckBox* box;
    bool program;  // set by the program (settings loaded) instead of clicked
    bool statistics_finish;
    bool list_finish;
  };
  const Step steps[] = {
      {statistics_finish, false, true, false},  // checked: the list option goes off
      {list_finish, false, false, true},        // and the reverse
      {list_finish, false, false, false},       // both may be off
      {statistics_finish, true, true, false},   // the rule holds for the program too
      {statistics_finish, false, false, false},
  };
  for (const Step& step : steps) {
    if (step.program) {
      // Flips the current mark as a click would, but through the call used by code. The two
      // options must exclude each other on this route too.
      step.box->SetChecked(!step.box->isChecked());
    } else {
      step.box->click();
    }
    EXPECT_EQ(statistics_finish->isChecked(), step.statistics_finish);
    EXPECT_EQ(list_finish->isChecked(), step.list_finish);
  }
  // The start option stands alone.
  statistics_start->click();
  // This option starts checked, so one click turns it off. The two finish options are still off
  // from the last step, and neither comes back.
  EXPECT_FALSE(page.StatisticsOptions().StatisticsStart);
  EXPECT_FALSE(page.StatisticsOptions().StatisticsFinish);
  EXPECT_FALSE(page.StatisticsOptions().ListFinish);
}

TEST(OtherSettingsPage, ViewerOptionsFollowTheViewerAndThePlugins) {
  GuiApp();
  TPageOtherSettings page;
  auto* viewer = Control<TZuCheckBox>(&page, "chbEnableViewer");
  auto* max_size = Control<TZuCheckBox>(&page, "chbViewerMaxSize");
  auto* max_size_edit = Control<QLineEdit>(&page, "edtViewerMaxSize");
  auto* plugins = Control<TZuCheckBox>(&page, "chbUseViewerPlugins");
  auto* plugins_button = Control<QPushButton>(&page, "btnUseViewerPlugins");
  auto* exts = Control<QLineEdit>(&page, "edtPlainTextExts");
  ASSERT_TRUE(viewer->isChecked());
  EXPECT_EQ(exts->text(), DefaultPlainTextExts());

  // No viewer plug-in: the plug-in option cannot be used.
  EXPECT_FALSE(plugins->isEnabled());
  EXPECT_FALSE(plugins_button->isEnabled());
  page.SetViewerPluginsPresent(true);
  EXPECT_TRUE(plugins->isEnabled());
  EXPECT_TRUE(plugins_button->isEnabled());
  // The option starts checked. This click clears it, which alone is enough to disable its button,
  // and the second click restores the mark that is checked further down.
  plugins->click();
  EXPECT_FALSE(plugins_button->isEnabled());
  plugins->click();

  EXPECT_FALSE(max_size_edit->isEnabled());
  max_size->click();
  EXPECT_TRUE(max_size_edit->isEnabled());

  viewer->click();
  // The list takes in the size edit and the plug-in button, which also depend on a check box of
  // their own. Turning the viewer off must override those marks.
  for (QWidget* w :
       std::initializer_list<QWidget*>{exts, max_size, max_size_edit, plugins, plugins_button}) {
    EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
  }
  EXPECT_TRUE(max_size->isChecked());  // the marks stay as they were
  EXPECT_TRUE(plugins->isChecked());
  viewer->click();
  // Both come back without any other click, because their own check boxes kept their marks and the
  // plug-ins are still present.
  EXPECT_TRUE(max_size_edit->isEnabled());
  EXPECT_TRUE(plugins_button->isEnabled());
}

TEST(OtherSettingsPage, PriorityHasItsSevenEntriesAndNormalFirst) {
  GuiApp();
  TPageOtherSettings page;
  auto* priority = Control<QComboBox>(&page, "cbxPriority");
  ASSERT_EQ(priority->count(), 7);
  // Index 3 is the middle of the seven, with three entries on either side, between "Real-time" at
  // 0 and "Idle" at 6.
  EXPECT_EQ(priority->currentIndex(), 3);
  EXPECT_EQ(priority->itemText(0), QStringLiteral("Real-time"));
  EXPECT_EQ(priority->itemText(6), QStringLiteral("Idle"));
}

TEST(OtherSettingsPage, ColourBoxesStartAtTheProgramDefaultsAndReportChoices) {
  GuiApp();
  TPageOtherSettings page;
  EXPECT_EQ(page.ColorBox(TSetting::ColorSelection)->Value(), 16772055);
  EXPECT_EQ(page.ColorBox(TSetting::ColorBackground)->Value(), StoredSystemColor(5));
  EXPECT_EQ(page.ColorBox(TSetting::ColorCaption)->Value(), StoredSystemColor(15));
  // 8421504 is 0x808080, a grey with all three bytes at 128, so the byte order makes no difference
  // here.
  EXPECT_EQ(page.ColorBox(TSetting::ColorNotFound)->Value(), 8421504);
  // A setting that is not a colour has no box, and the lookup answers null instead of some default
  // box.
  EXPECT_EQ(page.ColorBox(TSetting::Priority), nullptr);
  EXPECT_EQ(page.ColorBox(TSetting::ColorSorted), Control<TColorBox>(&page, "clbSorted"));

  QSignalSpy chosen(&page, &TPageOtherSettings::ListColorChosen);
  TColorBox* not_found = page.ColorBox(TSetting::ColorNotFound);
  QTest::keyClick(not_found, Qt::Key_Down);
  ASSERT_EQ(chosen.count(), 1);
  // The page passes on the box's choice together with the setting it belongs to, so one listener
  // can serve all the colour boxes.
  EXPECT_EQ(chosen.at(0).at(0).value<TSetting>(), TSetting::ColorNotFound);
  EXPECT_EQ(chosen.at(0).at(1).value<int32_t>(), not_found->Value());
}

TEST(OtherSettingsPage, SettingsButtonsRunTheSettingsCommands) {
  GuiApp();
  TempHome home;
  TPageOtherSettings page;
  TRegistryStore store;
  TPlainSettings target;
  ScriptedMessageBox boxes;
  // Outside a main window and without a context the buttons have nowhere to work.
  Control<QPushButton>(&page, "btnRestoreSettings")->click();
  EXPECT_TRUE(boxes.Calls().empty());
  page.SetSettingsContext(&store, &target, &boxes);

  // Program defaults, after the question.
  target.Int(TSetting::AppendBytes) = 7;
  // Two boxes are expected, the question and then a closing message, and the replies are used in
  // that order.
  boxes.Answers({mr::kYes, mr::kOk});
  Control<QPushButton>(&page, "btnRestoreSettings")->click();
  EXPECT_EQ(target.Int(TSetting::AppendBytes), 100);
  ASSERT_EQ(boxes.Calls().size(), 2u);
  EXPECT_TRUE(boxes.Calls()[0].text.startsWith(Text(tid::kConfirmRestoreProgramDefaults)));

  // Saved as the user defaults: the set "1" holds the settings.
  target.Int(TSetting::AppendBytes) = 512;
  boxes.Answers({mr::kYes, mr::kOk});
  Control<QPushButton>(&page, "btnSaveUserSettings")->click();
  const QString statistics = settings_keys::kUserSettings + QStringLiteral("\\1\\Statistics");
  // Looks in the store itself, so the save is proven apart from the restore that follows.
  ASSERT_TRUE(store.ValueExists(statistics, QStringLiteral("AppendBytes")));

  // Restored from them; "No" does nothing.
  target.Int(TSetting::AppendBytes) = 3;
  boxes.Answer(mr::kNo);
  Control<QPushButton>(&page, "btnRestoreUserSettings")->click();
  // The saved set holds 512 by now, so a value of 3 shows that "No" stopped the command before
  // anything was read back.
  EXPECT_EQ(target.Int(TSetting::AppendBytes), 3);
  boxes.Answers({mr::kYes, mr::kOk});
  Control<QPushButton>(&page, "btnRestoreUserSettings")->click();
  EXPECT_EQ(target.Int(TSetting::AppendBytes), 512);
  // No queued reply is left over, so the restore showed both its question and its closing message.
  EXPECT_EQ(boxes.Remaining(), 0);

  // Default colours, and a colour the user chose.
  target.Int(TSetting::ColorSorted) = 1;
  target.events.clear();
  Control<QPushButton>(&page, "btnLoadDefaultColors")->click();
  EXPECT_EQ(target.Int(TSetting::ColorSorted), 16316664);
  EXPECT_TRUE(target.events.contains(QStringLiteral("ShowColors")));
  // Emptied again so that the "ShowColors" checked below must come from the key press and not from
  // loading the defaults.
  target.events.clear();
  TColorBox* sorted = page.ColorBox(TSetting::ColorSorted);
  // End selects the last entry, which is the system colour with index 30.
  QTest::keyClick(sorted, Qt::Key_End);
  EXPECT_EQ(target.Int(TSetting::ColorSorted), sorted->Value());
  EXPECT_EQ(target.Int(TSetting::ColorSorted), StoredSystemColor(30));
  EXPECT_TRUE(target.events.contains(QStringLiteral("ShowColors")));

  // "clean MRU" drops the count and keeps the entries.
  PushRecentFile(target.RecentFiles(), QStringLiteral("/tmp/a.twl"));
  Control<QPushButton>(&page, "btnCleanMRU")->click();
  EXPECT_EQ(target.RecentFiles().count, 0);
  // Slot 1 is the one the push filled. Its text is still there although the count now says the
  // list is empty.
  EXPECT_EQ(target.RecentFiles()[1], QStringLiteral("/tmp/a.twl"));
}

TEST(OtherSettingsPage, RestoreAssociationsNowWritesTheCheckedTypes) {
  GuiApp();
  TempHome home;
  TPageOtherSettings page;
  const QString desktop = home.DataHome() + QStringLiteral("/applications/twinbane.desktop");
  // Both types start checked, so these two clicks clear them. Checking one again later shows that
  // the file follows the marks at the moment the button is pressed.
  Control<TZuCheckBox>(&page, "chbDupFileList")->click();
  Control<TZuCheckBox>(&page, "chbTWSettings")->click();
  Control<QPushButton>(&page, "btnRestoreAssociations")->click();
  EXPECT_FALSE(QFile::exists(desktop));  // nothing checked, nothing written

  Control<TZuCheckBox>(&page, "chbTWSettings")->click();
  Control<QPushButton>(&page, "btnRestoreAssociations")->click();
  const QByteArray entry = ReadFile(desktop);
  EXPECT_TRUE(entry.contains(AssociationMimeType(QStringLiteral(".tws")).toUtf8()));
  // The list type was left unchecked, so its MIME type must be missing from the same file that
  // names the settings type.
  EXPECT_FALSE(entry.contains(AssociationMimeType(QStringLiteral(".twl")).toUtf8()));
}

// ---- the removal page --------------------------------------------------------------

TEST(RemovalPage, OptionsAndTheirDependentOptions) {
  GuiApp();
  TPageRemoval page;
  EXPECT_EQ(page.RemovalIndex(), 0);
  Control<QRadioButton>(&page, "rdgRemovalItem1")->click();
  EXPECT_EQ(page.RemovalIndex(), 1);
  EXPECT_EQ(page.Options().removal_mode, 1);
  // The opposite direction: setting the index from code has to move the radio button mark as well.
  page.SetRemovalIndex(0);
  EXPECT_TRUE(Control<QRadioButton>(&page, "rdgRemovalItem0")->isChecked());

  struct Pair {
    const char* option;
    const char* dependent;
  };
  for (const Pair& pair : {Pair{"chbConfirmFoldersRemoval", "chbConfirmContainingFiles"},
                           Pair{"chbDeleteFolders", "chbDeleteFoldersWHSFiles"}}) {
    auto* option = Control<TZuCheckBox>(&page, pair.option);
    auto* dependent = Control<TZuCheckBox>(&page, pair.dependent);
    // The click below must be one that unchecks, so the option has to start checked.
    ASSERT_TRUE(option->isChecked()) << pair.option;
    option->click();
    EXPECT_FALSE(dependent->isEnabled()) << pair.dependent;
    // The mark is set by code this time, so the dependent option must follow the state of the box
    // and not only mouse clicks.
    option->SetChecked(true);  // loading settings
    EXPECT_TRUE(dependent->isEnabled()) << pair.dependent;
  }

  // The loop left this box enabled, without which the click would do nothing. It starts unchecked
  // and becomes true, while the next one starts checked and becomes false.
  Control<TZuCheckBox>(&page, "chbDeleteFoldersWHSFiles")->click();
  Control<TZuCheckBox>(&page, "chbConfirmRemovalRO")->click();
  const TRemovalOptions options = page.Options();
  EXPECT_TRUE(options.delete_folders_whs_files);
  EXPECT_FALSE(options.confirm_removal_ro);
  EXPECT_TRUE(options.confirm_removal);
}

TEST(RemovalPage, DeleteAfterCopyComesFromTheOtherSettingsPage) {
  GuiApp();
  TRegistryStore store;
  // A whole main window is needed, since the check box sits on another page and the removal page
  // has no control for this option.
  TfrmTwinbaneMain window(store);
  auto* removal = Control<TPageRemoval>(&window, "tbsRemoval");
  auto* after_copy = Control<TZuCheckBox>(&window, "chbDeleteAfterCopy");
  // The option is set both ways, so the result does not depend on the default or on what the store
  // holds.
  after_copy->SetChecked(false);
  EXPECT_FALSE(removal->Options().delete_after_copy);
  after_copy->SetChecked(true);
  EXPECT_TRUE(removal->Options().delete_after_copy);
}

// ---- all three pages ---------------------------------------------------------------

TEST(OtherPages, EveryNamedControlHasAnAccessibleName) {
  GuiApp();
  TPageOtherSettings other;
  TPageRemoval removal;
  TPageStatistics statistics;
  for (QWidget* page : std::initializer_list<QWidget*>{&other, &removal, &statistics}) {
    page->show();
    for (QWidget* control : page->findChildren<QWidget*>()) {
      const QString name = control->objectName();
      // Names beginning with "qt_" are those Qt gives to the inner parts of its own widgets, such
      // as a scroll area's viewport.
      if (name.isEmpty() || name.startsWith(QLatin1String("qt_"))) continue;
      if (name.startsWith(QLatin1String("grbTypes"))) continue;  // a frame, no control
      QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
      ASSERT_NE(accessible, nullptr) << name.toStdString();
      // The ampersand only marks a shortcut letter, so a name made of nothing but that and blanks
      // counts as empty.
      EXPECT_FALSE(accessible->text(QAccessible::Name).remove(QLatin1Char('&')).trimmed().isEmpty())
          << name.toStdString();
    }
  }
  // Edits are named by their labels; a drop-down speaks its entry and is labelled by
  // its label (or its group), so a new language names them too.
  auto name_of = [](QWidget* control) {
    return QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name);
  };
  // Takes the first object related to the control as its label. With no label it returns an empty
  // string, so the comparison fails with the control's name instead of reading from an empty list.
  auto label_of = [](QWidget* control) {
    const auto labels =
        QAccessible::queryAccessibleInterface(control)->relations(QAccessible::Label);
    return labels.isEmpty() ? QString() : labels.first().first->text(QAccessible::Name);
  };
  struct Named {
    QWidget* page;
    const char* control;
    const char* name;
    bool by_label;
  };
  // The texts must match exactly, down to the two spaces in "not  found". The size edit takes its
  // name from its check box's text with " (bytes)" added.
  for (const Named& named :
       {Named{&other, "clbSelection", "selection", true},
        Named{&other, "clbNotFound", "not  found", true},
        Named{&other, "cbxPriority", "Scan priority:", true},
        Named{&other, "edtPlainTextExts", "Plain text extensions:", false},
        Named{&other, "edtViewerMaxSize", "Preview only files up to (bytes)", false},
        Named{&statistics, "edtAppend", "max log size", false}}) {
    QWidget* control = Control<QWidget>(named.page, named.control);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(named.by_label ? label_of(control) : name_of(control), QString::fromUtf8(named.name))
        << named.control;
  }
  auto* max_size = Control<TZuCheckBox>(&other, "chbViewerMaxSize");
  // Only the check box gets new text. The edit's name must pick it up in the refresh, and
  // "(bytes)" stays as it was because that part was not changed.
  max_size->setText(QString::fromUtf8("Показывать только файлы размером до"));
  RefreshAccessibleNames(&other);  // what applying a language does last
  EXPECT_EQ(name_of(Control<QWidget>(&other, "edtViewerMaxSize")),
            QString::fromUtf8("Показывать только файлы размером до (bytes)"));
}

}  // namespace
}  // namespace twinbane
