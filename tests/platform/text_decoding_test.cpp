#include "platform/text_decoding.h"

#include <gtest/gtest.h>

namespace twinbane {
namespace {

TEST(TextDecoding, Utf8ValidityFollowsTheStandard) {
  const struct {
    QByteArray bytes;
    bool valid;
  } cases[] = {
      {"", true},
      {"plain ASCII", true},
      {"Fran\xC3\xA7"
       "ais",
       true},
      {"\xE2\x82\xAC", true},      // euro sign
      {"\xF0\x9F\x98\x80", true},  // U+1F600
      {"\xF4\x8F\xBF\xBF", true},  // U+10FFFF
      {"Fran\xE7"
       "ais",
       false},                          // Windows-1252 c cedilla
      {"\xC0\x80", false},              // overlong NUL
      {"\xE0\x80\xAF", false},          // overlong slash
      {"\xED\xA0\x80", false},          // surrogate
      {"\xF4\x90\x80\x80", false},      // above U+10FFFF
      {"\xE2\x82", false},              // cut short at the end
      {"\xE2\x82x", false},             // cut short in the middle
      {"\x80", false},                  // lone continuation byte
      {"\xF8\x88\x80\x80\x80", false},  // five-byte form
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.bytes.toHex().toStdString();
  }
}

TEST(TextDecoding, Windows1252MapsTheWholeHighHalf) {
  const struct {
    unsigned char byte;
    char16_t expected;
  } cases[] = {
      {0x41, u'A'},   {0x80, 0x20AC}, {0x81, 0x0081}, {0x8A, 0x0160}, {0x8D, 0x008D},
      {0x91, 0x2018}, {0x96, 0x2013}, {0x99, 0x2122}, {0x9D, 0x009D}, {0x9F, 0x0178},
      {0xA0, 0x00A0}, {0xE7, 0x00E7}, {0xFF, 0x00FF},
  };
  for (const auto& c : cases) {
    const QString text = DecodeWindows1252(QByteArray(1, char(c.byte)));
    ASSERT_EQ(text.size(), 1);
    EXPECT_EQ(text[0].unicode(), c.expected) << int(c.byte);
  }
}

TEST(TextDecoding, UsesUtf8WhenValidElseWindows1252) {
  EXPECT_EQ(DecodeUtf8OrWindows1252("Fran\xC3\xA7"
                                    "ais \xE2\x82\xAC"),
            QString::fromUtf8("Français €"));
  EXPECT_EQ(DecodeUtf8OrWindows1252("\xEF\xBB\xBF[English]"), QStringLiteral("[English]"));
  // Only the mark in front goes: a U+FEFF after it is part of the text.
  EXPECT_EQ(DecodeUtf8OrWindows1252("\xEF\xBB\xBF\xEF\xBB\xBFtip"), QStringLiteral("\uFEFFtip"));
  EXPECT_EQ(DecodeUtf8OrWindows1252("a\xEF\xBB\xBF"), QStringLiteral("a\uFEFF"));
  // One foreign byte makes the whole file Windows-1252, even its UTF-8-looking parts.
  EXPECT_EQ(DecodeUtf8OrWindows1252("Fran\xE7"
                                    "ais \x80 \xC3\xA7"),
            QString::fromUtf8("Français € Ã§"));
}

TEST(TextDecoding, SplitsLinesAtCrLfAndLf) {
  const struct {
    QString text;
    QStringList lines;
  } cases[] = {
      {"", {}},
      {"one", {"one"}},
      {"one\r\ntwo\r\n", {"one", "two"}},
      {"one\ntwo", {"one", "two"}},
      {"a\r\n\r\nb\n\n", {"a", "", "b", ""}},
      {"keeps\ra lone CR\n", {"keeps\ra lone CR"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SplitTextLines(c.text), c.lines) << c.text.toStdString();
  }
}

}  // namespace
}  // namespace twinbane
