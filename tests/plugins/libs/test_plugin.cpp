// The plug-ins the loader's tests install into temporary plug-in folders. One source,
// many libraries: the compile definitions choose what each one is and does.
//
//   PLUGIN_NAME        "name" answer
//   PLUGIN_VERSION     GetTwinbaneVersion answer (no GetTwinbaneVersion without it)
//   PLUGIN_DESCRIPTION "description" answer
//   PLUGIN_COMPARER    a comparer: files are duplicates when their first bytes are equal
//   PLUGIN_VIEWER      a viewer of "txt lbl" files: a QLabel with the file's text
//   NO_ENTRY           no TwinbanePlugin export
//   REFUSE             TwinbanePlugin answers false
//   NO_PROPERTIES      no ShowPluginProperties export
//   THROWS             PluginCompare, Resize and StopView throw
//   THROWS_ON_ENTRY    TwinbanePlugin throws
//   WAITS              PluginCompare waits until Terminate (at most ten seconds)
//
// Every call that matters to the tests is written as one line into "calls.log" next to
// the library, so a test reads what the program called, in which order and on which
// thread kind ("main" when the thread is the one that loaded the plug-in).

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include "twinbane/twinbane_plugin.h"

#ifdef PLUGIN_VIEWER
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QWidget>
#endif

namespace {

const TwinbaneHostApi* g_host = nullptr;
std::thread::id g_load_thread = std::this_thread::get_id();
std::mutex g_log_mutex;
std::atomic<bool> g_terminated{false};

// Settings of the plug-in, kept through the host table.
int32_t g_threshold = 7;
std::string g_label = "default";
std::string g_blob = "\x01\x02";

std::string LogPath() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&LogPath), &info) == 0 || info.dli_fname == nullptr) {
    return "calls.log";
  }
  std::string path = info.dli_fname;
  const size_t slash = path.rfind('/');
  return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + "calls.log";
}

void Log(const std::string& line) {
  std::lock_guard<std::mutex> lock(g_log_mutex);
  std::ofstream out(LogPath(), std::ios::app);
  const bool main = std::this_thread::get_id() == g_load_thread;
  out << line << (main ? " [main]" : " [other]") << '\n';
}

#ifdef PLUGIN_COMPARER
int FirstByte(const char* file_name) {
  FILE* file = std::fopen(file_name, "rb");
  if (file == nullptr) return -1;
  const int byte = std::fgetc(file);
  std::fclose(file);
  return byte;
}
#endif

std::string Key(const char* key_path) { return std::string(key_path) + "\\" + PLUGIN_NAME; }

#ifdef PLUGIN_VIEWER
QPointer<QLabel> g_label_widget;
#endif

}  // namespace

extern "C" {

#ifndef NO_ENTRY
TWINBANE_PLUGIN_EXPORT bool TwinbanePlugin(void) {
  g_load_thread = std::this_thread::get_id();
#ifdef THROWS_ON_ENTRY
  throw std::runtime_error("entry");
#endif
#ifdef REFUSE
  return false;
#else
  return true;
#endif
}
#endif

#ifdef PLUGIN_VERSION
TWINBANE_PLUGIN_EXPORT const char* GetTwinbaneVersion(void) { return PLUGIN_VERSION; }
#endif

TWINBANE_PLUGIN_EXPORT const char* GetPluginInfo(const char* key) {
  const std::string k = key;
  if (k == "name") return PLUGIN_NAME;
#ifdef PLUGIN_COMPARER
  if (k == "comparer") return "1";
#endif
#ifdef PLUGIN_VIEWER
  if (k == "viewer") return "1";
#endif
  if (k == "author") return "Test author";
  if (k == "version") return "1.2.3";
  if (k == "tbc") return "1";
#ifdef PLUGIN_DESCRIPTION
  if (k == "description") return PLUGIN_DESCRIPTION;
#endif
  return "";
}

TWINBANE_PLUGIN_EXPORT void TwinbaneHostInit(const TwinbaneHostApi* host) {
  g_host = host;
  Log("HostInit");
}

TWINBANE_PLUGIN_EXPORT void Prepare(void) {
  g_terminated = false;
  Log("Prepare");
}

TWINBANE_PLUGIN_EXPORT void Terminate(void) {
  g_terminated = true;
  Log("Terminate");
}

TWINBANE_PLUGIN_EXPORT void LoadDefaultSettings(void) {
  g_threshold = 7;
  g_label = "default";
  g_blob = "\x01\x02";
  Log("LoadDefaultSettings");
}

TWINBANE_PLUGIN_EXPORT void LoadSettings(const char* key_path) {
  if (g_host == nullptr) return;
  const std::string key = Key(key_path);
  int32_t value = 0;
  if (g_host->ReadInteger(key.c_str(), "Threshold", &value)) g_threshold = value;
  const int32_t size = g_host->ReadString(key.c_str(), "Label", nullptr, 0);
  if (size >= 0) {
    std::string text(static_cast<size_t>(size) + 1, '\0');
    g_host->ReadString(key.c_str(), "Label", text.data(), size + 1);
    text.resize(static_cast<size_t>(size));
    g_label = text;
  }
  char blob[64];
  const int32_t blob_size = g_host->ReadBinary(key.c_str(), "Blob", blob, sizeof blob);
  if (blob_size >= 0 && blob_size <= static_cast<int32_t>(sizeof blob)) {
    g_blob.assign(blob, static_cast<size_t>(blob_size));
  }
  Log("LoadSettings " + std::string(key_path));
}

TWINBANE_PLUGIN_EXPORT void SaveSettings(const char* key_path) {
  if (g_host == nullptr) return;
  const std::string key = Key(key_path);
  g_host->WriteInteger(key.c_str(), "Threshold", g_threshold);
  g_host->WriteString(key.c_str(), "Label", g_label.c_str());
  g_host->WriteBinary(key.c_str(), "Blob", g_blob.data(), static_cast<int32_t>(g_blob.size()));
  Log("SaveSettings " + std::string(key_path));
}

#ifndef NO_PROPERTIES
TWINBANE_PLUGIN_EXPORT void ShowPluginProperties(void) { Log("ShowPluginProperties"); }
#endif

#ifdef PLUGIN_COMPARER
TWINBANE_PLUGIN_EXPORT bool PluginCompare(const char* file_name1, const char* file_name2) {
  // The host table belongs to the main thread: from here it must refuse.
  int32_t value = 0;
  const bool host_answered =
      g_host != nullptr && (g_host->ReadInteger("Software", "Anything", &value) ||
                            g_host->WriteInteger("Software", "Anything", 1));
  Log(std::string("PluginCompare ") + file_name1 + " " + file_name2 +
      (host_answered ? " host-answered" : ""));
#ifdef THROWS
  throw std::runtime_error("compare");
#endif
#ifdef WAITS
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!g_terminated && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
#endif
  const int a = FirstByte(file_name1);
  return a >= 0 && a == FirstByte(file_name2);
}
#endif

#ifdef PLUGIN_VIEWER
TWINBANE_PLUGIN_EXPORT const char* GetPluginExtensions(void) { return "txt lbl"; }

TWINBANE_PLUGIN_EXPORT bool ViewFile(void* parent_window, const char* file_name) {
  Log(std::string("ViewFile ") + file_name);
  auto* panel = static_cast<QWidget*>(parent_window);
  QFile file(QString::fromUtf8(file_name));
  if (panel == nullptr || !file.open(QIODevice::ReadOnly)) return false;
  const QByteArray text = file.readAll();
  if (text.startsWith("refuse")) return false;
  delete g_label_widget;
  g_label_widget = new QLabel(QString::fromUtf8(text), panel);
  g_label_widget->setObjectName(QStringLiteral("pluginLabel"));
  g_label_widget->setGeometry(panel->rect());
  g_label_widget->show();
  return true;
}

TWINBANE_PLUGIN_EXPORT void Resize(void) {
  Log("Resize");
#ifdef THROWS
  throw std::runtime_error("resize");
#endif
  if (g_label_widget != nullptr)
    g_label_widget->setGeometry(g_label_widget->parentWidget()->rect());
}

TWINBANE_PLUGIN_EXPORT void StopView(void) {
  Log("StopView");
  delete g_label_widget;
#ifdef THROWS
  throw std::runtime_error("stop");
#endif
}
#endif

}  // extern "C"
