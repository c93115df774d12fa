// The File menu's list commands in the window: loading and saving through the file
// dialogs, the kinds of file each save filter writes, the recent files, and the HTML
// preview with its page file.
#include <gtest/gtest.h>

#include <QAction>
#include <QAbstractButton>
#include <QLabel>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "app/ui/html_preview_window.h"
#include "app/ui/main_window.h"
#include "gui/gui_app.h"
#include "gui/window_test_support.h"
#include "list/html_export.h"
#include "list/list_file.h"
#include "platform/dirs.h"
#include "platform/registry_store.h"
#include "support/temp_home.h"

namespace twinbane {
namespace {

using testing::ReadFile;
using testing::TempHome;
using testing::WriteFile;

// Only keeps a broken build from hanging the suite.
constexpr int kPatienceMs = 20000;

// A list file with one group of two files, one of them below 100 percent, with a
// quote and an ampersand in a name.
QByteArray ListFileBytes(const QString& folder) {
  const QString row =
      QStringLiteral("\"%1\";\"%2\";\"%3\";\"1,024\";\"Text\";\"45823.4375\";\"%4\";\"\";\r\n");
  const QString empty = QStringLiteral("\"\";\"\";\"\";\"\";\"\";\"\";\"\";\"\";\r\n");
  const QString text =
      ListFileVersion() + QStringLiteral("\r\n") + empty +
      QStringLiteral(
          "\"\";\"----- Duplicate File Group -----\";\"\";\"\";\"\";\"\";\"\";\"\";\r\n") +
      row.arg(QStringLiteral("+"), folder + QStringLiteral("/a/"), QStringLiteral("same.txt"),
              QStringLiteral("100")) +
      row.arg(QString(), folder + QStringLiteral("/b/"), QStringLiteral("say \"\"hi\"\" & bye.txt"),
              QStringLiteral("97.5")) +
      empty + empty;
  return text.toUtf8();
}

// Answers the window's modal dialogs: a file dialog gets a name (and a filter) as a
// user types and picks them; the preview window is looked at and closed. Anything
// else is closed and noted.
class DialogScript {
 public:
  DialogScript() {
    timer_.setInterval(20);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Act(); });
    timer_.start();
  }
  void AnswerFile(const QString& file, const QString& filter = QString()) {
    file_ = file;
    filter_ = filter;
    file_answered_ = false;
  }
  void OnPreview(std::function<void(TfrmHtmlPreview&)> look) { look_ = std::move(look); }
  // The next message box is answered with the button of this name; its text is kept.
  void AnswerBox(const char* button) { box_button_ = QString::fromLatin1(button); }
  const QStringList& BoxTexts() const { return box_texts_; }
  bool FileAnswered() const { return file_answered_; }
  bool PreviewSeen() const { return preview_seen_; }
  QStringList FilterNames() const { return filter_names_; }
  const QStringList& Unexpected() const { return unexpected_; }

 private:
  void Act() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr) return;
    if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
      auto* name_edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      if (file_answered_ || name_edit == nullptr || !dialog->isVisible()) return;
      file_answered_ = true;
      filter_names_ = dialog->nameFilters();
      if (!filter_.isEmpty()) dialog->selectNameFilter(filter_);
      name_edit->setText(file_);
      QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    } else if (auto* preview = qobject_cast<TfrmHtmlPreview*>(modal)) {
      if (preview_seen_) return;
      preview_seen_ = true;
      if (look_) look_(*preview);
      QMetaObject::invokeMethod(preview, "reject", Qt::QueuedConnection);
    } else if (!box_button_.isEmpty()) {
      auto* button = modal->findChild<QAbstractButton*>(box_button_);
      if (button == nullptr || !button->isVisible()) return;
      QStringList texts;
      for (QLabel* label : modal->findChildren<QLabel*>()) texts << label->text();
      box_texts_ << texts.join(QLatin1Char(' '));
      box_button_.clear();
      QMetaObject::invokeMethod(button, "click", Qt::QueuedConnection);
    } else {
      unexpected_ << modal->windowTitle();
      modal->close();
    }
  }

  QTimer timer_;
  QString file_;
  QString filter_;
  bool file_answered_ = true;
  bool preview_seen_ = false;
  QStringList filter_names_;
  std::function<void(TfrmHtmlPreview&)> look_;
  QString box_button_;
  QStringList box_texts_;
  QStringList unexpected_;
};

// Lines of a page without the two that carry the time of the export.
QList<QByteArray> PageWithoutStamp(const QByteArray& page) {
  QList<QByteArray> lines = page.split('\n');
  QList<QByteArray> kept;
  for (const QByteArray& line : lines) {
    if (line.startsWith("<title>") || line.startsWith("<h1")) continue;
    kept << line;
  }
  return kept;
}

class ListFilesWindowTest : public ::testing::Test {
 protected:
  ListFilesWindowTest() {
    store_ = std::make_unique<TRegistryStore>(ConfigDir() + QStringLiteral("/registry.reg"));
    list_path_ = WriteFile(home_.Path() + QStringLiteral("/lists/in.twl"),
                           ListFileBytes(home_.Path() + QStringLiteral("/files")));
  }

  // A window that has run its start, as the program has it (the shutdown then runs
  // when it closes).
  TfrmTwinbaneMain& Start() {
    QuietStart(*store_);
    window_ = std::make_unique<TfrmTwinbaneMain>(*store_);
    window_->FormCreate(false);
    window_->show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window_->FirstActivationDone(); }, kPatienceMs));
    return *window_;
  }
  // A window that was only made (reads and writes none of the user's files).
  TfrmTwinbaneMain& Make() {
    window_ = std::make_unique<TfrmTwinbaneMain>(*store_);
    return *window_;
  }
  QAction* Command(const char* name) { return FindControl<QAction>(window_.get(), name); }

  // The application has to exist before the script's timer.
  struct AppFirst {
    AppFirst() { GuiApp(); }
  } app_;
  TempHome home_;
  DialogScript script_;
  std::unique_ptr<TRegistryStore> store_;
  std::unique_ptr<TfrmTwinbaneMain> window_;
  QString list_path_;
};

TEST_F(ListFilesWindowTest, LoadingThroughTheDialogPutsTheFileOnTheRecentFiles) {
  TfrmTwinbaneMain& window = Start();
  QAction* load = Command("mniLoadListMain");
  ASSERT_NE(load, nullptr);
  window.UpdateListFileCommands();
  ASSERT_TRUE(load->isEnabled());
  EXPECT_FALSE(Command("mniSaveListMain")->isEnabled());  // an empty list holds no group
  EXPECT_FALSE(Command("mniHtmlPreview")->isEnabled());

  script_.AnswerFile(list_path_);
  load->trigger();
  EXPECT_TRUE(script_.FileAnswered());
  EXPECT_TRUE(script_.Unexpected().isEmpty()) << script_.Unexpected().join(u'|').toStdString();
  ASSERT_EQ(window.RecentFiles().count, 1);
  EXPECT_EQ(window.RecentFiles()[1], list_path_);
  EXPECT_EQ(window.List().Cell(kColName, 3), QStringLiteral("same.txt"));

  window.UpdateListFileCommands();
  EXPECT_TRUE(Command("mniSaveListMain")->isEnabled());
  EXPECT_TRUE(Command("mniHtmlPreview")->isEnabled());
}

TEST_F(ListFilesWindowTest, EachSaveFilterWritesWhatTheCoresWriterWrites) {
  TfrmTwinbaneMain& window = Make();
  window.OpenListFile(list_path_);
  ASSERT_EQ(window.List().Cell(kColName, 4), QStringLiteral("say \"hi\" & bye.txt"));
  const QString out = home_.Path() + QStringLiteral("/out");
  const QString ref = home_.Path() + QStringLiteral("/ref");
  ASSERT_TRUE(QDir().mkpath(out) && QDir().mkpath(ref));

  struct Case {
    int filter;
    const char* chosen;
    const char* written;
  };
  for (const Case& c : {Case{1, "plain", "plain.twl"}, Case{1, "named.twl", "named.twl"},
                        Case{2, "list.txt", "list.txt.csv"}, Case{2, "sheet.csv", "sheet.csv"},
                        Case{3, "page", "page.html"}, Case{3, "page2.HTML", "page2.HTML"},
                        Case{4, "any", "any.twl"}}) {
    SCOPED_TRACE(c.chosen);
    const QString written = out + u'/' + QString::fromLatin1(c.written);
    window.SaveListAs(out + u'/' + QString::fromLatin1(c.chosen), c.filter);
    ASSERT_TRUE(QFile::exists(written));
    // The reference goes through the core's writer with the same extension.
    const QString reference = ref + u'/' + QString::fromLatin1(c.written);
    if (c.filter == 3) {
      ASSERT_TRUE(ExportHtml(window.List(), reference, QString(), window.HtmlColors()).Ok());
      EXPECT_EQ(PageWithoutStamp(ReadFile(written)), PageWithoutStamp(ReadFile(reference)));
      EXPECT_TRUE(ReadFile(written).contains(
          (QStringLiteral("color:") + HtmlColor(window.HtmlColors().low_match)).toUtf8()));
      // A page is not a list: it does not go on the recent files.
      EXPECT_NE(window.RecentFiles()[1], written);
    } else {
      TListFile writer(window.List());
      ASSERT_TRUE(writer.SaveListFile(reference, true).Ok());
      EXPECT_EQ(ReadFile(written), ReadFile(reference));
      EXPECT_EQ(window.RecentFiles()[1], written);
    }
  }
  EXPECT_TRUE(ReadFile(out + QStringLiteral("/list.txt.csv")) !=
              ReadFile(out + QStringLiteral("/plain.twl")));
  EXPECT_TRUE(script_.Unexpected().isEmpty()) << script_.Unexpected().join(u'|').toStdString();
}

TEST_F(ListFilesWindowTest, AFileTheFilterNamesIsNotReplacedUnasked) {
  TfrmTwinbaneMain& window = Make();
  window.OpenListFile(list_path_);
  const QString chosen = home_.Path() + QStringLiteral("/list.txt");
  const QString written = chosen + QStringLiteral(".csv");
  WriteFile(written, "kept");

  // No: the file that was there stays as it was.
  script_.AnswerBox("btnNo");
  window.SaveListAs(chosen, 2);
  ASSERT_EQ(script_.BoxTexts().size(), 1);
  EXPECT_EQ(ReadFile(written), QByteArray("kept"));

  // Yes: it is replaced by the list.
  script_.AnswerBox("btnYes");
  window.SaveListAs(chosen, 2);
  EXPECT_EQ(script_.BoxTexts().size(), 2);
  EXPECT_NE(ReadFile(written), QByteArray("kept"));
  EXPECT_TRUE(script_.Unexpected().isEmpty()) << script_.Unexpected().join(';').toStdString();
}

TEST_F(ListFilesWindowTest, TheSaveDialogsFilterDecidesTheKindOfFile) {
  TfrmTwinbaneMain& window = Start();
  window.OpenListFile(list_path_);
  const QString chosen = home_.Path() + QStringLiteral("/saved/list.txt");
  ASSERT_TRUE(QDir().mkpath(home_.Path() + QStringLiteral("/saved")));
  script_.AnswerFile(chosen, QStringLiteral("CSV files (*.csv)"));
  window.UpdateListFileCommands();
  Command("mniSaveListMain")->trigger();
  EXPECT_TRUE(script_.FileAnswered());
  EXPECT_EQ(script_.FilterNames(),
            (QStringList{QStringLiteral("Twinbane duplicate lists (*.twl)"),
                         QStringLiteral("CSV files (*.csv)"), QStringLiteral("HTML pages (*.html)"),
                         QStringLiteral("All files (*)")}));
  const QString written = chosen + QStringLiteral(".csv");
  ASSERT_TRUE(QFile::exists(written));
  EXPECT_FALSE(QFile::exists(chosen));
  EXPECT_EQ(window.RecentFiles()[1], written);

  // What the CSV holds reads back into the same rows.
  TDupList back;
  TListFile reader(back);
  ASSERT_TRUE(reader.LoadListFile(written, true, false).Ok());
  EXPECT_EQ(back.Cell(kColName, 4), window.List().Cell(kColName, 4));
  EXPECT_EQ(back.IsChecked(3), window.List().IsChecked(3));

  // The list filter gives a name without extension the list's own extension.
  script_.AnswerFile(home_.Path() + QStringLiteral("/saved/again"),
                     QStringLiteral("Twinbane duplicate lists (*.twl)"));
  Command("mniSaveListMain")->trigger();
  EXPECT_TRUE(QFile::exists(home_.Path() + QStringLiteral("/saved/again.twl")));
  EXPECT_TRUE(script_.Unexpected().isEmpty()) << script_.Unexpected().join(u'|').toStdString();
}

TEST_F(ListFilesWindowTest, ThePreviewShowsThePageAndItsFileGoesAtExit) {
  TfrmTwinbaneMain& window = Start();
  window.OpenListFile(list_path_);
  window.UpdateListFileCommands();
  QAction* preview_command = Command("mniHtmlPreview");
  ASSERT_TRUE(preview_command->isEnabled());

  QString shown;
  bool page_there = false;
  script_.OnPreview([&](TfrmHtmlPreview& preview) {
    EXPECT_EQ(preview.objectName(), QStringLiteral("frmHtmlPreview"));
    EXPECT_EQ(preview.windowTitle(), QStringLiteral("HTML preview"));
    shown = preview.Browser()->toPlainText();
    page_there = QFile::exists(PreviewFilePath());
  });
  preview_command->trigger();
  EXPECT_TRUE(script_.PreviewSeen());
  EXPECT_TRUE(page_there);
  EXPECT_TRUE(shown.contains(QStringLiteral("say \"hi\" & bye.txt"))) << shown.toStdString();
  EXPECT_TRUE(shown.contains(QStringLiteral("----- Duplicate File Group -----")));
  EXPECT_TRUE(shown.contains(QStringLiteral("Created with Twinbane on ")));
  // Closed, the browser is blank; the page stays until the program ends.
  EXPECT_TRUE(window.HtmlPreview().Browser()->toPlainText().isEmpty());
  EXPECT_TRUE(QFile::exists(PreviewFilePath()));

  // The bounds the window had go to the settings.
  const QRect kept = window.HtmlPreview().geometry();
  const TBounds bounds = window.GetBounds(TWindowKind::HtmlPreview);
  EXPECT_EQ(bounds.width, kept.width());
  EXPECT_EQ(bounds.height, kept.height());

  EXPECT_TRUE(window.close());
  EXPECT_FALSE(QFile::exists(PreviewFilePath()));
  EXPECT_TRUE(script_.Unexpected().isEmpty()) << script_.Unexpected().join(u'|').toStdString();
}

TEST(PreviewBrowser, ReadsLocalFilesButNothingNamedWithAHost) {
  GuiApp();
  TempHome home;
  const QString file = WriteFile(home.Path() + QStringLiteral("/pic.txt"), "local");
  TPreviewBrowser browser;
  EXPECT_TRUE(
      browser.loadResource(QTextDocument::HtmlResource, QUrl::fromLocalFile(file)).isValid());
  // The folder's first part written as a host: a plain text browser reads the file
  // through the "//host/..." path it makes of that name.
  const QUrl with_host(QStringLiteral("file:/") + file);
  ASSERT_FALSE(with_host.host().isEmpty());
  ASSERT_TRUE(
      browser.QTextBrowser::loadResource(QTextDocument::ImageResource, with_host).isValid());
  EXPECT_FALSE(browser.loadResource(QTextDocument::ImageResource, with_host).isValid());
  for (const char* url : {"http://example.com/x.png", "https://example.com/page.html"}) {
    SCOPED_TRACE(url);
    EXPECT_FALSE(browser.loadResource(QTextDocument::ImageResource, QUrl(QString::fromLatin1(url)))
                     .isValid());
  }
}

}  // namespace
}  // namespace twinbane
