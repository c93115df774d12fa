// "PDF": a viewer plug-in that shows PDF files inside the file viewer, one page at a
// time at the width of the viewer, drawn by Poppler.
#include <twinbane/twinbane_plugin.h>

#include <poppler-qt5.h>
#include <QPointer>
#include <QWidget>

#include "../shipped_plugin_info.h"
#include "pdf_view.h"

namespace {

using twinbane::pdf_viewer::OpenDocument;
using twinbane::pdf_viewer::TPdfView;

// The view of the file shown now; the viewer shows one file at a time. The pointer
// clears itself when the host deletes the panel with the view in it.
QPointer<TPdfView> g_view;

void RemoveView() { delete g_view.data(); }

}  // namespace

extern "C" {

bool TwinbanePlugin(void) { return true; }

const char* GetTwinbaneVersion(void) { return TWINBANE_PLUGIN_INTERFACE_VERSION; }

const char* GetPluginInfo(const char* key) {
  static constexpr twinbane::shipped::TPluginInfo kInfo{
      "PDF", "viewer",
      "Shows PDF documents in the file viewer, one page at a time at the viewer's "
      "width; Page Up and Page Down turn the pages. Drawn by the Poppler library."};
  return twinbane::shipped::PluginInfoValue(kInfo, key);
}

const char* GetPluginExtensions(void) { return "pdf"; }

bool ViewFile(void* parent_window, const char* file_name) {
  RemoveView();
  auto* panel = static_cast<QWidget*>(parent_window);
  if (panel == nullptr || file_name == nullptr) return false;
  auto document = OpenDocument(QByteArray(file_name));
  if (document == nullptr) return false;
  auto* view = new TPdfView(std::move(document), panel);
  if (!view->ShowFirstPage()) {
    delete view;
    return false;
  }
  g_view = view;
  return true;
}

void Resize(void) {
  if (g_view != nullptr) g_view->FollowPanel();
}

void StopView(void) { RemoveView(); }

}  // extern "C"
