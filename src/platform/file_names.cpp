/*
 * Converts between the bytes of file names and QString without loss, by a decoder and an encoder
 * written to mirror each other. Decoding takes one well-formed UTF-8 sequence at a time and turns
 * a byte that fits none into a lone low surrogate; encoding turns it back. NativePath is the
 * encoder for system calls and refuses unusable paths, while DisplayPath spells the escaped bytes
 * out for reading.
 */
#include "platform/file_names.h"

#include <algorithm>
#include <cstring>

namespace twinbane {

namespace {

constexpr char16_t kEscapeBase = 0xDC00;
// Bytes below 0x80 always decode as themselves, so only 0x80..0xFF ever need an escape.
constexpr char16_t kFirstEscape = 0xDC80;
constexpr char16_t kLastEscape = 0xDCFF;

bool IsEscapedByte(char16_t unit) { return unit >= kFirstEscape && unit <= kLastEscape; }

// Length of the well-formed UTF-8 sequence at p (1..4), 0 when the byte there does
// not begin one. Fills the code point.
int SequenceAt(const unsigned char* p, qsizetype left, char32_t* code_point) {
  const unsigned char lead = p[0];
  int length;
  char32_t cp;
  if (lead < 0x80) {
    *code_point = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    cp = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    cp = lead & 0x07;
  } else {
    return 0;  // a continuation byte, C0/C1 (always overlong) or F5..FF
  }
  // A sequence cut off by the end of the data is refused before its missing bytes are read.
  if (left < length) return 0;
  for (int k = 1; k < length; ++k) {
    if ((p[k] & 0xC0) != 0x80) return 0;
    // Each further byte adds six bits: C3 A9 gives 3 << 6 | 0x29 = U+00E9.
    cp = (cp << 6) | (p[k] & 0x3F);
  }
  // Refusing encoded surrogates keeps the mapping reversible: ED B2 80 would otherwise become
  // U+DC80, which turns back into the single byte 80. Values below 0x800 are overlong forms.
  if (length == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) return 0;
  if (length == 4 && (cp < 0x10000 || cp > 0x10FFFF)) return 0;
  *code_point = cp;
  return length;
}

// The caller passes no surrogates; they would be written here as three bytes that SequenceAt
// refuses.
void AppendUtf8(QByteArray& out, char32_t cp) {
  if (cp < 0x80) {
    out.append(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.append(static_cast<char>(0xC0 | (cp >> 6)));
    out.append(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.append(static_cast<char>(0xE0 | (cp >> 12)));
    out.append(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.append(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.append(static_cast<char>(0xF0 | (cp >> 18)));
    out.append(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.append(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.append(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace

QString PathFromBytes(const char* data, qsizetype size) {
  QString out;
  out.reserve(static_cast<int>(size));
  const auto* p = reinterpret_cast<const unsigned char*>(data);
  qsizetype i = 0;
  while (i < size) {
    char32_t cp = 0;
    const int length = SequenceAt(p + i, size - i, &cp);
    if (length == 0) {
      out.append(QChar(static_cast<char16_t>(kEscapeBase + p[i])));
      // Only one byte is used up, so the bytes after it get their own chance: E2 82 41 becomes
      // U+DCE2, U+DC82 and "A".
      ++i;
      continue;
    }
    if (cp >= 0x10000) {
      out.append(QChar(QChar::highSurrogate(cp)));
      out.append(QChar(QChar::lowSurrogate(cp)));
    } else {
      out.append(QChar(static_cast<char16_t>(cp)));
    }
    i += length;
  }
  return out;
}

QString PathFromBytes(const QByteArray& bytes) {
  return PathFromBytes(bytes.constData(), bytes.size());
}

QString PathFromBytes(std::string_view bytes) {
  return PathFromBytes(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QString PathFromBytes(const std::string& bytes) { return PathFromBytes(std::string_view(bytes)); }

QString PathFromBytes(const char* bytes) {
  // A null pointer gives a null string, which lets an unset environment variable pass through.
  return bytes ? PathFromBytes(bytes, static_cast<qsizetype>(std::strlen(bytes))) : QString();
}

QByteArray PathToBytes(const QString& path) {
  // Text without any surrogate (nearly every name, and every line of a list file
  // without such names) is plain UTF-16, which Qt's own encoder turns into exactly
  // the bytes below, only faster.
  const QChar* begin = path.constData();
  const QChar* end = begin + path.size();
  // Both lone and paired surrogates send the text to the slow loop, since telling them apart needs
  // the neighbouring unit.
  if (std::none_of(begin, end, [](QChar c) { return c.isSurrogate(); })) return path.toUtf8();
  QByteArray out;
  out.reserve(path.size());
  const int size = path.size();
  const QChar* units = path.constData();
  for (int i = 0; i < size; ++i) {
    const char16_t unit = units[i].unicode();
    if (unit < 0x80) {
      out.append(static_cast<char>(unit));
    } else if (IsEscapedByte(unit)) {
      // U+DCE9 gives back the byte E9.
      out.append(static_cast<char>(unit - kEscapeBase));
    } else if (QChar::isHighSurrogate(unit) && i + 1 < size && units[i + 1].isLowSurrogate()) {
      // The low half is consumed together with its high half, so it is never mistaken for an
      // escaped byte: D83D DC80 is the one character U+1F480, although DC80 alone stands for the
      // byte 80.
      AppendUtf8(out, QChar::surrogateToUcs4(unit, units[i + 1].unicode()));
      ++i;
    } else if (QChar::isSurrogate(unit)) {
      AppendUtf8(out, 0xFFFD);
    } else {
      AppendUtf8(out, unit);
    }
  }
  return out;
}

std::string PathToStdString(const QString& path) {
  const QByteArray bytes = PathToBytes(path);
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// Unlike "/" or odd bytes, a NUL cannot be passed on in a C string.
bool IsUsablePath(const QString& path) { return !path.isEmpty() && !path.contains(QChar(u'\0')); }

QByteArray NativePath(const QString& path) {
  // An unusable path becomes empty bytes rather than a shortened name.
  if (!IsUsablePath(path)) return QByteArray();
  return PathToBytes(path);
}

bool HasEscapedBytes(const QString& text) {
  for (const QChar c : text) {
    if (IsEscapedByte(c.unicode())) return true;
  }
  return false;
}

QString DisplayPath(const QString& path) {
  QString out;
  out.reserve(path.size());
  const int size = path.size();
  for (int i = 0; i < size; ++i) {
    const char16_t unit = path[i].unicode();
    if (IsEscapedByte(unit)) {
      out += QLatin1String("\\x");
      // An escaped byte is at least 0x80, so the number always has two digits and needs no
      // padding.
      out += QString::number(unit - kEscapeBase, 16).toUpper();
    } else if (QChar::isHighSurrogate(unit) && i + 1 < size && path[i + 1].isLowSurrogate()) {
      out += path[i];
      // Both halves of a pair are copied in one round; the low half must not reach the escape
      // test.
      out += path[++i];
    } else if (QChar::isSurrogate(unit)) {
      // Cannot come from a file name; shown as the replacement character.
      out += QChar(QChar::ReplacementCharacter);
    } else {
      out += path[i];
    }
  }
  return out;
}

}  // namespace twinbane
