#pragma once

#include <QString>
#include <array>

#include "i18n/string_table.h"

namespace twinbane {

// The words for the attributes read-only, hidden, system and archive, in lower case, in
// that order: what the program writes where it describes a file's attributes in a
// sentence. They follow the language put on the windows; before any language is put on
// them they are empty.
const std::array<QString, 4>& AttributeWords();

// Takes the attribute words from the current language of the table (texts 55 to 58).
void KeepAttributeWords(const TStringTable& table);

}  // namespace twinbane
