// The file viewer on its own: every kind of file it shows, made in the test, the status
// line of each page, the size limit, the code pages of plain text and the plug-in page.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHostAddress>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTcpServer>
#include <QTest>
#include <QTextBlock>
#include <QTextCodec>
#include <QTextEdit>
#include <QTextLayout>
#include <QVBoxLayout>
#include <stdexcept>

#include "app/ui/own_controls.h"
#include "app/ui/viewer_plugin_host.h"
#include "app/ui/viewer_window.h"
#include "gui/gui_app.h"
#include "gui/viewer_files.h"
#include "gui/window_test_support.h"
#include "i18n/string_table.h"
#include "support/temp_home.h"

namespace twinbane {
namespace {

using testing::TempHome;

// Only keeps a broken build from hanging the suite.
constexpr int kPatienceMs = 10000;

// The detection test encodes this text as IBM866, KOI8-R, ISO-8859-5, Windows-1251 and UTF-8 and
// compares the editor's text with it character by character. Any character added here must exist
// in all five: one that a code page lacks would be replaced on encoding and the comparison would
// fail. The literal is read with QString::fromUtf8, so the source has to stay UTF-8.
const char kRussian[] =
    "Привет, мир! Это проверка русского текста: съешь же еще этих мягких французских булок, "
    "да выпей чаю. Широкая электрификация южных губерний даст мощный толчок подъему "
    "сельского хозяйства.";

// The main window's part, as plain values the test sets.
class TestHost : public TViewerHost {
 public:
  QString PlainTextExts() const override { return plain_text_exts; }
  std::optional<int64_t> MaxSize() const override { return max_size; }
  bool CurrentRowHoldsFile() const override { return row_holds_file; }
  void ReturnFocus() override { ++focus_returns; }
  void DisablePreview() override { ++disables; }
  TViewerPluginHost* Plugins() override { return plugins; }
  QWidget* DockPanel() override { return dock; }
  void DockedChanged() override { ++docked_changes; }

  // Extensions without dots, parted by blanks. Tests change the list between two ShowFile calls
  // and expect the next call to follow it.
  QString plain_text_exts = QStringLiteral("txt pas diz");
  // In bytes; an empty optional means no limit.
  std::optional<int64_t> max_size;
  // Not owned. The plug-in tests point it at a local object that ends before viewer_ does, and
  // both close the viewer while that object still exists.
  TViewerPluginHost* plugins = nullptr;
  QWidget* dock = nullptr;
  // True by default so that a viewer shown by a test stays open; the activation test sets it to
  // false and expects the viewer to close itself.
  bool row_holds_file = true;
  // Counters rather than flags, so that a test can tell one call from two.
  int focus_returns = 0;
  int disables = 0;
  int docked_changes = 0;
};

// A viewer plug-in that takes the extensions it is given and puts a label into the
// panel; it notes the calls it gets.
class LabelPlugins : public TViewerPluginHost {
 public:
  // Accepts a file by the start of its last suffix: "thing.lbl" is taken, "b.zip" is refused. A
  // refusal still counts as a view and clears `showing`, so the plug-in name is empty afterwards.
  bool ViewFile(const QString& file_name, QWidget* panel) override {
    ++views;
    if (!QFileInfo(file_name).suffix().startsWith(QStringLiteral("lbl"))) {
      showing = false;
      return false;
    }
    // Built on the first accepted file only and reused later, because a widget takes just one
    // layout. The panel of that first call becomes the label's parent and owner; a different panel
    // in a later call would not get a label.
    if (label == nullptr) {
      label = new QLabel(panel);
      auto* layout = new QVBoxLayout(panel);
      layout->addWidget(label);
    }
    // The whole path goes into the label, which lets a test check that the viewer passed the file
    // name on unchanged.
    label->setText(file_name);
    showing = true;
    return true;
  }
  QString CurrentPluginName() const override {
    return showing ? QStringLiteral("Label viewer") : QString();
  }
  // Counts before it throws, so a failing call is still visible to the test. StopView keeps the
  // same order and also clears `showing` first.
  void Resize() override {
    ++resizes;
    if (fail) throw std::runtime_error("cannot resize");
  }
  void StopView() override {
    ++stops;
    showing = false;
    if (fail) throw std::runtime_error("cannot stop");
  }
  // Makes Resize and StopView throw. ViewFile ignores it, so a failing plug-in can still open a
  // file and reach the later calls.
  bool fail = false;
  // Owned by the panel it was put into, and null until a file has been accepted.
  QLabel* label = nullptr;
  bool showing = false;
  int views = 0;
  int resizes = 0;
  int stops = 0;
};

// Gives each test a fresh viewer wired to host_. A test sets the fields of host_, writes files
// into the temporary home, calls ShowFile and then reads the page, the status line and the
// controls, which it finds by object name.
class ViewerWindow : public ::testing::Test {
 protected:
  // The order matters: widgets need the application object, so GuiApp() comes before the viewer is
  // built. The English texts are loaded because the tests compare status lines such as "Plug-in:
  // Label viewer" word for word.
  void SetUp() override {
    GuiApp();
    LoadEnglishTexts(home_.Path());
    viewer_ = std::make_unique<TfrmViewer>(nullptr, &host_);
  }
  // The string table is shared by the whole process, so it is reset for the next test. The
  // fixture's members, the viewer among them, still exist at this point.
  void TearDown() override { Strings().Reset(); }

  QString Write(const QString& name, const QByteArray& bytes) {
    const QString path = QDir(home_.Path()).filePath(name);
    // EXPECT rather than ASSERT, since an ASSERT can't be used in a function that returns a value.
    // After a failed write the path is returned all the same.
    EXPECT_TRUE(WriteBytes(path, bytes)) << path.toStdString();
    return path;
  }
  template <typename T>
  T* Control(const char* name) {
    return FindControl<T>(viewer_.get(), name);
  }
  // Shows the viewer and resizes it until the picture control has this size.
  void SizePictureControl(const char* control, QSize wanted) {
    // The control's page comes to the front with a picture of its kind.
    const bool gif = qstrcmp(control, "gfaGIF") == 0;
    // An ASSERT leaves only this helper: the failure is recorded, but the calling test goes on
    // with its next line.
    ASSERT_TRUE(viewer_->ShowFile(
        gif ? Write(QStringLiteral("sizing.gif"), GifBytes(4, 4, {1}))
            : Write(QStringLiteral("sizing.png"), PngBytes(FilledImage(4, 4, Qt::green)))));
    viewer_->show();
    auto* picture = Control<QWidget>(control);
    // The layout gives the control its size only once events have run, and it need not pass on
    // every pixel of a window change. So the difference is measured and applied again, five times
    // at most.
    for (int i = 0; i < 5 && picture->size() != wanted; ++i) {
      // With a control of 500x300 and a wish for 320x240 the window changes by -180 and -60.
      viewer_->resize(viewer_->size() + wanted - picture->size());
      QApplication::processEvents();
    }
    ASSERT_EQ(picture->size(), wanted);
  }

  // Members are destroyed in reverse order: the viewer goes first, while the host it points to and
  // the folder with its files are still there.
  TempHome home_;
  TestHost host_;
  std::unique_ptr<TfrmViewer> viewer_;
};

TEST(ViewerPicture, FitAndPercent) {
  // The two half-way rows belong together. Rounding halves up would give 13 for 12.5, and cutting
  // off the fraction would give 37 for 37.5; only rounding half to even gives both 12 and 38. The
  // last two rows fix that an empty picture or an empty control yields zeros throughout.
  struct Case {
    QSize picture;
    QSize control;
    int w, h, percent;
  } cases[] = {
      {{640, 480}, {320, 240}, 320, 240, 50},
      {{100, 50}, {320, 240}, 100, 50, 100},  // smaller: natural size
      {{640, 480}, {640, 480}, 640, 480, 100},
      {{1000, 100}, {200, 200}, 200, 20, 20},  // width decides
      {{100, 1000}, {200, 200}, 20, 200, 20},  // height decides
      {{3, 3}, {2, 200}, 2, 2, 67},            // 66.67 rounds up
      {{8, 8}, {1, 100}, 1, 1, 12},            // 12.5 rounds half to even
      {{8, 8}, {3, 100}, 3, 3, 38},            // 37.5 rounds half to even
      {{0, 0}, {100, 100}, 0, 0, 0},
      {{100, 100}, {0, 0}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // The scale is the smaller of the two side ratios and at most 1. For 1000x100 in 200x200 the
    // ratios are 0.2 and 2, so the picture is shown as 200x20 at 20%.
    const TShownPicture shown = FitPicture(c.picture, c.control);
    EXPECT_EQ(shown.width, c.w) << c.picture.width() << "x" << c.picture.height();
    EXPECT_EQ(shown.height, c.h) << c.picture.width() << "x" << c.picture.height();
    EXPECT_EQ(shown.percent, c.percent) << c.picture.width() << "x" << c.picture.height();
  }
  EXPECT_EQ(PictureStatus({640, 480}, {320, 240}), QStringLiteral("640x480 :: 320x240 :: 50%"));
}

TEST_F(ViewerWindow, PicturesOfEachFormatShowWithTheirSizes) {
  // The control's size is fixed before the loop because the expected status lines depend on it:
  // 960x120 in 320x240 is scaled by a third, giving 320x40 and 33%.
  SizePictureControl("imgPictureViewer", {320, 240});
  struct Case {
    const char* name;
    const char* format;
    QSize size;
    const char* status;
  } cases[] = {
      {"big.png", "PNG", {640, 480}, "640x480 :: 320x240 :: 50%"},
      {"photo.JPG", "JPEG", {640, 480}, "640x480 :: 320x240 :: 50%"},
      {"small.bmp", "BMP", {40, 30}, "40x30 :: 40x30 :: 100%"},
      {"wide.png", "PNG", {960, 120}, "960x120 :: 320x40 :: 33%"},
  };
  for (const Case& c : cases) {
    const QString path = QDir(home_.Path()).filePath(QString::fromLatin1(c.name));
    // The format is named explicitly, so the bytes don't depend on how the suffix is written;
    // "photo.JPG" then also checks an upper-case extension.
    ASSERT_TRUE(FilledImage(c.size.width(), c.size.height(), Qt::red).save(path, c.format));
    EXPECT_TRUE(viewer_->ShowFile(path)) << c.name;
    EXPECT_EQ(viewer_->ActivePage(), TfrmViewer::kImagePage) << c.name;
    EXPECT_EQ(viewer_->StatusText(), QString::fromLatin1(c.status)) << c.name;
    EXPECT_EQ(Control<QStatusBar>("stbDescription")->toolTip(), viewer_->StatusText());
  }
}

TEST_F(ViewerWindow, SmallPictureSitsInTheMiddleAtItsSizeAndLargeOneIsShrunk) {
  SizePictureControl("imgPictureViewer", {300, 200});
  auto* picture = Control<TPictureView>("imgPictureViewer");
  const QString small = Write(QStringLiteral("small.png"), PngBytes(FilledImage(40, 30, Qt::red)));
  ASSERT_TRUE(viewer_->ShowFile(small));
  EXPECT_FALSE(picture->Stretched());
  // Centred in 300x200: (300 - 40) / 2 = 130 from the left and (200 - 30) / 2 = 85 from the top.
  EXPECT_EQ(picture->ShownRect(), QRect(130, 85, 40, 30));
  const QImage shot = picture->grab().toImage();
  // The grabbed image is in device pixels while the positions are logical. At a ratio of 2 the
  // point 150,100 is pixel 300,200; without the factor the probes would hit the wrong places on
  // such a screen.
  const qreal ratio = shot.devicePixelRatio();
  auto color_at = [&](int x, int y) { return shot.pixelColor(int(x * ratio), int(y * ratio)); };
  EXPECT_EQ(color_at(150, 100), QColor(Qt::red));
  // Red covers x 130 to 169 and y 85 to 114. This probe lies one pixel inside the corner; the ones
  // at x 128 and y 83 lie two pixels outside the left and top edges.
  EXPECT_EQ(color_at(131, 86), QColor(Qt::red));
  EXPECT_NE(color_at(128, 100), QColor(Qt::red));
  EXPECT_NE(color_at(150, 83), QColor(Qt::red));
  EXPECT_NE(color_at(5, 5), QColor(Qt::red));

  // A picture beyond the control is shrunk to fit, keeping its proportions.
  const QString big = Write(QStringLiteral("big.png"), PngBytes(FilledImage(600, 200, Qt::blue)));
  ASSERT_TRUE(viewer_->ShowFile(big));
  EXPECT_TRUE(picture->Stretched());
  // The ratios are 300/600 = 0.5 and 200/200 = 1, so the width decides. The height becomes 100,
  // which leaves 50 above and below.
  EXPECT_EQ(picture->ShownRect(), QRect(0, 50, 300, 100));
  EXPECT_EQ(viewer_->StatusText(), QStringLiteral("600x200 :: 300x100 :: 50%"));
}

TEST_F(ViewerWindow, MissingFilesAndFilesNobodyShowsAreNotShown) {
  EXPECT_FALSE(viewer_->ShowFile(QDir(home_.Path()).filePath(QStringLiteral("gone.png"))));
  EXPECT_FALSE(viewer_->ShowFile(QString()));
  EXPECT_FALSE(viewer_->ShowFile(home_.Path()));  // a folder
  // The host has no plug-ins here and "bin" is not among its plain text extensions, so no kind is
  // left to take the file.
  EXPECT_FALSE(viewer_->ShowFile(Write(QStringLiteral("data.bin"), "\x01\x02\x03")));
  EXPECT_EQ(viewer_->ActivePage(), TfrmViewer::kMessagePage);
  // On the message page the status line repeats the message itself.
  EXPECT_EQ(viewer_->StatusText(), Control<QLabel>("lblMessage")->text());
  // A picture no reader can decode goes on to the next kind: here plain text.
  host_.plain_text_exts = QStringLiteral("txt png");
  EXPECT_TRUE(viewer_->ShowFile(Write(QStringLiteral("broken.png"), "not a picture at all")));
  EXPECT_EQ(viewer_->ActivePage(), TfrmViewer::kPlainTextPage);
  host_.plain_text_exts = QStringLiteral("txt");
  // The same file as before is refused once "png" has left the list, which shows that only the
  // plain text page had accepted it.
  EXPECT_FALSE(viewer_->ShowFile(QDir(home_.Path()).filePath(QStringLiteral("broken.png"))));
}

TEST_F(ViewerWindow, SizeLimitLetsExactlyTheLimitThrough) {
  // One mebibyte exactly, and the next file is one byte longer: a file is refused only when it is
  // larger than the limit, not when it equals it.
  const QString at_limit = Write(QStringLiteral("at.txt"), QByteArray(1048576, 'a'));
  const QString over_limit = Write(QStringLiteral("over.txt"), QByteArray(1048577, 'a'));
  host_.max_size = 1048576;
  EXPECT_TRUE(viewer_->ShowFile(at_limit));
  EXPECT_FALSE(viewer_->ShowFile(over_limit));
  EXPECT_EQ(viewer_->ActivePage(), TfrmViewer::kMessagePage);
  host_.max_size.reset();
  // With the limit gone the refused file shows, so nothing but its size had stopped it.
  EXPECT_TRUE(viewer_->ShowFile(over_limit));
}

TEST_F(ViewerWindow, PlainTextCodePagesAreDetected) {
  const QString russian = QString::fromUtf8(kRussian);
  struct Case {
    const char* name;
    QByteArray bytes;
    const char* code_page;  // status line
    // Null for UTF-8: the status line names it, but the selection in the list is not checked for
    // that row.
    const char* entry;      // selected in the code page list
  } cases[] = {
      {"dos.txt", QTextCodec::codecForName("IBM866")->fromUnicode(russian), "DOS", "DOS"},
      {"koi.txt", QTextCodec::codecForName("KOI8-R")->fromUnicode(russian), "KOI", "KOI"},
      {"iso.txt", QTextCodec::codecForName("ISO-8859-5")->fromUnicode(russian), "ISO", "ISO"},
      {"win.txt", QTextCodec::codecForName("Windows-1251")->fromUnicode(russian), "WIN", "WIN"},
      {"utf8.txt", russian.toUtf8(), "UTF-8", nullptr},
  };
  auto* editor = Control<QPlainTextEdit>("memPlainText");
  auto* list = Control<QComboBox>("cbxCharTable");
  for (const Case& c : cases) {
    ASSERT_TRUE(viewer_->ShowFile(Write(QString::fromLatin1(c.name), c.bytes))) << c.name;
    EXPECT_EQ(viewer_->ActivePage(), TfrmViewer::kPlainTextPage);
    EXPECT_EQ(viewer_->StatusText(), QString::fromLatin1(c.code_page)) << c.name;
    EXPECT_EQ(editor->toPlainText(), russian) << c.name;
    // The raw text keeps the bytes of the file as loaded, whatever code page the editor's text was
    // decoded with. That makes it possible to read the same file again in another code page.
    EXPECT_EQ(viewer_->RawText(), c.bytes) << c.name;
    if (c.entry != nullptr) {
      EXPECT_EQ(list->currentText(), QString::fromLatin1(c.entry));
    }
  }
  // Text without Cyrillic letters stays as it is.
  ASSERT_TRUE(viewer_->ShowFile(Write(QStringLiteral("plain.txt"), "Hello, world.\r\nBye.\r\n")));
  // Pure ASCII reads the same in all these code pages; WIN is the result when nothing points to
  // another one.
  EXPECT_EQ(viewer_->StatusText(), QStringLiteral("WIN"));
  EXPECT_EQ(list->currentText(), QStringLiteral("WIN"));
  // The editor holds paragraphs, not line ends, and joins them with a single newline, so the CR
  // characters of the file don't come back.
  EXPECT_EQ(editor->toPlainText(), QStringLiteral("Hello, world.\nBye.\n"));
}

TEST_F(ViewerWindow, CodePageChosenByHand) {
  const QString russian = QString::fromUtf8(kRussian);
  const QByteArray dos = QTextCodec::codecForName("IBM866")->fromUnicode(russian);
  auto* detect = Control<TZuCheckBox>("chbAutoCharTable");
  auto* list = Control<QComboBox>("cbxCharTable");
  auto* editor = Control<QPlainTextEdit>("memPlainText");
  ASSERT_TRUE(viewer_->ShowFile(Write(QStringLiteral("dos.txt"), dos)));
  // Detection is on from the start, and while it is on the list can't be used.
  EXPECT_FALSE(list->isEnabled());

  // Detection off: the text as loaded, read as WIN, and the list free to choose.
  detect->SetChecked(false);
  EXPECT_TRUE(list->isEnabled());
  EXPECT_EQ(list->currentText(), QStringLiteral("WIN"));
  EXPECT_EQ(viewer_->StatusText(), QStringLiteral("WIN"));
  // (The editor's plain text shows a no-break space as a blank.)
  EXPECT_EQ(editor->toPlainText(), QTextCodec::codecForName("Windows-1251")
                                       ->toUnicode(dos)
                                       .replace(QChar(0xA0), QLatin1Char(' ')));
  // The user picks DOS.
  list->setCurrentIndex(3);
  // In Qt setCurrentIndex does not emit activated(), which is kept for a choice made by the user,
  // so the test has to send it. Entry 3 is DOS, as the status line then shows.
  Q_EMIT list->activated(3);
  EXPECT_EQ(viewer_->StatusText(), QStringLiteral("DOS"));
  EXPECT_EQ(editor->toPlainText(), russian);
  // A file shown now is read in the chosen code page.
  ASSERT_TRUE(viewer_->ShowFile(Write(QStringLiteral("again.txt"), dos)));
  EXPECT_EQ(editor->toPlainText(), russian);
  EXPECT_EQ(viewer_->StatusText(), QStringLiteral("DOS"));

  // Detection on again finds DOS by itself.
  detect->SetChecked(true);
  EXPECT_FALSE(list->isEnabled());
  EXPECT_EQ(list->currentText(), QStringLiteral("DOS"));
  EXPECT_EQ(editor->toPlainText(), russian);
}

TEST_F(ViewerWindow, BackupCopyOfPascalIsHighlightedAsPascal) {
#ifndef TWINBANE_HAVE_KSYNTAX
  GTEST_SKIP() << "built without syntax highlighting";
#endif
  // "begin" stands alone on the second line, which is block number 1 because blocks count from 0;
  // the wait below looks at that block.
  const QByteArray source = "program Hello;\nbegin\n  WriteLn('Hi');\nend.\n";
  auto* editor = Control<QPlainTextEdit>("memPlainText");
  // The backup suffix "~pas" must lead to the same highlighter as "pas", in capitals as well.
  for (const char* name : {"unit.pas", "unit.~pas", "UNIT.~PAS"}) {
    ASSERT_TRUE(viewer_->ShowFile(Write(QString::fromLatin1(name), source))) << name;
    EXPECT_EQ(viewer_->ActivePage(), TfrmViewer::kPlainTextPage) << name;
    EXPECT_EQ(viewer_->HighlighterName(), QStringLiteral("Pascal")) << name;
    // The highlighter has done its work once the events ran: "begin" is a key word.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !editor->document()->findBlockByNumber(1).layout()->formats().isEmpty(); },
        kPatienceMs))
        << name;
  }
  // A text file has no highlighter, and its text is shown plain.
  ASSERT_TRUE(viewer_->ShowFile(Write(QStringLiteral("notes.diz"), "begin end")));
  EXPECT_TRUE(viewer_->HighlighterName().isEmpty());
  // Gives a highlighter time to run, so that empty formats mean there is none and not merely that
  // it is late.
  QApplication::processEvents();
  EXPECT_TRUE(editor->document()->firstBlock().layout()->formats().isEmpty());
}

TEST_F(ViewerWindow, WordWrapFollowsItsBox) {
  auto* wrap = Control<TZuCheckBox>("chbWordWrap");
  auto* editor = Control<QPlainTextEdit>("memPlainText");
  EXPECT_EQ(editor->lineWrapMode(), QPlainTextEdit::NoWrap);
  wrap->SetChecked(true);
  EXPECT_EQ(editor->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  EXPECT_TRUE(viewer_->WordWrap());
  wrap->SetChecked(false);
  EXPECT_EQ(editor->lineWrapMode(), QPlainTextEdit::NoWrap);
}

TEST_F(ViewerWindow, GifsAnimateAndSayHowManyFrames) {
  SizePictureControl("gfaGIF", {320, 240});
  struct Case {
    // One entry per frame: a vector with one entry expects "single frame", one with two entries
    // expects "animated".
    const char* name;
    QSize size;
    std::vector<int> frames;
    const char* status;
  } cases[] = {
      {"one.gif", {40, 30}, {1}, "40x30 :: 40x30 :: 100% :: single frame"},
      {"two.gif", {40, 30}, {1, 3}, "40x30 :: 40x30 :: 100% :: animated"},
      {"big.gif", {640, 480}, {2, 1}, "640x480 :: 320x240 :: 50% :: animated"},
  };
  for (const Case& c : cases) {
    const QString path =
        Write(QString::fromLatin1(c.name), GifBytes(c.size.width(), c.size.height(), c.frames));
    ASSERT_TRUE(viewer_->ShowFile(path)) << c.name;
    EXPECT_EQ(viewer_->ActivePage(), TfrmViewer::kGifPage) << c.name;
    EXPECT_EQ(viewer_->StatusText(), QString::fromLatin1(c.status)) << c.name;
  }
  // The two-frame picture shows red and then blue.
  ASSERT_TRUE(viewer_->ShowFile(QDir(home_.Path()).filePath(QStringLiteral("two.gif"))));
  auto* animator = Control<QWidget>("gfaGIF");
  // Which frame a grab catches depends on the moment, so the control is grabbed again and again
  // until the colour turns up or the time is over.
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return HasColor(animator->grab().toImage(), Qt::red); }, kPatienceMs));
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return HasColor(animator->grab().toImage(), Qt::blue); }, kPatienceMs));
  // A file that only claims to be a GIF is not shown as one.
  EXPECT_FALSE(viewer_->ShowFile(Write(QStringLiteral("fake.gif"), "GIF89a but nothing more")));
}

TEST_F(ViewerWindow, HtmlShowsLocalPicturesAndFetchesNothingFromTheNetwork) {
  QTcpServer server;
  // No port is given, so the system picks a free one; the page is then built with that number. A
  // request from the viewer would arrive at this server and be counted.
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
  int connections = 0;
  QObject::connect(&server, &QTcpServer::newConnection, [&] { ++connections; });
  const QString remote = QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort());
  // Lies beside the page, which names it without a path. The red looked for below can come only
  // from this file.
  Write(QStringLiteral("red.png"), PngBytes(FilledImage(60, 60, Qt::red)));
  // Three references point at the server: a stylesheet, a picture with a full address and one that
  // starts with "//" and takes its scheme from the page. The first arg() fills both places marked
  // %1, the second fills %2.
  const QString page = Write(
      QStringLiteral("page.html"),
      QStringLiteral("<html><head><link rel=\"stylesheet\" href=\"%1/style.css\"></head><body>"
                     "<p>Local page</p><img src=\"red.png\"><img src=\"%1/remote.png\" "
                     "width=\"40\" height=\"40\"><img src=\"//127.0.0.1:%2/other.png\">"
                     "</body></html>")
          .arg(remote)
          .arg(server.serverPort())
          .toUtf8());
  viewer_->resize(400, 400);
  viewer_->show();
  ASSERT_TRUE(viewer_->ShowFile(page));
  EXPECT_EQ(viewer_->ActivePage(), TfrmViewer::kBrowserPage);
  EXPECT_EQ(viewer_->StatusText(), QStringLiteral("HTML"));
  auto* browser = Control<QTextBrowser>("wbrBrowser");
  EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("Local page")));
  EXPECT_TRUE(HasColor(browser->grab().toImage(), Qt::red));
  // About 200 ms of running events. A request that starts late still has time to reach the server;
  // without the wait a count of zero would prove little.
  for (int i = 0; i < 20; ++i) QTest::qWait(10);
  EXPECT_EQ(connections, 0);
  EXPECT_FALSE(server.hasPendingConnections());
}

TEST_F(ViewerWindow, SavedWebPageShowsThePicturesItHolds) {
  const QByteArray picture = PngBytes(FilledImage(60, 60, Qt::blue)).toBase64();
  struct Case {
    const char* name;
    const char* reference;     // as the page's HTML names the picture
    const char* part_headers;  // how the picture's part is named
  } cases[] = {
      {"by_id.mht", "cid:pic1@test", "Content-ID: <pic1@test>\r\n"},
      {"by_location.mht", "http://example.test/pic.png",
       "Content-Location: http://example.test/pic.png\r\n"},
      {"relative.mht", "pic.png", "Content-Location: http://example.test/pic.png\r\n"},
  };
  viewer_->resize(400, 400);
  viewer_->show();
  auto* browser = Control<QTextBrowser>("wbrBrowser");
  for (const Case& c : cases) {
    QByteArray mht =
        "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=\"XX\"; "
        "type=\"text/html\"\r\n\r\n--XX\r\nContent-Type: text/html; charset=utf-8\r\n"
        "Content-Location: http://example.test/page.htm\r\n\r\n<html><body><p>Saved page</p>"
        "<img src=\"";
    mht += c.reference;
    mht +=
        "\"></body></html>\r\n--XX\r\nContent-Type: image/png\r\n"
        "Content-Transfer-Encoding: base64\r\n";
    mht += c.part_headers;
    // The part's headers already end in a line break, so this one makes the empty line that
    // separates them from the body. The boundary with two more dashes at its end closes the whole
    // message.
    mht += "\r\n" + picture + "\r\n--XX--\r\n";
    ASSERT_TRUE(viewer_->ShowFile(Write(QString::fromLatin1(c.name), mht))) << c.name;
    EXPECT_EQ(viewer_->ActivePage(), TfrmViewer::kBrowserPage) << c.name;
    EXPECT_EQ(viewer_->StatusText(), QStringLiteral("MHT")) << c.name;
    EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("Saved page"))) << c.name;
    EXPECT_TRUE(HasColor(browser->grab().toImage(), Qt::blue)) << c.name;
  }
}

TEST_F(ViewerWindow, RtfDocumentsShowOnTheirPage) {
  const QString path =
      Write(QStringLiteral("letter.rtf"),
            "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Dear \\b reader\\b0 .\\par}");
  ASSERT_TRUE(viewer_->ShowFile(path));
  EXPECT_EQ(viewer_->ActivePage(), TfrmViewer::kRtfPage);
  EXPECT_EQ(viewer_->StatusText(), QStringLiteral("RTF"));
  // The blank after a control word such as \b or \b0 only ends that word and is not text, so the
  // full stop follows "reader" directly.
  EXPECT_TRUE(Control<QTextEdit>("redRTF")->toPlainText().contains(QStringLiteral("Dear reader.")));
}

TEST_F(ViewerWindow, PluginsShowWhatNoOtherKindShowsAndAreToldWhenTheViewerMovesOn) {
  LabelPlugins plugins;
  host_.plugins = &plugins;
  const QString mine = Write(QStringLiteral("thing.lbl"), "x");
  ASSERT_TRUE(viewer_->ShowFile(mine));
  EXPECT_EQ(viewer_->ActivePage(), TfrmViewer::kPluginPage);
  EXPECT_EQ(viewer_->StatusText(), QStringLiteral("Plug-in: Label viewer"));
  EXPECT_EQ(plugins.label->text(), mine);
  EXPECT_TRUE(Control<QWidget>("pnlPlugin")->isAncestorOf(plugins.label));

  viewer_->show();
  // The viewer is made wider so that the panel changes size for certain. Showing it may already
  // have caused a resize, hence "at least one" below.
  viewer_->resize(viewer_->width() + 30, viewer_->height());
  QApplication::processEvents();
  EXPECT_GE(plugins.resizes, 1);

  // Another kind takes the next file: the plug-in lets go of its file first.
  ASSERT_TRUE(viewer_->ShowFile(Write(QStringLiteral("a.txt"), "text")));
  // Exactly one stop for the one file let go. The later check for 2 also proves that the refused
  // b.zip added none in between.
  EXPECT_EQ(plugins.stops, 1);
  // A file the plug-in refuses is not shown, and nobody is told to stop.
  EXPECT_FALSE(viewer_->ShowFile(Write(QStringLiteral("b.zip"), "zip")));
  EXPECT_EQ(viewer_->ActivePage(), TfrmViewer::kMessagePage);
  // Closing the viewer while the plug-in shows a file stops it.
  ASSERT_TRUE(viewer_->ShowFile(mine));
  viewer_->CloseViewer();
  EXPECT_EQ(plugins.stops, 2);
  EXPECT_FALSE(viewer_->Showing());
}

// Both calls that can throw are driven here. An exception must not pass through Qt's event
// delivery, so the viewer has to catch it and carry on with its own work.
TEST_F(ViewerWindow, FailingPluginCallsAreContained) {
  LabelPlugins plugins;
  plugins.fail = true;
  host_.plugins = &plugins;
  ASSERT_TRUE(viewer_->ShowFile(Write(QStringLiteral("thing.lbl"), "x")));
  viewer_->show();
  viewer_->resize(viewer_->width() + 20, viewer_->height() + 20);
  QApplication::processEvents();
  EXPECT_GE(plugins.resizes, 1);
  // The next file shows although the plug-in failed to let go of the last one.
  EXPECT_TRUE(viewer_->ShowFile(Write(QStringLiteral("next.txt"), "next")));
  // StopView counts before it throws, so this means one attempt, not repeated after the failure.
  EXPECT_EQ(plugins.stops, 1);
  // The failed stop doesn't bar the plug-in: it takes the same file again, and closing then tries
  // a second stop and still hides the viewer.
  ASSERT_TRUE(viewer_->ShowFile(QDir(home_.Path()).filePath(QStringLiteral("thing.lbl"))));
  viewer_->CloseViewer();
  EXPECT_EQ(plugins.stops, 2);
  EXPECT_FALSE(viewer_->Showing());
}

TEST_F(ViewerWindow, LongTextIsShownWithoutHighlighting) {
#ifndef TWINBANE_HAVE_KSYNTAX
  GTEST_SKIP() << "built without syntax highlighting";
#endif
  // Lines of 25 bytes are added until the text exceeds 3 MiB: 125830 lines make 3145750 bytes,
  // just past 3145728.
  QByteArray source;
  while (source.size() <= 3 * 1024 * 1024) source += "begin WriteLn('x'); end;\n";
  auto* editor = Control<QPlainTextEdit>("memPlainText");
  ASSERT_TRUE(viewer_->ShowFile(Write(QStringLiteral("long.pas"), source)));
  // The highlighter is still chosen and named for a long text; only the formatting is left out.
  EXPECT_EQ(viewer_->HighlighterName(), QStringLiteral("Pascal"));
  // The text ends in a newline, which opens one more, empty block: 125830 line ends give 125831
  // blocks.
  EXPECT_EQ(editor->document()->blockCount(), source.count('\n') + 1);
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  // The first line starts with "begin", a word that does get a format in a short file, so empty
  // formats here come from the length.
  EXPECT_TRUE(editor->document()->firstBlock().layout()->formats().isEmpty());
}

TEST_F(ViewerWindow, ActivationHandsTheFocusBackAndAShowWithoutAFileCloses) {
  viewer_->show();
  viewer_->activateWindow();
  // An ASSERT, because the focus is handed back on activation and the next check would mean
  // nothing in a window that never became active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(viewer_.get(), kPatienceMs));
  EXPECT_TRUE(QTest::qWaitFor([&] { return host_.focus_returns > 0; }, kPatienceMs));
  // Hidden first so that the next show() is a real one: the viewer looks for a file in the current
  // row when it is shown. It may close a little later, so the test waits for it.
  viewer_->hide();
  host_.row_holds_file = false;
  viewer_->show();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !viewer_->Showing(); }, kPatienceMs));
}

TEST_F(ViewerWindow, EscapeAndTheButtonSwitchThePreviewOff) {
  viewer_->show();
  ASSERT_TRUE(viewer_->Showing());
  // Either way of switching off has two effects, one call to the host and a hidden viewer, so both
  // are checked for the key and again for the button.
  QTest::keyClick(viewer_.get(), Qt::Key_Escape);
  EXPECT_EQ(host_.disables, 1);
  EXPECT_FALSE(viewer_->Showing());
  viewer_->show();
  Control<QPushButton>("btnDisablePreview")->click();
  EXPECT_EQ(host_.disables, 2);
  EXPECT_FALSE(viewer_->Showing());
}

TEST_F(ViewerWindow, ClickOnThePictureGivesTheFocusBack) {
  SizePictureControl("imgPictureViewer", {200, 150});
  ASSERT_TRUE(
      viewer_->ShowFile(Write(QStringLiteral("p.png"), PngBytes(FilledImage(10, 10, Qt::red)))));
  QTest::mouseClick(Control<QWidget>("imgPictureViewer"), Qt::LeftButton);
  // Exactly one: showing the viewer, sizing it and loading the picture must not have returned the
  // focus before the click.
  EXPECT_EQ(host_.focus_returns, 1);
  // Qt delivers a double click as several mouse events, so the focus may be returned more than
  // once; together with the earlier click the count is at least 2.
  QTest::mouseDClick(Control<QWidget>("lblMessage")->parentWidget(), Qt::LeftButton);
  EXPECT_GE(host_.focus_returns, 2);
}

}  // namespace
}  // namespace twinbane
