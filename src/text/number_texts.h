#pragma once

#include <QString>
#include <cstdint>

namespace twinbane {

// Size and count texts. Separators come from the default QLocale.
int64_t ParseSize(const QString& text, int64_t default_value);
QString FormatSize(int64_t value);
QString SimplifySize(int64_t value);

// Percentage texts. round: to nearest with halves to even; otherwise cut.
QString FormatPercent(bool round, int decimals, double value);
double ParsePercent(const QString& text);  // -1 when the text is not a percentage

// H:MM:SS, or H:MM:SS.mmm with milliseconds.
QString FormatElapsed(int64_t span_ms, bool with_milliseconds);

}  // namespace twinbane
