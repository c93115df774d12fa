#pragma once
// What the shipped plug-ins answer to GetPluginInfo: the keys they all answer alike,
// and each one's own name, kind and description.
#include <cstring>

namespace twinbane::shipped {

struct TPluginInfo {
  const char* name;
  const char* kind;  // "comparer" or "viewer": the key answered with "1"
  const char* description;
};

inline const char* PluginInfoValue(const TPluginInfo& info, const char* key) {
  if (key == nullptr) return "";
  if (std::strcmp(key, "name") == 0) return info.name;
  if (std::strcmp(key, info.kind) == 0) return "1";
  if (std::strcmp(key, "author") == 0) return "The Twinbane developers";
  if (std::strcmp(key, "version") == 0) return "1.0";
  if (std::strcmp(key, "tbc") == 0) return "1";
  if (std::strcmp(key, "description") == 0) return info.description;
  return "";
}

}  // namespace twinbane::shipped
