#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace twinbane {

// Registry value types as the registry numbers them.
namespace reg {
constexpr uint32_t kSz = 1;
constexpr uint32_t kExpandSz = 2;
constexpr uint32_t kBinary = 3;
constexpr uint32_t kDword = 4;
constexpr uint32_t kMultiSz = 7;
constexpr uint32_t kQword = 11;
}  // namespace reg

// One typed value. kSz keeps its text, kDword its number; every other type keeps
// its raw bytes.
struct TRegValue {
  uint32_t type = reg::kSz;
  QString text;
  int32_t dword = 0;
  QByteArray data;

  static TRegValue Text(const QString& text);
  static TRegValue Dword(int32_t value);
  static TRegValue Binary(const QByteArray& bytes);
  bool operator==(const TRegValue& other) const;
};

// One "name"=value line of a registry text file; remove is a "name"=- line.
// The unnamed (default) value "@" has an empty name.
struct TRegFileValue {
  QString name;
  bool remove = false;
  TRegValue value;
};

// One [key] section: the full path with its root ("HKEY_CURRENT_USER\Software\..."),
// remove for a [-key] section that deletes the key.
struct TRegFileKey {
  QString path;
  bool remove = false;
  std::vector<TRegFileValue> values;
};

struct TRegFileContent {
  bool has_header = false;      // "REGEDIT4" or "Windows Registry Editor Version 5.00"
  bool unicode_format = false;  // the version 5.00 header
  std::vector<TRegFileKey> keys;
  QStringList damaged_lines;  // lines that could not be understood (skipped)
};

// Reads the registry editor's text format. Accepts UTF-16 (with its byte order mark),
// UTF-8 and, for text that is not valid UTF-8, Windows-1252; CR LF or LF line ends;
// hex values continued over several lines. A line that cannot be read is skipped
// and listed in damaged_lines; everything else is kept.
TRegFileContent ParseRegFile(const QByteArray& bytes);

// Writes keys in the REGEDIT4 form, UTF-8, CR LF line ends. Texts with control
// characters are written as hex(1) so that they read back unchanged.
QByteArray FormatRegFile(const std::vector<TRegFileKey>& keys);

// Splits a key path at backslashes, dropping empty parts.
QStringList SplitKeyPath(const QString& path);

// True when path names the key base or lies below it (names compare
// case-insensitively, whole parts only).
bool KeyPathIsAtOrBelow(const QString& path, const QString& base);

}  // namespace twinbane
