#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "engine/comparer.h"

#ifndef TWINBANE_HOST
#define TWINBANE_HOST
#endif
#include "twinbane/twinbane_plugin.h"

namespace twinbane {

class TRegistryStore;

// The oldest interface version a plug-in may be written for; an older answer (byte-wise
// string comparison, an empty answer included) refuses the plug-in.
inline constexpr char kLowestPluginVersion[] = "0.8.2";

// One accepted plug-in library. Every entry point can be called: an export the library
// lacks is replaced by a routine of the program that does nothing, answers false or
// answers an empty string; only ShowPluginProperties stays empty then. Call the entry
// points through the functions below, which contain a plug-in's failures.
struct TPlugin {
  QString Name;
  QString FileName;
  void* Handle = nullptr;  // the dlopen handle; never closed while the program runs
  TwinbaneGetPluginInfoFunc GetPluginInfo = nullptr;
  TwinbanePluginCompareFunc PluginCompare = nullptr;
  TwinbaneShowPluginPropertiesFunc ShowPluginProperties = nullptr;
  TwinbaneLoadSettingsFunc LoadSettings = nullptr;
  TwinbaneSaveSettingsFunc SaveSettings = nullptr;
  TwinbaneLoadDefaultSettingsFunc LoadDefaultSettings = nullptr;
  TwinbaneTerminateFunc Terminate = nullptr;
  TwinbanePrepareFunc Prepare = nullptr;
  TwinbaneViewFileFunc ViewFile = nullptr;
  TwinbaneStopViewFunc StopView = nullptr;
  TwinbaneGetPluginExtensionsFunc GetPluginExtensions = nullptr;
  TwinbaneResizeFunc Resize = nullptr;
  TwinbaneGetTwinbaneVersionFunc GetTwinbaneVersion = nullptr;
};

// The plug-in's answer for an information key ("name", "comparer", "author", ...); empty
// when it answers nothing or fails.
QString PluginInfo(const TPlugin& plugin, const char* key);
// The answer to "comparer" or "viewer" is exactly "1".
bool IsComparerPlugin(const TPlugin& plugin);
bool IsViewerPlugin(const TPlugin& plugin);
// The viewer's extensions, blank-separated; empty when it fails.
QString PluginExtensions(const TPlugin& plugin);
// Lets the viewer plug-in show the file inside panel (a QWidget*); false when it refuses
// or fails.
bool PluginViewFile(const TPlugin& plugin, void* panel, const QString& file_name);
// The viewer panel was resized / the viewer closes; failures are ignored.
void PluginResize(const TPlugin& plugin);
void PluginStopView(const TPlugin& plugin);
// The plug-in's own settings dialog; nothing when it has none. Failures are ignored.
void ShowPluginProperties(const TPlugin& plugin);

class TPluginComparer;

// The accepted plug-ins, in the order they were loaded. Made once; the libraries stay
// loaded until the program ends (a plug-in may have handed out pointers and threads that
// outlive any call). Main thread, except TerminateAll and the comparers' PluginCompare.
class TPlugins {
 public:
  TPlugins();
  ~TPlugins();
  TPlugins(const TPlugins&) = delete;
  TPlugins& operator=(const TPlugins&) = delete;

  // The "Plugins" folders searched, in order: the program's data folder, then the
  // user's data folder.
  static QStringList DefaultFolders();

  // Loads the plug-ins of every folder's subfolders: the "*.so" files of each
  // subfolder, subfolders and files in code-unit order of their names. Files lying in a
  // "Plugins" folder itself and deeper folders are not searched. A library that cannot
  // be loaded, does not answer true to TwinbanePlugin, answers an interface version
  // below the lowest one or fails while it registers is skipped without a message.
  // Accepted plug-ins get TwinbaneHostInit with a host table over store.
  void Load(const QStringList& plugin_folders, TRegistryStore& store);

  int Count() const { return static_cast<int>(plugins_.size()); }
  const TPlugin& At(int index) const { return *plugins_[static_cast<size_t>(index)]; }
  // The first plug-in with this name, -1 when none.
  int IndexOf(const QString& name) const;

  // An accepted plug-in answers "1" to "comparer" / to "viewer".
  bool ComparersPresent() const { return comparers_present_; }
  bool ViewerPluginsPresent() const { return viewers_present_; }

  // The comparers of a scan: for each enabled name in order, every plug-in of that name
  // unless one of that name is in already; nothing when use_scan_plugins is off.
  std::vector<TComparer*> ActiveComparers(bool use_scan_plugins, const QStringList& enabled_names);

  // Every accepted plug-in, in load order; a plug-in's failure is contained.
  void PrepareAll();
  void TerminateAll();
  void LoadDefaultSettingsAll();
  void LoadSettingsAll(const QString& key_path);
  void SaveSettingsAll(const QString& key_path);

  // The kinds of the first plug-in with this name: text 403 for a comparer, 404 for a
  // viewer, both joined by ", "; empty when neither or no such plug-in.
  QString KindsText(const QString& name) const;

 private:
  void LoadLibrary(const QString& file_name);

  std::vector<std::unique_ptr<TPlugin>> plugins_;
  std::vector<std::unique_ptr<TPluginComparer>> comparers_;  // one per plug-in
  bool comparers_present_ = false;
  bool viewers_present_ = false;
};

// The host table handed to the plug-ins: values of store below a key path, callable
// from the thread that calls this (the main thread) only; calls from any other thread
// are refused. The table lives as long as the program.
const TwinbaneHostApi* PluginHostApi(TRegistryStore& store);

}  // namespace twinbane
