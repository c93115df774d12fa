// "Similar images": a comparer plug-in that finds pictures which look alike, even when
// they were resized, recompressed, turned by an orientation tag or lightly edited. Each
// picture is reduced to a 64-bit perceptual hash once per scan; two pictures are similar
// when their hashes differ in at most the number of bits set in the settings dialog.
#include <twinbane/twinbane_plugin.h>

#include <QApplication>
#include <QByteArray>
#include <QHash>
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>

#include "../shipped_plugin_info.h"
#include "perceptual_hash.h"
#include "similar_images_dialog.h"

namespace {

using namespace twinbane::similar_images;

constexpr char kSettingsKey[] = "\\Similar images";
constexpr char kMaxDistanceValue[] = "MaxDistance";

const TwinbaneHostApi* g_host = nullptr;
std::atomic<int> g_max_distance{kMaxDistanceDefault};
// Set by Terminate, cleared by Prepare: a stopped scan gets no more answers.
std::atomic<bool> g_stop{false};

// Hash per path for the current scan; no value for a file that is no readable picture.
// The scanning thread fills it while the main thread may clear it between scans.
std::mutex g_cache_mutex;
QHash<QByteArray, std::optional<uint64_t>> g_cache;

bool HostHas(size_t field_end) { return g_host != nullptr && g_host->struct_size >= field_end; }

#define TB_HOST_HAS(field) \
  HostHas(offsetof(TwinbaneHostApi, field) + sizeof(TwinbaneHostApi::field))

std::string SettingsKey(const char* key_path) {
  return std::string(key_path != nullptr ? key_path : "") + kSettingsKey;
}

// The hash of a file, computed on first use in a scan. Nothing when the file is not a
// readable picture, or when the scan is being stopped (that answer is not kept).
std::optional<uint64_t> HashOf(const char* file_name) {
  const QByteArray path(file_name);
  {
    std::lock_guard lock(g_cache_mutex);
    const auto found = g_cache.constFind(path);
    if (found != g_cache.constEnd()) return *found;
  }
  const THashResult result = HashPictureFile(path, g_stop);
  if (result.outcome == THashOutcome::kStopped) return std::nullopt;
  std::optional<uint64_t> hash;
  if (result.outcome == THashOutcome::kHashed) hash = result.hash;
  std::lock_guard lock(g_cache_mutex);
  g_cache.insert(path, hash);
  return hash;
}

}  // namespace

extern "C" {

bool TwinbanePlugin(void) { return true; }

const char* GetTwinbaneVersion(void) { return TWINBANE_PLUGIN_INTERFACE_VERSION; }

const char* GetPluginInfo(const char* key) {
  static constexpr twinbane::shipped::TPluginInfo kInfo{
      "Similar images", "comparer",
      "Finds pictures that look alike: the same picture resized, saved again at "
      "another quality, turned by its orientation tag or lightly edited. Pictures "
      "are compared by 64-bit perceptual hashes; the settings say how many bits may "
      "differ."};
  return twinbane::shipped::PluginInfoValue(kInfo, key);
}

void TwinbaneHostInit(const TwinbaneHostApi* host) { g_host = host; }

void LoadDefaultSettings(void) { g_max_distance = kMaxDistanceDefault; }

void LoadSettings(const char* key_path) {
  if (!TB_HOST_HAS(ReadInteger)) return;
  int32_t value = 0;
  if (g_host->ReadInteger(SettingsKey(key_path).c_str(), kMaxDistanceValue, &value)) {
    g_max_distance = std::clamp<int32_t>(value, kMaxDistanceLowest, kMaxDistanceHighest);
  }
}

void SaveSettings(const char* key_path) {
  if (!TB_HOST_HAS(WriteInteger)) return;
  g_host->WriteInteger(SettingsKey(key_path).c_str(), kMaxDistanceValue, g_max_distance);
}

void ShowPluginProperties(void) {
  const int chosen = AskMaxDistance(g_max_distance, QApplication::activeWindow());
  if (chosen >= 0) g_max_distance = chosen;
}

void Prepare(void) {
  std::lock_guard lock(g_cache_mutex);
  g_cache.clear();
  g_stop = false;
}

void Terminate(void) { g_stop = true; }

bool PluginCompare(const char* file_name1, const char* file_name2) {
  if (file_name1 == nullptr || file_name2 == nullptr || g_stop) return false;
  const std::optional<uint64_t> first = HashOf(file_name1);
  if (!first) return false;
  const std::optional<uint64_t> second = HashOf(file_name2);
  if (!second) return false;
  return HashDistance(*first, *second) <= g_max_distance;
}

}  // extern "C"
