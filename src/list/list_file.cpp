#include "list/list_file.h"

#include "list/file_checks.h"

#include <QLocale>
#include <algorithm>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include "i18n/string_table.h"
#include "i18n/text_ids.h"
#include "list/dup_list.h"
#include "list/html_export.h"
#include "list/list_cells.h"
#include "list/row_loop.h"
#include "platform/atomic_file.h"
#include "platform/dirs.h"
#include "platform/file_names.h"
#include "platform/file_ops.h"
#include "platform/text_decoding.h"
#include "text/message_box.h"
#include "text/number_texts.h"

namespace twinbane {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
constexpr QChar kQuote = QLatin1Char('"');
constexpr QChar kEscape = QChar(27);
constexpr int kRowLimit = 32000;

bool IsBlank(QChar c) { return c.unicode() <= 0x20; }

// Trims blanks and control characters (everything up to the space) at both ends.
QString TrimBlanks(const QString& text) {
  int begin = 0;
  int end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  if (begin == 0 && end == text.size()) return text;
  return text.mid(begin, end - begin);
}

// The shared part of Unquote: pairs of quotes become one quote, lone quotes go.
QString DecodeQuotes(const QString& trimmed) {
  bool quotes_only = true;
  for (QChar c : trimmed) {
    if (c != kQuote) {
      quotes_only = false;
      break;
    }
  }
  QString result;
  result.reserve(trimmed.size());
  for (int i = 0; i < trimmed.size(); ++i) {
    const QChar c = trimmed[i];
    if (c == kQuote) {
      if (i + 1 < trimmed.size() && trimmed[i + 1] == kQuote) {
        result += kEscape;
        ++i;
      }
      continue;
    }
    result += c;
  }
  result.replace(kEscape, kQuote);
  if (quotes_only) {
    const int first = result.indexOf(kQuote);
    if (first >= 0) result.remove(first, 1);
  }
  return result;
}

QStringList DateTimeFormats() {
  const QLocale locale;
  QString long_time = locale.timeFormat(QLocale::LongFormat);
  long_time.remove(QLatin1Char('t'));
  long_time = long_time.trimmed();
  const QString short_date = locale.dateFormat(QLocale::ShortFormat);
  QStringList formats{short_date + QLatin1Char(' ') + long_time,
                      short_date + QLatin1Char(' ') + locale.timeFormat(QLocale::ShortFormat),
                      short_date};
  // Lists written on other machines: the usual European, US and ISO forms.
  formats << QStringLiteral("d.M.yyyy H:mm:ss") << QStringLiteral("d.M.yyyy H:mm")
          << QStringLiteral("d.M.yyyy") << QStringLiteral("M/d/yyyy h:mm:ss AP")
          << QStringLiteral("M/d/yyyy h:mm AP") << QStringLiteral("M/d/yyyy H:mm:ss")
          << QStringLiteral("M/d/yyyy") << QStringLiteral("yyyy-MM-dd H:mm:ss")
          << QStringLiteral("yyyy-MM-ddTHH:mm:ss") << QStringLiteral("yyyy-MM-dd");
  return formats;
}

QString FormatDateField(const QString& cell, bool csv) {
  if (csv) {
    double day_count = 0;
    if (!ParseFloatCell(cell, &day_count)) return QString();
    return DateTimeDisplayText(DayCountToDateTime(day_count));
  }
  const QString separator = QLocale().decimalPoint();
  if (separator == QLatin1String(".")) return cell;
  QString text = cell;
  return text.replace(separator, QStringLiteral("."));
}

QString ReadDateField(const QString& field, bool csv) {
  if (!csv) {
    const QString separator = QLocale().decimalPoint();
    if (separator == QLatin1String(".")) return field;
    QString text = field;
    return text.replace(QStringLiteral("."), separator);
  }
  double day_count = 0;
  if (!ParseDateTimeText(field, &day_count)) return QString();
  return FormatFloatCell(day_count);
}

// Splits a full path of an old list into folder (with its separator) and name. A
// path without "/" came from Windows and is split at its last backslash.
void SplitFullPath(const QString& path, QString* folder, QString* name) {
  int cut = path.lastIndexOf(QLatin1Char('/'));
  if (cut < 0) cut = path.lastIndexOf(QLatin1Char('\\'));
  *folder = path.left(cut + 1);
  *name = path.mid(cut + 1);
}

// One row's line in the file: bytes [begin, end) without the line end; next is
// where the following line starts.
struct TLineSpan {
  int begin = 0;
  int end = 0;
  int next = 0;
};

// Splits the file's bytes into the lines of its rows. A line feed inside double
// quotes is part of a name (the writer quotes every cell and doubles the quotes
// inside, so every quote switches between inside and outside) and does not end
// the row. The carriage return of a CR LF line end goes. False when the text ends
// inside quotes: the last line was cut off. Quotes and line ends are the same
// bytes in UTF-8 and Windows-1252, so this works before decoding.
bool SplitRowLines(const QByteArray& bytes, int start, std::vector<TLineSpan>* lines) {
  const char* data = bytes.constData();
  const int size = bytes.size();
  bool inside = false;
  int begin = start;
  for (int i = start; i < size; ++i) {
    const char c = data[i];
    if (c == '"') {
      inside = !inside;
    } else if (c == '\n' && !inside) {
      const int end = i > begin && data[i - 1] == '\r' ? i - 1 : i;
      lines->push_back({begin, end, i + 1});
      begin = i + 1;
    }
  }
  if (begin < size) {
    const int end = data[size - 1] == '\r' && !inside ? size - 1 : size;
    lines->push_back({begin, end, size});
  }
  return !inside;
}

// A list with a name that is not UTF-8 is written as UTF-8 with that name's own bytes
// in it, and begins with a byte-order mark. The mark tells the reader to keep every
// byte that is not UTF-8 as the byte it was (file_names.h) instead of reading the
// whole file as Windows-1252, which is right only for files from other programs.
constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";

// How the bytes of a list's lines become text.
enum class TLineCoding {
  kOwnNames,     // begins with the byte-order mark: names keep bytes that are not UTF-8
  kUtf8,         // the whole file is valid UTF-8
  kWindows1252,  // a list written on a Windows machine
};

TLineCoding ListFileCoding(const QByteArray& bytes) {
  if (bytes.startsWith(kUtf8Mark)) return TLineCoding::kOwnNames;
  return IsValidUtf8(bytes) ? TLineCoding::kUtf8 : TLineCoding::kWindows1252;
}

QString DecodeRowLine(const QByteArray& bytes, TLineSpan span, TLineCoding coding) {
  const char* data = bytes.constData() + span.begin;
  const int length = span.end - span.begin;
  switch (coding) {
    case TLineCoding::kOwnNames:
      return PathFromBytes(data, length);
    case TLineCoding::kUtf8:
      return QString::fromUtf8(data, length);
    case TLineCoding::kWindows1252:
      break;
  }
  return DecodeWindows1252(QByteArray::fromRawData(data, length));
}

// The cells of columns 0..8 that a data line gives in a layout (0 current, 1 from
// 0.7.3, 2 before 0.7.3; a line of layout 2 already has its empty check field).
QStringList RowCells(const QString& line, int layout, bool csv) {
  QStringList fields = SplitListLine(line, 9);
  if (layout == 0) {
    fields[kColDate] = ReadDateField(fields[kColDate], csv);
    return fields;
  }
  QStringList cells;
  cells.reserve(kListColCount);
  for (int col = 0; col < kListColCount; ++col) cells << QString();
  cells[kColCheck] = fields[0];
  if (fields[1] == kGroupHeaderText) {
    cells[kColFolder] = fields[1];
  } else if (!fields[1].isEmpty()) {
    SplitFullPath(fields[1], &cells[kColFolder], &cells[kColName]);
  }
  for (int i = 2; i <= 7; ++i) {
    QString value = fields[i];
    if (i == 4 && !value.isEmpty()) {
      double day_count = 0;
      value = ParseDateTimeText(value, &day_count) ? FormatFloatCell(day_count) : QString();
    }
    cells[i + 1] = value;
  }
  return cells;
}

// True for a row that would name a file (it is neither empty nor a group header)
// but cannot: its name is empty, its folder or name holds a NUL, which would cut
// the path short, or its folder is not absolute ("sub/", "./x/", "../x/", none at
// all), which would name a file below whatever folder the program runs in. Each
// would act on another file than the one the row shows.
bool NamesNoFile(const QStringList& cells) {
  const QString& folder = cells[kColFolder];
  const QString& name = cells[kColName];
  if (folder.isEmpty() && name.isEmpty()) return false;
  if (name.isEmpty() && folder == kGroupHeaderText) return false;
  return name.isEmpty() || !folder.startsWith(QLatin1Char('/')) || folder.contains(QChar(0)) ||
         name.contains(QChar(0));
}

}  // namespace

QString ListFieldOf(const QString& line, int n) {
  const QString text = TrimBlanks(line);
  bool inside = false;
  int field = 0;
  int start = 0;
  for (int i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == kQuote) {
      inside = !inside;
    } else if (c == QLatin1Char(';') && !inside) {
      if (field == n) return text.mid(start, i - start);
      ++field;
      start = i + 1;
    }
  }
  if (field == n && start < text.size()) return text.mid(start, text.size() - start - 1);
  return QString();
}

QString Unquote(const QString& field) { return TrimBlanks(DecodeQuotes(TrimBlanks(field))); }

QString UnquoteCell(const QString& field) {
  const QString trimmed = TrimBlanks(field);
  const QString decoded = DecodeQuotes(trimmed);
  const bool quoted = trimmed.size() >= 2 && trimmed.startsWith(kQuote) && trimmed.endsWith(kQuote);
  return quoted ? decoded : TrimBlanks(decoded);
}

QStringList SplitListLine(const QString& line, int count) {
  QStringList fields;
  fields.reserve(count);
  const QString text = TrimBlanks(line);
  bool inside = false;
  int start = 0;
  for (int i = 0; i < text.size() && fields.size() < count; ++i) {
    const QChar c = text[i];
    if (c == kQuote) {
      inside = !inside;
    } else if (c == QLatin1Char(';') && !inside) {
      fields << UnquoteCell(text.mid(start, i - start));
      start = i + 1;
    }
  }
  if (fields.size() < count && start < text.size()) {
    fields << UnquoteCell(text.mid(start, text.size() - start - 1));
  }
  while (fields.size() < count) fields << QString();
  return fields;
}

QString QuoteField(const QString& text) {
  QString field = text;
  field.replace(kQuote, QStringLiteral("\"\""));
  return kQuote + field + QStringLiteral("\";");
}

bool ListVersionBelow(const QString& version, const QString& than) {
  const QByteArray a = (version + QStringLiteral(".99999")).toLatin1();
  const QByteArray b = than.toLatin1();
  return a < b;  // byte by byte; a prefix sorts first
}

QString ListFileVersion() { return QStringLiteral(TWINBANE_VERSION); }

QString DecodeListFileBytes(const QByteArray& bytes) {
  const TLineCoding coding = ListFileCoding(bytes);
  const int start = coding == TLineCoding::kOwnNames ? 3 : 0;
  return DecodeRowLine(
      bytes, {start, static_cast<int>(bytes.size()), static_cast<int>(bytes.size())}, coding);
}

bool ReadListFileBytes(const QString& file_name, QByteArray* bytes) {
  bytes->clear();
  const QByteArray native = NativePath(file_name);
  if (native.isEmpty() || native.contains('\0')) return false;
  // Opened without waiting: opening a pipe for reading would wait for a writer.
  // What the name leads to is checked on the open file, so it cannot change
  // between the check and the read.
  const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxListFileBytes;
  if (ok) {
    bytes->reserve(static_cast<int>(st.st_size) + 1);
    // The file may grow while it is read: the limit holds for what is read.
    constexpr int kChunk = 1 << 20;
    for (;;) {
      const int old_size = bytes->size();
      const int want = static_cast<int>(std::min<qint64>(kChunk, kMaxListFileBytes + 1 - old_size));
      bytes->resize(old_size + want);
      const ssize_t n = ::read(fd, bytes->data() + old_size, static_cast<size_t>(want));
      if (n < 0 && errno == EINTR) {
        bytes->resize(old_size);
        continue;
      }
      bytes->resize(old_size + std::max<int>(static_cast<int>(n), 0));
      if (n < 0 || bytes->size() > kMaxListFileBytes) {
        ok = false;
        break;
      }
      if (n == 0) break;
    }
  }
  ::close(fd);
  if (!ok) bytes->clear();
  return ok;
}

bool ParseDateTimeText(const QString& text, double* day_count) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return false;
  static thread_local QString cached_locale;
  static thread_local QStringList formats;
  const QLocale locale;
  if (formats.isEmpty() || cached_locale != locale.name()) {
    formats = DateTimeFormats();
    cached_locale = locale.name();
  }
  for (const QString& format : formats) {
    QDateTime when = locale.toDateTime(trimmed, format);
    if (!when.isValid()) when = QLocale::c().toDateTime(trimmed, format);
    if (!when.isValid()) continue;
    if (!format.contains(QStringLiteral("yyyy")) && format.contains(QStringLiteral("yy"))) {
      // A two-digit year lies within 80 years before and 20 after today.
      const int this_year = QDate::currentDate().year();
      while (when.date().year() < this_year - 80) when = when.addYears(100);
      while (when.date().year() > this_year + 20) when = when.addYears(-100);
    }
    *day_count = DateTimeToDayCount(when);
    return true;
  }
  return false;
}

QString LowerFileExtension(const QString& file_name) {
  const int slash =
      std::max(file_name.lastIndexOf(QLatin1Char('/')), file_name.lastIndexOf(QLatin1Char('\\')));
  const int dot = file_name.lastIndexOf(QLatin1Char('.'));
  if (dot <= slash) return QString();
  return file_name.mid(dot).toLower();
}

TSaveTarget SaveTargetForFilter(const QString& file_name, int filter_index) {
  TSaveTarget target{file_name, TSaveKind::kList};
  const QString ext = LowerFileExtension(file_name);
  switch (filter_index) {
    case 3:
      target.kind = TSaveKind::kHtml;
      if (ext != QLatin1String(".html")) target.file_name += QStringLiteral(".html");
      break;
    case 2:
      if (ext != QLatin1String(".csv")) target.file_name += QStringLiteral(".csv");
      break;
    default:
      if (ext.isEmpty()) target.file_name += QStringLiteral(".twl");
      break;
  }
  return target;
}

TListFile::TListFile(TDupList& list) : list_(list) {}

QString TListFile::AutosavePath() { return UserDir() + QStringLiteral("/Autosave.twl"); }

TResult TListFile::LoadListFile(const QString& file_name, bool autosave, bool show_list) {
  const QString ext = LowerFileExtension(file_name);
  if (ext != QLatin1String(".twl") && ext != QLatin1String(".csv")) {
    return TFailure{tid::kNotAListFile, {}, ext, false};
  }
  list_.SetStatusText(0, Text(tid::kLoadingListStatus) + QStringLiteral("..."));
  list_.SetStatusText(1, QString());

  // The file is read and checked whole before the list is touched: a file that
  // cannot be read, or is damaged, leaves the list as it was.
  QByteArray bytes;
  TReadResult result = TReadResult::kDamaged;
  if (ReadListFileBytes(file_name, &bytes)) result = ReadLines(file_name, bytes);
  if (result == TReadResult::kDamaged) {
    list_.SetStatusText(0, QString());
    list_.UpdateStatus();
    return TFailure{tid::kListFileDamaged, {file_name}, {}, false};
  }

  const bool read = result == TReadResult::kRead;
  // What the rows name is taken now: a command later acts only on these files.
  if (read) TakeLoadedIdentities(list_);
  if (read && !autosave) list_.Host().ListFileUsed(file_name);

  list_.CloseListTail();
  list_.SetStatusText(0, QString());
  list_.UpdateStatus();
  if (show_list) list_.Host().ShowListPage();
  return read ? TResult() : TResult::Stopped();
}

TListFile::TReadResult TListFile::ReadLines(const QString& file_name, const QByteArray& bytes) {
  list_.BeginListOperation(Text(tid::kLoadingList), true, true);
  const bool csv = LowerFileExtension(file_name) == QLatin1String(".csv");
  QString version = QStringLiteral("0.0.0");
  const int64_t file_size = bytes.size();

  const TLineCoding coding = ListFileCoding(bytes);
  const int text_start = coding == TLineCoding::kOwnNames ? 3 : 0;
  std::vector<TLineSpan> lines;
  const bool complete = SplitRowLines(bytes, text_start, &lines);

  if (!complete) {  // the last line was cut off inside quotes: the list stays
    list_.EndListOperation(true);
    return TReadResult::kDamaged;
  }

  // Loading replaces the whole list: no cell of a row before may survive (a file
  // of an older layout stores only its non-empty fields). The rows before are kept
  // aside until the whole file has been read, so that a damaged line brings them
  // back untouched; the file's rows go straight into the list, read once.
  std::unique_ptr<TDupList::TSetAside> aside = list_.SetRowsAside();
  list_.ResetSortState();
  list_.ResetColumnWidths();
  list_.ResizeRows(static_cast<int>(lines.size()) + 1, true);
  for (int col = kColCheck; col <= kColAttr; ++col) list_.SetListCell(col, 0, list_.Caption(col));

  const bool truncate = list_.Options().truncate32000;
  int row = 0;
  bool first = true;
  bool damaged = false;
  bool aborted = false;
  int layout = 0;  // 0 current, 1 from 0.7.3, 2 before 0.7.3
  QElapsedTimer progress_timer;
  progress_timer.start();
  for (size_t i = 0; i < lines.size(); ++i) {
    const TLineSpan span = lines[i];
    const int64_t bytes_read = std::min<int64_t>(file_size, span.next);
    QString line = DecodeRowLine(bytes, span, coding);
    if (TrimBlanks(line).isEmpty()) continue;
    if (first) {
      first = false;
      const QString trimmed = TrimBlanks(line);
      const bool version_line = std::all_of(trimmed.begin(), trimmed.end(), [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.');
      });
      if (version_line) version = trimmed;
      if (ListVersionBelow(version, QStringLiteral("0.7.3"))) {
        layout = 2;
      } else if (ListVersionBelow(version, QStringLiteral("0.8.1"))) {
        layout = 1;
      }
      if (version_line) continue;
    }
    if (progress_timer.elapsed() >= 40) {
      list_.SetProgress(file_size > 0 ? bytes_read * 100.0 / file_size : 100.0);
      progress_timer.restart();
    }

    if (layout == 2) line = QStringLiteral("\"\";") + TrimBlanks(line);
    const QStringList cells = RowCells(line, layout, csv);
    if (NamesNoFile(cells)) {
      damaged = true;
      break;
    }
    ++row;
    for (int col = 0; col < kListColCount; ++col) {
      // Older layouts store only the fields they hold.
      if (layout == 0 || !cells[col].isEmpty()) list_.SetListCell(col, row, cells[col]);
    }

    if (truncate && row > kRowLimit) {
      list_.ResizeRows(row + 1, false);
      list_.CutListEnd();
      break;
    }
    if (!list_.Pump()) {
      aborted = true;
      break;
    }
  }
  if (damaged) {
    list_.BringBackRows(std::move(aside));
    list_.EndListOperation(true);
    return TReadResult::kDamaged;
  }
  if (aborted) {
    list_.EndListOperation(true);  // clears the half-read list
    return TReadResult::kAborted;
  }
  // Blank lines made no rows: the rows sized for them go.
  if (list_.RowCount() > row + 1) list_.RemoveLastRows(list_.RowCount() - (row + 1));
  list_.SetProgress(100.0);
  list_.EndListOperation(true);
  list_.SelectRow(1);
  return TReadResult::kRead;
}

TResult TListFile::SaveListFile(const QString& file_name, bool autosave) {
  list_.SetStatusText(0, Text(tid::kSavingListStatus) + QStringLiteral("..."));
  list_.SetStatusText(1, QString());
  list_.BeginListOperation(Text(tid::kSavingList), false, true);
  const bool csv = LowerFileExtension(file_name) == QLatin1String(".csv");

  // The new content goes to a temporary file that replaces the old one only when
  // complete: a full disk, a crash or the break button leave the previous file.
  TAtomicFileWriter file;
  bool failed = !file.Open(file_name);
  bool aborted = false;
  if (!failed) {
    const int rows = list_.RowCount();
    bool raw_names = false;
    for (int row = 1; row < rows && !raw_names; ++row) {
      raw_names =
          HasEscapedBytes(list_.Store().Folder(row)) || HasEscapedBytes(list_.Store().Name(row));
    }
    QByteArray buffer = raw_names ? QByteArray(kUtf8Mark) : QByteArray();
    buffer += PathToBytes(ListFileVersion() + kCrLf);
    QString line;
    TRowWalk walk;
    walk.files_only = false;  // group headers, separators and the empty rows too
    walk.style.round = false;
    aborted = !ForEachRow(list_, walk, [&](int& row) {
      line.clear();
      for (int col = kColCheck; col <= kColAttr; ++col) {
        const QString cell = list_.Cell(col, row);
        line += QuoteField(col == kColDate ? FormatDateField(cell, csv) : cell);
      }
      line += kCrLf;
      buffer += PathToBytes(line);
      if (buffer.size() >= (1 << 20)) {
        if (!file.Write(buffer)) {
          failed = true;
          return TRowStep::kStop;
        }
        buffer.clear();
      }
      return TRowStep::kNext;
    });
    if (aborted) {
      file.Discard();
    } else if (!failed && (!file.Write(buffer) || !file.Commit())) {
      failed = true;
    }
    if (!failed && !aborted && !autosave) list_.Host().ListFileUsed(file_name);
  }
  list_.EndListOperation(true);
  list_.SetStatusText(0, QString());
  list_.UpdateStatus();
  if (failed) return TFailure{tid::kFileNotWritten, {file_name}, {}, false};
  return aborted ? TResult::Stopped() : TResult();
}

TResult TListFile::LoadAutosave(int selected_row, int top_row) {
  const QString path = AutosavePath();
  if (!autosave_ || !ExistsFollowingLinks(path)) return TResult::Stopped();
  TResult read = LoadListFile(path, true, false);
  list_.SelectRow(selected_row);
  list_.Host().SetTopRow(top_row);
  list_.ScrollToRow();
  return read;
}

TResult TListFile::SaveAutosave() {
  if (!autosave_) return {};
  const QString path = AutosavePath();
  if (list_.CountList().groups > 0) return SaveListFile(path, true);
  if (ExistsFollowingLinks(path))
    DeleteFilePermanently(path);  // a failure to delete changes nothing worth telling
  return {};
}

TResult SaveWithFilter(TListFile& file, TDupList& list, const QString& chosen_name,
                       int filter_index, const THtmlColors& colors) {
  const TSaveTarget target = SaveTargetForFilter(chosen_name, filter_index);
  if (target.kind == TSaveKind::kHtml)
    return ExportHtml(list, target.file_name, Text(tid::kSavingListStatus), colors);
  return file.SaveListFile(target.file_name, false);
}

}  // namespace twinbane
