#include "app/ui/main_window.h"

namespace twinbane {

// Placeholder until the splash window exists.
void TfrmTwinbaneMain::SplashProgress(int percent) { (void)percent; }

}  // namespace twinbane
