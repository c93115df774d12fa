// The "PDF" viewer, loaded as a module and given a panel as the file viewer gives it:
// pages of PDF files made by the tests are drawn, turned and fitted to the panel, and
// files it cannot show leave the panel empty.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QBuffer>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "gui/gui_app.h"
#include "plugin_library.h"
#include "support/temp_home.h"

namespace twinbane::testing {
namespace {

// A PDF file of A6 pages, each filled with one colour.
QByteArray MakePdf(const QList<QColor>& page_colours) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  {
    // The inner block ends before the bytes are returned: the painter goes first, then the writer,
    // and only then is the PDF complete in the buffer.
    QPdfWriter writer(&buffer);
    // Size and margins are set before painting begins so that the first page has them too. With no
    // margins, the filled rectangle covers the whole page.
    writer.setPageSize(QPageSize(QPageSize::A6));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    for (int i = 0; i < page_colours.size(); ++i) {
      // The writer already stands on its first page; a new page for index 0 would leave a blank
      // one in front.
      if (i > 0) writer.newPage();
      painter.fillRect(QRect(0, 0, writer.width(), writer.height()), page_colours[i]);
    }
  }
  return bytes;
}

// A one-page PDF written by hand, optionally locked by the standard security handler
// with a user password that is not empty (its check values match no empty password).
QByteArray MakeHandWrittenPdf(bool locked) {
  QByteArray pdf("%PDF-1.4\n");
  QList<int> offsets;
  // Objects are numbered by the order of these calls, starting at 1, and the bodies refer to each
  // other by those numbers. Moving a call breaks references such as "2 0 R".
  auto object = [&](const QByteArray& body) {
    offsets << pdf.size();
    pdf += QByteArray::number(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
  };
  object("<< /Type /Catalog /Pages 2 0 R >>");
  object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>");
  // Becomes object 4, the number that /Encrypt names in the trailer.
  if (locked) {
    object("<< /Filter /Standard /V 1 /R 2 /P -4 /O <" + QByteArray(32, '\x5a').toHex() + "> /U <" +
           QByteArray(32, '\x3c').toHex() + "> >>");
  }
  // Taken before the table is appended, because startxref must give the offset of the word "xref"
  // itself.
  const int xref = pdf.size();
  // The count includes the free entry 0, so three objects give "0 4" and the locked file gives "0
  // 5".
  pdf += "xref\n0 " + QByteArray::number(offsets.size() + 1) + "\n0000000000 65535 f \n";
  // Every entry must be exactly 20 bytes long. The first object follows the 9 bytes of the header,
  // so its entry starts with 0000000009.
  for (int offset : offsets)
    pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
  pdf += "trailer\n<< /Size " + QByteArray::number(offsets.size() + 1) + " /Root 1 0 R";
  if (locked)
    pdf +=
        " /Encrypt 4 0 R /ID [<00112233445566778899aabbccddeeff> "
        "<00112233445566778899aabbccddeeff>]";
  pdf += " >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
  return pdf;
}

// Drives the viewer only through its three exported functions and judges it by the widgets found
// in the panel. Members are destroyed in reverse order, so the panel goes while library_ still
// exists.
class PdfViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Qt needs its application object before the first widget is made.
    GuiApp();
    ASSERT_TRUE(library_.Loaded()) << library_.Error().toStdString();
    view_file_ = library_.Get<TwinbaneViewFileFunc>("ViewFile");
    resize_ = library_.Get<TwinbaneResizeFunc>("Resize");
    stop_view_ = library_.Get<TwinbaneStopViewFunc>("StopView");
    ASSERT_FALSE(HasFailure());
    panel_ = std::make_unique<QWidget>();
    panel_->resize(400, 500);
    panel_->show();
  }
  void TearDown() override {
    // TearDown also runs when SetUp stopped early, and then the pointer may still be null. The
    // panel still exists here unless the test itself deleted it.
    if (stop_view_ != nullptr) stop_view_();
  }

  bool View(const QString& path) {
    // These bytes live only until View returns, so the pointer passed on is good just for the
    // call.
    const QByteArray name = QFile::encodeName(path);
    return view_file_(panel_.get(), name.constData());
  }
  QString Put(const QString& name, const QByteArray& bytes) {
    return WriteFile(dir_.filePath(name), bytes);
  }

  template <typename T>
  T* Find(const char* name) {
    // Searches the panel at any depth by object name and gives null when there is no such widget,
    // as after the panel has been emptied.
    return panel_->findChild<T*>(QString::fromLatin1(name));
  }
  // The colour in the middle of the page picture shown now.
  QColor PageColour() {
    auto* picture = Find<QLabel>("PdfPagePicture");
    // The invalid colour returned here reads as black, which is far from every colour the tests
    // expect, so a missing picture fails the match.
    if (picture == nullptr || picture->pixmap(Qt::ReturnByValue).isNull()) return {};
    const QImage image = picture->pixmap(Qt::ReturnByValue).toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
  }
  QString PageNumber() {
    auto* label = Find<QLabel>("lblPageNumber");
    return label != nullptr ? label->text() : QString();
  }

  TempHome home_;
  QTemporaryDir dir_;
  TPluginLibrary library_{QStringLiteral("PdfViewer"), QStringLiteral("pdf_viewer.so")};
  TwinbaneViewFileFunc view_file_ = nullptr;
  TwinbaneResizeFunc resize_ = nullptr;
  TwinbaneStopViewFunc stop_view_ = nullptr;
  std::unique_ptr<QWidget> panel_;
};

MATCHER_P(IsColour, expected, "") {
  // Leaves room for rounding when the page is drawn: a red of 220 accepts 213 to 227.
  return qAbs(arg.red() - expected.red()) < 8 && qAbs(arg.green() - expected.green()) < 8 &&
         qAbs(arg.blue() - expected.blue()) < 8;
}

TEST_F(PdfViewerTest, ShowsTheFirstPageAndTurnsPages) {
  const QColor red(220, 30, 30);
  const QColor blue(30, 60, 210);
  const QString path = Put(QStringLiteral("two pages.pdf"), MakePdf({red, blue}));
  ASSERT_TRUE(View(path));
  EXPECT_THAT(PageColour(), IsColour(red));
  EXPECT_EQ(PageNumber(), QStringLiteral("1 / 2"));
  auto* area = Find<QScrollArea>("PdfPageArea");
  auto* previous = Find<QPushButton>("btnPreviousPage");
  auto* next = Find<QPushButton>("btnNextPage");
  ASSERT_TRUE(area != nullptr && previous != nullptr && next != nullptr);
  EXPECT_FALSE(previous->isEnabled());
  EXPECT_TRUE(next->isEnabled());

  struct TStep {
    const char* how;
    QColor colour;
    const char* number;
  };
  const TStep steps[] = {
      {"PageDown", blue, "2 / 2"}, {"PageDown", blue, "2 / 2"},  // the last page stays
      {"PageUp", red, "1 / 2"},    {"PageUp", red, "1 / 2"},     // the first page stays
      {"next", blue, "2 / 2"},     {"previous", red, "1 / 2"},
  };
  // The steps share one viewer, and each starts on the page the last one left. The first PageUp
  // thus starts from page 2, and "next" comes when page 1 is shown and its button is enabled,
  // since a disabled button ignores clicks.
  for (const TStep& step : steps) {
    const QString how = QString::fromLatin1(step.how);
    if (how == QLatin1String("PageDown")) {
      QTest::keyClick(area, Qt::Key_PageDown);
    } else if (how == QLatin1String("PageUp")) {
      QTest::keyClick(area, Qt::Key_PageUp);
    } else if (how == QLatin1String("next")) {
      QTest::mouseClick(next, Qt::LeftButton);
    } else {
      QTest::mouseClick(previous, Qt::LeftButton);
    }
    EXPECT_THAT(PageColour(), IsColour(step.colour)) << step.how;
    EXPECT_EQ(PageNumber(), QString::fromLatin1(step.number)) << step.how;
    // The expected state follows from the number shown: only the first page disables "previous",
    // and only the last disables "next".
    EXPECT_EQ(previous->isEnabled(), PageNumber() != QLatin1String("1 / 2")) << step.how;
    EXPECT_EQ(next->isEnabled(), PageNumber() != QLatin1String("2 / 2")) << step.how;
  }
}

TEST_F(PdfViewerTest, FillsThePanelAndDrawsThePageAtItsWidth) {
  const QString path = Put(QStringLiteral("page.pdf"), MakePdf({Qt::green}));
  ASSERT_TRUE(View(path));
  auto* view = Find<QWidget>("PdfView");
  auto* picture = Find<QLabel>("PdfPagePicture");
  ASSERT_TRUE(view != nullptr && picture != nullptr);
  EXPECT_EQ(view->geometry(), panel_->rect());
  const int narrow = picture->pixmap(Qt::ReturnByValue).width();
  // The page fits the width: no wider than the panel, and not much narrower.
  EXPECT_LE(narrow, 400);
  // The gap of up to 99 pixels leaves room for things beside the page, such as a frame or a scroll
  // bar.
  EXPECT_GT(narrow, 300);

  panel_->resize(800, 500);
  // The new size is announced through the plug-in's own function before the geometry and the
  // picture are read again.
  resize_();
  EXPECT_EQ(view->geometry(), panel_->rect());
  const int wide = picture->pixmap(Qt::ReturnByValue).width();
  EXPECT_LE(wide, 800);
  EXPECT_GT(wide, 700);
  // A page of A6 keeps its shape.
  const QSize shown = picture->pixmap(Qt::ReturnByValue).size();
  // A6 is 105 by 148 mm, a ratio of about 1.41. A picture 760 pixels wide is then about 1071 high,
  // far more than the panel's 500, so the height must not be squeezed to fit.
  EXPECT_NEAR(double(shown.height()) / shown.width(), 148.0 / 105.0, 0.02);
}

TEST_F(PdfViewerTest, FilesItCannotShowLeaveThePanelEmpty) {
  const QByteArray good = MakePdf({Qt::red, Qt::blue});
  // Keeps the header line, so the file still begins like a PDF and fails only on what follows.
  QByteArray damaged = good.left(9);
  // A fixed pattern (0, 138, 25 and so on) makes the damage the same in every run.
  for (int i = 0; i < 4000; ++i) damaged += char((i * 7919) % 251);
  struct TCase {
    const char* name;
    QByteArray bytes;
  };
  const TCase cases[] = {
      {"damaged.pdf", damaged},
      {"text.pdf", "This is a text, not a PDF document.\n"},
      {"empty.pdf", QByteArray()},
      {"locked.pdf", MakeHandWrittenPdf(true)},
  };
  for (const TCase& c : cases) {
    // Whatever was shown before goes too: the viewer has moved on to this file.
    ASSERT_TRUE(View(Put(QStringLiteral("good.pdf"), good)));
    EXPECT_FALSE(View(Put(QString::fromLatin1(c.name), c.bytes))) << c.name;
    EXPECT_TRUE(panel_->children().isEmpty()) << c.name;
  }
  // The panel is already empty after the last case, so a missing file and a folder are checked for
  // being refused and for adding nothing.
  EXPECT_FALSE(View(dir_.filePath(QStringLiteral("missing.pdf"))));
  EXPECT_FALSE(View(dir_.path()));
  EXPECT_TRUE(panel_->children().isEmpty());
  // The same file without the lock is shown: the lock was the reason.
  EXPECT_TRUE(View(Put(QStringLiteral("open.pdf"), MakeHandWrittenPdf(false))));
}

TEST_F(PdfViewerTest, NamesAreReadAsBytes) {
  // A lone E9 byte is not valid UTF-8, so the name might not survive a trip through QString. That
  // is why the bytes go straight to view_file_ and not through View.
  const QByteArray latin1 = WriteFileNamedByBytes(
      QFile::encodeName(dir_.path()) + "/r\xE9sum\xE9.pdf", MakePdf({Qt::magenta}));
  ASSERT_TRUE(view_file_(panel_.get(), latin1.constData()));
  EXPECT_THAT(PageColour(), IsColour(QColor(Qt::magenta)));
}

TEST_F(PdfViewerTest, StopViewEmptiesThePanel) {
  ASSERT_TRUE(View(Put(QStringLiteral("a.pdf"), MakePdf({Qt::yellow}))));
  EXPECT_FALSE(panel_->children().isEmpty());
  // TearDown calls this a second time, so stopping with nothing shown has to be harmless.
  stop_view_();
  EXPECT_TRUE(panel_->children().isEmpty());
  // Resizing the panel afterwards touches nothing of the plug-in.
  panel_->resize(300, 300);
  resize_();
  EXPECT_TRUE(panel_->children().isEmpty());
}

TEST_F(PdfViewerTest, APanelDeletedByTheHostIsForgotten) {
  ASSERT_TRUE(View(Put(QStringLiteral("a.pdf"), MakePdf({Qt::yellow}))));
  // Deleting a widget deletes its children too, so the viewer's widgets are gone before the
  // plug-in hears of it. The two calls below must not reach for them.
  panel_.reset();
  resize_();
  stop_view_();
  panel_ = std::make_unique<QWidget>();
  panel_->resize(300, 400);
  // A fresh panel must work after the old one is lost, even though this one was never shown on
  // screen.
  EXPECT_TRUE(View(Put(QStringLiteral("b.pdf"), MakePdf({Qt::cyan}))));
}

}  // namespace
}  // namespace twinbane::testing
