/*
 * Switches the main window and its dialogs between the shipped English and Russian texts and
 * checks that captions, hints, access keys and accessible names follow. The fixture loads both
 * languages from a temporary program folder into the shared string table. The tests then switch
 * through ApplyLanguage, the language menu or the languages dialog, and compare the controls with
 * the table's own slots, so few captions are spelled out. Expected texts are therefore found by
 * number. The last two tests check the mapping from text numbers to controls without a window.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

#include "app/ui/language_mapping.h"
#include "app/ui/languages_dialog.h"
#include "app/ui/main_window.h"
#include "gui/gui_app.h"
#include "i18n/kept_texts.h"
#include "i18n/language_files.h"
#include "i18n/string_table.h"
#include "platform/dirs.h"
#include "platform/registry_store.h"
#include "support/temp_home.h"

namespace twinbane {
namespace {

using testing::TempHome;
using testing::WriteFile;

// The language files come from the source tree, whose path is compiled in, so the tests do not
// depend on an installed program.
QString DataFile(const char* name) {
  return QStringLiteral(TWINBANE_SOURCE_DATA_DIR "/") + QString::fromLatin1(name);
}

// A program folder with the shipped English and Russian languages and their tips, and
// help folders for both.
class LanguageApply : public ::testing::Test {
 protected:
  // The program folder is redirected before the languages are loaded and before a test builds its
  // window. The fatal assertions stop a test whose files could not be copied, since every later
  // text would be missing.
  void SetUp() override {
    GuiApp();
    saved_program_dir_ = ProgramDir();
    SetProgramDir(program_.path());
    for (const char* name : {"English.lng", "Russian.lng", "English.tip", "Russian.tip"}) {
      ASSERT_TRUE(QFile::copy(DataFile(name), program_.filePath(QString::fromLatin1(name))));
    }
    // One page is enough to make a folder count as a help language; a folder without it is not
    // offered in the languages dialog.
    for (const char* folder : {"English", "Russian"}) {
      WriteFile(program_.filePath(QStringLiteral("Help/%1/help.html").arg(folder)), "<p>help</p>");
    }
    Strings().Reset();
    LoadLanguages(Strings(), {program_.path()});
    ASSERT_EQ(Strings().LanguageCount, 2);
    // The indexes are looked up by name, so the tests do not depend on the order in which the
    // files are loaded.
    english_ = LanguageIndex("English");
    russian_ = LanguageIndex("Russian");
  }
  void TearDown() override {
    // The string table and the program folder are shared by the whole process, so both are put
    // back for the tests that follow.
    Strings().Reset();
    SetProgramDir(saved_program_dir_);
  }

  // Languages are numbered from 1 to LanguageCount inclusive. An unknown name marks the test as
  // failed and still returns 1, so the caller goes on with a valid index.
  int LanguageIndex(const char* section) const {
    for (int i = 1; i <= Strings().LanguageCount; ++i) {
      if (Strings().LanguageName(i) == QLatin1String(section)) return i;
    }
    ADD_FAILURE() << section;
    return 1;
  }
  // Text `id` of a language, whichever is current.
  static QString T(int language, int id) { return Strings().Slot(language, id); }

  TempHome home_;
  QTemporaryDir program_;
  QString saved_program_dir_;
  int english_ = 0;
  int russian_ = 0;
};

// The control named `name` below `parent`: the window's own when it has one, else a new
// one made for the test (so the test runs on whatever the window already holds).
template <typename T>
T* Control(QWidget* window, QWidget* parent, const char* name) {
  if (T* own = FindControl<T>(window, name)) return own;
  auto* made = new T(parent);
  made->setObjectName(QString::fromLatin1(name));
  // A control with a parent belongs to that parent and is deleted with it, so the tests never
  // delete what is made here. Adding it to the layout just gives it a place.
  if (parent->layout()) parent->layout()->addWidget(made);
  return made;
}

// Works like Control, but a new menu hangs directly below the window, where the lookup by object
// name finds it again.
QMenu* Menu(QWidget* window, const char* name) {
  if (auto* own = FindControl<QMenu>(window, name)) return own;
  auto* menu = new QMenu(window);
  menu->setObjectName(QString::fromLatin1(name));
  return menu;
}

QAction* MenuItem(QWidget* window, QMenu* menu, const char* name) {
  if (auto* own = FindControl<QAction>(window, name)) return own;
  // The placeholder text differs from the language's caption, so an item that a switch passes over
  // is noticed.
  auto* item = menu->addAction(QStringLiteral("built in"));
  item->setObjectName(QString::fromLatin1(name));
  return item;
}

// The targets of the main window the tests look at, found or made.
struct MainControls {
  QListWidget* navigator;
  QCheckBox* same_content;
  QGroupBox* compare;
  QComboBox* priority;
  QLabel* match2;
  std::vector<QPushButton*> add_buttons;
  QMenu* dup_files;
  QAction* list_cap;
  QMenu* toggle;
};

MainControls MakeMainControls(TfrmTwinbaneMain& window) {
  // The panel is a child of the main window, so controls made on it are found below that window
  // just like its own. Its layout has to exist before the first call of Control, which adds to it.
  auto* panel = new QWidget(&window);
  panel->setObjectName(QStringLiteral("testPanel"));
  new QVBoxLayout(panel);
  MainControls c{};
  c.navigator = Control<QListWidget>(&window, panel, kNavigatorName);
  while (c.navigator->count() < kPageCount) c.navigator->addItem(QStringLiteral("page"));
  c.same_content = Control<QCheckBox>(&window, panel, "chbSameContent");
  c.compare = Control<QGroupBox>(&window, panel, "rdgCompare");
  // The group needs two buttons, because the first test compares the captions of buttons 0 and 1.
  if (c.compare->findChildren<QRadioButton*>().size() < 2) {
    auto* layout = new QVBoxLayout(c.compare);
    layout->addWidget(new QRadioButton(QStringLiteral("one"), c.compare));
    layout->addWidget(new QRadioButton(QStringLiteral("two"), c.compare));
  }
  c.priority = Control<QComboBox>(&window, panel, "cbxPriority");
  while (c.priority->count() < 7) c.priority->addItem(QStringLiteral("priority"));
  // An entry from the middle is selected, so a switch that refilled the box and fell back to the
  // first entry, or to none, would be seen.
  c.priority->setCurrentIndex(3);
  c.match2 = Control<QLabel>(&window, panel, "lblMatch2");
  for (const char* name : {"btnAddIncludedFile", "btnAddIncludedFolder", "btnAddExcludedFolder",
                           "btnAddExcludedFile"}) {
    c.add_buttons.push_back(Control<QPushButton>(&window, panel, name));
  }
  c.dup_files = Menu(&window, "pumDupFiles");
  c.list_cap = MenuItem(&window, c.dup_files, "mniListCap");
  MenuItem(&window, c.dup_files, "mniDelete");
  c.toggle = Menu(&window, "pumToggle");
  for (const char* name :
       {"mniCheckAll", "mniUncheckAll", "mniToggleAll", "mniSort", "mniRemoveMissingPaths"}) {
    MenuItem(&window, c.toggle, name);
  }
  return c;
}

TEST_F(LanguageApply, EnglishRussianEnglishReplacesEveryMappedText) {
  TRegistryStore store;
  TfrmTwinbaneMain window(store);
  MainControls c = MakeMainControls(window);
  // The page is chosen before the switches, because renaming the navigator's items must not move
  // the selection.
  c.navigator->setCurrentRow(kPageSearchSettings);

  // A dialog of the program that the main window does not own.
  QDialog find;
  find.setObjectName(QStringLiteral("frmFind"));
  auto* direction = new QGroupBox(&find);
  direction->setObjectName(QStringLiteral("rdgDirection"));
  // The buttons get neither a caption nor a name: they take their texts by their position in the
  // group.
  new QRadioButton(direction);
  new QRadioButton(direction);
  auto* find_ok = new QPushButton(&find);
  find_ok->setObjectName(QStringLiteral("btnOk"));
  // A dialog inside the main window that holds a name of the main window's pages: it is
  // another window, so it keeps its own caption.
  auto* inner = new QDialog(&window);
  inner->setObjectName(QStringLiteral("frmInner"));
  auto* inner_box = new QCheckBox(QStringLiteral("inner"), inner);
  inner_box->setObjectName(QStringLiteral("chbSameContent"));
  // A page of a tab control takes its caption on its tab.
  QDialog autoselect;
  autoselect.setObjectName(QStringLiteral("frmAutoselect"));
  auto* tabs = new QTabWidget(&autoselect);
  auto* by_name = new QWidget;
  by_name->setObjectName(QStringLiteral("tbsByName"));
  // The page has no caption of its own to show, so the text has to go to the tab control that
  // holds it.
  tabs->addTab(by_name, QStringLiteral("built in"));

  // Both languages come round twice, so texts are replaced once from the built-in state and later
  // from an already translated one. Additions such as "..." or the caption inside a hint must be
  // built afresh each time: added to the present text, they would pile up from the second round
  // on.
  for (int language : {english_, russian_, english_, russian_}) {
    SCOPED_TRACE(Strings().LanguageName(language).toStdString());
    window.ApplyLanguage(language);
    EXPECT_EQ(Strings().CurrentLanguage, language);

    EXPECT_EQ(c.same_content->text(), T(language, 25));
    // Hints are stored without the blanks around them, and the same words serve as tool tip and as
    // description for screen readers.
    EXPECT_EQ(c.same_content->toolTip(), T(language, 221).trimmed());
    EXPECT_EQ(c.same_content->accessibleDescription(), T(language, 221).trimmed());
    EXPECT_EQ(inner_box->text(), QStringLiteral("inner"));
    // Text 5 with "..." on the four add buttons of the pages.
    for (QPushButton* add : c.add_buttons) {
      EXPECT_EQ(add->text(), T(language, 5) + QStringLiteral("..."))
          << add->objectName().toStdString();
    }
    EXPECT_EQ(c.match2->text(), QStringLiteral("% ") + T(language, 31));
    EXPECT_EQ(c.compare->title(), T(language, 26) + QStringLiteral("..."));
    const QList<QRadioButton*> compare = c.compare->findChildren<QRadioButton*>();
    EXPECT_EQ(compare[0]->text(), T(language, 27));
    EXPECT_EQ(compare[1]->text(), T(language, 28));
    // The seven entries take consecutive texts: entry 0 has text 43 and entry 6 has text 49.
    for (int entry = 0; entry < 7; ++entry) {
      EXPECT_EQ(c.priority->itemText(entry), T(language, 43 + entry)) << entry;
    }
    EXPECT_EQ(c.priority->currentIndex(), 3);

    // A heading of the pop-up menu: upper case between "::", and no access key.
    EXPECT_EQ(c.list_cap->text(),
              QStringLiteral(":: ") + T(language, 207).toUpper() + QStringLiteral(" ::"));

    // Each navigator item's hint holds its caption once, then the language's hint.
    const int captions[kPageCount] = {1, 3, 15, 20, 177, 59, 64, 207};
    const int hints[kPageCount] = {156, 173, 174, 175, 176, 194, 208, 209};
    for (int i = 0; i < kPageCount; ++i) {
      QListWidgetItem* item = c.navigator->item(i);
      EXPECT_EQ(item->text(), T(language, captions[i])) << i;
      const QString hint =
          T(language, captions[i]) + QStringLiteral("\r\n") + T(language, hints[i]).trimmed();
      EXPECT_EQ(item->data(kNavigatorHintRole).toString(), hint) << i;
      // The stored hint keeps the line break as \r\n, while the tool tip has a plain \n.
      EXPECT_EQ(item->toolTip(),
                QString(hint).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    }
    EXPECT_EQ(window.PageIndex(), kPageSearchSettings);

    EXPECT_EQ(find.windowTitle(), T(language, 104));
    EXPECT_EQ(find_ok->text(), T(language, 90));
    EXPECT_EQ(direction->findChildren<QRadioButton*>()[1]->text(), T(language, 103));
    EXPECT_EQ(tabs->tabText(0), T(language, 503));

    // Kept for the list and for sentences about attributes.
    EXPECT_EQ(window.ListModel().headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
              T(language, 487));
    // Column 6 shows that a fixed ending is added to list headings too, while column 1 takes its
    // text unchanged.
    EXPECT_EQ(window.ListModel().headerData(6, Qt::Horizontal, Qt::DisplayRole).toString(),
              T(language, 492) + QStringLiteral(", %"));
    // Attribute words are used inside sentences, so they are kept in lower case although the
    // caption they come from need not be.
    EXPECT_EQ(AttributeWords()[1], T(language, 56).toLower());
  }
}

TEST_F(LanguageApply, PopUpMenusGetAccessKeysAfterEverySwitch) {
  TRegistryStore store;
  TfrmTwinbaneMain window(store);
  MainControls c = MakeMainControls(window);
  // An item the language does not caption, with a key of its own from the start: no
  // other item may take that key.
  QAction* own = c.toggle->addAction(QStringLiteral("&Toggle marks"));
  for (int language : {english_, russian_, english_}) {
    window.ApplyLanguage(language);
    QStringList plain;
    QSet<QChar> keys;
    // Each item must have a key, and no two items of the menu may share one. Keys are compared in
    // lower case, because upper and lower case are the same key to the user.
    for (QAction* item : c.toggle->actions()) {
      const QString text = item->text();
      const int mark = text.indexOf(QLatin1Char('&'));
      ASSERT_GE(mark, 0) << text.toStdString();
      EXPECT_FALSE(keys.contains(text.at(mark + 1).toLower())) << text.toStdString();
      keys.insert(text.at(mark + 1).toLower());
      plain << QString(text).remove(QLatin1Char('&'));
    }
    EXPECT_EQ(own->text(), QStringLiteral("&Toggle marks"));
    // With the marks taken off, a text of the language must appear unchanged, which shows that the
    // key was put into the caption and not added as an extra letter.
    EXPECT_TRUE(plain.contains(T(language, 18)));
  }
  // English: "Check all" takes c; "Uncheck all" finds u free; t is the kept key's.
  EXPECT_EQ(FindControl<QAction>(&window, "mniCheckAll")->text(), QStringLiteral("&Check all"));
  EXPECT_EQ(FindControl<QAction>(&window, "mniUncheckAll")->text(), QStringLiteral("&Uncheck all"));
  // "Toggle all" cannot have its first letter, which the fixed item holds, and moves on to o. The
  // exact text also shows that three switches have left a single mark and no old ones.
  EXPECT_EQ(FindControl<QAction>(&window, "mniToggleAll")->text(), QStringLiteral("T&oggle all"));
  // The heading of pumDupFiles never gets a key.
  EXPECT_FALSE(c.list_cap->text().contains(QLatin1Char('&')));
}

TEST_F(LanguageApply, ControlsWithoutCaptionsAreNamedInTheCurrentLanguage) {
  TRegistryStore store;
  TfrmTwinbaneMain window(store);
  // Each control that has no caption of its own, and the caption it is named after.
  const struct {
    const char* control;
    int text;
  } cases[] = {{"clbIncludedFiles", 4},  {"clbIncludedFolders", 10}, {"clbExcludedFiles", 16},
               {"clbExcludedFolders", 19}, {"clbDrives", 2},         {"edtMore", 33},
               {"edtLess", 34},           {"edtDiffer", 35},         {"sldSimilarName", 383}};
  // Russian comes first, so names that were set once and never renewed would fail in the second
  // round.
  for (int language : {russian_, english_}) {
    window.ApplyLanguage(language);
    for (const auto& c : cases) {
      auto* control = FindControl<QWidget>(&window, c.control);
      ASSERT_NE(control, nullptr) << c.control;
      // A caption such as "&Name :" gives the name "Name": the key mark goes, then the colon at
      // the end, then the blank that stood before it.
      QString expected = T(language, c.text).remove(QLatin1Char('&')).trimmed();
      if (expected.endsWith(QLatin1Char(':'))) expected.chop(1);
      EXPECT_EQ(control->accessibleName(), expected.trimmed()) << c.control;
    }
  }
}

TEST_F(LanguageApply, LanguageMenuListsTheLanguagesAndSwitches) {
  TRegistryStore store;
  TfrmTwinbaneMain window(store);
  QMenu* language_menu = FindControl<QMenu>(&window, "mniLanguage");
  QAction* more = FindControl<QAction>(&window, "mniMoreLanguages");
  // When the window has no language menu, the test builds one with a separator and the fixed item,
  // into which the languages are then inserted.
  if (!language_menu) {
    QMenu* file = window.menuBar()->addMenu(QStringLiteral("File"));
    file->setObjectName(QStringLiteral("mniFile"));
    language_menu = window.menuBar()->addMenu(QStringLiteral("Language"));
    language_menu->setObjectName(QStringLiteral("mniLanguage"));
    language_menu->addSeparator();
    more = language_menu->addAction(QStringLiteral("More languages"));
    more->setObjectName(QStringLiteral("mniMoreLanguages"));
  }
  // SetUp has already filled the table. It is emptied so that the languages found below are those
  // the window loads itself.
  Strings().Reset();
  window.LoadLanguages(QStringLiteral("Russian"));
  window.RefreshLanguageLists();
  ASSERT_EQ(Strings().LanguageCount, 2);
  EXPECT_EQ(window.CurrentLanguageName(), QStringLiteral("Russian"));
  EXPECT_EQ(Strings().Text(kSlotHelpSubDir), QStringLiteral("Russian"));
  EXPECT_EQ(window.LanguageChoice().HelpLanguageName, QStringLiteral("Russian"));

  // The languages in sorted order above the fixed items, each with its access key.
  QList<QAction*> items = language_menu->actions();
  // At least two languages, the separator and the fixed item. The assertion protects the accesses
  // by index that follow.
  ASSERT_GE(items.size(), 4);
  EXPECT_EQ(items[0]->text(), QStringLiteral("&English"));
  EXPECT_EQ(items[1]->text(), QString::fromUtf8("&Русский"));
  EXPECT_FALSE(items[0]->isChecked());
  EXPECT_TRUE(items[1]->isChecked());
  EXPECT_EQ(items[0]->toolTip(), QStringLiteral("English (v1.0, Twinbane team)"));
  // The key letter depends on what else is in the menu, so the marks are removed before comparing.
  EXPECT_EQ(QString(more->text()).remove(QLatin1Char('&')), T(russian_, 354));
  EXPECT_EQ(QString(language_menu->title()).remove(QLatin1Char('&')), T(russian_, 79));
  EXPECT_TRUE(language_menu->title().contains(QLatin1Char('&')));

  // Pointing at a language shows its name, version and author in status panel 0.
  Q_EMIT language_menu->hovered(items[0]);
  EXPECT_EQ(window.List().StatusText(0), QStringLiteral("English (v1.0, Twinbane team)"));
  Q_EMIT language_menu->hovered(more);
  EXPECT_EQ(window.List().StatusText(0), QString());

  // Choosing English: the dialog opens with its caption in English; whatever closes it
  // makes English's own help folder the current one.
  TfrmLanguages& dialog = window.LanguagesDialog();
  QString shown_caption;
  QString shown_help;
  // Choosing a language keeps the trigger call waiting until its dialog is closed, so the dialog
  // has to be read and closed from a timer that runs meanwhile.
  QTimer closer;
  closer.setInterval(10);
  QObject::connect(&closer, &QTimer::timeout, [&] {
    // The timer may fire before the dialog is on screen; it then does nothing and tries again
    // after 10 ms.
    if (!dialog.isVisible()) return;
    shown_caption = dialog.windowTitle();
    shown_help = FindControl<QComboBox>(&dialog, "cbxHelp")->currentText();
    dialog.reject();
  });
  closer.start();
  // The dialog is also the context of this single shot, which is therefore dropped when the dialog
  // goes with the window before the ten seconds are over.
  QTimer::singleShot(10000, &dialog, [&] { dialog.reject(); });  // never wait for ever
  items[0]->trigger();
  closer.stop();
  // The language counts as chosen although the dialog was rejected; closing it just settles the
  // help and tips that go with it.
  EXPECT_EQ(Strings().CurrentLanguage, english_);
  EXPECT_TRUE(items[0]->isChecked());
  EXPECT_FALSE(items[1]->isChecked());
  EXPECT_EQ(shown_caption, T(english_, 523) + QStringLiteral(": English"));
  EXPECT_EQ(shown_help, QStringLiteral("English"));
  EXPECT_EQ(window.LanguageChoice().HelpLanguageName, QStringLiteral("English"));
  EXPECT_EQ(window.CurrentLanguageName(), QStringLiteral("English"));
  EXPECT_EQ(FindControl<QGroupBox>(&dialog, "gbxHelp")->title(), T(english_, 524));
  EXPECT_EQ(QString(more->text()).remove(QLatin1Char('&')), T(english_, 354));
}

TEST_F(LanguageApply, WithoutLanguageFilesTheWindowsKeepTheirTexts) {
  // The program folder stays in place but is empty, so loading finds a folder without language
  // files.
  QDir(program_.path()).removeRecursively();
  QDir().mkpath(program_.path());
  TRegistryStore store;
  TfrmTwinbaneMain window(store);
  MainControls c = MakeMainControls(window);
  // Set by the test so the text is known. Applying a language from an empty table would have
  // overwritten it.
  c.same_content->setText(QStringLiteral("built in"));
  Strings().Reset();
  window.LoadLanguages(QStringLiteral("Russian"));
  EXPECT_EQ(Strings().LanguageCount, 0);
  EXPECT_EQ(c.same_content->text(), QStringLiteral("built in"));
  // The choice is not forgotten for the next run that finds the files.
  EXPECT_EQ(window.CurrentLanguageName(), QStringLiteral("Russian"));
}

TEST_F(LanguageApply, LanguagesDialogCommitsTheChosenHelpAndTips) {
  // This folder holds a file but no help page, so the dialog must leave it out and list two
  // folders instead of three.
  WriteFile(program_.filePath(QStringLiteral("Help/NoPages/readme.txt")), "x");
  TLanguageChoice choice;
  // The dialog works on the current language, so that has to be set before the lists are filled.
  // The choice object starts empty, and the selection comes from the language's own slots.
  Strings().CurrentLanguage = russian_;
  TfrmLanguages dialog(choice, Strings(), HelpRoot(), {program_.path()});
  EXPECT_EQ(dialog.objectName(), QStringLiteral("frmLanguages"));
  auto* help = FindControl<QComboBox>(&dialog, "cbxHelp");
  auto* tips = FindControl<QComboBox>(&dialog, "cbxTips");
  auto* ok = FindControl<QPushButton>(&dialog, "btnOk");
  ASSERT_TRUE(help && tips && ok);
  EXPECT_TRUE(ok->isDefault());
  dialog.FillLists();
  // Only folders with a help page; the language's own choice selected.
  EXPECT_EQ(help->count(), 2);
  EXPECT_EQ(help->currentText(), QStringLiteral("Russian"));
  EXPECT_EQ(tips->currentText(), QStringLiteral("Russian"));
  help->setCurrentIndex(help->findText(QStringLiteral("English")));
  dialog.show();
  dialog.reject();  // Esc or the close box keeps the choice too
  // Text() reads the slot of the current language, Russian, so the new help folder has been
  // written into that language's entry as well as into the choice object.
  EXPECT_EQ(Strings().Text(kSlotHelpSubDir), QStringLiteral("English"));
  EXPECT_EQ(choice.HelpLanguageName, QStringLiteral("English"));
  // The tips list was not touched, so its entry keeps the language's own value while the help
  // entry changes.
  EXPECT_EQ(choice.TipLanguageName, QStringLiteral("Russian"));
  EXPECT_EQ(T(english_, kSlotHelpSubDir), QStringLiteral("English"));
}

TEST(LanguageMapping, TargetTextAddsTheFixedCharacters) {
  // Builds a target in which just the kind and the fixed characters vary; the text number, window
  // and control stay the same for each check.
  auto target = [](TLanguageTargetKind kind, const char* prefix, const char* suffix, bool upper) {
    return TLanguageTarget{1, "frmTwinbaneMain", "x", kind, 0, prefix, suffix, upper};
  };
  using K = TLanguageTargetKind;
  EXPECT_EQ(TargetText(target(K::kCaption, "", "...", false), QStringLiteral("Add")),
            QStringLiteral("Add..."));
  EXPECT_EQ(TargetText(target(K::kCaption, ":: ", " ::", true), QString::fromUtf8("Список")),
            QString::fromUtf8(":: СПИСОК ::"));
  EXPECT_EQ(TargetText(target(K::kWindowCaption, "", " Twinbane", false), QStringLiteral("About")),
            QStringLiteral("About Twinbane"));
  // Both kinds of hint lose blanks and tabs at their ends, as the tool tips compared in the first
  // test do.
  EXPECT_EQ(TargetText(target(K::kHint, "", "", false), QStringLiteral("  a hint \t")),
            QStringLiteral("a hint"));
  EXPECT_EQ(TargetText(target(K::kNavigatorHint, "", "", false), QStringLiteral(" h ")),
            QStringLiteral("h"));
}

TEST(LanguageMapping, EveryTargetNamesAWindowAndIsInTextOrder) {
  const std::vector<TLanguageTarget>& targets = LanguageTargets();
  int previous = 0;
  int add_buttons = 0;
  for (const TLanguageTarget& t : targets) {
    // Equal numbers may follow each other, because one text can serve several controls; a smaller
    // number after a larger one may not.
    EXPECT_GE(t.text, previous);
    previous = t.text;
    EXPECT_TRUE(QString::fromLatin1(t.window).startsWith(QLatin1String("frm"))) << t.text;
    // Window captions and the navigator's texts name no control, since the window itself or the
    // item's place decides where they go. The other kinds must name one.
    const bool has_control = t.kind != TLanguageTargetKind::kWindowCaption &&
                             t.kind != TLanguageTargetKind::kNavigatorCaption &&
                             t.kind != TLanguageTargetKind::kNavigatorHint;
    EXPECT_EQ(QString::fromLatin1(t.control).isEmpty(), !has_control) << t.text;
    if (t.text == 5) {
      ++add_buttons;
      EXPECT_STREQ(t.suffix, "...");
    }
  }
  // The four add buttons of the pages and the autoselect dialog's.
  EXPECT_EQ(add_buttons, 5);
  // A hint given twice ends with the later text.
  int last_excluded_folders_hint = 0;
  // The table is in text order, so the last row found for this control is the one with the highest
  // number.
  for (const TLanguageTarget& t : targets) {
    if (QLatin1String(t.control) == QLatin1String("clbExcludedFolders")) {
      last_excluded_folders_hint = t.text;
    }
  }
  EXPECT_EQ(last_excluded_folders_hint, 240);
}

}  // namespace
}  // namespace twinbane
