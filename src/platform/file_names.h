#pragma once

#include <QByteArray>
#include <QString>
#include <string>
#include <string_view>

namespace twinbane {

// File names are bytes: every byte except NUL and "/" may occur, and a name need not
// be valid UTF-8 (a Latin-1 backup, an old USB stick). This is the one mapping between
// those bytes and the QString the program works with, and it loses nothing:
//
//  - well-formed UTF-8 becomes the characters it encodes;
//  - every byte that is not part of a well-formed UTF-8 sequence (a stray
//    continuation byte, an overlong form, an encoded surrogate, a sequence cut
//    short, anything above U+10FFFF) becomes the lone surrogate U+DC00 + byte, that
//    is U+DC80..U+DCFF, and turns back into that very byte.
//
// So PathToBytes(PathFromBytes(b)) == b for every byte string b. Qt's own conversions
// (toUtf8, toLocal8Bit, QFile::encodeName, QUrl, QFileInfo, QDir) replace lone
// surrogates; a path must never go through them on its way to the system.

QString PathFromBytes(const char* data, qsizetype size);
QString PathFromBytes(const QByteArray& bytes);
QString PathFromBytes(std::string_view bytes);
QString PathFromBytes(const std::string& bytes);
QString PathFromBytes(const char* bytes);  // NUL-terminated

// The bytes of a path or of any text that may hold one. Escaped bytes become their
// byte again; an unpaired surrogate that no decoding produces (U+D800..U+DC7F,
// U+DD00..U+DFFF alone) becomes U+FFFD.
QByteArray PathToBytes(const QString& path);
std::string PathToStdString(const QString& path);

// The bytes to hand to a system call. A path that holds a NUL names no file (the
// system would read it only up to the NUL, which is another file), and neither does
// the empty path: both give the empty byte string, on which every call that takes a
// path fails with ENOENT, the normal "no such file" failure.
QByteArray NativePath(const QString& path);
bool IsUsablePath(const QString& path);

// True when the text holds bytes that are not UTF-8 (escaped as above).
bool HasEscapedBytes(const QString& text);

// The form of a path shown to the user: each escaped byte is written as "\x" and two
// upper-case hex digits ("caf\xE9.txt" for the Latin-1 name), so the text holds only
// well-formed characters and still tells the names apart. Never use it to act on a
// file.
QString DisplayPath(const QString& path);

}  // namespace twinbane
