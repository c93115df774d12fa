/*
 * Writes a flat list of result records to a C stream as plain paths or as one JSON document, and
 * holds the encoders this needs. Both writers walk the records through ForEachGroup, which hands
 * them index ranges of members, so they agree on what a group is, and they count groups and files
 * while writing. IsValidUtf8 and JsonString share one UTF-8 scanner, so a path gets its base64
 * form exactly when its string form had a byte replaced.
 */
#include "cli/cli_output.h"

#include <QDate>
#include <QTime>
#include <charconv>
#include <cmath>

namespace twinbane {

namespace {

// Length of the well-formed UTF-8 sequence at s[i], or 0 when the byte there does not
// begin one.
size_t Utf8SequenceLength(std::string_view s, size_t i) {
  // The unsigned cast is needed because bytes from 0x80 up are negative where char is signed and
  // would fail the range checks below.
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = byte(i);
  if (c < 0x80) return 1;
  size_t len;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  // 0xC0 and 0xC1 could only begin overlong forms of ASCII, so they end up in the final else,
  // together with stray continuation bytes and everything above 0xF4.
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3;
    if (c == 0xE0) lo = 0xA0;  // overlong
    if (c == 0xED) hi = 0x9F;  // surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    if (c == 0xF0) lo = 0x90;  // overlong
    if (c == 0xF4) hi = 0x8F;  // above U+10FFFF
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is bad. This test must come before the reads of the
  // following bytes.
  if (i + len > s.size()) return 0;
  // Only the second byte has a narrowed range: E0 80 80 fails because 0x80 is below 0xA0, and ED
  // A0 80 fails because 0xA0 is above 0x9F.
  if (byte(i + 1) < lo || byte(i + 1) > hi) return 0;
  for (size_t k = 2; k < len; ++k) {
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  }
  return len;
}

// Groups as ranges of member records: [begin, end) indices into the result.
template <typename Visit>
void ForEachGroup(const std::vector<TDupFile>& result, Visit visit) {
  size_t i = 0;
  while (i < result.size()) {
    if (!result[i].IsGroupBegin()) {
      ++i;
      continue;
    }
    const size_t first = i + 1;
    size_t end = first;
    while (end < result.size() && !result[end].IsMarker()) ++end;
    // A group without members is not visited, so it is neither written nor counted.
    if (end > first) visit(result[i], first, end);
    // Goes on at the record that ended the group, not after it, so a begin record found there
    // still opens its own group. end is at least i + 1, so the loop always advances.
    i = end;
  }
}

void Put(std::FILE* out, std::string_view text) { std::fwrite(text.data(), 1, text.size(), out); }

// Gives the shortest text that reads back as the same double, with a '.' whatever the locale;
// 100.0 becomes "100". JSON has no NaN or infinity, hence null.
std::string NumberText(double value) {
  if (!std::isfinite(value)) return "null";
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof(buffer), value);
  if (ec != std::errc()) return "null";
  // to_chars writes no terminating zero, so the length must come from its end pointer.
  return std::string(buffer, end);
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    const size_t len = Utf8SequenceLength(bytes, i);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

std::string JsonString(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + 2);
  out += '"';
  for (size_t i = 0; i < bytes.size();) {
    const size_t len = Utf8SequenceLength(bytes, i);
    if (len == 0) {
      out += "\xEF\xBF\xBD";  // U+FFFD
      // Moves on by a single byte, so the next byte is judged afresh: a text ending in the cut-off
      // pair E2 82 gives two U+FFFD.
      ++i;
      continue;
    }
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (len == 1) {
      switch (c) {
        case '"':
          out += "\\\"";
          break;
        case '\\':
          out += "\\\\";
          break;
        case '\n':
          out += "\\n";
          break;
        case '\r':
          out += "\\r";
          break;
        case '\t':
          out += "\\t";
          break;
        case '\b':
          out += "\\b";
          break;
        case '\f':
          out += "\\f";
          break;
        default:
          if (c < 0x20) {
            static const char kHex[] = "0123456789abcdef";
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 15];
          } else {
            out += static_cast<char>(c);
          }
      }
    } else {
      out.append(bytes.data() + i, len);
    }
    i += len;
  }
  out += '"';
  return out;
}

std::string Base64(std::string_view bytes) {
  static const char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  // Three bytes make 24 bits, read as four 6-bit indices from the top: "Man" gives 19, 22, 5, 46,
  // which is "TWFu".
  for (; i + 3 <= bytes.size(); i += 3) {
    const uint32_t v = (static_cast<unsigned char>(bytes[i]) << 16) |
                       (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                       static_cast<unsigned char>(bytes[i + 2]);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  const size_t rest = bytes.size() - i;
  // One or two bytes are left. The missing low bits stay zero and '=' fills up to four characters:
  // "M" gives "TQ==", "Ma" gives "TWE=".
  if (rest > 0) {
    uint32_t v = static_cast<unsigned char>(bytes[i]) << 16;
    if (rest == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::optional<std::string> DosTimeText(int32_t packed) {
  // Years from 2044 on set the top bit and make packed negative; unsigned shifts keep the sign out
  // of the year.
  const uint32_t p = static_cast<uint32_t>(packed);
  const unsigned date = p >> 16, time = p & 0xFFFF;
  // The date half holds 7 bits of years since 1980, 4 of month and 5 of day; the time half holds 5
  // of hour, 6 of minute and 5 of two-second steps. 0x58A1528F splits into 0x58A1 and 0x528F and
  // gives 2024-05-01T10:20:30.
  const int year = 1980 + static_cast<int>(date >> 9), month = (date >> 5) & 15, day = date & 31;
  const int hour = time >> 11, minute = (time >> 5) & 63, second = (time & 31) * 2;
  // 0 is what a record holds when its time was never known; the list shows such a
  // time as an empty cell, and a reader must not take it for a real date.
  if (!QDate::isValid(year, month, day) || !QTime::isValid(hour, minute, second)) {
    return std::nullopt;
  }
  char buffer[32];
  std::snprintf(buffer, sizeof(buffer), "%04d-%02d-%02dT%02d:%02d:%02d", year, month, day, hour,
                minute, second);
  return std::string(buffer);
}

TResultCounts WriteTextResult(const std::vector<TDupFile>& result, std::FILE* out) {
  TResultCounts counts;
  ForEachGroup(result, [&](const TDupFile&, size_t first, size_t end) {
    // Written before every group but the first, so the output does not end in an empty line.
    if (counts.groups > 0) Put(out, "\n");
    ++counts.groups;
    for (size_t k = first; k < end; ++k) {
      Put(out, result[k].Path);
      Put(out, "\n");
      ++counts.files;
    }
  });
  return counts;
}

TResultCounts WriteJsonResult(const std::vector<TDupFile>& result, bool interrupted,
                              std::FILE* out) {
  TResultCounts counts;
  Put(out, "{\"interrupted\": ");
  Put(out, interrupted ? "true" : "false");
  Put(out, ", \"groups\": [");
  ForEachGroup(result, [&](const TDupFile& begin, size_t first, size_t end) {
    Put(out, counts.groups > 0 ? ",\n  " : "\n  ");
    ++counts.groups;
    // The begin record's Size is written as the group's number, while a member's Size is written
    // as its file size.
    Put(out, "{\"group\": " + std::to_string(begin.Size) + ", \"files\": [");
    for (size_t k = first; k < end; ++k) {
      const TDupFile& f = result[k];
      std::string line = k > first ? ",\n    " : "\n    ";
      line += "{\"path\": " + JsonString(f.Path);
      if (!IsValidUtf8(f.Path)) line += ", \"path_base64\": \"" + Base64(f.Path) + "\"";
      line += ", \"size\": " + std::to_string(f.Size);
      const std::optional<std::string> time = DosTimeText(f.Time);
      line += ", \"time\": " + (time ? "\"" + *time + "\"" : std::string("null"));
      line += ", \"match\": " + NumberText(f.Match) + "}";
      Put(out, line);
      ++counts.files;
    }
    Put(out, "]}");
  });
  // Without groups the bracket closes on the same line, as "groups": [].
  Put(out, counts.groups > 0 ? "\n], " : "], ");
  Put(out, "\"group_count\": " + std::to_string(counts.groups) +
               ", \"file_count\": " + std::to_string(counts.files) + "}\n");
  return counts;
}

}  // namespace twinbane
