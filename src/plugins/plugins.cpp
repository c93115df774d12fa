#include "plugins/plugins.h"

#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "i18n/string_table.h"
#include "i18n/text_ids.h"
#include "platform/dirs.h"
#include "platform/file_names.h"
#include "platform/file_ops.h"

namespace twinbane {

// A comparer pass over one plug-in. A failure of the plug-in's PluginCompare tells every
// plug-in to terminate (the scan stops with it) and fails the pass.
class TPluginComparer : public TComparer {
 public:
  TPluginComparer(TPlugins& plugins, const TPlugin& plugin) : plugins_(plugins), plugin_(plugin) {}
  QString Name() const override { return plugin_.Name; }
  bool PluginCompare(const std::string& file_name1, const std::string& file_name2) override {
    try {
      return plugin_.PluginCompare(file_name1.c_str(), file_name2.c_str());
    } catch (...) {
      plugins_.TerminateAll();
      throw std::runtime_error("plug-in comparison failed");
    }
  }

 private:
  TPlugins& plugins_;
  const TPlugin& plugin_;
};

namespace {

// The program's routines for the exports a library does not have.
const char* NoInfo(const char*) { return ""; }
bool NoCompare(const char*, const char*) { return false; }
void NoSettings(const char*) {}
void NoCall() {}
bool NoView(void*, const char*) { return false; }
const char* NoText() { return ""; }

template <typename T>
T Export(void* handle, const char* name, T substitute) {
  void* symbol = ::dlsym(handle, name);
  return symbol != nullptr ? reinterpret_cast<T>(symbol) : substitute;
}

QString Utf8(const char* text) { return text != nullptr ? QString::fromUtf8(text) : QString(); }

// A plug-in's call whose failure is contained: an exception leaving it is swallowed.
template <typename F>
void Contained(F&& call) {
  try {
    call();
  } catch (...) {
  }
}

// The names of a folder's subfolders (want_folders) or of its "*.so" files, in byte
// order (the file system's order is not stable). Links count as what they point to.
std::vector<std::string> SortedEntries(const std::string& folder, bool want_folders) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat info {};
    if (::stat((folder + '/' + name).c_str(), &info) != 0) continue;
    if (want_folders) {
      if (S_ISDIR(info.st_mode)) names.push_back(name);
    } else if (S_ISREG(info.st_mode) && name.size() > 3 &&
               name.compare(name.size() - 3, 3, ".so") == 0) {
      names.push_back(name);
    }
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

QString PluginInfo(const TPlugin& plugin, const char* key) {
  try {
    return Utf8(plugin.GetPluginInfo(key));
  } catch (...) {
    return QString();
  }
}

bool IsComparerPlugin(const TPlugin& plugin) {
  return PluginInfo(plugin, "comparer") == QLatin1String("1");
}

bool IsViewerPlugin(const TPlugin& plugin) {
  return PluginInfo(plugin, "viewer") == QLatin1String("1");
}

QString PluginExtensions(const TPlugin& plugin) {
  try {
    return Utf8(plugin.GetPluginExtensions());
  } catch (...) {
    return QString();
  }
}

bool PluginViewFile(const TPlugin& plugin, void* panel, const QString& file_name) {
  const QByteArray name = PathToBytes(file_name);
  try {
    return plugin.ViewFile(panel, name.constData());
  } catch (...) {
    return false;
  }
}

void PluginResize(const TPlugin& plugin) {
  Contained([&] { plugin.Resize(); });
}

void PluginStopView(const TPlugin& plugin) {
  Contained([&] { plugin.StopView(); });
}

void ShowPluginProperties(const TPlugin& plugin) {
  if (plugin.ShowPluginProperties == nullptr) return;
  Contained([&] { plugin.ShowPluginProperties(); });
}

TPlugins::TPlugins() = default;

// The libraries stay loaded: nothing of theirs is closed here.
TPlugins::~TPlugins() = default;

QStringList TPlugins::DefaultFolders() {
  QStringList folders{ProgramDir() + QStringLiteral("/Plugins")};
  const QString user = UserDir() + QStringLiteral("/Plugins");
  if (CanonicalPath(user) != CanonicalPath(folders.first()) || !ExistsFollowingLinks(user)) {
    folders.append(user);
  }
  return folders;
}

void TPlugins::Load(const QStringList& plugin_folders, TRegistryStore& store) {
  const TwinbaneHostApi* host = PluginHostApi(store);
  for (const QString& folder : plugin_folders) {
    const std::string root = PathToStdString(folder);
    for (const std::string& sub : SortedEntries(root, true)) {
      const std::string sub_folder = root + '/' + sub;
      for (const std::string& file : SortedEntries(sub_folder, false)) {
        const size_t before = plugins_.size();
        LoadLibrary(PathFromBytes(sub_folder + '/' + file));
        if (plugins_.size() == before) continue;
        const TPlugin& plugin = *plugins_.back();
        void* init = ::dlsym(plugin.Handle, "TwinbaneHostInit");
        if (init == nullptr) continue;
        try {
          reinterpret_cast<TwinbaneHostInitFunc>(init)(host);
        } catch (...) {
          // A plug-in that fails while it registers is not registered.
          plugins_.pop_back();
          comparers_.pop_back();
        }
      }
    }
  }
  comparers_present_ = std::any_of(plugins_.begin(), plugins_.end(),
                                   [](const auto& p) { return IsComparerPlugin(*p); });
  viewers_present_ = std::any_of(plugins_.begin(), plugins_.end(),
                                 [](const auto& p) { return IsViewerPlugin(*p); });
}

void TPlugins::LoadLibrary(const QString& file_name) {
  const QByteArray path = PathToBytes(file_name);
  // RTLD_NOW: a library with a missing symbol is refused here, not in the middle of a
  // scan. RTLD_LOCAL: one plug-in's symbols never stand in for another's.
  void* handle = ::dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return;
  bool accepted = false;
  if (void* check = ::dlsym(handle, "TwinbanePlugin")) {
    try {
      accepted = reinterpret_cast<TwinbanePluginFunc>(check)();
    } catch (...) {
      accepted = false;
    }
  }
  if (!accepted) {
    ::dlclose(handle);
    return;
  }
  auto plugin = std::make_unique<TPlugin>();
  plugin->FileName = file_name;
  plugin->Handle = handle;
  plugin->GetPluginInfo = Export<TwinbaneGetPluginInfoFunc>(handle, "GetPluginInfo", NoInfo);
  plugin->PluginCompare = Export<TwinbanePluginCompareFunc>(handle, "PluginCompare", NoCompare);
  plugin->ShowPluginProperties =
      Export<TwinbaneShowPluginPropertiesFunc>(handle, "ShowPluginProperties", nullptr);
  plugin->LoadSettings = Export<TwinbaneLoadSettingsFunc>(handle, "LoadSettings", NoSettings);
  plugin->SaveSettings = Export<TwinbaneSaveSettingsFunc>(handle, "SaveSettings", NoSettings);
  plugin->LoadDefaultSettings =
      Export<TwinbaneLoadDefaultSettingsFunc>(handle, "LoadDefaultSettings", NoCall);
  plugin->Terminate = Export<TwinbaneTerminateFunc>(handle, "Terminate", NoCall);
  plugin->Prepare = Export<TwinbanePrepareFunc>(handle, "Prepare", NoCall);
  plugin->ViewFile = Export<TwinbaneViewFileFunc>(handle, "ViewFile", NoView);
  plugin->StopView = Export<TwinbaneStopViewFunc>(handle, "StopView", NoCall);
  plugin->GetPluginExtensions =
      Export<TwinbaneGetPluginExtensionsFunc>(handle, "GetPluginExtensions", NoText);
  plugin->Resize = Export<TwinbaneResizeFunc>(handle, "Resize", NoCall);
  plugin->GetTwinbaneVersion =
      Export<TwinbaneGetTwinbaneVersionFunc>(handle, "GetTwinbaneVersion", NoText);
  // A library refused from here on stays loaded (it may have started something that
  // still runs); it is only not registered.
  try {
    plugin->Name = Utf8(plugin->GetPluginInfo("name"));
    const char* version = plugin->GetTwinbaneVersion();
    const std::string answer = version != nullptr ? std::string(version) : std::string();
    if (answer < std::string(kLowestPluginVersion)) return;
    // Asked here so that a failure of these questions refuses the plug-in.
    static_cast<void>(Utf8(plugin->GetPluginInfo("comparer")));
    static_cast<void>(Utf8(plugin->GetPluginInfo("viewer")));
  } catch (...) {
    return;
  }
  const TPlugin& kept = *plugin;
  plugins_.push_back(std::move(plugin));
  comparers_.push_back(std::make_unique<TPluginComparer>(*this, kept));
}

int TPlugins::IndexOf(const QString& name) const {
  for (int i = 0; i < Count(); ++i) {
    if (At(i).Name == name) return i;
  }
  return -1;
}

std::vector<TComparer*> TPlugins::ActiveComparers(bool use_scan_plugins,
                                                  const QStringList& enabled_names) {
  std::vector<TComparer*> active;
  if (!use_scan_plugins) return active;
  for (const QString& line : enabled_names) {
    // A plug-in joins unless one of its name is in already: of several plug-ins with
    // one name only the first loaded is ever reached, and a name enabled twice runs once.
    for (size_t i = 0; i < plugins_.size(); ++i) {
      if (plugins_[i]->Name != line) continue;
      const bool present = std::any_of(active.begin(), active.end(),
                                       [&](TComparer* c) { return c->Name() == line; });
      if (!present) active.push_back(comparers_[i].get());
    }
  }
  return active;
}

void TPlugins::PrepareAll() {
  for (const auto& p : plugins_) Contained([&] { p->Prepare(); });
}

void TPlugins::TerminateAll() {
  for (const auto& p : plugins_) Contained([&] { p->Terminate(); });
}

void TPlugins::LoadDefaultSettingsAll() {
  for (const auto& p : plugins_) Contained([&] { p->LoadDefaultSettings(); });
}

void TPlugins::LoadSettingsAll(const QString& key_path) {
  const QByteArray key = key_path.toUtf8();
  for (const auto& p : plugins_) Contained([&] { p->LoadSettings(key.constData()); });
}

void TPlugins::SaveSettingsAll(const QString& key_path) {
  const QByteArray key = key_path.toUtf8();
  for (const auto& p : plugins_) Contained([&] { p->SaveSettings(key.constData()); });
}

QString TPlugins::KindsText(const QString& name) const {
  const int index = IndexOf(name);
  if (index < 0) return QString();
  QStringList kinds;
  if (IsComparerPlugin(At(index))) kinds.append(Text(tid::kPluginComparer));
  if (IsViewerPlugin(At(index))) kinds.append(Text(tid::kPluginViewer));
  return kinds.join(QStringLiteral(", "));
}

}  // namespace twinbane
