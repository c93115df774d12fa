#pragma once

// Whether a file's extension is one of a blank-separated list of extensions, as the
// viewer and the viewer plug-ins decide which files they take.

#include <QString>

namespace twinbane {

// The extension is lower-cased, loses a leading "." and then a leading "~" (the mark
// of a backup copy, so "~pas" counts as "pas"), and is trimmed. The list is
// lower-cased, trimmed and split at single blanks; its words are compared with the
// extension in order, and the first empty word ends the list (two blanks in a row end
// it early). An empty extension is never in a list.
bool ExtensionInList(const QString& extension, const QString& list);

}  // namespace twinbane
