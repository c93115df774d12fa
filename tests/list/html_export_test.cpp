/*
 * Exports small lists to an HTML page in a temporary home and checks the lines that come out,
 * along with colour texts, escaping, an abort and a failed write. The fixture pins locale, colours
 * and creation time, so the page depends on the list alone. Some tests pick lines by position, so
 * a change in the page's layout shifts the positions they use.
 */
#include "list/html_export.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLocale>

#include "i18n/text_ids.h"
#include "list/list_cells.h"
#include "list_fixture.h"
#include "support/scripted_message_box.h"
#include "support/temp_home.h"
#include "text/message_box.h"
#include "text/number_texts.h"

namespace twinbane {
namespace {

using testing::File;
using testing::ReadFile;
using testing::ScriptedMessageBox;
using testing::TempHome;

class HtmlExportTest : public testing::ListTest {
 protected:
  // Dates and sizes in a locale of our choosing, whatever the machine's is.
  HtmlExportTest() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
  // The default locale belongs to the whole process, so the US one must not leak into later tests.
  ~HtmlExportTest() override { QLocale::setDefault(QLocale::c()); }
  // Returns the page's lines without their line ends. The page is read even when the export is
  // expected to fail, so one cut short can be examined too. The checks are EXPECT ones because
  // ASSERT macros cannot be used in a function that returns a value.
  QStringList Export(bool expect_complete = true) {
    const QString path = home.Path() + QStringLiteral("/page.html");
    EXPECT_EQ(ExportHtml(list, path, QStringLiteral("Exporting"), colors, when).Ok(),
              expect_complete);
    const QByteArray bytes = ReadFile(path);
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    QStringList lines = QString::fromUtf8(bytes).split(QStringLiteral("\r\n"));
    // The last line ends in CRLF too, so the split yields an empty piece after it that would make
    // line counts one too high.
    lines.removeLast();
    return lines;
  }

  TempHome home;
  // In order: background, text, caption row, low match. All four differ, so a mix-up shows in the
  // page.
  THtmlColors colors{0xFFFFFF, 0x000000, 0xC0C0C0, 0x0000FF};
  QDateTime when{QDate(2025, 1, 2), QTime(3, 4, 5)};
};

TEST(HtmlColorTest, UpperCaseRgb) {
  EXPECT_EQ(HtmlColor(0xFFFFFF), QStringLiteral("#FFFFFF"));
  // Leading zeros must stay, and red and blue must not trade places.
  EXPECT_EQ(HtmlColor(0x0000FF), QStringLiteral("#0000FF"));
  EXPECT_EQ(HtmlColor(0x0a0b0c), QStringLiteral("#0A0B0C"));
}

TEST_F(HtmlExportTest, PageOfAFilledList) {
  Fill({{File("/d/a.txt", 2048, 97.5), File("/e/a.txt", 2048, 100)}}, true);
  const QStringList lines = Export();
  const QString stamp = QStringLiteral("Created with Twinbane on 1/2/25 3:04:05 AM");
  const QString bg = QStringLiteral(" bgcolor=#FFFFFF>");
  const QString span = QStringLiteral("<span style=\"color:#0000FF\">");
  const QString date = QStringLiteral("6/15/25 10:30:00 AM");
  // By index: 0 to 9 the head, 10 the captions, 11 and 12 blank rows, 13 the group's title, 14 and
  // 15 the files, 16 and 17 blank rows, 18 to 20 the closing tags. The other tests count on these
  // positions.
  const QStringList expected{
      "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">", "<html>", "<head>",
      "<title>Duplicate file list. " + stamp + "</title>", "<meta name=\"author\" content=\"Zu\">",
      "<meta http-equiv=Content-Type content=\"text/html; charset=utf-8\">", "</head>",
      "<body bgcolor=#FFFFFF text=#000000>", "<h1 align=center>" + stamp + "</h1>",
      "<table align=center border=0 bgcolor=black cellspacing=1 cellpadding=5>",
      "<tr><th align=center bgcolor=#C0C0C0>C487<th align=center bgcolor=#C0C0C0>C488"
      "<th align=center bgcolor=#C0C0C0>C489<th align=center bgcolor=#C0C0C0>C490"
      "<th align=center bgcolor=#C0C0C0>C491<th align=center bgcolor=#C0C0C0>C492, %"
      "<th align=center bgcolor=#C0C0C0>C493",
      "<tr><td align=center colspan=7" + bg + "&nbsp;",
      "<tr><td align=center colspan=7" + bg + "&nbsp;",
      "<tr><td align=center colspan=7" + bg + "<b>----- Duplicate File Group -----</b>",
      // Match below 100: every content in the low colour, empty contents included.
      "<tr><td align=left" + bg + span + "/d/</span><td align=left" + bg + span +
          "a.txt</span><td align=right" + bg + span + "2,048</span><td align=center" + bg + span +
          "type of .txt</span><td align=center" + bg + span + date + "</span><td align=right" + bg +
          span + "97.5</span><td align=left" + bg + span + "</span>",
      "<tr><td align=left" + bg + "/e/<td align=left" + bg + "a.txt<td align=right" + bg +
          "2,048<td align=center" + bg + "type of .txt<td align=center" + bg + date +
          "<td align=right" + bg + "100<td align=left" + bg + "&nbsp;",
      "<tr><td align=center colspan=7" + bg + "&nbsp;",
      "<tr><td align=center colspan=7" + bg + "&nbsp;", "</table>", "</body>", "</html>"};
  EXPECT_EQ(lines, expected);
}

TEST_F(HtmlExportTest, CellTextsAreEscaped) {
  SetText(tid::kColumnName, QStringLiteral("Name <i>"));
  // The caption reaches the list only through this call, so the text must be set first.
  list.ApplyCaptions();
  Fill({{File("/d/<img src=x onerror=alert(1)>.txt", 1), File("/e/a&b \"c\".txt", 1)}});
  const QStringList lines = Export();
  const QString page = lines.join(QLatin1Char('\n'));
  EXPECT_FALSE(page.contains(QStringLiteral("<img"))) << page.toStdString();
  EXPECT_FALSE(page.contains(QStringLiteral("<i>")));
  // The closing > of the cell's tag and the next <td are part of the search, so the cell must hold
  // the escaped name and nothing else.
  EXPECT_TRUE(page.contains(QStringLiteral(">&lt;img src=x onerror=alert(1)&gt;.txt<td")));
  EXPECT_TRUE(page.contains(QStringLiteral(">a&amp;b &quot;c&quot;.txt<td")));
  EXPECT_TRUE(page.contains(QStringLiteral(">Name &lt;i&gt;<th")));
}

TEST_F(HtmlExportTest, EmptyListAndSimplifiedSizes) {
  QStringList lines = Export();
  // Ten head lines, the captions, one blank row and three closing lines.
  ASSERT_EQ(lines.size(), 15);
  EXPECT_TRUE(lines[10].startsWith(QStringLiteral("<tr><th")));
  EXPECT_EQ(lines[11], QStringLiteral("<tr><td align=center colspan=7 bgcolor=#FFFFFF>&nbsp;"));
  EXPECT_EQ(lines[12], QStringLiteral("</table>"));

  list.Options().simplify_sizes = true;
  Fill({{File("/d/a", 5 * 1024 * 1024), File("/e/a", 5 * 1024 * 1024)}});
  lines = Export();
  // Index 14 is the group's first file. The expected text comes from SimplifySize itself, so this
  // checks that the option is applied, not how the size is worded.
  EXPECT_TRUE(lines[14].contains(QStringLiteral("<td align=right bgcolor=#FFFFFF>") +
                                 SimplifySize(5 * 1024 * 1024) + QStringLiteral("<td")))
      << lines[14].toStdString();
}

TEST_F(HtmlExportTest, AbortLeavesThePageOpenAndErrorsAreShown) {
  Fill({{File("/d/a", 1), File("/e/a", 1)}});
  // Counted from the present value, as filling the list may already have pumped. The three rows
  // written are then the captions and both blank rows, before the group's title.
  host.abort_at = host.pumps + 4;
  const QStringList lines = Export(false);
  EXPECT_EQ(lines.size(), 13);  // ten head lines and three rows, no closing lines
  EXPECT_FALSE(lines.contains(QStringLiteral("</table>")));

  SetText(tid::kFileNotWritten, QStringLiteral("Cannot write %s"));
  ScriptedMessageBox box;
  box.Answer(mr::kOk);
  // The folder does not exist, so the file cannot be created, and the message must name this path
  // in place of %s.
  const QString bad = home.Path() + QStringLiteral("/missing/page.html");
  EXPECT_FALSE(box.Report(ExportHtml(list, bad, QStringLiteral("Exporting"), colors, when)));
  ASSERT_EQ(box.Calls().size(), 1u);
  EXPECT_EQ(box.Calls()[0].text, QStringLiteral("Cannot write ") + bad);
}

}  // namespace
}  // namespace twinbane
