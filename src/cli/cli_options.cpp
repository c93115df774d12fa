/*
 * Turns the arguments of a command line into a TCliOptions record or a single error text.
 * ParseCommandLine tells paths from options, resolves option names through kOptions and hands both
 * to TParser in the order given, so for most settings a later option overrides an earlier one.
 * TParser::Finish must come last, because it judges combinations that are only known once the
 * whole line is read. The helpers report failure as a non-empty text or an empty optional, and the
 * first failure ends the parse. Nothing here opens a file: settings sources, lists and outputs are
 * only recorded for the caller.
 */
#include "cli/cli_options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>

namespace twinbane {

namespace {

// Written in this spelling wherever a path item gets the flag, but recognised in any case, since
// ParsePathItem lowers both sides before comparing.
constexpr const char* kNoSubfolders = "NoSubfolders";

// The detour through unsigned char matters: std::tolower is undefined for negative values other
// than EOF, and a plain char holding a byte of a non-ASCII name can be negative.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Works on the half-open range b..e. For a text of blanks only, b runs up to e, the second loop
// does not start, and the result is empty, which callers use as their test for a missing value.
std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

// Empty parts are kept and there is at least one part: "a,,b" gives "a", "", "b", and an empty
// text gives one empty part. Callers decide what an empty part means: an error for criteria, the
// end of the list for type groups, nothing for paths.
std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    size_t at = s.find(sep, start);
    parts.push_back(s.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) break;
    start = at + 1;
  }
  return parts;
}

// A number in the C locale whatever the user's locale says about decimal commas.
std::optional<double> ParseNumber(const std::string& text) {
  std::string t = Trim(text);
  if (t.empty()) return std::nullopt;
  double value = 0;
  // from_chars stops quietly at the first character it cannot use, so "12x" would read as 12;
  // comparing end with the end of the text refuses it. It also accepts "inf" and "nan", hence the
  // isfinite test.
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

std::optional<double> ParsePercentArg(const std::string& text) {
  std::string t = Trim(text);
  // One percent sign is dropped, and ParseNumber trims again, so "80 %" becomes "80 " and then 80.
  // Both 0 and 100 are accepted.
  if (!t.empty() && t.back() == '%') t.pop_back();
  auto value = ParseNumber(t);
  if (!value || *value < 0 || *value > 100) return std::nullopt;
  return value;
}

// yes/no/any for an attribute filter: 1 must have, 0 must not have, -1 either.
std::optional<int32_t> ParseTriState(const std::string& text) {
  const std::string t = Lower(Trim(text));
  if (t == "yes" || t == "on" || t == "1" || t == "set") return 1;
  if (t == "no" || t == "off" || t == "0" || t == "clear") return 0;
  if (t == "any" || t == "either" || t == "-1") return -1;
  return std::nullopt;
}

// "readonly=yes,hidden=no" into the four filters of a file or of a folder.
std::string ApplyAttributeFilters(const std::string& spec, int32_t* read_only, int32_t* hidden,
                                  int32_t* system, int32_t* archive) {
  // Parts are stored from left to right, so in "hidden=yes,hidden=no" the last one wins, and a
  // filter that is not named keeps its value. Parts before a bad one have already been written
  // when the error returns; that has no effect because the caller gives up the whole parse.
  for (const std::string& part : Split(spec, ',')) {
    const size_t eq = part.find('=');
    if (eq == std::string::npos) {
      return "attribute filter '" + part + "' is not NAME=yes|no|any";
    }
    const std::string name = Lower(Trim(part.substr(0, eq)));
    const auto value = ParseTriState(part.substr(eq + 1));
    if (!value) return "attribute filter '" + part + "' wants yes, no or any";
    if (name == "readonly" || name == "read-only") {
      *read_only = *value;
    } else if (name == "hidden") {
      *hidden = *value;
    } else if (name == "system") {
      *system = *value;
    } else if (name == "archive") {
      *archive = *value;
    } else {
      return "unknown attribute '" + name + "' (readonly, hidden, system, archive)";
    }
  }
  return {};
}

// A path, optionally followed by "|NoSubfolders", as the engine's path items have it.
std::string ParsePathItem(const std::string& text, const std::string& cwd, bool allow_flag,
                          std::string* item) {
  std::string path = text;
  std::string flag;
  // Only the text after the last bar can be the flag. "/a|nosubfolders" splits into "/a" and the
  // flag, while in "/a|b|NoSubfolders" the path "/a|b" is left over and is refused further down.
  const size_t bar = text.rfind('|');
  if (allow_flag && bar != std::string::npos &&
      Lower(Trim(text.substr(bar + 1))) == Lower(kNoSubfolders)) {
    path = text.substr(0, bar);
    flag = std::string("|") + kNoSubfolders;
  }
  // Must come before the path is made absolute: an empty path would otherwise turn into the
  // current folder. "|NoSubfolders" alone ends here as well.
  if (path.empty()) return "empty path";
  // The bar separates path and flag in a path item, so a bar inside the path could not be told
  // apart from it. Without allow_flag this refuses a path that ends in the flag, too.
  if (path.find('|') != std::string::npos) {
    return "path '" + text + "' contains '|', which cannot be scanned";
  }
  *item = AbsoluteCleanPath(path, cwd) + flag;
  return {};
}

// One row of the option table. The name is stored without its leading "--" and is also the key
// that TParser::Apply branches on.
struct TOptionSpec {
  const char* name;
  char short_name;  // 0 when there is none
  bool takes_value;
};

// A new row needs a branch in TParser::Apply, because a name without one falls through there and
// reports success. It can also make abbreviations ambiguous that were unique before, since
// FindLong accepts any unique beginning of a name.
const TOptionSpec kOptions[] = {
    {"help", 'h', false},
    {"version", 'V', false},
    {"quiet", 'q', false},
    {"criteria", 'c', true},
    {"ignore-ext", 0, false},
    {"similar-threshold", 0, true},
    {"similar-keep-ext", 0, false},
    {"ignore-exact-names", 0, false},
    {"match", 0, true},
    {"quick", 0, false},
    {"no-quick", 0, false},
    {"no-cache", 0, false},
    {"from-end", 0, false},
    {"max-diff", 0, true},
    {"type-groups", 0, true},
    {"min-size", 0, true},
    {"max-size", 0, true},
    {"include", 0, true},
    {"exclude", 0, true},
    {"exclude-dir", 0, true},
    {"no-exclusions", 0, false},
    {"no-subfolders", 0, false},
    {"keep-empty", 0, false},
    {"follow-links", 0, false},
    {"attr", 0, true},
    {"folder-attr", 0, true},
    {"priority", 0, true},
    {"format", 0, true},
    {"settings", 0, true},
    {"user-settings", 0, false},
    {"no-settings", 0, false},
    {"print-settings", 0, false},
    {"output", 'o', true},
    {"load", 0, true},
    {"act", 0, true},
    {"to", 0, true},
    {"dry-run", 0, false},
    {"force-different", 0, false},
};

// The option a long name stands for: an exact name, or the one option it begins.
const TOptionSpec* FindLong(const std::string& name, std::string* error) {
  const TOptionSpec* found = nullptr;
  int prefix_matches = 0;
  for (const TOptionSpec& spec : kOptions) {
    // An exact name wins over prefixes. Without this, "--exclude" would be ambiguous, as it also
    // begins "exclude-dir".
    if (name == spec.name) return &spec;
    // rfind with position 0 can match only at the start, so this is a "begins with" test. An empty
    // name, as in "--=x", begins every option and is reported as ambiguous.
    if (std::string(spec.name).rfind(name, 0) == 0) {
      found = &spec;
      ++prefix_matches;
    }
  }
  if (prefix_matches == 1) return found;
  *error = prefix_matches == 0 ? "unrecognized option '--" + name + "'"
                               : "option '--" + name + "' is ambiguous";
  return nullptr;
}

const TOptionSpec* FindShort(char c) {
  for (const TOptionSpec& spec : kOptions) {
    if (spec.short_name == c) return &spec;
  }
  return nullptr;
}

// Gathers the state of one command line. Apply and AddPath may be mixed in any order; Finish is
// called once after them, since a second call could append the folder flag to the paths again.
// After an error the options may be half changed and are not to be used.
class TParser {
 public:
  TParser(const std::string& cwd, const TDupFilesSettings* base) : cwd_(cwd) {
    // The stored settings are copied before the first option is applied, so options change only
    // what they name. Without a base the record keeps its own defaults.
    if (base) options_.settings = *base;
    // The scanner keeps content digests between runs unless told not to.
    options_.settings.UseHashCache = true;
  }

  // Applies one option; returns an error text or "".
  std::string Apply(const std::string& name, const std::string& value) {
    TDupFilesSettings& s = options_.settings;
    if (name == "help") {
      options_.show_help = true;
    } else if (name == "version") {
      options_.show_version = true;
    } else if (name == "quiet") {
      options_.quiet = true;
    } else if (name == "criteria") {
      return ApplyCriteria(value);
    } else if (name == "ignore-ext") {
      s.IgnoreExt = true;
    } else if (name == "similar-threshold") {
      auto pct = ParsePercentArg(value);
      // The setting is an int32_t, so a fraction is refused rather than cut off: "80" and "80.0"
      // pass, "80.5" does not.
      if (!pct || *pct != std::floor(*pct)) {
        return "--similar-threshold wants a whole percentage 0..100, not '" + value + "'";
      }
      s.SimilarNameValue = static_cast<int32_t>(*pct);
    } else if (name == "similar-keep-ext") {
      // The option and the setting have opposite senses: keeping the extensions in the comparison
      // means not ignoring them.
      s.SimilarNameIgnoreExt = false;
    } else if (name == "ignore-exact-names") {
      s.IgnoreExactNames = true;
    } else if (name == "match") {
      auto pct = ParsePercentArg(value);
      if (!pct) return "--match wants a percentage 0..100, not '" + value + "'";
      s.Match = *pct;
    } else if (name == "quick") {
      s.QuickCompare = true;
    } else if (name == "no-quick") {
      s.QuickCompare = false;
    } else if (name == "no-cache") {
      s.UseHashCache = false;
    } else if (name == "from-end") {
      s.Compare = 1;
    } else if (name == "max-diff") {
      auto bytes = ParseByteSize(value);
      if (!bytes) return "--max-diff wants a size in bytes, not '" + value + "'";
      s.DifferChecked = true;
      s.DifferBytes = *bytes;
    } else if (name == "type-groups") {
      return ApplyTypeGroups(value);
    } else if (name == "min-size" || name == "max-size") {
      auto bytes = ParseByteSize(value);
      if (!bytes) return "--" + name + " wants a size in bytes, not '" + value + "'";
      if (name == "min-size") {
        s.MoreChecked = true;
        s.MoreBytes = *bytes;
      } else {
        s.LessChecked = true;
        s.LessBytes = *bytes;
      }
    } else if (name == "include") {
      if (Trim(value).empty()) return "--include wants a file name mask";
      // The first --include drops the masks that came from the base settings, later ones add to
      // it. With "*.txt" stored, "--include *.jpg --include *.png" leaves "*.jpg" and "*.png".
      if (!included_given_) s.IncludedFiles.clear();
      included_given_ = true;
      s.IncludedFiles.push_back(Trim(value));
    } else if (name == "exclude") {
      if (Trim(value).empty()) return "--exclude wants a file name mask";
      if (!excluded_given_) s.ExcludedFiles.clear();
      excluded_given_ = true;
      s.ExcludedFiles.push_back(Trim(value));
    } else if (name == "exclude-dir") {
      std::string item;
      std::string error = ParsePathItem(value, cwd_, true, &item);
      if (!error.empty()) return "--exclude-dir: " + error;
      if (!excluded_folders_given_) s.ExcludedFolders.clear();
      // The private flag decides when the stored list is dropped; the public one tells the caller
      // that the folders left in the list come from this command line and not from the stored
      // settings.
      excluded_folders_given_ = options_.excluded_folders_named = true;
      s.ExcludedFolders.push_back(item);
    } else if (name == "no-exclusions") {
      s.ExcludedFiles.clear();
      s.ExcludedFolders.clear();
      // Marking the lists as given keeps later --exclude and --exclude-dir options adding to the
      // emptied lists. Position matters: exclusions named before --no-exclusions on the same line
      // are dropped with the stored ones.
      excluded_given_ = excluded_folders_given_ = options_.excluded_folders_named = true;
    } else if (name == "no-subfolders") {
      // Only remembered here, because paths may still follow this option. Finish applies it to
      // them all.
      no_subfolders_ = true;
    } else if (name == "keep-empty") {
      s.SkipZeroLens = false;
    } else if (name == "follow-links") {
      s.ResolveShortcutsScan = true;
    } else if (name == "attr") {
      std::string error = ApplyAttributeFilters(value, &s.AttrReadOnly, &s.AttrHidden,
                                                &s.AttrSystem, &s.AttrArchive);
      if (!error.empty()) return "--attr: " + error;
    } else if (name == "folder-attr") {
      std::string error = ApplyAttributeFilters(value, &s.FolderReadOnly, &s.FolderHidden,
                                                &s.FolderSystem, &s.FolderArchive);
      if (!error.empty()) return "--folder-attr: " + error;
    } else if (name == "priority") {
      return ApplyPriority(value);
    } else if (name == "settings") {
      if (Trim(value).empty()) return "--settings wants a settings file";
      // Records where the settings are to come from; the values themselves arrived earlier through
      // the base of the constructor. Of several source options the last one counts, which is why
      // the other two branches clear settings_file.
      options_.settings_source = TCliSettingsSource::kFile;
      options_.settings_file = AbsoluteCleanPath(value, cwd_);
      options_.settings_named = true;
    } else if (name == "user-settings") {
      options_.settings_source = TCliSettingsSource::kUserStore;
      options_.settings_file.clear();
      options_.settings_named = true;
    } else if (name == "no-settings") {
      options_.settings_source = TCliSettingsSource::kProgramDefaults;
      options_.settings_file.clear();
      // Takes back an earlier --settings or --user-settings, so Finish asks for a path again
      // unless --load or --print-settings is given.
      options_.settings_named = false;
    } else if (name == "output" || name == "load") {
      // Trim serves only to detect a missing name. The value itself is used untrimmed, so blanks
      // at its ends stay part of the file name.
      if (Trim(value).empty()) return "--" + name + " wants a file name";
      (name == "output" ? options_.output_file : options_.load_file) =
          AbsoluteCleanPath(value, cwd_);
    } else if (name == "act") {
      const std::string a = Lower(Trim(value));
      if (a != "trash" && a != "delete" && a != "move" && a != "copy" && a != "link") {
        return "--act wants trash, delete, move, copy or link, not '" + value + "'";
      }
      // Stored in lower case, so Finish can compare it with plain words.
      options_.act = a;
    } else if (name == "to") {
      if (Trim(value).empty()) return "--to wants a folder";
      options_.act_to = AbsoluteCleanPath(value, cwd_);
    } else if (name == "dry-run") {
      options_.dry_run = true;
    } else if (name == "force-different") {
      options_.force_different = true;
    } else if (name == "print-settings") {
      options_.print_settings = true;
    } else if (name == "format") {
      const std::string f = Lower(Trim(value));
      if (f == "text") {
        options_.format = TOutputFormat::kText;
      } else if (f == "json") {
        options_.format = TOutputFormat::kJson;
      } else {
        return "--format wants text or json, not '" + value + "'";
      }
    }
    return {};
  }

  // The path is made absolute and cleaned at once, but not looked up on disk, and a path given
  // twice is kept twice. The flag is not allowed here; for the paths of the command line it comes
  // from --no-subfolders alone.
  std::string AddPath(const std::string& arg) {
    std::string item;
    std::string error = ParsePathItem(arg, cwd_, false, &item);
    if (!error.empty()) return error;
    options_.paths.push_back(item);
    return {};
  }

  std::string Finish() {
    // With --help or --version the combination rules are skipped, so "--help" alone is not refused
    // for lacking a path. Errors found earlier by Apply or AddPath still count.
    if (options_.show_help || options_.show_version) return {};
    if (!options_.act.empty()) {
      if (options_.load_file.empty()) {
        return "--act acts on the checked files of a list file: give it with --load";
      }
      // Move and copy need a target folder, and the other actions refuse one, so a stray --to is
      // reported instead of being ignored.
      const bool needs_folder = options_.act == "move" || options_.act == "copy";
      if (needs_folder && options_.act_to.empty())
        return "--act " + options_.act + " wants --to FOLDER";
      if (!needs_folder && !options_.act_to.empty()) return "--to goes with --act move or copy";
      if (!options_.output_file.empty()) return "--act and -o exclude each other";
    } else if (!options_.act_to.empty() || options_.dry_run || options_.force_different) {
      return "--to, --dry-run and --force-different go with --act";
    }
    // A loaded list replaces the scan, so this branch returns before the checks that concern
    // scanning. Size limits that contradict each other and --no-subfolders have no effect with
    // --load.
    if (!options_.load_file.empty()) {
      if (!options_.paths.empty()) {
        return "--load reads a list file: give no folder or file to scan";
      }
      if (options_.print_settings) return "--load and --print-settings exclude each other";
      return {};
    }
    // Named settings can bring their own folders and printing settings needs none; in every other
    // scan at least one path is required.
    if (options_.paths.empty() && !options_.settings_named && !options_.print_settings) {
      return "no folder or file to scan given";
    }
    const TDupFilesSettings& s = options_.settings;
    // Either limit may come from the base settings, so a single --min-size can clash with a stored
    // maximum. Equal limits pass.
    if (s.MoreChecked && s.LessChecked && s.MoreBytes > s.LessBytes) {
      return "--min-size is larger than --max-size: nothing could be found";
    }
    // AddPath has refused any bar in these paths, so each of them gets the flag exactly once. The
    // loop does not touch folders that the stored settings bring along.
    if (no_subfolders_) {
      for (std::string& p : options_.paths) p += std::string("|") + kNoSubfolders;
    }
    return {};
  }

  TCliOptions& options() { return options_; }

 private:
  std::string ApplyCriteria(const std::string& value) {
    TDupFilesSettings& s = options_.settings;
    // Clearing all six first makes the list replace the stored criteria instead of adding to them,
    // and makes the last of several --criteria options win. "name,content" leaves just those two
    // set.
    s.SameName = s.SameTime = s.SameSize = s.SameType = s.SimilarName = s.SameContent = false;
    // "none" counts only when it is the whole value. In "none,name" it reaches the loop and is
    // reported as an unknown criterion, as is the empty part that a trailing comma leaves.
    if (Lower(Trim(value)) == "none") return {};
    for (const std::string& raw : Split(value, ',')) {
      const std::string word = Lower(Trim(raw));
      if (word == "name") {
        s.SameName = true;
      } else if (word == "time" || word == "date") {
        s.SameTime = true;
      } else if (word == "size") {
        s.SameSize = true;
      } else if (word == "type") {
        s.SameType = true;
      } else if (word == "similar") {
        s.SimilarName = true;
      } else if (word == "content") {
        s.SameContent = true;
      } else {
        return "unknown criterion '" + Trim(raw) +
               "' (name, time, size, type, similar, content, or none)";
      }
    }
    return {};
  }

  // "*.jpg *.jpeg|*.bmp": groups split at "|", each trimmed; reading stops at the
  // first empty group, as the stored form of the list is read.
  std::string ApplyTypeGroups(const std::string& value) {
    std::vector<std::string> groups;
    for (const std::string& piece : Split(value, '|')) {
      const std::string group = Trim(piece);
      // "*.jpg||*.bmp" therefore gives the single group "*.jpg", and a value that starts with a
      // bar gives no group at all and is refused below.
      if (group.empty()) break;
      groups.push_back(group);
    }
    if (groups.empty()) return "--type-groups wants groups such as \"*.jpg *.jpeg|*.bmp\"";
    // The stored groups are replaced as a whole, and only once the new value has given at least
    // one group.
    options_.settings.SameTypeList = groups;
    return {};
  }

  std::string ApplyPriority(const std::string& value) {
    static const std::pair<const char*, uint8_t> kPriorities[] = {
        {"idle", 0},   {"lowest", 1},  {"lower", 2},    {"normal", 3},
        {"higher", 4}, {"highest", 5}, {"realtime", 6}, {"real-time", 6}};
    const std::string v = Lower(Trim(value));
    // The word must be complete, unlike the names of long options, which may be shortened. The
    // last two rows are two spellings of the same priority.
    for (const auto& [word, priority] : kPriorities) {
      if (v == word) {
        options_.settings.Priority = priority;
        return {};
      }
    }
    return "--priority wants idle, lowest, lower, normal, higher, highest or realtime";
  }

  std::string cwd_;
  TCliOptions options_;
  // These three flags are false while the matching list still holds the entries of the base
  // settings, and true once this command line has emptied it.
  bool included_given_ = false;
  bool excluded_given_ = false;
  bool excluded_folders_given_ = false;
  bool no_subfolders_ = false;
};

}  // namespace

std::optional<int64_t> ParseByteSize(const std::string& text) {
  std::string t;
  // Blanks and underscores may group digits anywhere, so "3 000" and "3_000" both read as 3000,
  // and "4 K" as "4K".
  for (char c : Trim(text)) {
    if (c != ' ' && c != '_') t += c;
  }
  if (t.empty()) return std::nullopt;
  size_t digits_end = 0;
  while (digits_end < t.size() &&
         (std::isdigit(static_cast<unsigned char>(t[digits_end])) || t[digits_end] == '.')) {
    ++digits_end;
  }
  const std::string number = t.substr(0, digits_end);
  std::string unit = Lower(t.substr(digits_end));
  // A sign is neither a digit nor a point, so "-5" leaves the number empty and is refused here, as
  // is a unit without a number.
  if (number.empty()) return std::nullopt;
  double multiplier = 1;
  if (!unit.empty() && unit != "b") {
    static const char kUnits[] = "kmgt";
    // The position in kUnits gives the power of 1024. For "2GiB" the unit is "gib", "g" stands at
    // index 2, and the multiplier is 1024 to the power of 3, or 1073741824. The rest may be empty,
    // "b" or "ib", so "2G" and "2GB" mean the same.
    const char* at = std::strchr(kUnits, unit[0]);
    const std::string rest = unit.substr(1);
    if (at == nullptr || !(rest.empty() || rest == "b" || rest == "ib")) return std::nullopt;
    multiplier = std::pow(1024.0, static_cast<double>(at - kUnits + 1));
  }
  if (number.find('.') != std::string::npos) {
    auto value = ParseNumber(number);
    if (!value) return std::nullopt;
    // Fractions are rounded to the nearest byte: "1.5M" is 1572864, and "1.2K" is 1228.8 and
    // becomes 1229.
    const double bytes = std::round(*value * multiplier);
    // The limit lies just below the largest int64_t, about 9.223e18. Converting a larger double to
    // int64_t would be undefined.
    if (bytes > 9.2e18) return std::nullopt;
    return static_cast<int64_t>(bytes);
  }
  // Whole numbers avoid double for the result, since a double cannot hold every integer above 2 to
  // the power of 53. Too many digits for uint64_t are reported by from_chars and refused.
  uint64_t value = 0;
  auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (ec != std::errc() || end != number.data() + number.size()) return std::nullopt;
  // The double product serves only as a range check; once it has passed, the integer
  // multiplication below cannot overflow. The multiplier is a power of two, so converting it to an
  // integer loses nothing.
  const double bytes = static_cast<double>(value) * multiplier;
  if (bytes > 9.2e18) return std::nullopt;
  return static_cast<int64_t>(value * static_cast<uint64_t>(multiplier));
}

// Works on the text alone and does not resolve symbolic links: "/a/link/.." becomes "/a" wherever
// the link points. With cwd "/data/x", the path "../b/./c/" becomes "/data/b/c", and an empty path
// becomes cwd itself.
std::string AbsoluteCleanPath(const std::string& path, const std::string& cwd) {
  const std::string full = (!path.empty() && path[0] == '/') ? path : cwd + "/" + path;
  std::vector<std::string> parts;
  for (const std::string& part : Split(full, '/')) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // At the root there is nothing left to drop, so "/../a" becomes "/a".
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  if (parts.empty()) return "/";
  std::string result;
  for (const std::string& part : parts) result += "/" + part;
  return result;
}

TCliParseResult ParseCommandLine(const std::vector<std::string>& args, const std::string& cwd,
                                 const TDupFilesSettings* base) {
  TParser parser(cwd, base);
  TCliParseResult result;
  // Stores the text and returns a copy of the result. Its options are still the defaults at that
  // point, because they are filled in only after Finish has succeeded.
  auto fail = [&](const std::string& error) {
    result.error = error;
    return result;
  };
  bool options_ended = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" is a path like any other name, and an empty argument also goes to AddPath, which
    // refuses it. Testing options_ended first means that after "--" even a second "--" is a path.
    if (options_ended || arg == "-" || arg.size() < 2 || arg[0] != '-') {
      std::string error = parser.AddPath(arg);
      if (!error.empty()) return fail(error);
      continue;
    }
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    // The value of an option: glued to it ("--name=value", "-cvalue") or the next
    // argument.
    auto take_value = [&](const TOptionSpec& spec, std::optional<std::string> glued,
                          std::string* value) -> std::string {
      // A glued value counts as given even when it is empty, so "--to=" reaches Apply with an
      // empty text and is refused there, without consuming the next argument.
      if (glued) {
        *value = *glued;
        return {};
      }
      // The next argument is taken as it stands, even if it begins with "-": "-o --quiet" names an
      // output file "--quiet". Advancing i keeps the main loop from reading it again.
      if (i + 1 >= args.size()) return std::string("option '--") + spec.name + "' needs a value";
      *value = args[++i];
      return {};
    };
    const TOptionSpec* spec = nullptr;
    std::optional<std::string> glued;
    if (arg[1] == '-') {
      // Only the first "=" separates name and value, so "--attr=readonly=yes" gives the name
      // "attr" and the value "readonly=yes".
      const size_t eq = arg.find('=');
      const std::string name = arg.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
      std::string error;
      spec = FindLong(name, &error);
      if (spec == nullptr) return fail(error);
      if (eq != std::string::npos) {
        if (!spec->takes_value) {
          return fail(std::string("option '--") + spec->name + "' takes no value");
        }
        glued = arg.substr(eq + 1);
      }
    } else {
      // Short options may be bundled ("-qh"); one that takes a value ends the bundle.
      for (size_t k = 1; k < arg.size(); ++k) {
        spec = FindShort(arg[k]);
        if (spec == nullptr) return fail(std::string("invalid option '-") + arg[k] + "'");
        if (spec->takes_value) {
          // The rest of the argument is the value, with no "=" skipped: "-cname,size" gives
          // "name,size", but "-c=name" gives "=name". In "-qo FILE" nothing follows the "o", so
          // the value comes from the next argument.
          if (k + 1 < arg.size()) glued = arg.substr(k + 1);
          break;
        }
        std::string error = parser.Apply(spec->name, {});
        if (!error.empty()) return fail(error);
        // Marks the option as done. If the bundle ends without an option that takes a value, spec
        // stays null and the argument is finished; otherwise the last flag would be applied a
        // second time below.
        spec = nullptr;
      }
      if (spec == nullptr) continue;
    }
    std::string value;
    if (spec->takes_value) {
      std::string error = take_value(*spec, glued, &value);
      if (!error.empty()) return fail(error);
    }
    // Uses the full name from the table, so abbreviations and short forms reach the same branch in
    // Apply.
    std::string error = parser.Apply(spec->name, value);
    if (!error.empty()) return fail(error);
  }
  std::string error = parser.Finish();
  if (!error.empty()) return fail(error);
  result.options = std::move(parser.options());
  return result;
}

// The text is written by hand and not built from kOptions, so options, defaults and accepted words
// have to be changed in both places. Inside the raw string a closing parenthesis directly followed
// by a double quote would end the literal.
std::string HelpText() {
  return R"(Usage: twinbane-scan [OPTIONS] PATH...
       twinbane-scan --settings FILE.tws | --user-settings [OPTIONS] [PATH...]
       twinbane-scan --load LIST_FILE [-o FILE] [--format FORMAT]
       twinbane-scan --load LIST_FILE --act ACTION [--to FOLDER] [--dry-run]
                     [--force-different] [--format FORMAT]
Finds duplicate files in the given folders (and files) and prints them in groups.
The scan starts from the settings saved by Twinbane; the options below change
them for this run only.

Criteria (files must agree on all of them):
  -c, --criteria LIST       comma list of name, time, size, type, similar, content,
                            or none (default: name,time,size)
      --ignore-ext          the name criterion ignores the extension
      --similar-threshold PCT  similar names: threshold in percent (default 80)
      --similar-keep-ext    similar names: compare the extensions too
      --ignore-exact-names  similar names: equal names do not count as similar
      --type-groups LIST    type groups, e.g. "*.jpg *.jpeg|*.bmp *.wbmp"
      --match PCT           content: least match in percent (default 100)
      --quick               content: compare each file with its run's first (default)
      --no-quick            content: compare each file with every group leader
      --from-end            content: align files at their ends
      --max-diff BYTES      content: compare only files whose sizes differ by at most BYTES
      --no-cache            content: neither use nor keep the digests of earlier scans
                            (kept in $XDG_CACHE_HOME/twinbane/hashes.sqlite for exact
                            comparisons from the beginning, at 100 %)

Filters:
      --min-size BYTES      skip files smaller than BYTES (K, M, G, T: binary multiples)
      --max-size BYTES      skip files larger than BYTES
      --include MASK        collect only names matching MASK (repeatable)
      --exclude MASK        skip names matching MASK (repeatable)
      --exclude-dir PATH    skip a folder and everything below it (repeatable);
                            PATH|NoSubfolders skips only the folder's own files
                            (each of these three replaces the saved list)
      --no-exclusions       drop the saved file and folder exclusions
      --no-subfolders       do not walk the subfolders of the given folders
      --keep-empty          collect files of size 0 too (skipped by default)
      --follow-links        follow symbolic links (skipped by default)
      --attr LIST           file attributes, e.g. readonly=yes,hidden=no
                            (readonly, hidden, system, archive; yes, no or any)
      --folder-attr LIST    the same for the folders entered
      --priority NAME       idle, lowest, lower, normal (default), higher, highest, realtime

Settings (the options above change what they give):
      --settings FILE       start from a settings file (.tws) written by Twinbane
      --user-settings       start from the settings Twinbane keeps for this user
                            (the default)
      --no-settings         start from the program defaults
      --print-settings      print the scan settings that would be used, do not scan
  With --settings or --user-settings and no PATH, the stored drives and folders
  are scanned. A stored excluded folder that is a PATH given here, or holds one,
  is not applied in that run; --exclude-dir always applies.

Output:
      --format FORMAT       text (default): one path per line, an empty line between
                            groups; json: groups with size, time, match and path
  -o, --output FILE         write the result to FILE instead of standard output, in
                            the form its extension names: .twl (a list file for
                            Twinbane to open), .csv, .html (a page), .json (the
                            document of --format json)
      --load FILE           read a list file (.twl or .csv) instead of scanning and
                            print its groups, or write them to the file of -o
      --act ACTION          act on the checked files of the list of --load: trash,
                            delete (for good), move or copy (to --to FOLDER), or link
                            (replace by a symbolic link to the first unchecked file
                            of its group that passes every check). Each file is
                            checked first: reached without following links, still
                            the same file with the size and time the list recorded,
                            another verified copy of its group stays, and, where
                            the scan did not compare them, its bytes equal that
                            copy's. A file that fails a check is skipped with its
                            reason. Nothing is asked: an existing target is never
                            overwritten, read-only files stay when the settings
                            ask before removing them. One line per file (with
                            --format json: {"done":[...],"skipped":[...],"freed":N})
      --to FOLDER           the folder of --act move and --act copy
      --dry-run             with --act: run every check, change nothing
      --force-different     with --act: also remove files whose bytes differ from
                            every copy of their group that stays
  -q, --quiet               no progress or status texts on standard error
  -h, --help                show this help
  -V, --version             show the version

Exit status: 0 when the scan ran (duplicates or not), 1 when it failed or was
interrupted (Ctrl+C), 2 on bad usage. With --act: 0 when every checked file was
acted on, 1 when any was skipped or failed, 2 on bad usage.
)";
}

}  // namespace twinbane
