/*
 * Turns bytes of uncertain encoding into text and cuts text into lines. Decoding first checks
 * strictly for UTF-8 and falls back to Windows-1252, which accepts every byte, so it never fails.
 */
#include "platform/text_decoding.h"

#include <QTextCodec>
#include <cstdint>

namespace twinbane {

namespace {
constexpr int kUtf8Mib = 106;
}  // namespace

bool IsValidUtf8(const QByteArray& bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
  const auto* end = p + bytes.size();
  while (p < end) {
    const unsigned char c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    int length;
    // The smallest code point that needs this length; a lower result is an overlong form. C0 80
    // decodes to 0, below 0x80, and is refused, while C3 A9 gives (3 << 6) | 0x29 = 0xE9 and
    // passes.
    uint32_t min;
    uint32_t code;
    if ((c & 0xE0) == 0xC0) {
      length = 2;
      min = 0x80;
      code = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      length = 3;
      min = 0x800;
      code = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      length = 4;
      min = 0x10000;
      code = c & 0x07;
    } else {
      return false;
    }
    // Must come before the loop, which reads the continuation bytes without checking the end.
    if (end - p < length) return false;
    for (int i = 1; i < length; ++i) {
      if ((p[i] & 0xC0) != 0x80) return false;
      code = (code << 6) | (p[i] & 0x3F);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    p += length;
  }
  return true;
}

QString DecodeWindows1252(const QByteArray& bytes) {
  // Only 0x80 to 0x9F need the table; every other byte equals its Unicode value.
  static constexpr char16_t kHigh[32] = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
  };
  QString out(bytes.size(), Qt::Uninitialized);
  QChar* dst = out.data();
  for (const char byte : bytes) {
    const auto c = static_cast<unsigned char>(byte);
    *dst++ = (c >= 0x80 && c < 0xA0) ? QChar(kHigh[c - 0x80]) : QChar(c);
  }
  return out;
}

QString DecodeUtf8OrWindows1252(const QByteArray& bytes) {
  if (IsValidUtf8(bytes)) {
    // Only the one byte-order mark in front goes. QString::fromUtf8 would drop another
    // U+FEFF right after it, which is text, not a mark.
    const bool bom = bytes.startsWith("\xEF\xBB\xBF");
    // IgnoreHeader stops the codec from dropping a mark itself, so the offset of 3 below is the
    // only removal.
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    return QTextCodec::codecForMib(kUtf8Mib)->toUnicode(bytes.constData() + (bom ? 3 : 0),
                                                        bytes.size() - (bom ? 3 : 0), &state);
  }
  return DecodeWindows1252(bytes);
}

// For "a\r\nb" the first pass finds the line feed at 2, steps back over the carriage return and
// takes "a"; the next starts at 3 and takes "b". Text ending in a line feed adds no empty last
// line.
QStringList SplitTextLines(const QString& text) {
  QStringList lines;
  int start = 0;
  while (start < text.size()) {
    int end = text.indexOf(QLatin1Char('\n'), start);
    const int next = end < 0 ? text.size() : end + 1;
    if (end < 0) end = text.size();
    int stop = end;
    if (stop > start && text[stop - 1] == QLatin1Char('\r')) --stop;
    lines.append(text.mid(start, stop - start));
    start = next;
  }
  return lines;
}

}  // namespace twinbane
