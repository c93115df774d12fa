// The Help menu's windows and links: the tips window, the documents, the about box,
// the help pages and the addresses the desktop is asked to open.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QDesktopServices>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <memory>

#include "app/ui/about_window.h"
#include "app/ui/license_window.h"
#include "app/ui/main_window.h"
#include "app/ui/own_controls.h"
#include "app/ui/tip_window.h"
#include "app/ui/update_check.h"
#include "gui/box_recorder.h"
#include "gui/gui_app.h"
#include "gui/help_http_server.h"
#include "gui/window_test_support.h"
#include "i18n/language_files.h"
#include "i18n/string_table.h"
#include "i18n/text_ids.h"
#include "platform/dirs.h"
#include "platform/registry_store.h"
#include "settings/update_check.h"
#include "support/temp_home.h"

namespace twinbane {
namespace {

// The upper bound of a wait, not a delay: qWaitFor returns as soon as its condition holds.
constexpr int kPatienceMs = 20000;

// Takes the desktop's place for the schemes the program hands it, for the recorder's
// lifetime: the addresses are kept and nothing starts. A text browser's anchorClicked
// takes a URL and does nothing else, so it serves as the receiving object.
class TUrlRecorder {
 public:
  // The desktop services call the named method of the receiver with the URL. Here that method is a
  // signal, so calling it emits it and the lambda stores the address.
  TUrlRecorder() {
    QObject::connect(&receiver_, &QTextBrowser::anchorClicked,
                     [this](const QUrl& url) { urls_ << url; });
    for (const char* scheme : kSchemes) {
      QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &receiver_, "anchorClicked");
    }
  }
  // URL handlers are registered for the whole process. Left in place they would still name this
  // recorder's browser after its end, and links of later tests would not reach the desktop or
  // another recorder.
  ~TUrlRecorder() {
    for (const char* scheme : kSchemes) {
      QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
  }
  // The addresses as the program wrote them.
  QStringList Addresses() const {
    // The URL is fully encoded first and then decoded as a whole, so blanks and quotes read the
    // same however QUrl held them: %22Bug%20Report becomes "Bug Report with its opening quote.
    QStringList addresses;
    for (const QUrl& url : urls_) {
      addresses << QUrl::fromPercentEncoding(url.toString(QUrl::FullyEncoded).toUtf8());
    }
    return addresses;
  }
  const QList<QUrl>& Urls() const { return urls_; }

 private:
  // Constructor and destructor walk this one list, so a scheme added here is both taken over and
  // given back.
  static constexpr const char* kSchemes[] = {"http", "https", "mailto", "file"};
  QTextBrowser receiver_;
  QList<QUrl> urls_;
};

// Builds a main window on a registry file of its own, without running the start-up services. The
// temporary home is a member and so is in place before the constructor body asks for ConfigDir().
class HelpWindowsTest : public ::testing::Test {
 protected:
  HelpWindowsTest() {
    GuiApp();
    // The string table is shared by the whole process. It is emptied before the window is built
    // and again after it has gone, so languages set by one test do not reach the next.
    Strings().Reset();
    store_ = std::make_unique<TRegistryStore>(ConfigDir() + QStringLiteral("/registry.reg"));
    window_ = std::make_unique<TfrmTwinbaneMain>(*store_);
  }
  ~HelpWindowsTest() override {
    // The window goes first, while the string table and the store it was given by reference still
    // exist.
    window_.reset();
    Strings().Reset();
  }
  // Finds a menu command by its object name, so tests trigger the same action a user would choose.
  QAction* Command(const char* name) { return FindControl<QAction>(window_.get(), name); }

  testing::TempHome home_;
  std::unique_ptr<TRegistryStore> store_;
  std::unique_ptr<TfrmTwinbaneMain> window_;
};

// ---- tips ---------------------------------------------------------------------------------

class TipWindowTest : public HelpWindowsTest {
 protected:
  // The base fixture is complete at this point, so home_ already has its path. The folder itself
  // comes into being with the first tips file a test writes.
  TipWindowTest() : tips_dir_(home_.Path() + QStringLiteral("/tips")) {}

  // Opens a tips window over the folder and waits until it shows a tip or has closed.
  std::unique_ptr<TfrmTip> Open() {
    // The tip window is owned by the returned pointer although the main window is its parent. It
    // must be dropped before the main window, which would otherwise delete it as a child too; the
    // tests keep it in a local variable.
    auto tip = std::make_unique<TfrmTip>(*window_, QStringList{tips_dir_}, window_.get());
    tip->open();
    // Tips may arrive after open() has returned. Waiting for the closed state as well lets a
    // folder without tips end the wait at once instead of after the full patience.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !tip->isVisible() || !tip->lblTip->text().isEmpty(); },
                                kPatienceMs));
    return tip;
  }

  QString tips_dir_;
};

TEST_F(TipWindowTest, EachOpeningShowsTheNextTipAndTheStepsWrap) {
  testing::WriteFile(tips_dir_ + QStringLiteral("/English.tip"),
                     "  zero \r\none\r\n\r\ntwo<br>more\r\nthree\r\nfour\r\n");
  struct Case {
    int stored;      // TipNumber before the opening
    int shown;       // the tip the opening shows
    int after_next;  // after "next"
    int after_prev;  // then "previous" twice
  };
  // An opening shows the stored number plus one, or tip 0 when that is past the end: 4 gives 5,
  // which is beyond the five tips 0 to 4, and 17 is treated alike. From tip 0, next leads to 1,
  // and previous twice leads to 0 and then round to 4.
  const Case cases[] = {{-1, 0, 1, 4}, {4, 0, 1, 4}, {0, 1, 2, 0}, {17, 0, 1, 4}};
  // The texts after loading: blanks around a tip are gone, the blank line of the file does not
  // count as a tip, and <br> has become a paragraph break.
  const QStringList shown = {"zero", "one", "two\n\nmore", "three", "four"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    window_->SetInt(TSetting::TipNumber, c.stored);
    std::unique_ptr<TfrmTip> tip = Open();
    ASSERT_TRUE(tip->isVisible());
    EXPECT_EQ(tip->lblTip->text(), shown[c.shown]);
    EXPECT_EQ(window_->GetInt(TSetting::TipNumber), c.shown);
    tip->btnNextTip->click();
    EXPECT_EQ(tip->lblTip->text(), shown[c.after_next]);
    tip->btnPrevTip->click();
    tip->btnPrevTip->click();
    EXPECT_EQ(tip->lblTip->text(), shown[c.after_prev]);
    // The number is stored while stepping and not just at opening, so the next start goes on from
    // the tip that was seen last.
    EXPECT_EQ(window_->GetInt(TSetting::TipNumber), c.after_prev);
    EXPECT_EQ(tip->focusWidget(), tip->btnNextTip);
    tip->btnClose->click();
    EXPECT_FALSE(tip->isVisible());
    EXPECT_EQ(tip->result(), QDialog::Rejected);
  }
}

TEST_F(TipWindowTest, TheWindowIsAsTallAsTheLongestTip) {
  // Sixty times "word " after the eleven characters of the opening make 311 characters, enough to
  // wrap over several lines.
  const QByteArray long_tip = QByteArray("A long tip ") + QByteArray(60, 'w').replace("w", "word ");
  testing::WriteFile(tips_dir_ + QStringLiteral("/English.tip"),
                     "short\r\n" + long_tip + "<br>second paragraph\r\n");
  // With -1 stored the opening shows tip 0, the short one, so the height measured below cannot
  // come from the long tip being on display.
  window_->SetInt(TSetting::TipNumber, -1);
  std::unique_ptr<TfrmTip> tip = Open();
  ASSERT_TRUE(tip->isVisible());
  EXPECT_EQ(tip->lblTip->text(), QStringLiteral("short"));
  // A separate label with the same font and word wrap works out the height the long tip needs at
  // the real label's width, without the window having to show it.
  QLabel probe;
  probe.setFont(tip->lblTip->font());
  probe.setWordWrap(true);
  probe.setText(
      TipDisplayText(QString::fromLatin1(long_tip) + QStringLiteral("<br>second paragraph")));
  const int needed = probe.heightForWidth(tip->lblTip->width());
  EXPECT_GE(tip->lblTip->height(), needed);
  // Makes sure the long tip really needs more than three lines. Otherwise the comparison above
  // would hold even for a window fitted to the short tip.
  EXPECT_GT(needed, 3 * tip->lblTip->fontMetrics().height());
  // The long tip fits without the window growing.
  const QSize size = tip->size();
  tip->btnNextTip->click();
  // Lets pending layout work run first, so that a late change of size would be seen by the
  // comparison.
  QApplication::processEvents();
  EXPECT_EQ(tip->size(), size);
}

TEST_F(TipWindowTest, TheLanguagesFileElseEnglishAndNoTipClosesTheWindow) {
  testing::WriteFile(tips_dir_ + QStringLiteral("/English.tip"), "english\r\n");
  testing::WriteFile(tips_dir_ + QStringLiteral("/Russian.tip"),
                     QStringLiteral("русский\r\n").toUtf8());
  testing::WriteFile(tips_dir_ + QStringLiteral("/Blank.tip"), "  \r\n\t\r\n");
  struct Case {
    const char* tips_name;  // Text(-4) of the current language
    bool opens;
    QString tip;
  };
  // A missing tips file falls back to English, but a file that exists and holds nothing except
  // blanks does not: Blank closes the window although English.tip is there.
  const Case cases[] = {
      {"Russian", true, QStringLiteral("русский")},
      {"German", true, QStringLiteral("english")},  // no German.tip
      {"", true, QStringLiteral("english")},        // no language at all
      {"Blank", false, QString()},
      {"Russian", true, QStringLiteral("русский")},  // loaded again after the change
  };
  // Languages count from 1, so slot 1 is made the current language and each row just changes the
  // name of its tips file.
  Strings().LanguageCount = 1;
  Strings().CurrentLanguage = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tips_name);
    Strings().Slot(1, tid::kLanguageTip) = QString::fromUtf8(c.tips_name);
    window_->SetInt(TSetting::TipNumber, -1);
    std::unique_ptr<TfrmTip> tip = Open();
    EXPECT_EQ(tip->isVisible(), c.opens);
    if (c.opens) {
      EXPECT_EQ(tip->lblTip->text(), c.tip);
      // The setting keeps the name the language asked for and not that of the file used: in the
      // German row the tip is the English one, yet the setting reads German.
      EXPECT_EQ(window_->GetText(TSetting::CurrentTipText), QString::fromUtf8(c.tips_name));
    }
    tip->reject();
  }
  // No tips file at all: the window closes, without a box.
  QFile::remove(tips_dir_ + QStringLiteral("/English.tip"));
  Strings().Slot(1, tid::kLanguageTip) = QStringLiteral("German");
  // The recorder has to be there before the window opens, or a box shown during loading would go
  // unrecorded.
  TBoxRecorder boxes;
  std::unique_ptr<TfrmTip> tip = Open();
  EXPECT_FALSE(tip->isVisible());
  EXPECT_TRUE(boxes.Texts().isEmpty());
}

TEST_F(TipWindowTest, ItsShowTipsBoxIsTheMainWindowsOne) {
  testing::WriteFile(tips_dir_ + QStringLiteral("/English.tip"), "a\r\nb\r\n");
  auto* main_box = FindControl<TZuCheckBox>(window_.get(), "chbTip");
  ASSERT_NE(main_box, nullptr);
  // Both starting states are tried, so a window that always opened ticked, or always unticked,
  // would fail one round.
  for (const bool start : {true, false}) {
    SCOPED_TRACE(start);
    main_box->SetChecked(start);
    std::unique_ptr<TfrmTip> tip = Open();
    ASSERT_TRUE(tip->isVisible());
    EXPECT_EQ(tip->chbTip->isChecked(), start);  // copied in at each opening
    tip->chbTip->click();
    // The click passes straight to the main window's box and to the setting, before the tips
    // window is closed. The second click brings the starting state back.
    EXPECT_EQ(main_box->isChecked(), !start);
    EXPECT_EQ(window_->GetBool(TSetting::Tip), !start);
    tip->chbTip->click();
    EXPECT_EQ(main_box->isChecked(), start);
    tip->reject();
  }
}

// ---- documents, about box, start-up ---------------------------------------------------

class HelpStartTest : public HelpWindowsTest {
 protected:
  // Moves the program folder into the temporary home, so documents and tips are just those a test
  // writes there. The old folder is saved in the initializer list, before SetProgramDir changes it
  // for the whole process.
  HelpStartTest() : saved_program_dir_(ProgramDir()) {
    program_dir_ = home_.Path() + QStringLiteral("/program");
    SetProgramDir(program_dir_);
    // With tips and the automatic check switched off, StartHelpServices opens no window and asks
    // no server unless a test switches one of them on.
    window_->SetBool(TSetting::Tip, false);
    window_->SetBool(TSetting::AutoCheckForUpdates, false);
    saved_site_ = qgetenv("TWINBANE_WEB_SITE");
  }
  ~HelpStartTest() override {
    SetProgramDir(saved_program_dir_);
    // An empty saved value stands for an unset variable, because qgetenv does not tell the two
    // apart.
    if (saved_site_.isEmpty()) {
      qunsetenv("TWINBANE_WEB_SITE");
    } else {
      qputenv("TWINBANE_WEB_SITE", saved_site_);
    }
  }
  QString saved_program_dir_;
  QString program_dir_;
  QByteArray saved_site_;
};

TEST_F(HelpStartTest, ADocumentThatCannotBeReadLeavesItsItemDisabled) {
  // Three states of a document are set up: the history has both sections, the list of bugs has
  // none, and the licence file is not written at all.
  testing::WriteFile(program_dir_ + QStringLiteral("/Twinbane.hst"),
                     QStringLiteral("[English]\r\nv1 news\r\n[Russian]\r\nновости\r\n").toUtf8());
  testing::WriteFile(program_dir_ + QStringLiteral("/Twinbane.bug"), "no sections\r\n");
  // Before the services start, all four items are disabled. This shows that the enabled state
  // checked later is the work of StartHelpServices.
  for (const char* name : {"mniHistory", "mniLicense", "mniBugs", "mniCheckUpdates"}) {
    EXPECT_FALSE(Command(name)->isEnabled()) << name;
  }
  window_->StartHelpServices();
  EXPECT_TRUE(Command("mniHistory")->isEnabled());
  EXPECT_FALSE(Command("mniLicense")->isEnabled());  // missing
  EXPECT_FALSE(Command("mniBugs")->isEnabled());     // neither section
  EXPECT_TRUE(Command("mniCheckUpdates")->isEnabled());
  EXPECT_EQ(window_->UpdateChecker().RunningChecks(), 0);  // not allowed: no check

  Command("mniHistory")->trigger();
  TfrmLicense& viewer = window_->LicenseWindow();
  EXPECT_TRUE(viewer.isVisible());
  EXPECT_EQ(viewer.windowTitle(), QStringLiteral("Version history"));
  // Each page holds the text of its own section, without the section heading and without the line
  // break at the end.
  EXPECT_EQ(viewer.memLicenseEng->toPlainText(), QStringLiteral("v1 news"));
  EXPECT_EQ(viewer.memLicenseRus->toPlainText(), QStringLiteral("новости"));
  EXPECT_EQ(viewer.pgcLicense->currentWidget(), viewer.tbsLicenseEng);
  viewer.close();
}

TEST_F(HelpStartTest, TheShippedDocumentsOpenEachUnderItsOwnCaption) {
  // Goes back to the real program folder, so the files that come with the program are read instead
  // of the empty test folder.
  SetProgramDir(saved_program_dir_);
  window_->StartHelpServices();
  struct Case {
    const char* item;
    const char* caption;
    const char* english_has;
    const char* russian_has;
  };
  const Case cases[] = {
      {"mniHistory", "Version history", "v0.9.0", "v0.9.0"},
      {"mniLicense", "License agreement", "https://www.gnu.org/licenses/gpl-3.0.html",
       "GPL-3.0-or-later"},
      {"mniBugs", "Known bugs", "trash", "корзин"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    ASSERT_TRUE(Command(c.item)->isEnabled());
    // One viewer serves all three documents and is not closed between the rows, so the caption and
    // both texts must replace those of the document before.
    Command(c.item)->trigger();
    TfrmLicense& viewer = window_->LicenseWindow();
    EXPECT_EQ(viewer.windowTitle(), QString::fromLatin1(c.caption));
    EXPECT_TRUE(viewer.memLicenseEng->toPlainText().contains(QString::fromUtf8(c.english_has)));
    EXPECT_TRUE(viewer.memLicenseRus->toPlainText().contains(QString::fromUtf8(c.russian_has)));
  }
}

TEST_F(HelpStartTest, TheAutomaticCheckRunsOnlyWhenAllowedAndTellsOfANewerVersion) {
  TTestHttpServer server(TTestHttpServer::TMode::kAnswer, "200 OK", "99.0.0\r\n");
  // The address and the texts have to be in place before StartHelpServices, which starts the
  // automatic check itself.
  qputenv("TWINBANE_WEB_SITE", server.Site().toUtf8());
  LoadEnglishTexts(home_.Path());
  TBoxRecorder boxes;
  window_->SetBool(TSetting::AutoCheckForUpdates, true);
  window_->StartHelpServices();
  // The download runs beside the main thread, so the box appears some time after StartHelpServices
  // and has to be waited for.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !boxes.Texts().isEmpty(); }, kPatienceMs));
  ASSERT_EQ(boxes.Texts().size(), 1);
  EXPECT_TRUE(boxes.Texts().first().startsWith(QStringLiteral("Update check\n")));
  EXPECT_TRUE(
      boxes.Texts().first().contains(QStringLiteral("Version 99.0.0 is available for download.")));
  EXPECT_EQ(server.Requests().size(), 1);
  // The first check must be over before the menu starts another, so the second box can come from
  // that one alone.
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return window_->UpdateChecker().RunningChecks() == 0; }, kPatienceMs));
  // The menu's check is manual: it speaks even when nothing is newer.
  TTestHttpServer same(TTestHttpServer::TMode::kAnswer, "200 OK", "0.9.0\r\n");
  // The same window now asks another server. An address remembered from the first check would
  // bring 99.0.0 again instead of the up-to-date message.
  qputenv("TWINBANE_WEB_SITE", same.Site().toUtf8());
  Command("mniCheckUpdates")->trigger();
  EXPECT_TRUE(QTest::qWaitFor([&] { return boxes.Texts().size() == 2; }, kPatienceMs));
  ASSERT_EQ(boxes.Texts().size(), 2);
  EXPECT_TRUE(boxes.Texts().last().contains(QStringLiteral("You are using the latest version.")));
}

TEST_F(HelpStartTest, TheTipsWindowOpensAtTheEndOfStartUpWhenAllowed) {
  testing::WriteFile(program_dir_ + QStringLiteral("/English.tip"), "the tip\r\n");
  // The round without permission comes first, while the tips window has not been opened yet, so a
  // visible window there could not be left over from the other round.
  for (const bool allowed : {false, true}) {
    SCOPED_TRACE(allowed);
    window_->SetBool(TSetting::Tip, allowed);
    window_->StartHelpServices();
    TfrmTip& tip = window_->TipWindow();
    EXPECT_EQ(tip.isVisible(), allowed);
    if (allowed) {
      EXPECT_TRUE(tip.isModal());
      // The window is on screen before its text is, so the label is waited for separately.
      EXPECT_TRUE(QTest::qWaitFor([&] { return !tip.lblTip->text().isEmpty(); }, kPatienceMs));
      EXPECT_EQ(tip.lblTip->text(), QStringLiteral("the tip"));
      tip.reject();
    }
  }
}

TEST_F(HelpStartTest, TheAboutBoxShowsTheVersionTheLicenceAndTheLinks) {
  LoadEnglishTexts(home_.Path());
  TfrmAbout& about = window_->AboutBox();
  EXPECT_EQ(about.lblVersion->text(), VersionText(true, true));
  // The line above ties the label to VersionText; this one fixes the actual words, so a change in
  // VersionText is noticed as well.
  EXPECT_EQ(about.lblVersion->text(), QStringLiteral("v0.9.0 build 1 Beta"));
  EXPECT_TRUE(about.lblLicence->text().contains(QStringLiteral("GPL-3.0-or-later")));
  EXPECT_TRUE(about.lblHomePage->text().contains(
      QStringLiteral("href=\"") + ProductWebSite().toHtmlEscaped() + QLatin1Char('"')));
  EXPECT_TRUE(
      about.lblMail->text().contains(QStringLiteral("href=\"mailto:" TWINBANE_CONTACT_MAIL "\"")));
  // Without this flag the label would only emit a signal on a click, and the link would not reach
  // the desktop.
  EXPECT_TRUE(about.lblHomePage->openExternalLinks());
  EXPECT_TRUE(about.lblMail->openExternalLinks());
  TBoxRecorder answer;  // closes the box once it is open
  Command("mniAbout")->trigger();
  ASSERT_FALSE(answer.Texts().isEmpty());
  EXPECT_TRUE(answer.Texts().first().contains(QStringLiteral("v0.9.0 build 1 Beta")));
}

TEST_F(HelpWindowsTest, EveryControlOfTheHelpWindowsHasANameAndAnAccessibleName) {
  const std::vector<QWidget*> windows = {&window_->TipWindow(), &window_->AboutBox(),
                                         &window_->LicenseWindow()};
  int checked = 0;
  for (QWidget* window : windows) {
    EXPECT_FALSE(window->objectName().isEmpty());
    for (QWidget* control : window->findChildren<QWidget*>()) {
      // Looks at the controls a user works or reads: buttons, text fields and labels with links.
      // Plain labels and containers are passed over.
      const bool worked = qobject_cast<QAbstractButton*>(control) != nullptr ||
                          qobject_cast<QPlainTextEdit*>(control) != nullptr ||
                          (qobject_cast<QLabel*>(control) != nullptr &&
                           static_cast<QLabel*>(control)->openExternalLinks());
      // A tab bar creates small buttons of its own for scrolling. They belong to Qt and are not
      // named by the program, so they are left out.
      if (!worked || control->parentWidget()->inherits("QTabBar")) continue;
      const std::string where =
          window->objectName().toStdString() + "/" + control->metaObject()->className();
      EXPECT_FALSE(control->objectName().isEmpty()) << where;
      QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
      ASSERT_NE(accessible, nullptr) << where;
      // The access key mark is removed first, so a name made of nothing but "&" and blanks counts
      // as empty.
      EXPECT_FALSE(accessible->text(QAccessible::Name).remove(QLatin1Char('&')).trimmed().isEmpty())
          << where << " " << control->objectName().toStdString();
      ++checked;
    }
  }
  // Guards the loop itself: if the filter above matched nothing, the test would otherwise pass
  // without having looked at a single control.
  EXPECT_GE(checked, 10);
}

// ---- the help pages and the web and mail addresses --------------------------------------

TEST_F(HelpWindowsTest, TheHelpCommandOpensThePageOfTheShownPageInTheHelpLanguage) {
  TUrlRecorder desktop;
  Strings().LanguageCount = 1;
  Strings().CurrentLanguage = 1;
  struct Case {
    const char* help_folder;  // Text(-1)
    const char* opened_folder;
  };
  // A help folder that does not exist, like Klingon, falls back to the English pages.
  const Case cases[] = {{"English", "English"}, {"Russian", "Russian"}, {"Klingon", "English"}};
  int expected = 0;
  for (const Case& c : cases) {
    Strings().Slot(1, tid::kLanguageHelpSubDir) = QString::fromLatin1(c.help_folder);
    for (int page = 0; page < kPageCount; ++page) {
      SCOPED_TRACE(
          QStringLiteral("%1 %2").arg(QString::fromLatin1(c.help_folder)).arg(page).toStdString());
      window_->ShowPage(page);
      // The menu item on even pages, a click on the page header on odd ones.
      if (page % 2 == 0) {
        Command("mniHelp")->trigger();
      } else {
        QTest::mouseClick(FindControl<QLabel>(window_.get(), "lblPageHeader"), Qt::LeftButton);
      }
      // The count rises by exactly one per page, so a command that opened nothing, or opened its
      // page twice, fails here before the address is compared.
      ASSERT_EQ(desktop.Urls().size(), ++expected);
      const QString page_file =
          QStringLiteral("%1/Help/%2/%3")
              .arg(ProgramDir(), QString::fromLatin1(c.opened_folder), HelpPageFile(page));
      EXPECT_EQ(desktop.Urls().last(), QUrl::fromLocalFile(page_file));
      // Program folder and pages are the real ones here, so this also shows that each page of the
      // window has a help file in both languages.
      EXPECT_TRUE(QFile::exists(page_file));
    }
  }
  EXPECT_EQ(Command("mniHelp")->shortcut(), QKeySequence(Qt::Key_F1));
  EXPECT_TRUE(Command("mniHelp")->isEnabled());
}

TEST_F(HelpWindowsTest, TheWebAndMailItemsOpenTheirExactAddresses) {
  TUrlRecorder desktop;
  const QString site = QStringLiteral(TWINBANE_WEB_SITE);
  const QString version = VersionText(false, false);
  struct Case {
    const char* item;
    QString address;
  };
  const Case cases[] = {
      {"mniHomePage", site},
      {"mniDownload", site + QStringLiteral("redir.php?raction=download")},
      {"mniMorePlugins", site + QStringLiteral("redir.php?raction=moreplugins")},
      {"mniMoreLanguages", site + QStringLiteral("redir.php?raction=morelanguages")},
      {"mniBugReport", QStringLiteral("mailto:" TWINBANE_CONTACT_MAIL "?subject=\"Bug Report (") +
                           version + QStringLiteral(")\"")},
      {"mniInformationRequest",
       QStringLiteral("mailto:" TWINBANE_CONTACT_MAIL "?subject=\"Information Request (") +
           version + QStringLiteral(")\"")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    QAction* item = Command(c.item);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());
    item->trigger();
    ASSERT_FALSE(desktop.Addresses().isEmpty());
    EXPECT_EQ(desktop.Addresses().last(), c.address);
  }
  // Six items give six addresses in total. The loop compares just the last address each time, so
  // an item opening an extra one would show up here.
  EXPECT_EQ(desktop.Addresses().size(), static_cast<int>(std::size(cases)));
}

}  // namespace
}  // namespace twinbane
