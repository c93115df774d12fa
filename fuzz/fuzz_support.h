#pragma once

// Shared by the fuzz programs: a private scratch folder that also serves as HOME, so
// nothing a reader does on its way (autosave paths, configuration folders) can reach
// the real home, and a helper that puts the fuzzer's bytes into a file there.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace twinbane::fuzz {

inline const QString& ScratchDir() {
  static const QString path = [] {
    static QTemporaryDir dir;
    if (!dir.isValid()) std::abort();
    const QByteArray home = dir.path().toLocal8Bit();
    setenv("HOME", home.constData(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").constData(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").constData(), 1);
    setenv("XDG_CACHE_HOME", (home + "/.cache").constData(), 1);
    setenv("XDG_RUNTIME_DIR", (home + "/run").constData(), 1);
    return dir.path();
  }();
  return path;
}

// Writes the bytes to <scratch>/<name>, replacing what was there; returns the path.
inline QString PutFile(const QString& name, const uint8_t* data, size_t size) {
  const QString path = ScratchDir() + QLatin1Char('/') + name;
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
  if (size > 0 && file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) !=
                      static_cast<qint64>(size)) {
    std::abort();
  }
  file.close();
  return path;
}

// A text as a registry file can hold it: the file is UTF-8, so a lone UTF-16
// surrogate (from a damaged UTF-16 file) becomes a replacement character, and a
// string value ends at its terminating zero, so zeros at its end cannot be kept.
inline QString Writable(const QString& text, bool string_value) {
  QString out = QString::fromUtf8(text.toUtf8());
  if (string_value) {
    while (out.endsWith(QChar(0))) out.chop(1);
  }
  return out;
}

template <typename Value>
bool SameValue(const Value& a, const Value& b) {
  if (a.type != b.type) return false;
  if (a.type == 1) return Writable(a.text, true) == Writable(b.text, true);
  return a == b;
}

// Prints registry sections, to show what differs when a check about them fails.
template <typename Keys>
void PrintKeys(const char* title, const Keys& keys) {
  fprintf(stderr, "%s:\n", title);
  for (const auto& key : keys) {
    fprintf(stderr, "  [%s%s]\n", key.remove ? "-" : "", qUtf8Printable(key.path));
    for (const auto& value : key.values) {
      fprintf(stderr, "    \"%s\" remove=%d type=%u text=\"%s\" dword=%d data=%s\n",
              qUtf8Printable(value.name), value.remove ? 1 : 0, value.value.type,
              qUtf8Printable(value.value.text), value.value.dword,
              value.value.data.toHex(',').constData());
    }
  }
}

// A failed property check: stops the run the way a sanitizer finding does.
inline void Check(bool condition, const char* what) {
  if (!condition) {
    fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
  }
}

}  // namespace twinbane::fuzz
