#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace twinbane {

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF, no sequence cut short).
bool IsValidUtf8(const QByteArray& bytes);

// Windows-1252 to Unicode. The five bytes that code page leaves undefined (0x81,
// 0x8D, 0x8F, 0x90, 0x9D) become the C1 control characters of the same value, as
// the Windows conversion does.
QString DecodeWindows1252(const QByteArray& bytes);

// The text of a file written on this system or on a Windows machine: UTF-8 (a
// leading byte-order mark is dropped) when the bytes are valid UTF-8, otherwise
// Windows-1252.
QString DecodeUtf8OrWindows1252(const QByteArray& bytes);

// Splits a text into lines ending in CR LF or LF; a last line without a line end
// counts, an empty text has no lines.
QStringList SplitTextLines(const QString& text);

}  // namespace twinbane
