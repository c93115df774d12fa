#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace twinbane {

// The tips file of a tips base name: "<base>.tip" in the first folder that has it,
// else "English.tip" likewise; empty when neither exists. A base name that is not a
// plain file name (holds "/" or is empty) is read as "English".
QString TipsFile(const QStringList& folders, const QString& base_name);

// The tips of a file: each line trimmed, empty lines left out (the file may be UTF-8 or
// Windows-1252). Nothing when the file cannot be read.
std::optional<QStringList> ReadTips(const QString& file);
// The same for the bytes of a tips file.
QStringList ParseTips(const QByteArray& bytes);

// The tip after / before `number` among `count` tips, wrapping at both ends (a number
// left over from a longer file wraps to 0 going forward). -1 when there is no tip.
int NextTipNumber(int number, int count);
int PreviousTipNumber(int number, int count);

// A tip as shown: every "<br>" is a paragraph break.
QString TipDisplayText(const QString& tip);

// A document shown in the text viewer (version history, licence, known bugs): the
// lines after its line "[English]" and after its line "[Russian]", each up to the
// other's line.
struct TDocumentPages {
  QString english;
  QString russian;
};

// Reads a document; nothing when it cannot be read or has neither section.
std::optional<TDocumentPages> ReadDocumentPages(const QString& file);
// The same for the bytes of a document.
std::optional<TDocumentPages> ParseDocumentPages(const QByteArray& bytes);

}  // namespace twinbane
