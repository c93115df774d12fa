#pragma once

// Lays out a rich text document read by the viewer's reader (text/rtf_reader.h) in a
// QTextDocument, for the viewer's read-only rich text page.

#include <QString>

#include "text/rtf_reader.h"

class QTextDocument;

namespace twinbane {

// Replaces the content of `document` with `rtf`: runs keep their bold, italic, underline,
// size and colour (the automatic colour is the palette's text colour), paragraphs their
// alignment, and each table becomes a QTextTable as wide as its widest row.
void FillRtfTextDocument(const TRtfDocument& rtf, QTextDocument* document);

// Reads the file (at most kRtfMaxInputBytes of it) into `document`; false, with the
// document left as it was, when the file cannot be read.
bool LoadRtfFileInto(const QString& path, QTextDocument* document);

}  // namespace twinbane
