/*
 * Checks how RTF turns into a Qt text document. Most tests pass a short RTF string through ReadRtf
 * and hand the result to FillRtfTextDocument, while one loads a file with LoadRtfFileInto. The
 * outcome is then read back from the document as blocks, format runs, tables and plain text, and
 * in places from its layout or its painted picture. Each test fills documents of its own, so the
 * tests share only the application object and the constant sample.
 */
#include "app/ui/rtf_document.h"

#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <vector>

#include "gui/gui_app.h"

namespace twinbane {
namespace {

// The sample the viewer's page is looked at with: Cyrillic text in Windows-1251, bold,
// italic, a colour and a table of two rows and two columns.
const char kSample[] =
    "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset204 Arial;}}"
    "{\\colortbl;\\red200\\green0\\blue0;\\red0\\green90\\blue200;}"
    "\\pard\\qc\\fs36\\b \\'c4\\'ee\\'ea\\'f3\\'ec\\'e5\\'ed\\'f2\\b0\\fs24\\par"
    "\\pard \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2, {\\b \\'ec\\'e8\\'f0}! {\\i "
    "\\'ea\\'f3\\'f0\\'f1\\'e8\\'e2} "
    "{\\cf1 \\'ea\\'f0\\'e0\\'f1\\'ed\\'fb\\'e9} {\\ul\\cf2 \\'f1\\'e8\\'ed\\'e8\\'e9}\\par"
    "\\trowd\\cellx2000\\cellx4000"
    "\\pard\\intbl {\\b \\'c8\\'ec\\'ff}\\cell\\pard\\intbl {\\b \\'d0\\'e0\\'e7\\'ec\\'e5\\'f0}"
    "\\cell\\row"
    "\\trowd\\cellx2000\\cellx4000"
    "\\pard\\intbl a.txt\\cell\\pard\\intbl\\qr 1 024\\cell\\row"
    "\\pard\\qr \\'ca\\'ee\\'ed\\'e5\\'f6\\par}";

// Laying out text and showing a browser need fonts and an application object, so it is obtained
// before each test.
class RtfDocument : public ::testing::Test {
 protected:
  void SetUp() override { GuiApp(); }
};

// The fragments of a block, in order.
std::vector<QTextFragment> Fragments(const QTextBlock& block) {
  // Neighbouring characters of the same format share one fragment, so the number of fragments is
  // the number of format changes plus one.
  std::vector<QTextFragment> fragments;
  for (auto it = block.begin(); !it.atEnd(); ++it) fragments.push_back(it.fragment());
  return fragments;
}

// Selects from the first to the last position of the cell. Paragraphs inside the cell come out
// separated by U+2029, not by a newline, and an empty cell gives an empty string. The table must
// not be null.
QString CellText(QTextTable* table, int row, int column) {
  const QTextTableCell cell = table->cellAt(row, column);
  QTextCursor cursor = cell.firstCursorPosition();
  cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
  return cursor.selectedText();
}

// Looks only at frames directly below the root, so a table nested in a cell is not counted.
// Returns null both for no table and for several, which makes the callers' null check a check for
// exactly one.
QTextTable* OnlyTable(QTextDocument& document) {
  QTextTable* found = nullptr;
  int tables = 0;
  for (QTextFrame* frame : document.rootFrame()->childFrames()) {
    if (auto* table = qobject_cast<QTextTable*>(frame)) {
      found = table;
      ++tables;
    }
  }
  return tables == 1 ? found : nullptr;
}

TEST_F(RtfDocument, RunsKeepTheirFormatAndParagraphsTheirAlignment) {
  QTextDocument document;
  FillRtfTextDocument(
      ReadRtf("{\\rtf1{\\colortbl;\\red200\\green10\\blue20;}\\qc plain \\b bold\\b0  "
              "{\\i\\ul\\fs40\\cf1 styled}\\par\\qr\\par\\pard end}"),
      &document);
  // Three paragraphs: the centred line, an empty one ended by the second \par under \qr, and
  // "end", which \pard puts back to the left.
  ASSERT_EQ(document.blockCount(), 3);
  const QTextBlock first = document.firstBlock();
  EXPECT_EQ(first.text(), QStringLiteral("plain bold styled"));
  EXPECT_EQ(first.blockFormat().alignment(), Qt::AlignHCenter);
  const std::vector<QTextFragment> fragments = Fragments(first);
  // The runs are "plain ", "bold", a single space and "styled". After \b0 the first space only
  // ends the control word and the second is text. The count is asserted because the lines below
  // index up to 3.
  ASSERT_EQ(fragments.size(), 4u);
  EXPECT_EQ(fragments[0].charFormat().fontWeight(), QFont::Normal);
  EXPECT_EQ(fragments[1].text(), QStringLiteral("bold"));
  EXPECT_EQ(fragments[1].charFormat().fontWeight(), QFont::Bold);
  const QTextCharFormat styled = fragments[3].charFormat();
  EXPECT_EQ(fragments[3].text(), QStringLiteral("styled"));
  EXPECT_TRUE(styled.fontItalic());
  EXPECT_TRUE(styled.fontUnderline());
  // RTF gives font sizes in half points, so \fs40 is 20 points. Text without a size gets the RTF
  // default of 24 half points, the 12 checked below.
  EXPECT_EQ(styled.fontPointSize(), 20.0);
  // The colour table starts with an empty entry, number 0, the automatic colour. So \cf1 picks the
  // first colour written out.
  EXPECT_EQ(styled.foreground().color(), QColor(200, 10, 20));
  // The automatic colour is left to the palette.
  EXPECT_FALSE(fragments[0].charFormat().hasProperty(QTextFormat::ForegroundBrush));
  EXPECT_EQ(fragments[0].charFormat().fontPointSize(), 12.0);

  const QTextBlock empty = first.next();
  EXPECT_TRUE(empty.text().isEmpty());
  EXPECT_EQ(empty.blockFormat().alignment(), Qt::AlignRight);
  // An empty paragraph has no fragments to carry a size, so its block must hold it; otherwise the
  // height of the blank line would follow the document's default font.
  EXPECT_EQ(empty.charFormat().fontPointSize(), 12.0);
  EXPECT_EQ(empty.next().text(), QStringLiteral("end"));
  EXPECT_EQ(empty.next().blockFormat().alignment(), Qt::AlignLeft);
}

TEST_F(RtfDocument, TablesBecomeTextTablesBetweenTheirParagraphs) {
  QTextDocument document;
  FillRtfTextDocument(ReadRtf("{\\rtf1 before\\par\\intbl a\\cell b\\par b2\\cell\\row"
                              "\\intbl c\\cell\\row\\pard after\\par}"),
                      &document);
  QTextTable* table = OnlyTable(document);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->rows(), 2);
  EXPECT_EQ(table->columns(), 2);
  EXPECT_EQ(CellText(table, 0, 0), QStringLiteral("a"));
  // The \par inside the cell starts a second paragraph there; it does not end the cell or the row.
  EXPECT_EQ(CellText(table, 0, 1), QStringLiteral("b\u2029b2"));
  EXPECT_EQ(CellText(table, 1, 0), QStringLiteral("c"));
  // A row shorter than the widest leaves its last cells empty.
  EXPECT_EQ(CellText(table, 1, 1), QString());
  EXPECT_EQ(document.firstBlock().text(), QStringLiteral("before"));
  EXPECT_EQ(document.lastBlock().text(), QStringLiteral("after"));
  // No empty line between the table and the paragraphs around it.
  EXPECT_EQ(document.toPlainText(), QStringLiteral("before\na\nb\nb2\nc\n\nafter"));
}

TEST_F(RtfDocument, RowsOfVeryDifferentWidthsSplitTheTable) {
  QByteArray rtf = "{\\rtf1 ";
  // One widest row, 200 rows of one cell, a widest row again and two rows of three. A single table
  // would need 204 rows at full width, nearly all of it empty cells.
  std::vector<int> widths = {kRtfMaxCellsPerRow};
  widths.insert(widths.end(), 200, 1);
  widths.push_back(kRtfMaxCellsPerRow);
  widths.push_back(3);
  widths.push_back(3);
  int real_cells = 0;
  QStringList names;
  for (size_t row = 0; row < widths.size(); ++row) {
    for (int column = 0; column < widths[row]; ++column) {
      // The row and column in each name make it unique, so the order of the cells can be checked
      // afterwards.
      names << QStringLiteral("r%1c%2").arg(row).arg(column);
      rtf += "\\intbl " + names.back().toLatin1() + "\\cell";
      ++real_cells;
    }
    rtf += "\\row";
  }
  rtf += "}";
  QTextDocument document;
  FillRtfTextDocument(ReadRtf(rtf), &document);

  int tables = 0;
  int area = 0;
  for (QTextFrame* frame : document.rootFrame()->childFrames()) {
    if (auto* table = qobject_cast<QTextTable*>(frame)) {
      ++tables;
      area += table->rows() * table->columns();
    }
  }
  EXPECT_GT(tables, 1);
  // The area covers filled and padding cells together. The bound allows as much padding as there
  // are real cells, plus one full row for each table, so it grows with the input and not with rows
  // times the widest row.
  EXPECT_LE(area, 2 * real_cells + kRtfMaxCellsPerRow * tables);
  // Every cell is there, in order, and the tables follow one another without lines
  // between them.
  const QString text = document.toPlainText();
  int at = 0;
  for (const QString& name : names) {
    const int found = text.indexOf(name, at);
    ASSERT_GE(found, 0) << qPrintable(name);
    // The next search starts behind this name, so a cell out of order is not found. It also keeps
    // "r0c1" from being mixed up with the start of "r0c10", which comes later.
    at = found + name.size();
  }
  QTextBlock block = document.firstBlock();
  for (; block.isValid(); block = block.next()) {
    // Qt keeps a block between two tables that follow each other. Such an empty block outside any
    // table must have a fixed line height, or it would show as a normal blank line. Empty padding
    // cells are skipped, as they lie inside a table.
    if (block.text().isEmpty() && !QTextCursor(block).currentTable()) {
      EXPECT_EQ(block.blockFormat().lineHeightType(), QTextBlockFormat::FixedHeight);
    }
  }
}

TEST_F(RtfDocument, ADocumentStartingWithATableHasNoLineAboveIt) {
  QTextDocument document;
  FillRtfTextDocument(ReadRtf("{\\rtf1\\intbl x\\cell\\row}"), &document);
  QTextTable* table = OnlyTable(document);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(CellText(table, 0, 0), QStringLiteral("x"));
  // The block a text document keeps in front of a table at its start takes no room.
  EXPECT_EQ(document.toPlainText(), QStringLiteral("\nx\n"));
  // Asking for the rectangle makes the layout run. A normal empty line would push the table down
  // by a full line height, so staying under half of one tells the two cases apart.
  const QRectF table_rect = document.documentLayout()->frameBoundingRect(table);
  EXPECT_LT(table_rect.top() - document.documentMargin(),
            QFontMetricsF(document.defaultFont()).height() / 2);
}

TEST_F(RtfDocument, FillingReplacesTheDocumentAndIsNoEdit) {
  QTextDocument document;
  document.setPlainText(QStringLiteral("old text"));
  // The layout hears of the new content once (after the clearing), not once a run: the
  // time to fill a document must not grow with the square of its runs.
  QSignalSpy changes(&document, &QTextDocument::contentsChange);
  // Several runs, two paragraphs and a table, so reporting each insertion separately would go well
  // over the two changes allowed below.
  FillRtfTextDocument(ReadRtf("{\\rtf1 new {\\b bold} \\par {\\i more}\\intbl x\\cell\\row}"),
                      &document);
  EXPECT_LE(changes.count(), 2);
  EXPECT_TRUE(document.toPlainText().startsWith(QStringLiteral("new bold \nmore")));
  // The second fill has neither the first one's formats nor its table, so an exact match of the
  // text shows that nothing of the old content stays behind.
  FillRtfTextDocument(ReadRtf("{\\rtf1 new}"), &document);
  EXPECT_EQ(document.toPlainText(), QStringLiteral("new"));
  EXPECT_FALSE(document.isUndoAvailable());
  EXPECT_FALSE(document.isModified());
  // Filling must leave nothing to undo, yet undo has to remain switched on for edits made later.
  EXPECT_TRUE(document.isUndoRedoEnabled());
}

TEST_F(RtfDocument, LoadingAFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("sample.rtf"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(kSample);
  // Closing writes out the buffered bytes, so the load below sees the whole file.
  file.close();

  QTextDocument document;
  ASSERT_TRUE(LoadRtfFileInto(path, &document));
  // The sample writes its letters as \' escapes in code page 1251, where C4 is the first letter of
  // the heading. Proper Cyrillic here shows the code page was applied.
  EXPECT_TRUE(document.toPlainText().startsWith(QStringLiteral("Документ\nПривет, мир!")));
  QTextTable* table = OnlyTable(document);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(CellText(table, 0, 1), QStringLiteral("Размер"));
  EXPECT_EQ(table->cellAt(1, 1).firstCursorPosition().blockFormat().alignment(), Qt::AlignRight);

  // A file that cannot be read leaves the document as it was.
  EXPECT_FALSE(LoadRtfFileInto(dir.filePath(QStringLiteral("missing.rtf")), &document));
  // Reading the old table again shows that the failed load did not clear the document first. The
  // helper returns it only if it is still the single table.
  EXPECT_EQ(CellText(OnlyTable(document), 0, 1), QStringLiteral("Размер"));
}

TEST_F(RtfDocument, SamplePicture) {
  QTextBrowser browser;
  browser.setObjectName(QStringLiteral("redRTF"));
  // Both scroll bars are kept visible, so they are in the picture whether or not the text fills
  // the view.
  browser.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  browser.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  browser.resize(420, 300);
  FillRtfTextDocument(ReadRtf(kSample), browser.document());
  browser.show();
  const QImage picture = browser.grab().toImage();
  ASSERT_FALSE(picture.isNull());
  // The coloured word is drawn in its colour.
  bool red_found = false;
  for (int y = 0; y < picture.height() && !red_found; ++y) {
    for (int x = 0; x < picture.width() && !red_found; ++x) {
      const QColor pixel = picture.pixelColor(x, y);
      // The word's colour is 200, 0, 0. The limits leave room for smoothed letter edges, while
      // black text and the sample's blue of 0, 90, 200 fail on the red part, and a white
      // background fails on green. One matching pixel is enough and ends both loops.
      red_found = pixel.red() > 150 && pixel.green() < 80 && pixel.blue() < 80;
    }
  }
  EXPECT_TRUE(red_found);
  const QString shots = QCoreApplication::applicationDirPath() + QStringLiteral("/../shots");
  QDir().mkpath(shots);
  EXPECT_TRUE(picture.save(shots + QStringLiteral("/rtf_sample.png")));
}

}  // namespace
}  // namespace twinbane
