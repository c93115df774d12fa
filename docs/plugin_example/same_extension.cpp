// "Same extension": a comparer plug-in for Twinbane. Two files are duplicates by its
// criterion when their extensions are equal (letter case ignored unless the setting
// "CaseSensitive" is on).
//
// Build (one line):
//   g++ -std=c++17 -shared -fPIC -fvisibility=hidden -I<prefix>/include
//       same_extension.cpp -o same_extension.so
// Install: ~/.local/share/twinbane/Plugins/SameExtension/same_extension.so

#include <twinbane/twinbane_plugin.h>

#include <cctype>
#include <cstring>
#include <string>

namespace {

const TwinbaneHostApi* g_host = nullptr;  // the program's settings store
bool g_case_sensitive = false;            // the plug-in's one setting

// The extension of a path: the text after the last "." of its last part.
std::string Extension(const char* path) {
  const char* name = std::strrchr(path, '/');
  name = name != nullptr ? name + 1 : path;
  const char* dot = std::strrchr(name, '.');
  std::string ext = dot != nullptr ? dot + 1 : "";
  if (!g_case_sensitive) {
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return ext;
}

// Our values live in a subkey of our own below the key path the program gives us.
std::string OurKey(const char* key_path) { return std::string(key_path) + "\\Same extension"; }

}  // namespace

extern "C" {

TWINBANE_PLUGIN_EXPORT bool TwinbanePlugin(void) { return true; }

TWINBANE_PLUGIN_EXPORT const char* GetTwinbaneVersion(void) {
  return TWINBANE_PLUGIN_INTERFACE_VERSION;
}

TWINBANE_PLUGIN_EXPORT const char* GetPluginInfo(const char* key) {
  if (std::strcmp(key, "name") == 0) return "Same extension";
  if (std::strcmp(key, "comparer") == 0) return "1";
  if (std::strcmp(key, "author") == 0) return "Twinbane team";
  if (std::strcmp(key, "version") == 0) return "1.0";
  if (std::strcmp(key, "description") == 0) return "Files with equal extensions are duplicates.";
  return "";
}

TWINBANE_PLUGIN_EXPORT void TwinbaneHostInit(const TwinbaneHostApi* host) { g_host = host; }

TWINBANE_PLUGIN_EXPORT void LoadDefaultSettings(void) { g_case_sensitive = false; }

TWINBANE_PLUGIN_EXPORT void LoadSettings(const char* key_path) {
  int32_t value = 0;
  if (g_host != nullptr && g_host->ReadInteger(OurKey(key_path).c_str(), "CaseSensitive", &value)) {
    g_case_sensitive = value != 0;
  }
}

TWINBANE_PLUGIN_EXPORT void SaveSettings(const char* key_path) {
  if (g_host != nullptr) {
    g_host->WriteInteger(OurKey(key_path).c_str(), "CaseSensitive", g_case_sensitive ? 1 : 0);
  }
}

// Runs in the scanning thread; it reads nothing but the two names, so it is quick and
// needs no Terminate.
TWINBANE_PLUGIN_EXPORT bool PluginCompare(const char* file_name1, const char* file_name2) {
  return Extension(file_name1) == Extension(file_name2);
}

}  // extern "C"
