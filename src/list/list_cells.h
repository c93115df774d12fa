#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>

namespace twinbane {

// Columns of the duplicate list.
constexpr int kColCheck = 0;
constexpr int kColFolder = 1;
constexpr int kColName = 2;
constexpr int kColSize = 3;
constexpr int kColType = 4;
constexpr int kColDate = 5;
constexpr int kColMatch = 6;
constexpr int kColAttr = 7;
constexpr int kColMarker = 8;
constexpr int kListColCount = 9;

// Column 1 of a group header row (column 2 empty). Stored, saved and exported in this
// fixed English form; only the display translates it.
inline const QString kGroupHeaderText = QStringLiteral("----- Duplicate File Group -----");
// Column 1 of a row marked for removal inside one mark-and-compact operation.
inline const QString kRemovalMarkText = QStringLiteral("----- DupFileDelString -----");
// Column 0 of a checked file row.
inline const QString kCheckMark = QStringLiteral("+");
// Column 8 of the row that a running sort keeps current.
inline const QString kSortMark = QStringLiteral("*");

// The path separator of folder cells and path items.
constexpr char16_t kPathSeparator = u'/';

// Days since 30 December 1899 (time of day as the fraction) of a packed DOS date and
// time (date in the high 16 bits). False when the packed value is no valid date.
bool DosTimeToDayCount(int32_t dos_time, double* day_count);

// The local date and time of a day count, and back.
QDateTime DayCountToDateTime(double day_count);
void DayCountToDateAndTime(double day_count, QDate* date, QTime* time);
double DateTimeToDayCount(const QDateTime& when);

// A floating-point cell text: up to 15 significant digits, the locale's decimal
// separator, no digit grouping (46000.5 stays 46000.5).
QString FormatFloatCell(double value);
// Reads a floating-point cell text written with the locale's or a "." decimal
// separator. False for an empty or non-numeric text.
bool ParseFloatCell(const QString& text, double* value);

// The display form of a date cell: the locale's short date and long time. A text
// that is not a number is returned unchanged.
QString DateCellDisplayText(const QString& cell);
// The locale's short date and long time (seconds, no time zone).
QString DateTimeDisplayText(const QDateTime& when);
QString DateTimeDisplayText(const QDate& date, const QTime& time);

// The match cell of a content match: the value cut (not rounded) to two decimals.
QString FormatMatchCell(double match);

// The attribute names of read-only, hidden, system and archive, joined by ", ".
QString AttributeText(int32_t attr);

// The folder part of a full path with its trailing separator, and the name part.
QString FolderOfPath(const QString& path);
QString NameOfPath(const QString& path);

// Lower-case extension of a file name including the dot; empty without one.
QString LowerExtension(const QString& name);

}  // namespace twinbane
