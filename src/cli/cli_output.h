#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/dup_file.h"

namespace twinbane {

// Counts of a result: groups and the files in them.
struct TResultCounts {
  int64_t groups = 0;
  int64_t files = 0;
};

// The duplicate groups of a result (GroupBegin, members, GroupEnd records; stray
// GroupEnd records are ignored), in the result's group and member order: one full
// path per line, one empty line between two groups.
TResultCounts WriteTextResult(const std::vector<TDupFile>& result, std::FILE* out);

// The same groups as one JSON document:
//   {"interrupted": false, "groups": [{"group": 1, "files": [{"path": "...",
//    "size": 12, "time": "2024-05-01T10:20:30", "match": 100}, ...]}, ...]}
// A path that is not valid UTF-8 is written with U+FFFD for each bad byte and is
// given exactly in "path_base64" as well.
TResultCounts WriteJsonResult(const std::vector<TDupFile>& result, bool interrupted,
                              std::FILE* out);

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates).
bool IsValidUtf8(std::string_view bytes);

// A JSON string literal, quotes included; bad UTF-8 bytes become U+FFFD.
std::string JsonString(std::string_view bytes);

std::string Base64(std::string_view bytes);

// The packed date and time as "YYYY-MM-DDTHH:MM:SS" (local time, as packed); none
// when the value names no real date and time (0, the unknown time, among them).
std::optional<std::string> DosTimeText(int32_t packed);

}  // namespace twinbane
