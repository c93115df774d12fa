#include "list/list_file.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QSaveFile>
#include <algorithm>

#include "app/number_texts.h"
#include "dialogs/message_box.h"
#include "i18n/string_table.h"
#include "list/dup_list.h"
#include "list/html_export.h"
#include "list/list_cells.h"
#include "platform/dirs.h"
#include "platform/text_decoding.h"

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

QString DecodeListFileBytes(const QByteArray& bytes) { return DecodeUtf8OrWindows1252(bytes); }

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

bool TListFile::LoadListFile(const QString& file_name, bool autosave, bool show_list) {
  const QString ext = LowerFileExtension(file_name);
  if (ext != QLatin1String(".twl") && ext != QLatin1String(".csv")) {
    ShowInformation(Text(255) + QStringLiteral("!") + kCrLf + ext);
    return false;
  }
  list_.SetStatusText(0, Text(192) + QStringLiteral("..."));
  list_.SetStatusText(1, QString());

  // The file is read whole before the list is touched: a file that cannot be read
  // leaves the list as it was.
  QFile file(file_name);
  bool ok = file.open(QIODevice::ReadOnly);
  QByteArray bytes;
  if (ok) {
    bytes = file.readAll();
    ok = file.error() == QFileDevice::NoError;
    file.close();
  }
  if (!ok) {
    ShowInformation(FormatText(Text(184), {file_name}));
    list_.SetStatusText(0, QString());
    list_.UpdateStatus();
    return false;
  }

  const bool read = ReadLines(file_name, bytes);
  if (read && !autosave && recent_sink_) recent_sink_(file_name);

  list_.CloseListTail();
  list_.SetStatusText(0, QString());
  list_.UpdateStatus();
  if (show_list && show_list_page_) show_list_page_();
  return read;
}

bool TListFile::ReadLines(const QString& file_name, const QByteArray& bytes) {
  list_.BeginListOperation(Text(361), true, true);
  list_.StartReplacingList();
  const bool csv = LowerFileExtension(file_name) == QLatin1String(".csv");
  QString version = QStringLiteral("0.0.0");
  const int64_t file_size = bytes.size();

  list_.ResetSortState();
  list_.ResetColumnWidths();
  for (int col = kColCheck; col <= kColAttr; ++col) list_.SetListCell(col, 0, list_.Caption(col));
  if (list_.RowCount() > 2) list_.RemoveLastRows(list_.RowCount() - 2);

  const QString text = DecodeListFileBytes(bytes);
  QList<QStringView> lines = QStringView(text).split(QLatin1Char('\n'));
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  list_.ResizeRows(static_cast<int>(lines.size()) + 1, true);

  const bool truncate = list_.Options().truncate32000;
  int row = 0;
  int64_t bytes_read = 0;
  bool first = true;
  bool aborted = false;
  int layout = 0;  // 0 current, 1 from 0.7.3, 2 before 0.7.3
  QElapsedTimer progress_timer;
  progress_timer.start();
  for (QStringView view : lines) {
    if (view.endsWith(QLatin1Char('\r'))) view.chop(1);
    bytes_read = std::min<int64_t>(file_size, bytes_read + view.size() + 2);
    QString line = view.toString();
    if (TrimBlanks(line).isEmpty()) continue;
    ++row;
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
      if (version_line) {
        row = 0;
        continue;
      }
    }
    if (progress_timer.elapsed() >= 40) {
      list_.SetProgress(file_size > 0 ? bytes_read * 100.0 / file_size : 100.0);
      progress_timer.restart();
    }

    if (layout == 2) line = QStringLiteral("\"\";") + TrimBlanks(line);
    const QStringList fields = SplitListLine(line, 9);
    if (layout == 0) {
      for (int col = 0; col < kListColCount; ++col) {
        list_.SetListCell(col, row,
                          col == kColDate ? ReadDateField(fields[col], csv) : fields[col]);
      }
    } else {
      if (!fields[0].isEmpty()) list_.SetListCell(kColCheck, row, fields[0]);
      if (!fields[1].isEmpty()) {
        if (fields[1] == kGroupHeaderText) {
          list_.SetListCell(kColFolder, row, fields[1]);
        } else {
          QString folder, name;
          SplitFullPath(fields[1], &folder, &name);
          list_.SetListCell(kColFolder, row, folder);
          list_.SetListCell(kColName, row, name);
        }
      }
      for (int i = 2; i <= 7; ++i) {
        if (fields[i].isEmpty()) continue;
        QString value = fields[i];
        if (i == 4) {
          double day_count = 0;
          value = ParseDateTimeText(value, &day_count) ? FormatFloatCell(day_count) : QString();
        }
        list_.SetListCell(i + 1, row, value);
      }
    }

    if (truncate && row > kRowLimit) {
      // The store was sized for the whole file; the cut works on the rows read.
      list_.ResizeRows(row + 1, false);
      list_.CutListEnd();
      break;
    }
    if (!list_.Pump()) {
      aborted = true;
      break;
    }
  }
  list_.SetProgress(100.0);
  list_.EndListOperation(true);
  list_.SelectRow(1);
  return !aborted;
}

bool TListFile::SaveListFile(const QString& file_name, bool autosave) {
  list_.SetStatusText(0, Text(193) + QStringLiteral("..."));
  list_.SetStatusText(1, QString());
  list_.BeginListOperation(Text(362), false, true);
  const bool csv = LowerFileExtension(file_name) == QLatin1String(".csv");

  QFile file(file_name);
  bool failed = !file.open(QIODevice::WriteOnly | QIODevice::Truncate);
  bool aborted = false;
  if (!failed) {
    QByteArray buffer = (ListFileVersion() + kCrLf).toUtf8();
    const int rows = list_.RowCount();
    QElapsedTimer progress_timer;
    progress_timer.start();
    QString line;
    for (int row = 1; row < rows; ++row) {
      if (row == 1 || progress_timer.elapsed() >= 40) {
        list_.SetStatusText(2, FormatPercent(false, 1, rows > 1 ? row * 100.0 / (rows - 1) : 100));
        progress_timer.restart();
      }
      line.clear();
      for (int col = kColCheck; col <= kColAttr; ++col) {
        const QString cell = list_.Cell(col, row);
        line += QuoteField(col == kColDate ? FormatDateField(cell, csv) : cell);
      }
      line += kCrLf;
      buffer += line.toUtf8();
      if (buffer.size() >= (1 << 20)) {
        if (file.write(buffer) != buffer.size()) {
          failed = true;
          break;
        }
        buffer.clear();
      }
      if (!list_.Pump()) {
        aborted = true;
        break;
      }
    }
    if (!failed && !aborted && file.write(buffer) != buffer.size()) failed = true;
    if (!failed && !file.flush()) failed = true;
    file.close();
    if (aborted) {
      file.remove();
    } else if (!failed && !autosave && recent_sink_) {
      recent_sink_(file_name);
    }
  }
  if (failed) ShowInformation(FormatText(Text(204), {file_name}));
  list_.EndListOperation(true);
  list_.SetStatusText(0, QString());
  list_.UpdateStatus();
  return !failed && !aborted;
}

bool TListFile::LoadAutosave(int selected_row, int top_row) {
  const QString path = AutosavePath();
  if (!autosave_ || !QFile::exists(path)) return false;
  const bool read = LoadListFile(path, true, false);
  list_.SelectRow(selected_row);
  list_.SetTopRow(top_row);
  list_.ScrollToRow();
  return read;
}

void TListFile::SaveAutosave() {
  if (!autosave_) return;
  const QString path = AutosavePath();
  if (list_.CountList().groups > 0) {
    SaveListFile(path, true);
  } else if (QFile::exists(path)) {
    QFile::remove(path);  // a failure to delete changes nothing worth telling
  }
}

bool SaveWithFilter(TListFile& file, TDupList& list, const QString& chosen_name, int filter_index,
                    const THtmlColors& colors) {
  const TSaveTarget target = SaveTargetForFilter(chosen_name, filter_index);
  if (target.kind == TSaveKind::kHtml) return ExportHtml(list, target.file_name, Text(193), colors);
  return file.SaveListFile(target.file_name, false);
}

}  // namespace twinbane
