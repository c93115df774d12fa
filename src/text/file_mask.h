#pragma once

#include <QString>
#include <string>
#include <string_view>
#include <vector>

namespace twinbane {

// A compiled file name mask, matched against a whole name without regard to case
// (Unicode case folding).
//
// kFileName syntax (the included and excluded file lists): "*" matches any run of
// characters, "?" exactly one character, "[...]" one character of the set or range it
// lists ("[!...]" negates); every other character matches itself. So "*.*" requires a
// dot in the name and "*" matches every name. A mask with an unclosed "[" matches
// nothing.
//
// kTypeGroup syntax (the same-type list): "?" one character other than "/", "*" a run
// of characters without "/", everything else literal (brackets included).
class TFileMask {
 public:
  enum class TSyntax { kFileName, kTypeGroup };

  explicit TFileMask(const QString& mask, TSyntax syntax = TSyntax::kFileName);

  bool Matches(const QString& name) const;
  // The same for a UTF-8 name, without building a QString for plain ASCII names.
  bool MatchesUtf8(std::string_view name) const;

  bool IsValid() const { return valid_; }

 private:
  enum class TKind : uint8_t { kLiteral, kAnyOne, kAnyRun, kSet };
  struct TToken {
    TKind kind;
    char32_t ch = 0;  // literal, case-folded
    int set = -1;     // index into sets_
  };
  struct TSet {
    bool negated = false;
    std::vector<std::pair<char32_t, char32_t>> ranges;  // case-folded bounds
  };
  enum class TShape : uint8_t { kGeneral, kEverything, kHasDot, kSuffix };

  bool MatchFolded(const std::u32string& name) const;
  bool TokenMatches(const TToken& token, char32_t c) const;

  TSyntax syntax_;
  bool valid_ = true;
  bool stars_stop_at_separator_ = false;
  std::vector<TToken> tokens_;
  std::vector<TSet> sets_;
  TShape shape_ = TShape::kGeneral;
  std::u32string suffix_;     // kSuffix: the folded literal text after "*"
  std::string ascii_suffix_;  // the same when it is plain ASCII
};

// Case folding of one code point, as the masks use it.
char32_t FoldCase(char32_t c);
// A UTF-8 or QString name as a folded code point sequence.
std::u32string FoldedCodePoints(std::string_view utf8);
std::u32string FoldedCodePoints(const QString& text);

// Whole-name file mask test (kFileName syntax).
bool MatchesMask(const QString& name, const QString& mask);

// The path mask matcher of the autoselect and list commands: "?" is one character
// other than "/", "**" any run of characters, "*" any run without "/"; everything else
// literal. A path whose last component has no extension gets a "." appended first, so a
// mask ending in "*.*" also matches names without a dot. Case-sensitive: callers
// lower-case both sides.
bool PathMaskMatches(const QString& mask, const QString& path);

// The extension as the lists and name tests define it: from the last "." of the last
// path component to the end, dot included; empty when there is none.
QString ExtractFileExt(const QString& name);
std::string_view ExtractFileExtUtf8(std::string_view name);

}  // namespace twinbane
