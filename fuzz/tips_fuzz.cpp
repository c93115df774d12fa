// Fuzzes the reading of tips files: the bytes of a text written here or on a Windows
// machine decoded to text and split into lines, one tip per line.

#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "platform/text_decoding.h"
#include "settings/tips.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace twinbane;
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
  const QString text = DecodeUtf8OrWindows1252(bytes);
  if (IsValidUtf8(bytes)) {
    const QByteArray body = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
    fuzz::Check(text.toUtf8() == body, "UTF-8 text decodes without loss");
  } else {
    fuzz::Check(text.size() == bytes.size(), "Windows-1252 gives one character per byte");
  }
  const QStringList lines = SplitTextLines(text);
  for (const QString& line : lines) {
    fuzz::Check(!line.contains(QLatin1Char('\n')), "a line holds no line end");
  }
  for (const QString& tip : ParseTips(bytes)) {
    fuzz::Check(!tip.isEmpty() && tip == tip.trimmed(), "a tip is trimmed and not empty");
  }
  // The documents of the text viewer are read the same way.
  if (const auto pages = ParseDocumentPages(bytes)) {
    fuzz::Check(!pages->english.contains(QLatin1String("\n[Russian]\n")),
                "a section ends where the other begins");
  }
  return 0;
}
