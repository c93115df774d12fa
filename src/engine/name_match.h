#pragma once

#include <QString>
#include <string>
#include <string_view>
#include <vector>

#include "text/file_mask.h"

namespace twinbane {

// Lower-cased name (Unicode-aware), as the name sort key and the name tests use it.
std::string LowerName(std::string_view name);
// The same into `out`, whose memory is used again.
void LowerNameTo(std::string_view name, std::string& out);
// The name without its extension (from the last "."; ".htaccess" strips to "").
std::string_view StripExtension(std::string_view name);

// Same name, compared lower-cased, optionally without the extensions.
bool NamesEqual(std::string_view a, std::string_view b, bool ignore_extension);
// The same for names already lower-cased.
bool LowerNamesEqual(std::string_view a, std::string_view b, bool ignore_extension);

// Similar names: the shorter name must be at least threshold percent as long as the
// longer one, and about threshold percent of the longer name's characters must be found
// in it, each used once, in any order. Blanks never count.
bool NamesSimilar(std::string_view leader, std::string_view candidate, int threshold,
                  bool ignore_extension, bool ignore_exact_names);
// The same on lower-cased code points (the pass prepares them once per file).
bool LowerNamesSimilar(const std::u32string& leader, const std::u32string& candidate,
                       int threshold, bool ignore_extension, bool ignore_exact_names);
std::u32string LowerCodePoints(std::string_view name);

// One line of the same-type list: masks separated by single blanks; a name matches the
// line when it matches one of the masks as a whole. Two adjacent blanks give an empty
// mask, which matches nothing.
class TTypeGroup {
 public:
  explicit TTypeGroup(const QString& line);
  bool Matches(std::string_view name) const;

 private:
  std::vector<TFileMask> masks_;
};

bool MatchesTypeGroup(const QString& line, std::string_view name);

// Same type: equal extensions (both empty counts), or both names in one type group.
class TTypeMatcher {
 public:
  explicit TTypeMatcher(const std::vector<std::string>& same_type_list);
  bool TypesMatch(std::string_view leader, std::string_view candidate) const;

 private:
  std::vector<TTypeGroup> groups_;
};

}  // namespace twinbane
