/*
 * Keeps lower-cased copies of four attribute words in one function-local array; a later language
 * change reaches them only through another KeepAttributeWords call.
 */
#include "i18n/kept_texts.h"

#include "i18n/text_ids.h"

namespace twinbane {
namespace {

std::array<QString, 4>& Words() {
  static std::array<QString, 4> words;
  return words;
}

}  // namespace

const std::array<QString, 4>& AttributeWords() { return Words(); }

void KeepAttributeWords(const TStringTable& table) {
  for (int i = 0; i < 4; ++i) Words()[i] = table.Text(tid::kAttrReadOnly + i).toLower();
}

}  // namespace twinbane
