#pragma once

#include <QByteArray>
#include <QString>

#include "text/message_box.h"

namespace twinbane {

class TDupList;
struct THtmlColors;

// The list file: one list row per line of semicolon-separated, double-quoted
// fields, after a first line with the writer's version. ".twl" files keep dates as
// day counts with "." as decimal separator; ".csv" files as the locale's date and
// time text.

// Field n (0-based) of a line. A field runs up to the first semicolon outside
// double quotes; a field not closed by a semicolon loses its last character; a
// field beyond the last gives an empty text.
QString ListFieldOf(const QString& line, int n);

// Decodes one field: doubled quotes become one quote, other quotes go, blanks
// around are trimmed ("" gives an empty text, """" one quote).
QString Unquote(const QString& field);

// Like Unquote, but blanks between the quotes of a quoted field are kept: a file
// name may begin or end with a blank, and trimming it would name another file.
QString UnquoteCell(const QString& field);

// The first count fields of a line, each decoded with UnquoteCell (the same fields
// as ListFieldOf for n = 0 .. count - 1, in one pass).
QStringList SplitListLine(const QString& line, int count);

// A cell written as a field: quoted, inner quotes doubled, followed by ";".
QString QuoteField(const QString& text);

// True when the version (dot-separated numbers) sorts below the given one in the
// list reader's comparison: version + ".99999" compared byte by byte.
bool ListVersionBelow(const QString& version, const QString& than);

// The version line this build writes: its own four-part version.
QString ListFileVersion();

// Text of a list file, decoded as the reader decodes its lines: a file that begins
// with the byte-order mark keeps the bytes of names that are not UTF-8 (the mark
// goes); otherwise UTF-8 when the bytes are valid UTF-8, else Windows-1252 (a list
// written on a Windows machine).
QString DecodeListFileBytes(const QByteArray& bytes);

// The largest list file that is read: far more rows than a list holds in
// practice, and small enough that its rows fit in memory.
constexpr qint64 kMaxListFileBytes = qint64(1) << 30;

// Reads a whole list file into bytes. Only a regular file (a link is followed) of
// at most kMaxListFileBytes is read: a pipe would keep the reader waiting for a
// writer and a device such as /dev/zero would never end. False for anything else
// and on any error.
bool ReadListFileBytes(const QString& file_name, QByteArray* bytes);

// A date-and-time text as written by a ".csv" file or an old list file, read in
// the locale's formats (and a few common ones); false when none fits.
bool ParseDateTimeText(const QString& text, double* day_count);

// What the save dialog's filter makes of a chosen name.
enum class TSaveKind { kList, kHtml };
struct TSaveTarget {
  QString file_name;
  TSaveKind kind = TSaveKind::kList;
};
// filter_index: 1 list (*.twl), 2 CSV, 3 HTML, 4 all files.
TSaveTarget SaveTargetForFilter(const QString& file_name, int filter_index);

// The lower-cased extension of a file name with its dot ("" when it has none).
QString LowerFileExtension(const QString& file_name);

// Loading and saving of the list, with the autosave file. A successful user load
// or save and the show-list flag of a load reach the window through the list's
// host (TListHost::ListFileUsed, TListHost::ShowListPage).
class TListFile {
 public:
  explicit TListFile(TDupList& list);

  // "autosave list" (on by default).
  bool Autosave() const { return autosave_; }
  void SetAutosave(bool on) { autosave_ = on; }

  // Reads a list file into the list, replacing every row it held. Ok when the file
  // was read to its end (or to the 32000-row cut); a failure for a wrong extension
  // (text 255), a file that cannot be read or is damaged (text 184; the list stays
  // as it was); stopped after an abort (the list is emptied). A file is damaged
  // when its text ends inside double quotes (a cut-off last line) or when a row
  // that names a file has an empty name or a name holding a NUL character.
  TResult LoadListFile(const QString& file_name, bool autosave, bool show_list);

  // Writes the list atomically; a failure on an error (text 204), stopped after an
  // abort. Either way a file that existed before is left as it was.
  TResult SaveListFile(const QString& file_name, bool autosave);

  // "Autosave.twl" in the user's data folder.
  static QString AutosavePath();
  // At start-up: loads the autosave file when "autosave list" is on and the file
  // exists, then restores the selected and the top row. Ok when a list was read;
  // stopped when there was nothing to read.
  TResult LoadAutosave(int selected_row, int top_row);
  // At shutdown: saves the list when it holds a group, else deletes the file.
  TResult SaveAutosave();

 private:
  enum class TReadResult { kRead, kAborted, kDamaged };
  TReadResult ReadLines(const QString& file_name, const QByteArray& bytes);

  TDupList& list_;
  bool autosave_ = true;
};

// The save command after its dialog: the filter decides the name and whether the
// HTML page (busy text 193) or a list file is written; what the writer returned.
TResult SaveWithFilter(TListFile& file, TDupList& list, const QString& chosen_name,
                       int filter_index, const THtmlColors& colors);

}  // namespace twinbane
