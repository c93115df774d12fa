#include <QAbstractButton>

#include "app/ui/main_window.h"
#include "app/ui/page_other_settings.h"
#include "app/ui/page_search_settings.h"
#include "app/ui/plugin_dialogs.h"
#include "plugins/plugins.h"

// The window's side of the plug-ins: loading them at start-up, their settings with the
// program's, their calls around a scan, the two plug-in dialogs and the viewer's way to
// the viewer plug-ins.

namespace twinbane {

void TfrmTwinbaneMain::BindPlugins() {
  plugins_ = std::make_shared<TPlugins>();
  auto scan_running = [this] { return ScanRunning(); };
  frm_scan_plugins_ = new TfrmScanPlugins(*plugins_, *this, scan_running, this);
  frm_viewer_plugins_ = new TfrmViewerPlugins(*plugins_, *this, scan_running, this);
  viewer_plugins_ = std::make_shared<TViewerPlugins>(
      *plugins_, *frm_viewer_plugins_, [this] { return GetBool(TSetting::UseViewerPlugins); });
  end_of_scan_guard_.at_end = [this] {
    if (scan_thread_ == nullptr) return;
    if (!scan_thread_->Finished()) {
      scan_thread_->Stop();
      plugins_->TerminateAll();
    }
    scan_thread_.reset();
  };
  connect(page_search_settings_, &TPageSearchSettings::ScanPluginsDialogRequested, this,
          &TfrmTwinbaneMain::btnUseScanPluginsClick);
  connect(page_other_settings_, &TPageOtherSettings::ViewerPluginsClicked, this,
          &TfrmTwinbaneMain::btnUseViewerPluginsClick);
}

void TfrmTwinbaneMain::LoadPlugins() {
  if (plugins_loaded_) return;
  plugins_loaded_ = true;
  page_search_settings_->SetScanPluginsAvailable(false);
  page_other_settings_->SetViewerPluginsPresent(false);
  plugins_->Load(TPlugins::DefaultFolders(), store_);
  page_search_settings_->SetScanPluginsAvailable(plugins_->ComparersPresent());
  // Refreshes the viewer's Customize button by toggling its check box twice.
  page_other_settings_->SetViewerPluginsPresent(plugins_->ViewerPluginsPresent());
}

std::vector<TComparer*> TfrmTwinbaneMain::ActiveComparers() {
  return plugins_->ActiveComparers(GetBool(TSetting::UseScanPlugins),
                                   GetLines(TLineList::EnabledPlugins));
}

void TfrmTwinbaneMain::PreparePlugins() { plugins_->PrepareAll(); }

void TfrmTwinbaneMain::TerminatePlugins() { plugins_->TerminateAll(); }

TViewerPluginHost* TfrmTwinbaneMain::ViewerPlugins() { return viewer_plugins_.get(); }

void TfrmTwinbaneMain::btnUseScanPluginsClick() { frm_scan_plugins_->ShowPlugins(); }

void TfrmTwinbaneMain::btnUseViewerPluginsClick() { frm_viewer_plugins_->ShowPlugins(); }

}  // namespace twinbane
