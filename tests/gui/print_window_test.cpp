// Printing the list: the page on paper (a PDF file here), the preview window, and
// what a page naming other files or markup may do to the printout.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTimer>
#include <QUrl>
#include <memory>

#include "app/ui/main_window.h"
#include "gui/box_recorder.h"
#include "gui/gui_app.h"
#include "gui/window_test_support.h"
#include "gui/list_fixture.h"
#include "i18n/language_files.h"
#include "i18n/string_table.h"
#include "platform/registry_store.h"
#include "settings/settings_store.h"
#include "support/temp_home.h"

namespace twinbane {
namespace {

// Fixture giving each test its own settings store, temporary folder and shown main window. Members
// are built in the order they are declared: the application object comes first because no widget
// may exist without it, and the store comes before the window that is handed it.
class PrintWindow : public ::testing::Test {
 protected:
  PrintWindow() {
    // The English texts: the dialogs' titles and the boxes say what they say.
    LoadEnglishTexts(home_.Path());
    window_ = std::make_unique<TfrmTwinbaneMain>(store_);
    ApplyDefaultColors(*window_);
  }
  ~PrintWindow() override {
    // The window goes first, while the string table and the store it was built with are still
    // there. The table is shared between tests, so it is reset for the next one.
    window_.reset();
    Strings().Reset();
  }
  // The folder is checked here and not in the constructor because an ASSERT returns from its
  // function, which a constructor does not allow. A failure here also keeps the test body from
  // running.
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    window_->resize(900, 600);
    window_->show();
    window_->ShowPage(kPageList);
  }
  // A missing control is recorded as a failure but still comes back as null, so the test goes on.
  // Callers that use the pointer directly check it with ASSERT_TRUE first.
  template <typename T>
  T* Control(const char* name) {
    T* found = FindControl<T>(window_.get(), name);
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  // Two groups; one file name holds markup (naming a picture beside it) and one an
  // HTML entity, as a file system allows.
  void Fill() {
    // Each inner list is one group: two files in the first, three in the second. Folder c occurs
    // only in the second group, which lets a test look for its path.
    FillListWithFiles(window_->List(), dir_.filePath(QStringLiteral("files")),
                      {{"a/<b>bold<img src=picture.png>.txt", "b/<b>bold<img src=picture.png>.txt"},
                       {"a/fish&amp;chips.txt", "b/fish&amp;chips.txt", "c/fish&amp;chips.txt"}});
    window_->List().ApplyCaptions();
  }
  // Printing to PDF needs no installed printer. The file is opened only when painting starts on
  // the printer, so making one here creates nothing on disk, and a bad path shows up only during
  // the print.
  std::unique_ptr<QPrinter> PdfPrinter(const QString& file) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(file);
    return printer;
  }

  QApplication& app_ = GuiApp();
  testing::TempHome home_;
  QTemporaryDir dir_;
  TRegistryStore store_;
  std::unique_ptr<TfrmTwinbaneMain> window_;
};

// The pages of a PDF file as its page objects count them.
int PdfPageCount(const QByteArray& pdf) {
  // Page objects are found by their type entry, written with exactly one space. The tree node
  // above them reads "/Type /Pages" and matches too, so it has to be left out.
  int pages = 0;
  for (int at = pdf.indexOf("/Type /Page"); at >= 0; at = pdf.indexOf("/Type /Page", at + 1)) {
    // The searched text is 11 characters long, so the byte at offset 11 tells the two apart: an
    // "s" there means the page tree. A file with one tree node and two pages counts 2.
    if (pdf.mid(at + 11, 1) != "s") ++pages;
  }
  return pages;
}

TEST_F(PrintWindow, CommandsNeedAGroupAndAnIdleWindow) {
  auto* print = Control<QAction>("mniPrint");
  auto* preview = Control<QAction>("mniPrintPreview");
  ASSERT_TRUE(print && preview);
  EXPECT_EQ(print->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));

  // With an empty list both commands must be off. The test asks for the update itself, here and
  // again after filling the list.
  window_->UpdateListMenuItems();
  EXPECT_FALSE(print->isEnabled());
  EXPECT_FALSE(preview->isEnabled());

  Fill();
  window_->UpdateListMenuItems();
  EXPECT_TRUE(print->isEnabled());
  EXPECT_TRUE(preview->isEnabled());

  // No update is asked for from here on: starting and ending an operation must switch the commands
  // by themselves, or a second print could be started while the first still runs.
  window_->List().BeginListOperation(QString(), false, true);
  EXPECT_FALSE(print->isEnabled());
  EXPECT_FALSE(preview->isEnabled());
  window_->List().EndListOperation(false);
  EXPECT_TRUE(print->isEnabled());
}

TEST_F(PrintWindow, ListIsPrintedIntoAPdfFile) {
  Fill();
  // Made before the print so that a message shown during it is caught. A successful print shows
  // none, and the failure text lists whatever was caught.
  TBoxRecorder boxes;
  const QString pdf_name = dir_.filePath(QStringLiteral("list.pdf"));
  auto printer = PdfPrinter(pdf_name);
  ASSERT_TRUE(window_->PrintList(*printer));
  EXPECT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join(QLatin1Char('|')).toStdString();
  EXPECT_FALSE(window_->Busy());

  QFile pdf(pdf_name);
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  const QByteArray bytes = pdf.readAll();
  EXPECT_TRUE(bytes.startsWith("%PDF"));
  // These checks need no outside tool: at least one page object, and more bytes than a bare file
  // header would take.
  EXPECT_GT(PdfPageCount(bytes), 0);
  EXPECT_GT(bytes.size(), 1000);

  // Where the PDF text tools are at hand, the printed words are read back.
  const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
  if (!pdftotext.isEmpty()) {
    QProcess tool;
    // The dash sends the extracted text to standard output instead of a file. The wait below also
    // returns false when the tool cannot be started, which ends the test.
    tool.start(pdftotext, {pdf_name, QStringLiteral("-")});
    ASSERT_TRUE(tool.waitForFinished(30000));
    const QString text = QString::fromUtf8(tool.readAllStandardOutput());
    // The name must come back in one piece, so a line break inside it on the printed page would
    // fail here as well.
    EXPECT_TRUE(text.contains(QStringLiteral("<b>bold<img src=picture.png>.txt")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("fish&amp;chips.txt"))) << text.toStdString();
  }
}

TEST_F(PrintWindow, FileNamesPrintAsTheyStand) {
  Fill();
  std::unique_ptr<QTextDocument> document = window_->ListPrintDocument(QStringLiteral("Preparing"));
  ASSERT_NE(document, nullptr);
  // If the names were read as HTML, the tags would vanish from the plain text and "&amp;" would
  // shrink to "&", so finding both names unchanged shows they were escaped.
  const QString text = document->toPlainText();
  // The name with markup prints literally, tags and all, and no part of it turns bold.
  EXPECT_TRUE(text.contains(QStringLiteral("<b>bold<img src=picture.png>.txt")))
      << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("fish&amp;chips.txt"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QDir(dir_.filePath(QStringLiteral("files/c"))).path()))
      << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Created with Twinbane on")));
  int bold_names = 0;
  int images = 0;
  // Walking the blocks from the start also visits those inside table cells. A fragment is a run of
  // text in one format, so weight and image format can be checked run by run.
  for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (fragment.text().contains(QStringLiteral("bold")) &&
          fragment.charFormat().fontWeight() > QFont::Normal)
        ++bold_names;
      if (fragment.charFormat().isImageFormat()) ++images;
    }
  }
  EXPECT_EQ(bold_names, 0);
  EXPECT_EQ(images, 0);
}

TEST_F(PrintWindow, PageTakesTheListColours) {
  Fill();
  // Stored colours are blue-green-red, as the settings keep them.
  window_->SetInt(TSetting::ColorBackground, 0x00CCEEFF);
  window_->SetInt(TSetting::ColorCaption, 0x00102030);
  std::unique_ptr<QTextDocument> document = window_->ListPrintDocument(QStringLiteral("Preparing"));
  ASSERT_NE(document, nullptr);
  // The stored 0x00CCEEFF has blue CC, green EE and red FF, which gives red-green-blue FFEECC for
  // the page. In the same way 0x00102030 turns into #302010, looked for in the HTML below.
  EXPECT_EQ(document->rootFrame()->frameFormat().background().color(), QColor(0xFF, 0xEE, 0xCC));
  EXPECT_TRUE(document->toHtml().contains(QStringLiteral("#302010"), Qt::CaseInsensitive));
}

TEST_F(PrintWindow, DocumentReadsNoFileThePageNames) {
  Fill();
  const QString image_name = dir_.filePath(QStringLiteral("picture.png"));
  QImage image(8, 8, QImage::Format_RGB32);
  image.fill(Qt::red);
  // The files really exist before the document is built, so an empty result further down cannot
  // come from a missing file.
  ASSERT_TRUE(image.save(image_name));
  const QString sheet_name = dir_.filePath(QStringLiteral("sheet.css"));
  QFile sheet(sheet_name);
  ASSERT_TRUE(sheet.open(QIODevice::WriteOnly));
  sheet.write("td { color: red }");
  sheet.close();

  // A plain document would read both files.
  QTextDocument plain;
  // This control stops the test if a plain document cannot load the picture, since the empty
  // results below would then prove nothing.
  ASSERT_FALSE(
      plain.resource(QTextDocument::ImageResource, QUrl::fromLocalFile(image_name)).isNull());

  std::unique_ptr<QTextDocument> document = window_->ListPrintDocument(QStringLiteral("Preparing"));
  ASSERT_NE(document, nullptr);
  EXPECT_TRUE(
      document->resource(QTextDocument::ImageResource, QUrl::fromLocalFile(image_name)).isNull());
  EXPECT_TRUE(document->resource(QTextDocument::StyleSheetResource, QUrl::fromLocalFile(sheet_name))
                  .isNull());
  // The same relative name that stands in the file names from Fill, in case it is looked up beside
  // the document.
  EXPECT_TRUE(document->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("picture.png")))
                  .isNull());
}

TEST_F(PrintWindow, BreakButtonStopsThePrint) {
  Fill();
  TBoxRecorder boxes;
  const QString pdf_name = dir_.filePath(QStringLiteral("list.pdf"));
  auto printer = PdfPrinter(pdf_name);
  // Pressed at the operation's first look at the event queue, before a row is written.
  QTimer::singleShot(0, Control<QPushButton>("btnBreak"), &QPushButton::click);
  // Stopping returns false like a failure does, but leaves no file and shows no message, since the
  // user asked for it.
  EXPECT_FALSE(window_->PrintList(*printer));
  EXPECT_FALSE(QFile::exists(pdf_name));
  EXPECT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join(QLatin1Char('|')).toStdString();
  EXPECT_FALSE(window_->Busy());
}

TEST_F(PrintWindow, PrinterThatCannotBeOpenedIsReported) {
  Fill();
  TBoxRecorder boxes;
  // The missing folder makes opening the output fail, whatever rights the test runs with.
  const QString pdf_name = dir_.filePath(QStringLiteral("no such folder/list.pdf"));
  auto printer = PdfPrinter(pdf_name);
  EXPECT_FALSE(window_->PrintList(*printer));
  EXPECT_FALSE(QFile::exists(pdf_name));
  // Exactly one message is required, and this must be an ASSERT because the lines below take the
  // first entry, which an empty list does not have.
  ASSERT_EQ(boxes.Texts().size(), 1);
  EXPECT_TRUE(boxes.Texts().front().contains(QStringLiteral("could not be written")))
      << boxes.Texts().front().toStdString();
  EXPECT_TRUE(boxes.Texts().front().contains(QStringLiteral("list.pdf")))
      << boxes.Texts().front().toStdString();
}

TEST_F(PrintWindow, PreviewShowsThePrintedPages) {
  Fill();
  window_->UpdateListMenuItems();
  auto* preview = Control<QAction>("mniPrintPreview");
  ASSERT_TRUE(preview && preview->isEnabled());
  // Stays at -1 if the preview never appears, so the check for more than zero pages fails in that
  // case too.
  int pages = -1;
  QString title;
  bool shot_saved = false;
  QElapsedTimer limit;
  limit.start();
  QTimer poll;
  poll.setInterval(20);
  // Triggering the command does not return while the modal preview is open, so this timer inspects
  // and closes the dialog from inside the dialog's own event loop.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) {
      // Some other modal window is open instead. After 20 seconds it is closed, so the test fails
      // on its checks and does not hang.
      if (limit.elapsed() > 20000) {
        if (QWidget* other = QApplication::activeModalWidget()) other->close();
      }
      return;
    }
    auto* view = dialog->findChild<QPrintPreviewWidget*>();
    // The page count is 0 until the preview has been generated, so later ticks look again. Past
    // the limit the code goes on with what there is and still closes the dialog.
    if (view != nullptr && view->pageCount() == 0 && limit.elapsed() < 20000) return;
    pages = view != nullptr ? view->pageCount() : -1;
    title = dialog->windowTitle();
    // A picture of the preview, to look at.
    dialog->resize(900, 800);
    // Lets the new size be laid out and painted before the picture is taken.
    QApplication::processEvents();
    const QString shots = QCoreApplication::applicationDirPath() + QStringLiteral("/../shots");
    QDir().mkpath(shots);
    shot_saved = dialog->grab().save(shots + QStringLiteral("/print_preview.png"));
    // Ends the modal loop, so the trigger call below returns. Page count and title were copied out
    // before, while the dialog was open.
    dialog->reject();
  });
  poll.start();
  preview->trigger();
  poll.stop();
  EXPECT_GT(pages, 0);
  EXPECT_EQ(title, QStringLiteral("Print preview"));
  EXPECT_TRUE(shot_saved);
  EXPECT_FALSE(window_->Busy());
}

TEST_F(PrintWindow, PrintOpensThePrintDialog) {
  Fill();
  window_->UpdateListMenuItems();
  auto* print = Control<QAction>("mniPrint");
  ASSERT_TRUE(print && print->isEnabled());
  bool print_dialog = false;
  QString title;
  QTimer poll;
  poll.setInterval(20);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr) return;
    // Whatever modal window appears is noted and closed, so a wrong one cannot block the test; it
    // leaves the flag false and the check after the trigger fails.
    print_dialog = qobject_cast<QPrintDialog*>(modal) != nullptr;
    title = modal->windowTitle();
    modal->close();
  });
  poll.start();
  print->trigger();
  poll.stop();
  EXPECT_TRUE(print_dialog);
  EXPECT_EQ(title, QStringLiteral("Print"));
}

}  // namespace
}  // namespace twinbane
