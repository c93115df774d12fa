#pragma once

#include <QDir>
#include <QFile>
#include <QString>

#include "app/ui/main_window.h"
#include "i18n/language_files.h"
#include "i18n/string_table.h"
#include "settings/settings_target.h"

namespace twinbane {

// Loads the English language from the source tree through a languages folder in the
// test's home, so the texts the windows show can be told apart by what they say.
inline void LoadEnglishTexts(const QString& home) {
  const QString languages = home + QStringLiteral("/languages");
  QDir().mkpath(languages);
  QFile::copy(QStringLiteral(TWINBANE_SOURCE_DATA_DIR "/English.lng"),
              languages + QStringLiteral("/English.lng"));
  Strings().Reset();
  LoadLanguages(Strings(), {languages});
}

// Settings for a scan of the folders a test names and nothing else (no drive is
// walked, no stored exclusion applies) by size and content, with the list page shown
// at the end.
inline void ScanOnlyNamedFolders(TfrmTwinbaneMain& w) {
  w.ClearCheckList(TCheckList::Drives);
  w.ClearCheckList(TCheckList::IncludedFolders);
  w.ClearCheckList(TCheckList::ExcludedFolders);
  w.SetBool(TSetting::OnlyFoldersNamed, true);
  w.SetBool(TSetting::AllFiles, true);
  w.SetBool(TSetting::SameName, false);
  w.SetBool(TSetting::SimilarName, false);
  w.SetBool(TSetting::SameTime, false);
  w.SetBool(TSetting::SameType, false);
  w.SetBool(TSetting::SameSize, true);
  w.SetBool(TSetting::SameContent, true);
  w.SetBool(TSetting::SkipZeroLens, true);
  w.SetBool(TSetting::StatisticsStart, false);
  w.SetBool(TSetting::StatisticsFinish, false);
  w.SetBool(TSetting::ListFinish, true);
}

}  // namespace twinbane
