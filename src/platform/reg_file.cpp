/*
 * Converts registry text to a list of keys with typed values and back. ParseRegFile decodes the
 * bytes, joins continued hex lines and hands each value line to ParseValueLine, which reads the
 * name and leaves the data to ParseValueData. The header line decides how the bytes of hex(1)
 * texts are decoded, so it has to be seen before the values. FormatRegFile goes the other way,
 * with EscapeQuoted and HexList producing what ReadQuoted and ParseHexList take in.
 */
#include "platform/reg_file.h"

#include <QTextCodec>

namespace twinbane {

TRegValue TRegValue::Text(const QString& text) {
  TRegValue v;
  v.type = reg::kSz;
  v.text = text;
  return v;
}

TRegValue TRegValue::Dword(int32_t value) {
  TRegValue v;
  v.type = reg::kDword;
  v.dword = value;
  return v;
}

TRegValue TRegValue::Binary(const QByteArray& bytes) {
  TRegValue v;
  v.type = reg::kBinary;
  v.data = bytes;
  return v;
}

// Only the field that belongs to the type is compared; whatever the other fields hold makes no
// difference. Texts compare case-sensitively, unlike key paths.
bool TRegValue::operator==(const TRegValue& other) const {
  if (type != other.type) return false;
  if (type == reg::kSz) return text == other.text;
  if (type == reg::kDword) return dword == other.dword;
  return data == other.data;
}

QStringList SplitKeyPath(const QString& path) {
  return path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

// Comparing part by part keeps "A\Software" from counting as below "A\Soft". An empty base has no
// parts, so every path lies at or below it.
bool KeyPathIsAtOrBelow(const QString& path, const QString& base) {
  const QStringList p = SplitKeyPath(path);
  const QStringList b = SplitKeyPath(base);
  if (p.size() < b.size()) return false;
  for (int i = 0; i < b.size(); ++i) {
    if (p[i].compare(b[i], Qt::CaseInsensitive) != 0) return false;
  }
  return true;
}

namespace {

QString DecodeText(const QByteArray& bytes, bool* unicode_bom) {
  *unicode_bom = false;
  if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
    *unicode_bom = true;
    QTextCodec* codec =
        QTextCodec::codecForName(bytes.startsWith("\xFF\xFE") ? "UTF-16LE" : "UTF-16BE");
    return codec->toUnicode(bytes.mid(2));
  }
  QByteArray body = bytes;
  if (body.startsWith("\xEF\xBB\xBF")) body.remove(0, 3);
  QTextCodec* utf8 = QTextCodec::codecForName("UTF-8");
  // One invalid sequence makes the whole text be read again as Windows-1252, not just the bad
  // bytes. A lone byte E9 between ASCII letters, for example, is not UTF-8 and comes out as "é".
  QTextCodec::ConverterState state;
  const QString text = utf8->toUnicode(body.constData(), body.size(), &state);
  if (state.invalidChars == 0) return text;
  return QTextCodec::codecForName("Windows-1252")->toUnicode(body);
}

// Bytes of hex(1)/hex(2) text: UTF-16LE in version 5 files, 8-bit in REGEDIT4.
QString TextFromBytes(const QByteArray& data, bool unicode_format) {
  // UTF-16 is decoded before the terminators are cut, because a zero byte may be half of a
  // character: 41 00 00 00 becomes "A" plus a NUL, and then "A". Cutting zero bytes first would
  // leave the single byte 41.
  if (unicode_format) {
    QString s = QTextCodec::codecForName("UTF-16LE")->toUnicode(data);
    while (s.endsWith(QChar(0))) s.chop(1);
    return s;
  }
  QByteArray d = data;
  while (d.endsWith('\0')) d.chop(1);
  bool bom;
  return DecodeText(d, &bom);
}

bool ParseHexByte(const QString& s, char* out) {
  bool ok = false;
  const uint v = s.trimmed().toUInt(&ok, 16);
  if (!ok || v > 0xFF || s.trimmed().isEmpty()) return false;
  *out = static_cast<char>(v);
  return true;
}

// An empty list is valid and gives no bytes. An empty part is accepted only at the very end:
// "01,02," gives two bytes, while "01,,02" fails.
bool ParseHexList(const QString& list, QByteArray* out) {
  out->clear();
  const QString t = list.trimmed();
  if (t.isEmpty()) return true;
  const QStringList parts = t.split(QLatin1Char(','));
  for (int i = 0; i < parts.size(); ++i) {
    // A list may end with a comma before its last continuation was joined.
    if (i == parts.size() - 1 && parts[i].trimmed().isEmpty()) break;
    char c;
    if (!ParseHexByte(parts[i], &c)) return false;
    out->append(c);
  }
  return true;
}

// Reads a quoted string starting at pos (at the opening quote). Returns the index
// after the closing quote, or -1.
int ReadQuoted(const QString& line, int pos, QString* out) {
  out->clear();
  if (pos >= line.size() || line[pos] != QLatin1Char('"')) return -1;
  for (int i = pos + 1; i < line.size(); ++i) {
    const QChar c = line[i];
    if (c == QLatin1Char('\\') && i + 1 < line.size()) {
      // The character after a backslash is taken literally, whatever it is, so an escaped quote
      // does not end the string.
      out->append(line[++i]);
    } else if (c == QLatin1Char('"')) {
      return i + 1;
    } else {
      out->append(c);
    }
  }
  return -1;
}

bool ParseValueData(const QString& data_text, bool unicode_format, TRegFileValue* value) {
  const QString d = data_text.trimmed();
  if (d == QLatin1String("-")) {
    value->remove = true;
    return true;
  }
  if (d.startsWith(QLatin1Char('"'))) {
    QString text;
    const int end = ReadQuoted(d, 0, &text);
    // Anything but blanks after the closing quote makes the line unreadable.
    if (end < 0 || !d.mid(end).trimmed().isEmpty()) return false;
    value->value = TRegValue::Text(text);
    return true;
  }
  if (d.startsWith(QLatin1String("dword:"), Qt::CaseInsensitive)) {
    const QString digits = d.mid(6).trimmed();
    bool ok = false;
    // Read as unsigned so that the upper half of the range is accepted: "dword:ffffffff" is stored
    // as -1.
    const uint v = digits.toUInt(&ok, 16);
    if (!ok || digits.isEmpty() || digits.size() > 8) return false;
    value->value = TRegValue::Dword(static_cast<int32_t>(v));
    return true;
  }
  uint32_t type = reg::kBinary;
  QString rest;
  if (d.startsWith(QLatin1String("hex:"), Qt::CaseInsensitive)) {
    rest = d.mid(4);
  } else if (d.startsWith(QLatin1String("hex("), Qt::CaseInsensitive)) {
    const int close = d.indexOf(QLatin1String("):"));
    if (close < 0) return false;
    bool ok = false;
    // The number in parentheses is hexadecimal, so "hex(b):" is type 11, kQword. For that text
    // close is 5, one digit is read from position 4, and the list starts at position 7.
    type = d.mid(4, close - 4).toUInt(&ok, 16);
    if (!ok) return false;
    rest = d.mid(close + 2);
  } else {
    return false;
  }
  QByteArray bytes;
  if (!ParseHexList(rest, &bytes)) return false;
  // Types 1 and 4 written as hex are turned into the text and number forms, so they compare equal
  // to the same values written as a quoted string or dword.
  if (type == reg::kSz) {
    value->value = TRegValue::Text(TextFromBytes(bytes, unicode_format));
  } else if (type == reg::kDword) {
    if (bytes.size() != 4) return false;
    const auto* u = reinterpret_cast<const unsigned char*>(bytes.constData());
    // The lowest byte comes first: 10,00,00,00 gives 16. The bytes are widened to unsigned before
    // shifting so that the top one cannot overflow a signed int.
    value->value = TRegValue::Dword(static_cast<int32_t>(
        uint32_t(u[0]) | uint32_t(u[1]) << 8 | uint32_t(u[2]) << 16 | uint32_t(u[3]) << 24));
  } else {
    value->value.type = type;
    value->value.data = bytes;
  }
  return true;
}

bool ParseValueLine(const QString& line, bool unicode_format, TRegFileValue* value) {
  int pos = 0;
  if (line.startsWith(QLatin1Char('@'))) {
    value->name.clear();
    pos = 1;
  } else {
    pos = ReadQuoted(line, 0, &value->name);
    if (pos < 0) return false;
  }
  while (pos < line.size() && line[pos].isSpace()) ++pos;
  if (pos >= line.size() || line[pos] != QLatin1Char('=')) return false;
  return ParseValueData(line.mid(pos + 1), unicode_format, value);
}

// Backslashes and quotes each get a backslash in front, which ReadQuoted removes again: C:\a is
// written as "C:\\a".
QString EscapeQuoted(const QString& s) {
  QString out;
  out.reserve(s.size() + 2);
  out += QLatin1Char('"');
  for (QChar c : s) {
    if (c == QLatin1Char('\\') || c == QLatin1Char('"')) out += QLatin1Char('\\');
    out += c;
  }
  out += QLatin1Char('"');
  return out;
}

// ParseRegFile splits at line feeds before it looks at quotes, so a text holding one could not be
// read back from its quoted form.
bool HasControlCharacters(const QString& s) {
  for (QChar c : s) {
    if (c.unicode() < 0x20 || c.unicode() == 0x7F) return true;
  }
  return false;
}

// hex lists wrapped like the registry editor does: at most about 80 columns.
QString HexList(const QString& prefix, const QByteArray& bytes) {
  QString out = prefix;
  int column = prefix.size();
  for (int i = 0; i < bytes.size(); ++i) {
    out += QStringLiteral("%1").arg(static_cast<unsigned char>(bytes[i]), 2, 16, QLatin1Char('0'));
    column += 2;
    if (i + 1 < bytes.size()) {
      out += QLatin1Char(',');
      ++column;
      // A break comes only after a comma with another byte to follow, so the last line has no
      // trailing backslash. A continued line starts at column 2 and grows by 3 for each byte, so
      // it breaks after 25 bytes, at column 77.
      if (column > 75) {
        out += QStringLiteral("\\\r\n  ");
        column = 2;
      }
    }
  }
  return out;
}

}  // namespace

TRegFileContent ParseRegFile(const QByteArray& bytes) {
  TRegFileContent content;
  bool bom = false;
  const QString text = DecodeText(bytes, &bom);
  QStringList raw_lines = text.split(QLatin1Char('\n'));
  for (QString& l : raw_lines) {
    if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
  }
  bool seen_header = false;
  TRegFileKey* current = nullptr;
  for (int i = 0; i < raw_lines.size(); ++i) {
    QString line = raw_lines[i];
    // Continuation: a value line ending in a backslash goes on in the next line.
    if (!line.trimmed().startsWith(QLatin1Char('[')) &&
        !line.trimmed().startsWith(QLatin1Char(';'))) {
      while (line.trimmed().endsWith(QLatin1Char('\\')) && i + 1 < raw_lines.size() &&
             !line.trimmed().endsWith(QLatin1String("\\\"")) &&
             line.contains(QLatin1String("hex"), Qt::CaseInsensitive)) {
        // The backslash and the next line's indentation both go, so "hex:01,\" followed by "  02"
        // becomes "hex:01,02". Advancing i here keeps the outer loop from reading the joined line
        // a second time.
        QString t = line.trimmed();
        t.chop(1);
        line = t + raw_lines[++i].trimmed();
      }
    }
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';'))) continue;
    // Only the first line that is neither blank nor a comment can be the header. If it is
    // something else, it falls through and is read as a key or value line, and has_header stays
    // false.
    if (!seen_header) {
      seen_header = true;
      if (trimmed == QLatin1String("REGEDIT4")) {
        content.has_header = true;
        continue;
      }
      if (trimmed == QLatin1String("Windows Registry Editor Version 5.00")) {
        content.has_header = true;
        content.unicode_format = true;
        continue;
      }
    }
    if (trimmed.startsWith(QLatin1Char('['))) {
      if (!trimmed.endsWith(QLatin1Char(']')) || trimmed.size() < 3) {
        content.damaged_lines.append(line);
        // Without a current key, the value lines that follow are listed as damaged too, instead of
        // being added to the key before.
        current = nullptr;
        continue;
      }
      TRegFileKey key;
      QString path = trimmed.mid(1, trimmed.size() - 2);
      if (path.startsWith(QLatin1Char('-'))) {
        key.remove = true;
        path.remove(0, 1);
      }
      // Splitting and joining drops leading, trailing and doubled backslashes. The path may end up
      // empty, as for "[-]", which the next check rejects.
      key.path = SplitKeyPath(path).join(QLatin1Char('\\'));
      // A key whose path begins with "-" (written "[\-x]") has no form in the file:
      // written back it would read as the removal of "x". Only a damaged file holds one.
      if (key.path.isEmpty() || (!key.remove && key.path.startsWith(QLatin1Char('-')))) {
        content.damaged_lines.append(line);
        current = nullptr;
        continue;
      }
      content.keys.push_back(key);
      // The pointer is good only until the next push_back, which may move the keys; it is set
      // again right after each one.
      current = &content.keys.back();
      continue;
    }
    TRegFileValue value;
    if (!current || current->remove || !ParseValueLine(trimmed, content.unicode_format, &value)) {
      content.damaged_lines.append(line);
      continue;
    }
    current->values.push_back(value);
  }
  return content;
}

QByteArray FormatRegFile(const std::vector<TRegFileKey>& keys) {
  QString out = QStringLiteral("REGEDIT4\r\n");
  for (const TRegFileKey& key : keys) {
    out += QStringLiteral("\r\n[");
    if (key.remove) out += QLatin1Char('-');
    out += key.path + QStringLiteral("]\r\n");
    // A removed key is just its header line; values it may hold are not written, and ParseRegFile
    // would list them as damaged.
    if (key.remove) continue;
    for (const TRegFileValue& v : key.values) {
      const QString name = v.name.isEmpty() ? QStringLiteral("@") : EscapeQuoted(v.name);
      QString line = name + QLatin1Char('=');
      if (v.remove) {
        line += QLatin1Char('-');
      } else if (v.value.type == reg::kSz) {
        if (HasControlCharacters(v.value.text)) {
          // HexList returns its prefix along with the bytes, so the result replaces line. The
          // prefix includes the name because its length counts towards the wrapping.
          line = HexList(line + QStringLiteral("hex(1):"), v.value.text.toUtf8() + '\0');
        } else {
          line += EscapeQuoted(v.value.text);
        }
      } else if (v.value.type == reg::kDword) {
        // The cast to unsigned with eight padded digits writes -1 as ffffffff and 16 as 00000010,
        // which ParseValueData turns back into the same numbers.
        line += QStringLiteral("dword:%1")
                    .arg(static_cast<uint32_t>(v.value.dword), 8, 16, QLatin1Char('0'));
      } else if (v.value.type == reg::kBinary) {
        line = HexList(line + QStringLiteral("hex:"), v.value.data);
      } else {
        line = HexList(line + QStringLiteral("hex(%1):").arg(v.value.type, 0, 16), v.value.data);
      }
      out += line + QStringLiteral("\r\n");
    }
  }
  out += QStringLiteral("\r\n");
  return out.toUtf8();
}

}  // namespace twinbane
