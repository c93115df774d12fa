/*
 * Turns the duplicate list into a single HTML table on disk. ExportHtml brackets the work with the
 * list's begin and end calls, gathers the page in a byte buffer and passes it to an atomic writer,
 * while HtmlRowLine supplies the markup of one row without its line end. Failure and abort are
 * tracked apart because they end differently: a failed write skips the commit, whereas an aborted
 * walk still commits what it has gathered.
 */
#include "list/html_export.h"

#include <QElapsedTimer>

#include "i18n/string_table.h"
#include "i18n/text_ids.h"
#include "list/dup_list.h"
#include "list/list_cells.h"
#include "list/row_loop.h"
#include "platform/atomic_file.h"
#include "platform/dirs.h"
#include "text/message_box.h"
#include "text/number_texts.h"

namespace twinbane {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Trimmed and escaped: file names, captions from language files and type names
// are outside text and must show as text, never act as markup.
QString CellHtml(const QString& text) { return text.trimmed().toHtmlEscaped(); }

}  // namespace

// The mask drops the top byte, so the padded number has exactly six digits: 0x0000FF gives
// "#0000FF".
QString HtmlColor(uint32_t rgb) {
  return QStringLiteral("#%1").arg(rgb & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
}

QString HtmlRowLine(const TDupList& list, int row, const THtmlColors& colors) {
  // Rows and cells get no end tags. HTML 4.01 makes them optional, since the next "<tr>" or "<td>"
  // closes the one before.
  QString line = QStringLiteral("<tr>");
  const QString bg = HtmlColor(colors.background);
  if (row == 0) {
    const QString open =
        QStringLiteral("<th align=center bgcolor=") + HtmlColor(colors.caption) + QLatin1Char('>');
    for (int col = kColFolder; col <= kColAttr; ++col) {
      line += open + CellHtml(list.Cell(col, 0));
    }
    return line;
  }
  if (!list.IsFileRow(row)) {
    // A row that is not a file row is a single cell across the table, so the 7 must match the
    // number of columns from kColFolder to kColAttr.
    line += QStringLiteral("<td align=center colspan=7 bgcolor=") + bg + QLatin1Char('>');
    const QString folder = CellHtml(list.Cell(kColFolder, row));
    if (list.Store().FullPathEmpty(row)) {
      line += QStringLiteral("&nbsp;");
    } else {
      line += QStringLiteral("<b>") + folder + QStringLiteral("</b>");
    }
    return line;
  }
  // Indexed by column number: a column added or moved needs its alignment changed here too.
  static const char* const kAlign[] = {"",       "left",   "left",  "right",
                                       "center", "center", "right", "left"};
  const QString match = list.Cell(kColMatch, row).trimmed();
  // This compares text, not numbers: "99.5" gets the low-match colour, "100" and an empty cell do
  // not.
  const bool low = !match.isEmpty() && match != QLatin1String("100");
  const QString span_open =
      QStringLiteral("<span style=\"color:") + HtmlColor(colors.low_match) + QStringLiteral("\">");
  for (int col = kColFolder; col <= kColAttr; ++col) {
    QString text = list.Cell(col, row);
    if (col == kColSize || col == kColDate || col == kColFolder || col == kColName) {
      text = list.DisplayText(col, row, text);
    }
    QString content = CellHtml(text);
    if (low) content = span_open + content + QStringLiteral("</span>");
    // Some browsers leave an empty cell unpainted, and the table's black background would show
    // through.
    if (content.isEmpty()) content = QStringLiteral("&nbsp;");
    line += QStringLiteral("<td align=") + QLatin1String(kAlign[col]) +
            QStringLiteral(" bgcolor=") + bg + QLatin1Char('>') + content;
  }
  return line;
}

TResult ExportHtml(TDupList& list, const QString& file_name, const QString& busy_text,
                   const THtmlColors& colors, const QDateTime& now) {
  list.SetStatusText(1, QString());
  // Nothing below returns before EndListOperation; errors only set flags, so the operation is
  // closed on every path.
  list.BeginListOperation(busy_text, false, true);
  // Escaped once here, because the stamp goes into both the title and the heading as it is.
  const QString stamp =
      (QStringLiteral("Created with Twinbane on ") + DateTimeDisplayText(now)).toHtmlEscaped();
  bool complete = false;
  bool failed = false;
  // Written beside the target and renamed over it at the end: a failed export
  // leaves the previous page as it was.
  TAtomicFileWriter file;
  if (!file.Open(file_name)) {
    failed = true;
  } else {
    QString head;
    head +=
        QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">") + kCrLf;
    head += QStringLiteral("<html>") + kCrLf;
    head += QStringLiteral("<head>") + kCrLf;
    head +=
        QStringLiteral("<title>Duplicate file list. ") + stamp + QStringLiteral("</title>") + kCrLf;
    head += QStringLiteral("<meta name=\"author\" content=\"Zu\">") + kCrLf;
    // The page is written in UTF-8 and says so.
    head += QStringLiteral("<meta http-equiv=Content-Type content=\"text/html; charset=utf-8\">") +
            kCrLf;
    head += QStringLiteral("</head>") + kCrLf;
    head += QStringLiteral("<body bgcolor=") + HtmlColor(colors.background) +
            QStringLiteral(" text=") + HtmlColor(colors.text) + QLatin1Char('>') + kCrLf;
    head += QStringLiteral("<h1 align=center>") + stamp + QStringLiteral("</h1>") + kCrLf;
    // The black background shows through the one-pixel cell spacing and so draws the grid lines.
    head +=
        QStringLiteral("<table align=center border=0 bgcolor=black cellspacing=1 cellpadding=5>") +
        kCrLf;
    QByteArray buffer = head.toUtf8();

    // Every row, the caption row included, in the list's order.
    TRowWalk walk;
    walk.first = 0;
    walk.files_only = false;
    walk.style.round = false;
    const bool aborted = !ForEachRow(list, walk, [&](int& row) {
      buffer += (HtmlRowLine(list, row, colors) + kCrLf).toUtf8();
      // The buffer holds UTF-8 bytes and starts with the page head. It is written out on reaching
      // 1,048,576 bytes, which bounds memory on long lists; the rest follows after the walk.
      if (buffer.size() >= (1 << 20)) {
        if (!file.Write(buffer)) {
          failed = true;
          return TRowStep::kStop;
        }
        buffer.clear();
      }
      return TRowStep::kNext;
    });
    if (!failed && !aborted) {
      buffer += (QStringLiteral("</table>") + kCrLf + QStringLiteral("</body>") + kCrLf +
                 QStringLiteral("</html>") + kCrLf)
                    .toUtf8();
    }
    // A broken-off export still gives its page, without the closing lines.
    if (!failed && (!file.Write(buffer) || !file.Commit())) failed = true;
    complete = !failed && !aborted;
  }
  list.EndListOperation(true);
  list.UpdateStatus();
  // Failure is tested first, because a write error also stops the walk and must not be reported as
  // a user's abort.
  if (failed) return TFailure{tid::kFileNotWritten, {file_name}, {}, false};
  return complete ? TResult() : TResult::Stopped();
}

QString PreviewFilePath() { return UserDir() + QStringLiteral("/Preview.html"); }

}  // namespace twinbane
