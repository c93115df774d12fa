#include "app/ui/main_window.h"

#include "app/ui/page_scan_drives.h"

// Placeholder bodies: the controls are bound to the settings in the next commits.
namespace twinbane {

bool TfrmTwinbaneMain::GetBool(TSetting) { return false; }
void TfrmTwinbaneMain::SetBool(TSetting, bool) {}
int32_t TfrmTwinbaneMain::GetInt(TSetting) { return 0; }
void TfrmTwinbaneMain::SetInt(TSetting, int32_t) {}
QString TfrmTwinbaneMain::GetText(TSetting) { return {}; }
void TfrmTwinbaneMain::SetText(TSetting, const QString&) {}
double TfrmTwinbaneMain::GetFloat(TSetting) { return 0; }
void TfrmTwinbaneMain::SetFloat(TSetting, double) {}
void TfrmTwinbaneMain::SetBytes(TSetting, int64_t) {}
std::vector<TCheckItem> TfrmTwinbaneMain::GetCheckList(TCheckList) { return {}; }
void TfrmTwinbaneMain::ClearCheckList(TCheckList) {}
void TfrmTwinbaneMain::AddCheckItem(TCheckList, const QString&, bool) {}
QStringList TfrmTwinbaneMain::GetLines(TLineList) { return {}; }
void TfrmTwinbaneMain::ClearLines(TLineList) {}
void TfrmTwinbaneMain::AppendLine(TLineList, const QString&) {}
TBounds TfrmTwinbaneMain::GetBounds(TWindowKind) { return {}; }
void TfrmTwinbaneMain::SetBounds(TWindowKind, const TBounds&) {}
TBounds TfrmTwinbaneMain::DefaultBounds(TWindowKind) { return {}; }
int TfrmTwinbaneMain::MinimumWidth(TWindowKind) { return 0; }
int TfrmTwinbaneMain::MinimumHeight(TWindowKind) { return 0; }
int TfrmTwinbaneMain::ScreenWidth() { return 0; }
int TfrmTwinbaneMain::ScreenHeight() { return 0; }
int32_t TfrmTwinbaneMain::DefaultTextColor() { return 0; }
void TfrmTwinbaneMain::ShowColors() {}
void TfrmTwinbaneMain::SavePluginSettings(const QString&) {}
void TfrmTwinbaneMain::LoadPluginSettings(const QString&) {}
void TfrmTwinbaneMain::LoadPluginDefaultSettings() {}
void TfrmTwinbaneMain::RefreshDependentControls() {}
void TfrmTwinbaneMain::ResetCheckListSelections() {}

void TfrmTwinbaneMain::ClearDrives() { page_scan_drives_->ClearDrives(); }
bool TfrmTwinbaneMain::DriveKnown(const QString& drive) {
  return page_scan_drives_->DriveKnown(drive);
}
void TfrmTwinbaneMain::RebuildDriveList() { page_scan_drives_->RebuildDriveList(); }

}  // namespace twinbane
