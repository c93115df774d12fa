// The list's find, exclusion, filter and removal commands as the user reaches them:
// through the menus, the find and exclusion dialogs and the message boxes, on real files.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>

#include "app/ui/exclude_dialog.h"
#include "app/ui/find_dialog.h"
#include "app/ui/main_window.h"
#include "app/ui/own_controls.h"
#include "gui/gui_app.h"
#include "gui/window_test_support.h"
#include "gui/list_fixture.h"
#include "i18n/language_files.h"
#include "i18n/string_table.h"
#include "i18n/text_ids.h"
#include "list/list_cells.h"
#include "platform/registry_store.h"
#include "settings/settings_store.h"
#include "support/temp_home.h"

namespace twinbane {
namespace {

using testing::TempHome;
using testing::WriteFile;

// Only keeps a broken build from hanging the suite.
constexpr int kPatienceMs = 30000;

// Answers the window's modal dialogs in order: each step gets the dialog on top and
// says whether it dealt with it. A dialog nobody expected is closed and noted, so a
// test never hangs on it.
class ModalScript {
 public:
  using TStep = std::function<bool(QWidget*)>;
  ModalScript() {
    timer_.setInterval(20);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Act(); });
    timer_.start();
  }
  void Then(TStep step) { steps_.push_back(std::move(step)); }
  // The next message box: its texts are kept, then the button of this name is pressed.
  void AnswerBox(const char* button) {
    const QString name = QString::fromLatin1(button);
    Then([this, name](QWidget* modal) {
      if (modal->objectName() != QStringLiteral("frmMessageBox")) return false;
      auto* pressed = modal->findChild<QAbstractButton*>(name);
      if (pressed == nullptr || !pressed->isVisible()) return false;
      QStringList texts;
      for (QLabel* label : modal->findChildren<QLabel*>())
        texts << label->text().replace(QLatin1Char('\n'), QLatin1Char(' '));
      box_texts_ << texts.join(QLatin1Char(' '));
      pressed->click();
      return true;
    });
  }
  bool Done() const { return steps_.empty(); }
  const QStringList& BoxTexts() const { return box_texts_; }
  const QStringList& Unexpected() const { return unexpected_; }

 private:
  void Act() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible()) return;
    if (steps_.empty()) {
      unexpected_ << modal->objectName() + QLatin1Char(':') + modal->windowTitle();
      modal->close();
      return;
    }
    if (steps_.front()(modal)) steps_.pop_front();
  }

  QTimer timer_;
  std::deque<TStep> steps_;
  QStringList box_texts_;
  QStringList unexpected_;
};

// What the user puts into the find dialog before pressing OK.
struct FindInput {
  QString text;
  bool whole_words = false;
  bool backward = false;
};

class FindWindowTest : public ::testing::Test {
 protected:
  FindWindowTest() {
    LoadEnglishTexts(home_.Path());
    store_ = std::make_unique<TRegistryStore>(home_.Path() + QStringLiteral("/registry.reg"));
    window_ = std::make_unique<TfrmTwinbaneMain>(*store_);
    window_->resize(900, 600);
    window_->show();
    window_->ShowPage(kPageList);
    files_ = home_.Path() + QStringLiteral("/files");
  }
  ~FindWindowTest() override {
    window_.reset();
    Strings().Reset();
  }

  TDupList& List() { return window_->List(); }
  QString File(const QString& relative) const { return files_ + QLatin1Char('/') + relative; }
  void Fill(const std::vector<QStringList>& groups) { FillListWithFiles(List(), files_, groups); }
  void Select(const QString& relative) {
    const int row = RowOfPath(List(), File(relative));
    ASSERT_GT(row, 0) << relative.toStdString();
    List().SelectRow(row);
  }
  bool Listed(const QString& relative) const {
    return RowOfPath(window_->List(), File(relative)) > 0;
  }
  // Runs a list command as its menu item does, once the window has enabled it.
  void Run(const char* name) {
    window_->UpdateListMenuItems();
    auto* item = FindControl<QAction>(window_.get(), name);
    ASSERT_NE(item, nullptr) << name;
    ASSERT_TRUE(item->isEnabled()) << name;
    item->trigger();
  }
  void ExpectScriptDone() {
    EXPECT_TRUE(script_.Done());
    EXPECT_TRUE(script_.Unexpected().isEmpty())
        << script_.Unexpected().join(QLatin1Char('|')).toStdString();
  }

  // The find dialog's step: the fields as the user sets them, then OK. seen gets the
  // text and the history the dialog showed when it opened.
  void AnswerFind(const FindInput& input, QStringList* seen = nullptr) {
    script_.Then([input, seen](QWidget* modal) {
      auto* dialog = qobject_cast<TfrmFind*>(modal);
      if (dialog == nullptr) return false;
      if (seen) {
        seen->clear();
        *seen << dialog->cbxText->currentText();
        for (int i = 0; i < dialog->cbxText->count(); ++i) *seen << dialog->cbxText->itemText(i);
      }
      dialog->cbxText->setEditText(input.text);
      dialog->chbWholeWords->SetChecked(input.whole_words);
      (input.backward ? dialog->rdbBackward : dialog->rdbForward)->setChecked(true);
      dialog->btnOk->click();
      return true;
    });
  }
  // The exclusion dialog's step; seen gets the text it opened with.
  void AnswerExclude(bool subfolders, bool future, const QString& text = QString(),
                     QString* seen = nullptr) {
    script_.Then([=](QWidget* modal) {
      auto* dialog = qobject_cast<TfrmExclude*>(modal);
      if (dialog == nullptr) return false;
      if (seen) *seen = dialog->Text();
      if (!text.isEmpty()) dialog->cbxExclude->setEditText(text);
      dialog->chbSubfolders->SetChecked(subfolders);
      dialog->chbExcludeFromFuture->SetChecked(future);
      dialog->btnYes->click();
      return true;
    });
  }

  struct AppFirst {
    AppFirst() { GuiApp(); }
  } app_;
  TempHome home_;
  ModalScript script_;
  std::unique_ptr<TRegistryStore> store_;
  std::unique_ptr<TfrmTwinbaneMain> window_;
  QString files_;
};

TEST_F(FindWindowTest, FindsThroughTheDialogAndKeepsAndSavesTheHistory) {
  Fill({{"a/reporter.dat", "b/reporter.dat"}, {"a/report.txt", "b/report.txt"}});
  Select("a/reporter.dat");

  // Whole words: "report" inside "reporter" does not count, the dot of "report.txt"
  // ends the word.
  QStringList seen;
  AnswerFind({QStringLiteral("report"), true, false}, &seen);
  Run("mniFind");
  ExpectScriptDone();
  EXPECT_EQ(List().CurrentRow(), RowOfPath(List(), File("a/report.txt")));
  EXPECT_EQ(seen, QStringList{QString()});  // no search yet, no history

  // Backward without whole words: the nearest row above holding the text.
  AnswerFind({QStringLiteral("reporter"), false, true}, &seen);
  Run("mniFindMain");
  ExpectScriptDone();
  EXPECT_EQ(List().CurrentRow(), RowOfPath(List(), File("b/reporter.dat")));
  // The dialog opened with the last search and its history.
  EXPECT_EQ(seen, (QStringList{"report", "report"}));
  EXPECT_TRUE(List().Search().backward);
  EXPECT_FALSE(List().Search().whole_words);

  // An earlier text comes back to the top, once.
  AnswerFind({QStringLiteral("report"), true, false}, &seen);
  Run("mniFind");
  ExpectScriptDone();
  EXPECT_EQ(seen, (QStringList{"reporter", "reporter", "report"}));
  EXPECT_EQ(List().CurrentRow(), RowOfPath(List(), File("a/report.txt")));
  EXPECT_EQ(List().Search().history, (QStringList{"report", "reporter"}));

  // An empty text is a cancel: no search, the history stays.
  const int row = List().CurrentRow();
  AnswerFind({QString(), false, false});
  Run("mniFind");
  ExpectScriptDone();
  EXPECT_EQ(List().CurrentRow(), row);
  EXPECT_EQ(List().Search().text, QStringLiteral("report"));
  EXPECT_EQ(List().Search().history, (QStringList{"report", "reporter"}));

  // The history goes out with the settings and comes back into a new window.
  EXPECT_TRUE(SaveAllSettings(*store_, *window_, QString(), false).Ok());
  TfrmTwinbaneMain other(*store_);
  EXPECT_TRUE(other.List().Search().history.isEmpty());
  EXPECT_TRUE(LoadAllSettings(*store_, other, QString(), false).Ok());
  EXPECT_EQ(other.List().Search().history, (QStringList{"report", "reporter"}));
  EXPECT_EQ(other.GetLines(TLineList::FindHistory), (QStringList{"report", "reporter"}));
}

TEST_F(FindWindowTest, F3FindsTheNextRowAndSaysWhenThereIsNone) {
  Fill({{"a/report.txt", "b/report.txt"}, {"a/other.dat", "b/other.dat"}});
  auto* find_next = FindControl<QAction>(window_.get(), "mniFindNextMain");
  ASSERT_NE(find_next, nullptr);
  window_->UpdateListMenuItems();
  EXPECT_FALSE(find_next->isEnabled());  // nothing searched yet

  Select("a/other.dat");
  AnswerFind({QStringLiteral("report"), false, true});
  Run("mniFind");
  ExpectScriptDone();
  EXPECT_EQ(List().CurrentRow(), RowOfPath(List(), File("b/report.txt")));
  window_->UpdateListMenuItems();
  ASSERT_TRUE(find_next->isEnabled());

  QApplication::setActiveWindow(window_.get());
  window_->activateWindow();
  QTest::keyClick(window_.get(), Qt::Key_F3);
  EXPECT_EQ(List().CurrentRow(), RowOfPath(List(), File("a/report.txt")));

  // Nothing above: the box says so and the current row stays.
  script_.AnswerBox("btnOk");
  QTest::keyClick(window_.get(), Qt::Key_F3);
  ExpectScriptDone();
  ASSERT_EQ(script_.BoxTexts().size(), 1);
  EXPECT_TRUE(script_.BoxTexts()[0].contains(
      FormatText(Text(tid::kTextNotFound), {QStringLiteral("report")})))
      << script_.BoxTexts()[0].toStdString();
  EXPECT_EQ(List().CurrentRow(), RowOfPath(List(), File("a/report.txt")));
}

TEST_F(FindWindowTest, ExcludingAFolderTakesItsRowsOutAndOnRequestAddsItToTheExclusions) {
  Fill({{"a/x.bin", "b/x.bin"}, {"a/sub/y.bin", "b/y.bin", "c/y.bin"}});
  const auto excluded_folders = [this] {
    QStringList texts;
    for (const TCheckItem& item : window_->GetCheckList(TCheckList::ExcludedFolders)) {
      if (item.checked) texts << item.text;
    }
    return texts;
  };
  const QStringList before = excluded_folders();

  // Without subfolders and only for this list: a/sub stays, the first group goes.
  Select("a/x.bin");
  QString seen;
  AnswerExclude(false, false, QString(), &seen);
  Run("mniExcludeFromCurrentList");
  ExpectScriptDone();
  EXPECT_EQ(seen, File("a"));
  EXPECT_FALSE(Listed("a/x.bin"));
  EXPECT_FALSE(Listed("b/x.bin"));  // its group was left with one file
  EXPECT_TRUE(Listed("a/sub/y.bin"));
  EXPECT_EQ(excluded_folders(), before);

  // With subfolders and for future scans too.
  Select("b/y.bin");
  AnswerExclude(true, true, File("a"));
  Run("mniExcludeFromCurrentList");
  ExpectScriptDone();
  EXPECT_FALSE(Listed("a/sub/y.bin"));
  EXPECT_TRUE(Listed("b/y.bin"));
  EXPECT_TRUE(Listed("c/y.bin"));
  EXPECT_EQ(excluded_folders(), before + QStringList{File("a")});
}

TEST_F(FindWindowTest, AnEmptiedExclusionBoxExcludesNothing) {
  Fill({{"a/x.bin", "b/x.bin"}});
  const std::vector<TCheckItem> folders = window_->GetCheckList(TCheckList::ExcludedFolders);
  const std::vector<TCheckItem> files = window_->GetCheckList(TCheckList::ExcludedFiles);
  const auto texts = [](const std::vector<TCheckItem>& items) {
    QStringList out;
    for (const TCheckItem& item : items) out << item.text + (item.checked ? "+" : "-");
    return out;
  };
  Select("a/x.bin");
  AnswerExclude(true, true, QStringLiteral(" "));
  Run("mniExcludeFromCurrentList");
  AnswerExclude(false, true, QStringLiteral(" "));
  Run("mniExcludeFilesFromCurrentList");
  ExpectScriptDone();
  EXPECT_TRUE(Listed("a/x.bin"));
  EXPECT_TRUE(Listed("b/x.bin"));
  EXPECT_EQ(texts(window_->GetCheckList(TCheckList::ExcludedFolders)), texts(folders));
  EXPECT_EQ(texts(window_->GetCheckList(TCheckList::ExcludedFiles)), texts(files));
}

TEST_F(FindWindowTest, AnInvalidFileTypeMaskIsReportedAndAskedAgain) {
  Fill({{"a/x.TXT", "b/x.TXT"}, {"a/y.bin", "b/y.bin"}});
  window_->SetBool(TSetting::ExcludeFiles, false);
  Select("a/x.TXT");
  QString first;
  QString second;
  AnswerExclude(false, true, QStringLiteral("*.[tx"), &first);
  script_.AnswerBox("btnOk");
  AnswerExclude(false, true, QString(), &second);
  Run("mniExcludeFilesFromCurrentList");
  ExpectScriptDone();
  EXPECT_EQ(first, QStringLiteral("*.txt"));
  EXPECT_EQ(second, QStringLiteral("*.txt"));  // the suggestion again, not the bad mask
  ASSERT_EQ(script_.BoxTexts().size(), 1);
  EXPECT_TRUE(script_.BoxTexts()[0].contains(Text(247))) << script_.BoxTexts()[0].toStdString();

  EXPECT_FALSE(Listed("a/x.TXT"));
  EXPECT_TRUE(Listed("a/y.bin"));
  bool listed_mask = false;
  for (const TCheckItem& item : window_->GetCheckList(TCheckList::ExcludedFiles)) {
    if (item.text == QStringLiteral("*.txt") && item.checked) listed_mask = true;
  }
  EXPECT_TRUE(listed_mask);
  EXPECT_TRUE(window_->GetBool(TSetting::ExcludeFiles));
}

TEST_F(FindWindowTest, FiltersUseTheCheckedItemsOfTheExclusionLists) {
  Fill({{"a/x.bin", "b/x.bin", "c/x.bin"}, {"b/y.dat", "c/y.dat"}, {"b/z.bin", "c/z.bin"}});
  window_->ClearCheckList(TCheckList::ExcludedFolders);
  window_->AddCheckItem(TCheckList::ExcludedFolders, File("a"), true);
  window_->AddCheckItem(TCheckList::ExcludedFolders, File("c"), false);
  window_->ClearCheckList(TCheckList::ExcludedFiles);
  window_->AddCheckItem(TCheckList::ExcludedFiles, QStringLiteral("*.dat"), true);
  // The master switch of the file masks is not asked.
  window_->SetBool(TSetting::ExcludeFiles, false);

  Run("mniFilterFolders");
  EXPECT_FALSE(Listed("a/x.bin"));
  EXPECT_TRUE(Listed("b/x.bin"));
  EXPECT_TRUE(Listed("c/x.bin"));
  EXPECT_TRUE(Listed("b/y.dat"));

  Run("mniFilterFiles");
  EXPECT_FALSE(Listed("b/y.dat"));
  EXPECT_FALSE(Listed("c/y.dat"));
  EXPECT_TRUE(Listed("b/x.bin"));
  EXPECT_TRUE(Listed("c/z.bin"));
  ExpectScriptDone();
}

TEST_F(FindWindowTest, RemovingMissingFilesDropsTheGroupOfADeletedFile) {
  Fill({{"a/x.bin", "b/x.bin"}, {"a/y.bin", "b/y.bin", "c/y.bin"}});
  ASSERT_TRUE(QFile::remove(File("b/x.bin")));
  ASSERT_TRUE(QFile::remove(File("c/y.bin")));
  Run("mniRemoveMissing");
  EXPECT_FALSE(Listed("a/x.bin"));
  EXPECT_FALSE(Listed("c/y.bin"));
  EXPECT_TRUE(Listed("a/y.bin"));
  EXPECT_TRUE(Listed("b/y.bin"));
  EXPECT_EQ(List().CountList().groups, 1);
  ExpectScriptDone();
}

TEST_F(FindWindowTest, CheckedFilesAndTheCurrentGroupLeaveTheListButNotTheDisk) {
  Fill({{"a/x.bin", "b/x.bin"}, {"a/y.bin", "b/y.bin", "c/y.bin"}, {"a/z.bin", "b/z.bin"}});
  List().SetChecked(RowOfPath(List(), File("c/y.bin")), true);
  Select("a/x.bin");
  script_.AnswerBox("btnYes");
  script_.AnswerBox("btnOk");
  Run("mniExcludeSelected");
  ExpectScriptDone();
  ASSERT_EQ(script_.BoxTexts().size(), 2);
  EXPECT_TRUE(script_.BoxTexts()[1].contains(FormatText(Text(tid::kFilesExcluded), {"1"})))
      << script_.BoxTexts()[1].toStdString();
  EXPECT_FALSE(Listed("c/y.bin"));
  EXPECT_TRUE(Listed("b/y.bin"));

  Select("b/z.bin");
  Run("mniRemoveCurrentGroup");
  EXPECT_FALSE(Listed("a/z.bin"));
  EXPECT_FALSE(Listed("b/z.bin"));
  EXPECT_TRUE(Listed("a/x.bin"));
  EXPECT_EQ(List().CountList().groups, 2);
  for (const char* file : {"c/y.bin", "a/z.bin", "b/z.bin"}) {
    EXPECT_TRUE(QFile::exists(File(file))) << file;
  }
}

TEST_F(FindWindowTest, ClearingTheListAsksFirst) {
  Fill({{"a/x.bin", "b/x.bin"}});
  script_.AnswerBox("btnNo");
  Run("mniClearList");
  ExpectScriptDone();
  ASSERT_EQ(script_.BoxTexts().size(), 1);
  EXPECT_TRUE(Listed("a/x.bin"));

  script_.AnswerBox("btnYes");
  Run("mniClearList");
  ExpectScriptDone();
  EXPECT_FALSE(Listed("a/x.bin"));
  EXPECT_EQ(List().CountList().groups, 0);
}

TEST_F(FindWindowTest, TheFindDialogTakesTheChosenLanguage) {
  const QString languages = home_.Path() + QStringLiteral("/languages");
  ASSERT_TRUE(QFile::copy(QStringLiteral(TWINBANE_SOURCE_DATA_DIR "/Russian.lng"),
                          languages + QStringLiteral("/Russian.lng")));
  Strings().Reset();
  LoadLanguages(Strings(), {languages});
  int russian = 0;
  for (int i = 1; i <= Strings().LanguageCount; ++i) {
    if (Strings().LanguageName(i) == QStringLiteral("Russian")) russian = i;
  }
  ASSERT_GT(russian, 0);
  auto* dialog = FindControl<TfrmFind>(window_.get(), "frmFind");
  ASSERT_NE(dialog, nullptr);
  const QString built_in = dialog->rdbBackward->text();

  window_->ApplyLanguage(russian);
  const auto text = [russian](int id) { return Strings().Slot(russian, id); };
  EXPECT_EQ(dialog->windowTitle(), text(104));
  EXPECT_EQ(dialog->lblFind->text(), text(97) + QLatin1Char(':'));
  EXPECT_EQ(dialog->chbWholeWords->text(), text(190));
  EXPECT_EQ(dialog->rdbForward->text(), text(102));
  EXPECT_EQ(dialog->rdbBackward->text(), text(103));
  EXPECT_NE(dialog->rdbBackward->text(), built_in);
  EXPECT_EQ(dialog->chbIgnoreMissingFiles->toolTip(), text(423).trimmed());
  EXPECT_EQ(dialog->cbxText->accessibleName(), text(97));
}

class RescanWindowTest : public FindWindowTest {
 protected:
  RescanWindowTest() {
    TfrmTwinbaneMain& w = *window_;
    // No drive and no folder: only the listed files can be scanned.
    ScanOnlyNamedFolders(w);
  }
};

TEST_F(RescanWindowTest, ARescanOfTheListFindsTheGroupsOfItsFilesAsTheyAreNow) {
  Fill({{"a/x.bin", "b/x.bin"}, {"a/y.bin", "b/y.bin"}});
  // b/y.bin now holds what the first group holds; a file outside the list does too.
  const QByteArray first_content = testing::ReadFile(File("a/x.bin"));
  WriteFile(File("b/y.bin"), first_content);
  WriteFile(File("c/outside.bin"), first_content);

  script_.AnswerBox("btnOk");  // the end-of-scan summary
  Run("mniRescanList");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window_->ScanRunning(); }, kPatienceMs));
  ASSERT_TRUE(QTest::qWaitFor([&] { return script_.Done(); }, kPatienceMs));
  EXPECT_TRUE(script_.Unexpected().isEmpty());

  const TListCounts counts = List().CountList();
  EXPECT_EQ(counts.groups, 1);
  EXPECT_EQ(counts.files, 3);
  EXPECT_TRUE(Listed("a/x.bin"));
  EXPECT_TRUE(Listed("b/x.bin"));
  EXPECT_TRUE(Listed("b/y.bin"));
  EXPECT_FALSE(Listed("a/y.bin"));
  EXPECT_FALSE(Listed("c/outside.bin"));
}

TEST_F(RescanWindowTest, NoScanStartsWhenTheCollectionIsBrokenOffOrFindsNothing) {
  Fill({{"a/x.bin", "b/x.bin"}});
  auto* brk = FindControl<QPushButton>(window_.get(), "btnBreak");
  ASSERT_NE(brk, nullptr);
  // The break button is pressed as soon as the collection lets the window answer.
  QTimer::singleShot(0, brk, &QPushButton::click);
  Run("mniRescanList");
  EXPECT_FALSE(window_->ScanRunning());
  EXPECT_TRUE(Listed("a/x.bin"));

  ASSERT_TRUE(QFile::remove(File("a/x.bin")));
  ASSERT_TRUE(QFile::remove(File("b/x.bin")));
  Run("mniRescanList");
  EXPECT_FALSE(window_->ScanRunning());
  EXPECT_EQ(List().CountList().groups, 1);  // the list is left as it was
  ExpectScriptDone();
}

}  // namespace
}  // namespace twinbane
