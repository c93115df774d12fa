// Fuzzes the language-file reader: any bytes as a ".lng" file in a language folder,
// then the start-up choice of a language and the menu hints over what it read.

#include <QDir>
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "i18n/language_files.h"
#include "i18n/string_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace twinbane;
  const QString folder = fuzz::ScratchDir() + QStringLiteral("/languages");
  QDir().mkpath(folder);
  fuzz::PutFile(QStringLiteral("languages/Fuzz.lng"), data, size);

  static TStringTable table;
  LoadLanguages(table, {folder});
  fuzz::Check(table.LanguageCount >= 0 && table.LanguageCount <= kMaxLanguages,
              "at most ten languages");
  const int startup = SelectStartupLanguage(table, QStringLiteral("English"));
  fuzz::Check(table.LanguageCount == 0 || (startup >= 1 && startup <= table.LanguageCount),
              "the start-up language is one of those loaded");
  for (int language = 1; language <= table.LanguageCount; ++language) {
    LanguageMenuHint(table, language);
  }
  return 0;
}
