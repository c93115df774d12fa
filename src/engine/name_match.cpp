/*
 * Decides whether two file names count as equal, as similar or as the same type. Equality and
 * similarity work on lower-cased names: the outer functions fold case and pass the result to the
 * Lower... variants, which compare exactly and rely on the caller having folded both names. Type
 * tests compare extensions first and then try the mask groups, which are parsed once at
 * construction and only read afterwards.
 */
#include "engine/name_match.h"

#include <QStringList>
#include <QVector>
#include <cmath>

#include "platform/file_names.h"

namespace twinbane {

namespace {

bool IsAscii(std::string_view s) {
  for (char c : s) {
    // Where char is signed, bytes from 0x80 up are negative, so without the cast none would pass
    // this test.
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

void LowerNameTo(std::string_view name, std::string& out) {
  if (IsAscii(name)) {
    out.assign(name);
    for (char& c : out) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    return;
  }
  // Bytes that are not UTF-8 stay those bytes: two names that differ only there
  // are different names.
  out = PathToStdString(PathFromBytes(name).toLower());
}

std::string LowerName(std::string_view name) {
  std::string out;
  LowerNameTo(name, out);
  return out;
}

std::u32string LowerCodePoints(std::string_view name) {
  std::u32string out;
  if (IsAscii(name)) {
    out.reserve(name.size());
    for (char c : name) out.push_back(static_cast<char32_t>((c >= 'A' && c <= 'Z') ? c + 32 : c));
    return out;
  }
  // By hand, not toUcs4: that would turn every byte that is not UTF-8 into the same
  // replacement character. Such a byte stays its own (lone surrogate) value.
  const QString lower = PathFromBytes(name).toLower();
  // UTF-16 units are an upper bound for the code points, since a surrogate pair becomes one.
  out.reserve(static_cast<size_t>(lower.size()));
  for (int i = 0; i < lower.size(); ++i) {
    const QChar c = lower[i];
    if (c.isHighSurrogate() && i + 1 < lower.size() && lower[i + 1].isLowSurrogate()) {
      // The increment consumes the low half too, so U+1F600 (D83D DE00) counts as one character in
      // the similarity lengths.
      out.push_back(QChar::surrogateToUcs4(c, lower[++i]));
    } else {
      out.push_back(c.unicode());
    }
  }
  return out;
}

// Only the last dot counts: "a.tar.gz" gives "a.tar". The result points into the caller's memory
// and must not outlive it.
std::string_view StripExtension(std::string_view name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return name;
  return name.substr(0, dot);
}

bool LowerNamesEqual(std::string_view a, std::string_view b, bool ignore_extension) {
  if (ignore_extension) return StripExtension(a) == StripExtension(b);
  return a == b;
}

bool NamesEqual(std::string_view a, std::string_view b, bool ignore_extension) {
  return LowerNamesEqual(LowerName(a), LowerName(b), ignore_extension);
}

bool LowerNamesSimilar(const std::u32string& leader, const std::u32string& candidate, int threshold,
                       bool ignore_extension, bool ignore_exact_names) {
  // The shorter name is decided on the full names, before extensions are stripped.
  const std::u32string* pa = &leader;
  const std::u32string* pb = &candidate;
  if (pa->size() > pb->size()) std::swap(pa, pb);
  std::u32string_view a(*pa);
  std::u32string_view b(*pb);
  if (ignore_extension) {
    const size_t da = a.rfind(U'.');
    if (da != std::u32string_view::npos) a = a.substr(0, da);
    const size_t db = b.rfind(U'.');
    if (db != std::u32string_view::npos) b = b.substr(0, db);
  }
  // Compares what is left after stripping, so with ignore_extension "a.txt" and "a.doc" are exact
  // names here.
  if (ignore_exact_names && a == b) return false;
  if (b.empty()) return false;
  // Stripping can leave a longer than b: "abcdef" and "a.jpeg1" become 6 and 1 characters, a ratio
  // of 600.
  const double ratio = static_cast<double>(a.size()) / static_cast<double>(b.size()) * 100.0;
  if (threshold > ratio) return false;
  // Halves go to the even number in the default rounding mode: of 10 characters, 75 percent needs
  // 8 (8.0), 70 percent 8 (7.5) and 60 percent 6 (6.5).
  int64_t need = static_cast<int64_t>(std::nearbyint(
      static_cast<double>(static_cast<int64_t>(b.size()) * threshold) / 100.0 + 0.5));
  // At 100 percent, 9 characters give 9.5 and round to 10, more than could ever match.
  if (need > static_cast<int64_t>(b.size())) need = static_cast<int64_t>(b.size());
  std::u32string pool(b);
  int64_t matched = 0;
  for (char32_t c : a) {
    if (c == U' ') continue;
    const size_t at = pool.find(c);
    if (at == std::u32string::npos) continue;
    ++matched;
    // A used character becomes a blank, which is never searched for, so it cannot match twice.
    pool[at] = U' ';
    // Tested only after a match, so even threshold 0 takes one shared character.
    if (matched >= need) return true;
  }
  return false;
}

bool NamesSimilar(std::string_view leader, std::string_view candidate, int threshold,
                  bool ignore_extension, bool ignore_exact_names) {
  return LowerNamesSimilar(LowerCodePoints(leader), LowerCodePoints(candidate), threshold,
                           ignore_extension, ignore_exact_names);
}

TTypeGroup::TTypeGroup(const QString& line) {
  for (const QString& mask : line.split(QLatin1Char(' '))) {
    if (mask.isEmpty()) continue;  // an empty mask matches no name
    masks_.emplace_back(mask, TFileMask::TSyntax::kTypeGroup);
  }
}

bool TTypeGroup::Matches(std::string_view name) const {
  for (const TFileMask& m : masks_) {
    if (m.MatchesUtf8(name)) return true;
  }
  return false;
}

// Parses the line on every call; TTypeMatcher keeps its groups parsed for repeated tests.
bool MatchesTypeGroup(const QString& line, std::string_view name) {
  return TTypeGroup(line).Matches(name);
}

TTypeMatcher::TTypeMatcher(const std::vector<std::string>& same_type_list) {
  for (const std::string& line : same_type_list) {
    groups_.emplace_back(PathFromBytes(line));
  }
}

bool TTypeMatcher::TypesMatch(std::string_view leader, std::string_view candidate) const {
  if (LowerName(ExtractFileExtUtf8(leader)) == LowerName(ExtractFileExtUtf8(candidate))) {
    return true;
  }
  for (const TTypeGroup& g : groups_) {
    // One group must accept both names; matches in two different groups do not combine.
    if (g.Matches(leader) && g.Matches(candidate)) return true;
  }
  return false;
}

}  // namespace twinbane
