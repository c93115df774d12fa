#include "app/ui/main_window.h"

namespace twinbane {

// Placeholder bodies until the language files are applied to the windows.
void TfrmTwinbaneMain::LoadLanguages(const QString& current_language_name) {
  (void)current_language_name;
}

void TfrmTwinbaneMain::RefreshLanguageLists() {}

}  // namespace twinbane
