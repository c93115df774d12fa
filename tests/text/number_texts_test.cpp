/*
 * Checks the conversions between numbers and display texts for sizes, percentages and elapsed
 * times. The fixture runs its tests once per locale and fills the string table with the unit names
 * that SimplifySize prints. Expected texts are written once with placeholders, and Localized turns
 * them into the form of the current locale. FormatElapsed is tested without the fixture, as its
 * expected texts are the same everywhere.
 */
#include "text/number_texts.h"

#include <gtest/gtest.h>

#include <QLocale>

#include "i18n/string_table.h"
#include "i18n/text_ids.h"

namespace twinbane {
namespace {

// Runs a test under one locale and with the unit texts in the string table.
class NumberTexts : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    saved_ = QLocale();
    QLocale::setDefault(QLocale(QString::fromLatin1(GetParam())));
    // The string table is shared by the whole process, so it is emptied before the test fills it
    // and again in TearDown.
    Strings().Reset();
    Strings().LanguageCount = 1;
    Strings().Slot(1, tid::kUnitBytes) = QStringLiteral("Bytes");
    Strings().Slot(1, tid::kUnitKilobytes) = QStringLiteral("KB");
    Strings().Slot(1, tid::kUnitMegabytes) = QStringLiteral("MB");
    Strings().Slot(1, tid::kUnitGigabytes) = QStringLiteral("GB");
  }
  void TearDown() override {
    QLocale::setDefault(saved_);
    Strings().Reset();
  }

  // Replaces the placeholders "," (decimal) and "_" (group) of an expected text
  // with the current locale's separators.
  static QString Localized(const char* pattern) {
    // For example, "1_048_576" becomes "1.048.576" under de_DE, and "0,98 KB" becomes "0.98 KB"
    // under en_US. A literal comma or underscore cannot be written in a pattern.
    QString out;
    for (const char* p = pattern; *p; ++p) {
      if (*p == ',') {
        out += QLocale().decimalPoint();
      } else if (*p == '_') {
        out += QLocale().groupSeparator();
      } else {
        out += QLatin1Char(*p);
      }
    }
    return out;
  }

  QLocale saved_;
};

// The other tests take their separators from QLocale itself and would pass even if a locale had
// not been applied. This one compares with fixed characters; the French group separator is the
// narrow no-break space.
TEST_P(NumberTexts, SeparatorsAreTheLocales) {
  const std::string locale = GetParam();
  const QChar decimal = QLocale().decimalPoint();
  const QChar group = QLocale().groupSeparator();
  if (locale == "en_US") {
    EXPECT_EQ(decimal, QLatin1Char('.'));
    EXPECT_EQ(group, QLatin1Char(','));
  } else if (locale == "de_DE") {
    EXPECT_EQ(decimal, QLatin1Char(','));
    EXPECT_EQ(group, QLatin1Char('.'));
  } else if (locale == "fr_FR") {
    EXPECT_EQ(decimal, QLatin1Char(','));
    EXPECT_EQ(group, QChar(0x202F));
  }
}

TEST_P(NumberTexts, FormatSizeGroupsThousands) {
  // The last row matters because the magnitude of INT64_MIN does not fit into int64_t, so a
  // formatter that negates the value first would overflow.
  const struct {
    int64_t value;
    const char* expected;
  } cases[] = {
      {0, "0"},
      {999, "999"},
      {1000, "1_000"},
      {123456, "123_456"},
      {1048576, "1_048_576"},
      {-1234, "-1_234"},
      {INT64_MAX, "9_223_372_036_854_775_807"},
      {INT64_MIN, "-9_223_372_036_854_775_808"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatSize(c.value), Localized(c.expected)) << c.value;
  }
}

TEST_P(NumberTexts, ParseSizeReadsDigitsOnly) {
  // 77 is the fallback passed in, returned when there is no digit or the number does not fit.
  // Everything but digits is skipped, which makes group separators harmless but also turns "-5"
  // into 5.
  const struct {
    QString text;
    int64_t expected;
  } cases[] = {
      {Localized("1_048_576"), 1048576},
      {QStringLiteral("1 048 576"), 1048576},
      {QStringLiteral("  42  "), 42},
      {QStringLiteral("-5"), 5},
      {Localized("_12_"), 12},
      {QStringLiteral("12 KB"), 12},
      {QStringLiteral(""), 77},
      {QStringLiteral("   "), 77},
      {QStringLiteral("abc"), 77},
      {QStringLiteral("99999999999999999999"), 77},  // beyond 64 bits
      {FormatSize(INT64_MAX), INT64_MAX},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseSize(c.text, 77), c.expected) << c.text.toStdString();
  }
}

TEST_P(NumberTexts, SimplifySizeStepsAtOneThousand) {
  // The unit changes at 1000 but the division is by 1024, so 1000 bytes show as 0.98 KB. The unit
  // is chosen before rounding: 1023999 bytes are 999.999 KB, still below 1000, and print as
  // 1000.00 KB. Here an exact half goes up, unlike in FormatPercent, where it goes to the even
  // digit.
  const struct {
    int64_t value;
    const char* expected;
  } cases[] = {
      {0, "0,00 Bytes"},
      {7, "7,00 Bytes"},
      {999, "999,00 Bytes"},
      {1000, "0,98 KB"},  // 1000 is not below 1000
      {1023, "1,00 KB"},
      {1536, "1,50 KB"},
      {1023999, "1000,00 KB"},  // 999.999 KB rounds up but stays KB
      {1024000, "0,98 MB"},
      {3000000, "2,86 MB"},
      {5368709120, "5,00 GB"},
      {INT64_C(5) * 1024 * 1024 * 1024 * 1024, "5120,00 GB"},  // no unit above GB
      {10485, "10,24 KB"},                                     // 10.2392578125
      {1152, "1,13 KB"},                                       // 1.125: a half goes up
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SimplifySize(c.value), Localized(c.expected)) << c.value;
  }
}

TEST_P(NumberTexts, FormatPercentCutsOrRoundsTheDecimalValue) {
  // With round off, digits are dropped toward zero: 99.96 gives 99.9 and -12.37 gives -12.3. With
  // it on, a carry may lengthen the number, as 99.96 becomes 100.0. The number of decimals is
  // fixed, so 7 with three decimals is written 7.000.
  const struct {
    bool round;
    int decimals;
    double value;
    const char* expected;
  } cases[] = {
      {true, 1, 42.06, "42,1%"},
      {true, 1, 99.96, "100,0%"},
      {false, 1, 99.96, "99,9%"},
      {true, 0, 7, "7%"},
      {false, 0, 7, "7%"},
      {false, 3, 7, "7,000%"},
      {true, 2, 100, "100,00%"},
      // Halves go to the even digit, judged on the decimal value written, not on
      // its nearest binary double (42.05 is 42.0499999... in binary, 42.15 is
      // 42.1499999..., 0.35 is 0.34999...).
      {true, 1, 42.05, "42,0%"},
      {true, 1, 42.15, "42,2%"},
      {true, 1, 42.25, "42,2%"},
      {true, 1, 0.35, "0,4%"},
      {true, 0, 0.5, "0%"},
      {true, 0, 1.5, "2%"},
      {true, 0, 2.5, "2%"},
      {true, 0, 2.5000001, "3%"},
      {true, 0, 99.5, "100%"},
      {true, 2, 12.345, "12,34%"},
      {true, 2, 12.355, "12,36%"},
      // Cutting is exact too: 0.3 is 0.29999... in binary, 1.1 is 1.1000000000000000888.
      {false, 1, 0.3, "0,3%"},
      {false, 1, 1.1, "1,1%"},
      {false, 2, 33.333333333333336, "33,33%"},
      {false, 0, 99.999, "99%"},
      {true, 1, 9.96, "10,0%"},
      {true, 1, 999.96, "1000,0%"},
      {true, 1, 1e-9, "0,0%"},
      {true, 1, -0.01, "0,0%"},  // no negative zero
      {false, 1, -12.37, "-12,3%"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatPercent(c.round, c.decimals, c.value), Localized(c.expected))
        << c.value << " round=" << c.round << " decimals=" << c.decimals;
  }
}

TEST_P(NumberTexts, ParsePercentReadsUpToThePercentSign) {
  // The result -1 means unreadable. It cannot be confused with a real value, since a minus sign is
  // refused too. Blanks around the whole text are allowed, but not between the number and its
  // sign.
  const struct {
    QString text;
    double expected;
  } cases[] = {
      {Localized("12,5%"), 12.5},
      {Localized("  100,0%  "), 100.0},
      {QStringLiteral("7%"), 7.0},
      {Localized(",5%"), 0.5},
      {QStringLiteral("80% match"), 80.0},  // what follows the sign is not read
      {QStringLiteral("12.5"), -1},         // no percent sign
      {QStringLiteral(""), -1},
      {Localized("1,2,3%"), -1},  // second separator
      {QStringLiteral("12 %"), -1},
      {QStringLiteral("-5%"), -1},
      {QStringLiteral("a5%"), -1},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(ParsePercent(c.text), c.expected) << c.text.toStdString();
  }
  // The other common separator is a foreign character in this locale.
  const QString foreign = QLocale().decimalPoint() == QLatin1Char('.') ? QStringLiteral("12,5%")
                                                                       : QStringLiteral("12.5%");
  // A dot or comma from another locale makes the text invalid instead of being skipped, which
  // would turn 12.5 into 125.
  EXPECT_EQ(ParsePercent(foreign), -1);
  // What FormatPercent writes reads back.
  EXPECT_DOUBLE_EQ(ParsePercent(FormatPercent(true, 2, 37.25)), 37.25);
}

// The three locales cover a dot, a comma and a space-like character as group separator.
INSTANTIATE_TEST_SUITE_P(Locales, NumberTexts, ::testing::Values("en_US", "de_DE", "fr_FR"));

TEST(FormatElapsed, HoursMinutesSecondsAndMilliseconds) {
  // 3723500 ms is 3600000 + 120000 + 3000 + 500, so 1:02:03.500. Without milliseconds the rest is
  // cut, not rounded: 59999 stays at 0:00:59. Hours are not padded and may grow past two digits.
  const struct {
    int64_t span_ms;
    const char* plain;
    const char* with_ms;
  } cases[] = {
      {0, "0:00:00", "0:00:00.000"},
      {3723500, "1:02:03", "1:02:03.500"},
      {59999, "0:00:59", "0:00:59.999"},
      {60000, "0:01:00", "0:01:00.000"},
      {7, "0:00:00", "0:00:00.007"},
      {100LL * 3600000 + 5000, "100:00:05", "100:00:05.000"},  // no day roll-over
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatElapsed(c.span_ms, false), QLatin1String(c.plain)) << c.span_ms;
    EXPECT_EQ(FormatElapsed(c.span_ms, true), QLatin1String(c.with_ms)) << c.span_ms;
  }
}

}  // namespace
}  // namespace twinbane
