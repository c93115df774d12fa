/*
 * Checks the reading of ini-style text: how sections and keys are matched, how values are trimmed,
 * unquoted and cut, and when the caller's default is returned. The tests build a profile from
 * lines, mostly through Parse, and then query it with ReadString.
 */
#include "platform/profile_file.h"

#include <gtest/gtest.h>

#include "platform/text_decoding.h"

namespace twinbane {
namespace {

TProfileFile Parse(const char* text) {
  return TProfileFile(SplitTextLines(QString::fromUtf8(text)));
}

// Names match without regard to case or outer blanks, and the first match wins for sections and
// keys alike. A line splits at its first "=", so Equals gives a=b. One matching pair of quotes is
// taken off: ""x"" leaves "x", while a lone quote is no pair and stays.
TEST(ProfileFile, ReadsLikeTheWindowsProfileReader) {
  const TProfileFile profile = Parse(
      "orphan=before any section\r\n"
      "[English]\r\n"
      "Name=English\r\n"
      "  Spaced Key  =   padded value   \r\n"
      "Quoted=\"  inner blanks kept  \"\r\n"
      "Single='single'\r\n"
      "Mixed=\"not a pair'\r\n"
      "Lone=\"\r\n"
      "Twice=\"\"x\"\"\r\n"
      "Empty=\r\n"
      "Equals=a=b\r\n"
      "no equals sign here\r\n"
      "name=second Name key is never read\r\n"
      "[ english ]\r\n"
      "Extra=from a second English section\r\n"
      "[Deutsch]\r\n"
      "Name=Deutsch\r\n");
  // "<default>" shows that nothing was found. Empty expects "" instead, since a key with no value
  // is still present.
  const struct {
    const char* section;
    const char* key;
    const char* expected;
  } cases[] = {
      {"English", "Name", "English"},
      {"ENGLISH", "nAmE", "English"},
      {" English ", " Name ", "English"},
      {"English", "Spaced Key", "padded value"},
      {"English", "Quoted", "  inner blanks kept  "},
      {"English", "Single", "single"},
      {"English", "Mixed", "\"not a pair'"},
      {"English", "Lone", "\""},
      {"English", "Twice", "\"x\""},
      {"English", "Empty", ""},
      {"English", "Equals", "a=b"},
      {"English", "no equals sign here", "<default>"},
      {"English", "Extra", "<default>"},  // only the first English section is read
      {"English", "orphan", "<default>"},
      {"Deutsch", "Name", "Deutsch"},
      {"Deutsch", "Quoted", "<default>"},
      {"Français", "Name", "<default>"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(profile.ReadString(QString::fromUtf8(c.section), QString::fromUtf8(c.key),
                                 QStringLiteral("<default>")),
              QString::fromUtf8(c.expected))
        << c.section << " / " << c.key;
  }
  EXPECT_TRUE(profile.HasSection(QStringLiteral("deutsch")));
  EXPECT_FALSE(profile.HasSection(QStringLiteral("orphan")));
}

// "[a]b]" names section a]b. The second k then repeats a key of that section, so the first value,
// 1, is the one read.
TEST(ProfileFile, HeaderRunsToTheLastBracketAndNeedsOne) {
  const TProfileFile profile = Parse(
      "[a]b]\n"
      "k=1\n"
      "[broken\n"
      "k=2\n");
  // "[broken" is no header, so its key line stays in section "a]b".
  EXPECT_EQ(profile.ReadString("a]b", "k", "-"), QStringLiteral("1"));
  EXPECT_EQ(profile.ReadString("broken", "k", "-"), QStringLiteral("-"));
}

// Lengths are in UTF-16 units. Pair holds 2046 letters and a two-unit character, 2048 in all; a
// plain cut at 2047 would leave half a surrogate pair, so 2046 remain.
TEST(ProfileFile, ValuesAndDefaultsAreCutTo2047Characters) {
  const QString long_value(3000, QLatin1Char('x'));
  const TProfileFile profile(
      {QStringLiteral("[S]"), QStringLiteral("Long=") + long_value,
       QStringLiteral("Exact=") + QString(2047, QLatin1Char('y')),
       // A character outside the BMP straddling the limit is dropped whole.
       QStringLiteral("Pair=") + QString(2046, QLatin1Char('z')) + QString::fromUtf8("😀")});
  EXPECT_EQ(profile.ReadString("S", "Long", {}), QString(2047, QLatin1Char('x')));
  EXPECT_EQ(profile.ReadString("S", "Exact", {}).size(), 2047);
  EXPECT_EQ(profile.ReadString("S", "Pair", {}), QString(2046, QLatin1Char('z')));
  // The default passes through the same limit: 3000 characters come back as 2047.
  EXPECT_EQ(profile.ReadString("S", "Missing", long_value).size(), 2047);
}

}  // namespace
}  // namespace twinbane
