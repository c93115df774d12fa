/*
 * Converts between the stored form of list cells and the values or texts shown for them, and takes
 * paths apart. Times are held as day counts: whole days from a fixed day zero plus the time as a
 * fraction of a day. Numbers become cell text through FormatFloatCell and come back through
 * ParseFloatCell, so the two must agree on separators.
 */
#include "list/list_cells.h"

#include <QLocale>
#include <QStringList>
#include <cmath>

namespace twinbane {

namespace {

const QDate kDayZero(1899, 12, 30);

}  // namespace

// The high 16 bits hold the date, the low 16 the time: 0x00216000 is 1 January 1980, 12:00, and
// gives 29221.5. On false, day_count is left untouched.
bool DosTimeToDayCount(int32_t dos_time, double* day_count) {
  // Unsigned, so that the shift does not drag the sign bit into dates from 2044 on.
  const uint32_t packed = static_cast<uint32_t>(dos_time);
  const int date = static_cast<int>(packed >> 16);
  const int time = static_cast<int>(packed & 0xFFFF);
  const int year = 1980 + (date >> 9);
  const int month = (date >> 5) & 0x0F;
  const int day = date & 0x1F;
  const int hour = time >> 11;
  const int minute = (time >> 5) & 0x3F;
  const int second = (time & 0x1F) * 2;
  const QDate d(year, month, day);
  // The bit fields can hold impossible values, such as month 0 or second 62; a packed value of 0
  // fails here too.
  if (!d.isValid() || hour > 23 || minute > 59 || second > 59) return false;
  const double days = static_cast<double>(kDayZero.daysTo(d));
  *day_count = days + (hour * 3600 + minute * 60 + second) / 86400.0;
  return true;
}

void DayCountToDateAndTime(double day_count, QDate* date, QTime* time) {
  // Day counts below zero keep the time of day as a positive fraction of the day
  // they name: -1.25 is 29 December 1899, 06:00.
  const double whole = std::trunc(day_count);
  const double fraction = std::fabs(day_count - whole);
  // Rounding absorbs the error of binary fractions; truncation could show 07:59:59.999 for a third
  // of a day.
  qint64 ms = std::llround(fraction * 86400000.0);
  qint64 days = static_cast<qint64>(whole);
  if (ms >= 86400000) {
    ms -= 86400000;
    days += day_count < 0 ? -1 : 1;
  }
  *date = kDayZero.addDays(days);
  *time = QTime(0, 0).addMSecs(static_cast<int>(ms));
}

QDateTime DayCountToDateTime(double day_count) {
  QDate date;
  QTime time;
  DayCountToDateAndTime(day_count, &date, &time);
  return QDateTime(date, time);
}

double DateTimeToDayCount(const QDateTime& when) {
  const qint64 days = kDayZero.daysTo(when.date());
  const double fraction = when.time().msecsSinceStartOfDay() / 86400000.0;
  // Before day zero the fraction is subtracted: 29 December 1899, 06:00 is -1 - 0.25 = -1.25.
  // Adding would give -0.75, which reads back as 30 December, 18:00.
  return days >= 0 ? days + fraction : days - fraction;
}

QString FormatFloatCell(double value) {
  QLocale locale;
  // ParseFloatCell rejects group separators, so none may be written.
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  return locale.toString(value, 'g', 15);
}

bool ParseFloatCell(const QString& text, double* value) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return false;
  QLocale locale;
  // With a decimal comma, "1.234" could otherwise be read as 1234; rejected here, it reaches the C
  // locale below and gives 1.234.
  locale.setNumberOptions(QLocale::RejectGroupSeparator);
  bool ok = false;
  double v = locale.toDouble(trimmed, &ok);
  if (!ok) {
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    v = c.toDouble(trimmed, &ok);
  }
  // The conversion also accepts "inf" and "nan", which no caller could turn into a date.
  if (!ok || !std::isfinite(v)) return false;
  *value = v;
  return true;
}

QString DateTimeDisplayText(const QDate& date, const QTime& time) {
  const QLocale locale;
  QString time_format = locale.timeFormat(QLocale::LongFormat);
  // The long format may name the time zone; a list shows local times only.
  time_format.remove(QLatin1Char('t'));
  time_format = time_format.trimmed();
  return locale.toString(date, QLocale::ShortFormat) + QLatin1Char(' ') +
         locale.toString(time, time_format);
}

QString DateTimeDisplayText(const QDateTime& when) {
  return DateTimeDisplayText(when.date(), when.time());
}

QString DateCellDisplayText(const QString& cell) {
  double day_count = 0;
  // Text that is not a number is shown unchanged.
  if (!ParseFloatCell(cell, &day_count)) return cell;
  // Date and time are formatted apart: a day count is a wall-clock time and needs
  // no time zone lookup.
  QDate date;
  QTime time;
  DayCountToDateAndTime(day_count, &date, &time);
  return DateTimeDisplayText(date, time);
}

// Truncates to two decimals instead of rounding: 99.999 becomes 99.99 and cannot pass for a full
// match of 100.
QString FormatMatchCell(double match) { return FormatFloatCell(std::trunc(match * 100) / 100); }

// Other bits are ignored: 33 gives "Read-only, Archive", 16 an empty text.
QString AttributeText(int32_t attr) {
  QStringList names;
  if (attr & 1) names << QStringLiteral("Read-only");
  if (attr & 2) names << QStringLiteral("Hidden");
  if (attr & 4) names << QStringLiteral("System");
  if (attr & 32) names << QStringLiteral("Archive");
  return names.join(QStringLiteral(", "));
}

// Keeps the trailing separator, so this result followed by NameOfPath gives the path again, also
// when it has no separator.
QString FolderOfPath(const QString& path) {
  const int slash = path.lastIndexOf(QChar(kPathSeparator));
  if (slash < 0) return QString();
  return path.left(slash + 1);
}

QString NameOfPath(const QString& path) {
  const int slash = path.lastIndexOf(QChar(kPathSeparator));
  return path.mid(slash + 1);
}

// Expects a bare name, since a dot in a folder would count too. The dot is kept: "a.TAR.GZ" gives
// ".gz".
QString LowerExtension(const QString& name) {
  const int dot = name.lastIndexOf(QLatin1Char('.'));
  if (dot < 0) return QString();
  return name.mid(dot).toLower();
}

}  // namespace twinbane
