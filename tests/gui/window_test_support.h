#pragma once

#include <QDir>
#include <QFile>
#include <QString>

#include "app/ui/main_window.h"
#include "i18n/language_files.h"
#include "i18n/string_table.h"
#include "platform/registry_store.h"
#include "settings/settings_store.h"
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

// A start without the two things a start does on its own when the user lets it: the
// tips window and the update check over the network. Values the store holds already
// stay as they are.
inline void QuietStart(TRegistryStore& store) {
  const QString key = settings_keys::kRoot + QStringLiteral("\\AdvancedOptions");
  for (const char* name : {"Tip", "AutoCheckForUpdates"}) {
    if (!store.ValueExists(key, QString::fromLatin1(name))) {
      store.SetDword(key, QString::fromLatin1(name), 0);
    }
  }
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
