/*
 * Turns sizes, percentages and time spans into display text, and reads sizes and percentages back
 * from text. The functions keep no state and can be called in any order; those that need a group
 * or decimal separator ask QLocale() during the call, so a new default locale applies from the
 * next call on. Signed input is split into a sign and a magnitude, and the digits are built from
 * the magnitude. Rounding works on integers or decimal digit strings, not on doubles.
 */
#include "text/number_texts.h"

#include <QLocale>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "i18n/string_table.h"
#include "i18n/text_ids.h"

namespace twinbane {

namespace {

bool IsBlankOrSeparator(QChar c, QChar group) {
  return c.isSpace() || c == group || c == QChar(0x00A0) || c == QChar(0x202F);
}

// The decimal digits of a magnitude, grouped in threes by the separator.
QString GroupDigits(uint64_t magnitude, QChar group) {
  const QString digits = QString::number(magnitude);
  QString out;
  out.reserve(digits.size() + digits.size() / 3);
  for (int i = 0; i < digits.size(); ++i) {
    // A separator goes where the number of digits still to come is a multiple of three: in 1234567
    // before index 1 and index 4.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += group;
    out += digits[i];
  }
  return out;
}

uint64_t Magnitude(int64_t value) {
  // Negating the lowest int64_t would overflow, so the subtraction is done unsigned, where it
  // wraps to the right magnitude, 2^63.
  return value < 0 ? uint64_t(0) - uint64_t(value) : uint64_t(value);
}

// Adds one to the last digit of a string of decimal digits; returns the carry.
bool IncrementDigits(std::string& digits) {
  // Nines become zeros and pass the carry left: "199" gives "200" without a carry, "99" gives "00"
  // with one. An empty string returns a carry at once, which FormatPercent needs when it shows no
  // decimals.
  for (int i = int(digits.size()) - 1; i >= 0; --i) {
    if (digits[i] == '9') {
      digits[i] = '0';
    } else {
      ++digits[i];
      return false;
    }
  }
  return true;
}

}  // namespace

int64_t ParseSize(const QString& text, int64_t default_value) {
  const QChar group = QLocale().groupSeparator();
  int begin = 0;
  int end = text.size();
  while (begin < end && IsBlankOrSeparator(text[begin], group)) ++begin;
  while (end > begin && IsBlankOrSeparator(text[end - 1], group)) --end;
  QString digits;
  digits.reserve(end - begin);
  for (int i = begin; i < end; ++i) {
    const QChar c = text[i];
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits += c;
  }
  bool ok = false;
  const qlonglong value = digits.toLongLong(&ok);
  // The conversion fails for a text without digits and for a number beyond 64 bits; both give the
  // default.
  return ok ? int64_t(value) : default_value;
}

QString FormatSize(int64_t value) {
  const QString grouped = GroupDigits(Magnitude(value), QLocale().groupSeparator());
  return value < 0 ? QLatin1Char('-') + grouped : grouped;
}

QString SimplifySize(int64_t value) {
  // Exact arithmetic: the value in the chosen unit is value / 1024^(unit-1), rounded
  // to hundredths (halves away from zero), so no binary fraction can tip a digit.
  const bool negative = value < 0;
  // 128 bits, because the multiplication by 100 below can exceed 64 bits for large sizes.
  const unsigned __int128 bytes = Magnitude(value);
  unsigned __int128 divisor = 1;
  int unit = 1;
  // A negative value is below 1000 and stays in bytes.
  while (!negative && bytes >= 1000 * divisor && unit < 4) {
    // The next unit starts at 1000 of the current one, not at 1024: 999 stays in bytes, 1000 is
    // shown as 0.98 of the next unit.
    divisor *= 1024;
    ++unit;
  }
  // Adding half the divisor makes the integer division round: 1536 bytes give (153600 + 512) /
  // 1024 = 150, shown as 1.50.
  const unsigned __int128 hundredths = (bytes * 100 + divisor / 2) / divisor;
  const uint64_t whole = uint64_t(hundredths / 100);
  const int fraction = int(hundredths % 100);
  static constexpr int kUnitTexts[] = {tid::kUnitBytes, tid::kUnitKilobytes, tid::kUnitMegabytes,
                                       tid::kUnitGigabytes};
  QString out;
  if (negative && hundredths != 0) out += QLatin1Char('-');
  out += QString::number(whole);
  out += QLocale().decimalPoint();
  out += QString::number(fraction).rightJustified(2, QLatin1Char('0'));
  out += QLatin1Char(' ');
  out += Text(kUnitTexts[unit - 1]);
  return out;
}

QString FormatPercent(bool round, int decimals, double value) {
  if (!std::isfinite(value)) return QString::number(value) + QLatin1Char('%');
  if (decimals < 0) decimals = 0;
  // Work on the shortest decimal text that reads back as the same double, so that
  // 42.05 is treated as the 42.05 the caller meant and not as its binary neighbour
  // 42.04999...; cutting and rounding are then exact on that decimal value.
  char buffer[400];
  // The sign is left out here and put back at the end. Fixed notation can need over 300 characters
  // for very large or very small doubles, hence the buffer size.
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::fixed);
  if (result.ec != std::errc()) return QString::number(value) + QLatin1Char('%');
  std::string text(buffer, result.ptr);
  const size_t point = text.find('.');
  std::string whole = point == std::string::npos ? text : text.substr(0, point);
  std::string fraction = point == std::string::npos ? std::string() : text.substr(point + 1);

  if (int(fraction.size()) > decimals) {
    const std::string rest = fraction.substr(decimals);
    fraction.resize(decimals);
    if (round) {
      bool up = false;
      if (rest[0] > '5') {
        up = true;
      } else if (rest[0] == '5') {
        if (rest.find_first_not_of('0', 1) != std::string::npos) {
          up = true;
        } else {
          // An exact half goes to the even neighbour: with two decimals 0.125 gives 0.12 and 0.135
          // gives 0.14. Without decimals the last digit of the whole part decides, so 2.5 gives 2.
          const char last = decimals > 0 ? fraction.back() : whole.back();
          up = (last - '0') % 2 == 1;
        }
      }
      // The carry runs from the fraction into the whole part and may add a digit: 9.996 with two
      // decimals becomes "00" and "0", then "10" and "00".
      if (up && IncrementDigits(fraction) && IncrementDigits(whole)) whole.insert(0, 1, '1');
    }
  } else {
    fraction.append(decimals - fraction.size(), '0');
  }

  const bool zero = whole.find_first_not_of('0') == std::string::npos &&
                    fraction.find_first_not_of('0') == std::string::npos;
  QString out;
  // A value cut or rounded to zero loses its minus sign: -0.004 with two decimals gives 0.00%.
  if (value < 0 && !zero) out += QLatin1Char('-');
  out += QString::fromLatin1(whole.data(), int(whole.size()));
  if (decimals > 0) {
    out += QLocale().decimalPoint();
    out += QString::fromLatin1(fraction.data(), int(fraction.size()));
  }
  out += QLatin1Char('%');
  return out;
}

double ParsePercent(const QString& text) {
  const QString trimmed = text.trimmed();
  // Text after the first percent sign is ignored. Before it only digits and one decimal point may
  // stand, so a minus sign or an inner blank gives -1.
  const int percent = trimmed.indexOf(QLatin1Char('%'));
  if (percent < 0) return -1;
  const QChar point = QLocale().decimalPoint();
  std::string number;
  bool seen_point = false;
  for (int i = 0; i < percent; ++i) {
    const QChar c = trimmed[i];
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
      number += char(c.unicode());
    } else if (c == point && !seen_point) {
      seen_point = true;
      // std::from_chars expects "." in every locale, so the locale's own decimal point is
      // replaced.
      number += '.';
    } else {
      return -1;
    }
  }
  if (number.empty() || number == ".") return 0;
  if (number.front() == '.') number.insert(0, 1, '0');
  double value = 0;
  const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
  if (result.ec != std::errc()) return -1;
  return value;
}

QString FormatElapsed(int64_t span_ms, bool with_milliseconds) {
  const uint64_t total = Magnitude(span_ms);
  const uint64_t ms = total % 1000;
  const uint64_t seconds = total / 1000 % 60;
  const uint64_t minutes = total / 60000 % 60;
  // Hours are not wrapped into days, so 25 hours stay 25. For example, 3725042 ms splits into
  // 1:02:05 and 42 ms, written .042.
  const uint64_t hours = total / 3600000;
  QString out = span_ms < 0 ? QStringLiteral("-") : QString();
  out += QStringLiteral("%1:%2:%3")
             .arg(hours)
             .arg(minutes, 2, 10, QLatin1Char('0'))
             .arg(seconds, 2, 10, QLatin1Char('0'));
  if (with_milliseconds) out += QStringLiteral(".%1").arg(ms, 3, 10, QLatin1Char('0'));
  return out;
}

}  // namespace twinbane
