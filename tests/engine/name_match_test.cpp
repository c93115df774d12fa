#include <gtest/gtest.h>

#include "engine/name_match.h"

namespace twinbane {
namespace {

TEST(NamesSimilar, LengthRatioThenSharedCharacters) {
  struct Case {
    const char* a;
    const char* b;
    int threshold;
    bool ignore_ext;
    bool ignore_exact;
    bool similar;
  } cases[] = {
      {"report1.doc", "report2.doc", 80, true, false, true},
      {"photo.jpg", "photo_copy.jpg", 50, true, false, false},  // need round(5.5) = 6
      {"photo.jpg", "photo_copy.jpg", 40, true, false, true},   // need round(4.5) = 4
      {"a.txt", "a.doc", 80, true, true, false},                // both strip to "a"
      {"a.txt", "a.doc", 80, true, false, true},
      {"abc", "xyz", 0, false, false, false},  // threshold 0 still needs one character
      {"abc", "xyc", 0, false, false, true},
      {"a b", "a  b", 50, false, false, true},  // blanks never count, "a" and "b" do
      {"   ", "   ", 0, false, false, false},
      {"README", "readme", 100, false, true, false},  // equal after lower-casing
      {"README", "readme", 100, false, false, true},
      {"abcd", "dcba", 100, false, false, true},           // order does not matter
      {"aab", "abb", 100, false, false, false},            // each character used once
      {".htaccess", ".htpasswd", 10, true, false, false},  // both strip to empty
      {"short.txt", "a-much-longer-name.txt", 80, false, false, false},
      // The shorter name is chosen on the full names: "ab.x" is shorter than "abc",
      // stripping gives "ab" and "abc".
      {"abc", "ab.x", 60, true, false, true},
      {"Ärger.txt", "ärger.TXT", 100, false, false, true},
      // Bytes that are not UTF-8 are characters of their own, each different.
      {"caf\xE9", "CAF\xE8", 100, false, false, false},
      {"caf\xE9", "CAF\xE9", 100, false, true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NamesSimilar(c.a, c.b, c.threshold, c.ignore_ext, c.ignore_exact), c.similar)
        << c.a << " / " << c.b << " @" << c.threshold;
    EXPECT_EQ(NamesSimilar(c.b, c.a, c.threshold, c.ignore_ext, c.ignore_exact), c.similar)
        << c.b << " / " << c.a << " @" << c.threshold << " (swapped)";
  }
}

TEST(NamesEqual, LowerCasedWithOrWithoutExtension) {
  EXPECT_TRUE(NamesEqual("Readme.TXT", "readme.txt", false));
  EXPECT_FALSE(NamesEqual("a.doc", "A.TXT", false));
  EXPECT_TRUE(NamesEqual("a.doc", "A.TXT", true));
  EXPECT_TRUE(NamesEqual("a.b.txt", "A.B.doc", true));
  EXPECT_FALSE(NamesEqual("a.b.txt", "a.c.txt", true));
  EXPECT_TRUE(NamesEqual("ÉTÉ.txt", "été.txt", false));
  EXPECT_EQ(LowerName("ÀB.Txt"), "àb.txt");
  EXPECT_FALSE(NamesEqual("caf\xE9.txt", "caf\xE8.txt", false));
  EXPECT_TRUE(NamesEqual("CAF\xE9.txt", "caf\xE9.TXT", false));
  EXPECT_EQ(LowerName("\xC9T\xC9 \xC3\x89"), "\xC9t\xC9 \xC3\xA9");
}

TEST(TypesMatch, ExtensionsOrOneTypeGroup) {
  const TTypeMatcher defaults({"*.jpg *.jpe *.jpeg", "*.bmp *.wbmp"});
  struct Case {
    const char* a;
    const char* b;
    bool match;
  } cases[] = {
      {"x.JPE", "y.jpeg", true},  {"x.jpg", "y.bmp", false}, {"x.txt", "y.TXT", true},
      {"noext", "other", true},   {"noext", "x.txt", false}, {"a.wbmp", "b.BMP", true},
      {"a.jpg.txt", "b.jpg", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(defaults.TypesMatch(c.a, c.b), c.match) << c.a << " " << c.b;
  }
  EXPECT_FALSE(MatchesTypeGroup("*.jpg *.jpe", "photo.jpe.txt"));
  EXPECT_TRUE(MatchesTypeGroup("*.jpg *.jpe", "PHOTO.JPE"));
  EXPECT_FALSE(MatchesTypeGroup("*.jpg  *.jpe", ""));  // the empty mask matches nothing
  EXPECT_TRUE(MatchesTypeGroup("[x].? *.jpe", "[x].a"));  // brackets are literal
  EXPECT_FALSE(MatchesTypeGroup("[x].?", "x.a"));
}

}  // namespace
}  // namespace twinbane
