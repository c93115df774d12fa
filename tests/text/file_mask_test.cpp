/*
 * Runs tables of masks and names through the mask matchers, and checks how an extension is cut
 * from a path. TFileMask is tried in its default syntax, which folds case and knows sets, and in
 * the type group syntax, which takes brackets literally. PathMaskMatches follows other rules: it
 * respects case and treats the slash as a border.
 */
#include <gtest/gtest.h>

#include "text/file_mask.h"

namespace twinbane {
namespace {

TEST(FileMask, WholeNameCaseInsensitive) {
  // In "abcbc" the last star has to take "cb" before the final c; a matcher that settled for the
  // first c would leave "bc" over and fail.
  struct Case {
    const char* mask;
    const char* name;
    bool match;
  } cases[] = {
      {"*", "README", true},
      {"*", "", true},
      {"*.*", "README", false},
      {"*.*", "read.me", true},
      {"*.*", ".hidden", true},
      {"*.txt", "notes.TXT", true},
      {"*.txt", "notes.txt.bak", false},
      {"*.txt", "txt", false},
      {"*.TXT", "a.txt", true},
      {"read*.txt", "README.txt", true},
      {"read*.txt", "xreadme.txt", false},
      {"?.doc", "a.doc", true},
      {"?.doc", "ab.doc", false},
      {"?.doc", "é.doc", true},  // one character, two bytes
      {"a*b*c", "aXXbYYc", true},
      {"a*b*c", "aXXbYYcd", false},
      {"a*b*c", "abcbc", true},
      {"*a*a*", "banana", true},
      {"[abc]x", "Bx", true},
      {"[abc]x", "dx", false},
      {"[!abc]x", "dx", true},
      {"[!abc]x", "ax", false},
      {"[a-f]*.log", "Daily.log", true},
      {"[a-f]*.log", "weekly.log", false},
      {"[abc", "[abc", false},  // malformed: matches nothing
      {"config.sys", "CONFIG.SYS", true},
      {"config.sys", "config.sy", false},
      {"ÄRGER.*", "ärger.txt", true},
      {"*.jpg", "Straße.JPG", true},
      {"straße*", "STRASSE", false},  // folding is per character
      {"*.ſ", "x.s", true},           // long s folds to s
  };
  for (const auto& c : cases) {
    const TFileMask mask(QString::fromUtf8(c.mask));
    EXPECT_EQ(mask.Matches(QString::fromUtf8(c.name)), c.match) << c.mask << " " << c.name;
    // The same rows go through the UTF-8 entry point, so both must agree on folding and on what
    // counts as one character.
    EXPECT_EQ(mask.MatchesUtf8(c.name), c.match) << c.mask << " " << c.name << " (utf8)";
  }
}

TEST(FileMask, TypeGroupSyntaxHasNoSetsAndStopsAtSeparators) {
  using S = TFileMask::TSyntax;
  EXPECT_TRUE(TFileMask("[a].jpg", S::kTypeGroup).Matches("[A].JPG"));
  // With sets this would match; here the brackets are ordinary characters the name lacks.
  EXPECT_FALSE(TFileMask("[a].jpg", S::kTypeGroup).Matches("a.jpg"));
  EXPECT_TRUE(TFileMask("*.jpg", S::kTypeGroup).Matches("x.jpg"));
  EXPECT_FALSE(TFileMask("*.jpg", S::kTypeGroup).Matches("d/x.jpg"));
  // The question mark stops at a separator just as the star does.
  EXPECT_FALSE(TFileMask("?x", S::kTypeGroup).Matches("/x"));
  EXPECT_TRUE(TFileMask("a+b.*", S::kTypeGroup).Matches("a+b.c"));
}

TEST(PathMaskMatches, SeparatorsStarsAndMissingExtensions) {
  struct Case {
    const char* mask;
    const char* path;
    bool match;
  } cases[] = {
      {"/*.*", "/readme", true},
      {"*.txt", "/a/b.txt", false},
      {"**.txt", "/a/b.txt", true},
      {"/tmp/*.tmp", "/tmp/a.tmp", true},
      {"/tmp/*.tmp", "/tmp/sub/a.tmp", false},
      {"/tmp/**.tmp", "/tmp/sub/a.tmp", true},
      {"/data/?", "/data/x", false},  // "/data/x" becomes "/data/x." first
      {"/data/?.", "/data/x", true},
      {"/data/?.*", "/data/x", true},
      {"/data/?", "/data/x.y", false},
      {"/a/(b)+[c]$^.txt", "/a/(b)+[c]$^.txt", true},  // regex characters are literal
      {"/a/b.txt", "/a/bxtxt", false},
      {"/A/*", "/a/b.c", false},  // case-sensitive
      {"/.hidden", "/.hidden", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PathMaskMatches(QString::fromUtf8(c.mask), QString::fromUtf8(c.path)), c.match)
        << c.mask << " " << c.path;
  }
}

// The result keeps its dot, so a trailing dot gives "." and no dot at all gives an empty text. A
// dot in a folder name does not count.
TEST(ExtractFileExt, LastDotOfTheLastComponent) {
  EXPECT_EQ(ExtractFileExt("a.b.txt"), ".txt");
  EXPECT_EQ(ExtractFileExt(".htaccess"), ".htaccess");
  EXPECT_EQ(ExtractFileExt("/x.d/readme"), "");
  EXPECT_EQ(ExtractFileExt("name."), ".");
  EXPECT_EQ(ExtractFileExtUtf8("/x.d/readme"), "");
  EXPECT_EQ(ExtractFileExtUtf8("photo.JPG"), ".JPG");
}

}  // namespace
}  // namespace twinbane
