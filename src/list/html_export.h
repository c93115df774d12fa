#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>

#include "text/message_box.h"

namespace twinbane {

class TDupList;

// Colours of the page as 0xRRGGBB; the window resolves system colours first.
struct THtmlColors {
  uint32_t background = 0xFFFFFF;  // list background
  uint32_t text = 0x000000;        // list text
  uint32_t caption = 0xC0C0C0;     // caption row
  uint32_t low_match = 0x0000FF;   // rows whose content match is below 100
};

// "#RRGGBB" in upper-case hexadecimal.
QString HtmlColor(uint32_t rgb);

// The line of one list row (row 0 gives the caption cells). Cell texts are
// trimmed and HTML-escaped, so a file name can never become markup.
QString HtmlRowLine(const TDupList& list, int row, const THtmlColors& colors);

// Writes the whole list as an HTML page (UTF-8, CR LF) inside a list operation
// with busy_text. Ok when the page was written completely; stopped when it was
// aborted (the page then lacks its closing lines); a failure (text 204) when it
// could not be written (a page that existed before is left as it was).
TResult ExportHtml(TDupList& list, const QString& file_name, const QString& busy_text,
                   const THtmlColors& colors, const QDateTime& now = QDateTime::currentDateTime());

// The fixed page of the preview: "Preview.html" in the user's data folder.
QString PreviewFilePath();

}  // namespace twinbane
