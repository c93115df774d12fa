/*
 * Reads language files into the string table and settles which language, help folder and tips file
 * the program starts with. LoadLanguages resets the table, appends the sections it finds until the
 * table is full, then sorts and fills gaps, so language numbers are final only once it returns.
 * StartupLanguageSelection comes next: it sets the current language, then has TLanguageChoice list
 * what is on disk and write the selection back into that language's slots. The other functions
 * build menu hints and find help pages from their arguments.
 */
#include "i18n/language_files.h"

#include <algorithm>

#include "platform/dirs.h"
#include "platform/file_ops.h"
#include "platform/profile_file.h"
#include "platform/text_decoding.h"

namespace twinbane {

namespace {

// Serves as a section name, a help folder name and the base name of a tips file, so it must match
// the files on disk and not be translated.
const QString kEnglish = QStringLiteral("English");
const QString kHintPrefix = QStringLiteral("LangHint");
const QString kHelpIndexPage = QStringLiteral("help.html");

// Directory order is whatever the file system keeps; names give every run the same
// order (and the one the original platform's file system gave: by name, ignoring case).
bool NameLess(const QString& a, const QString& b) {
  // Names that differ only in case fall back to the case-sensitive comparison, so "A.lng" and
  // "a.lng" still have a fixed order.
  const int folded = QString::compare(a, b, Qt::CaseInsensitive);
  return folded != 0 ? folded < 0 : a < b;
}

// Files of the folder whose names end in the extension (any case), hidden ones too.
QStringList FilesWithExtension(const QString& folder, const QString& extension) {
  if (folder.isEmpty()) return {};
  QStringList names;
  for (const QString& name : FolderNames(folder)) {
    if (name.endsWith(extension, Qt::CaseInsensitive) &&
        IsRegularFile(folder + QLatin1Char('/') + name)) {
      names.append(name);
    }
  }
  std::sort(names.begin(), names.end(), NameLess);
  return names;
}

// A name that stands for one entry of a folder and cannot lead out of it.
bool IsPlainName(const QString& name) {
  return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
         !name.contains(QLatin1Char('/'));
}

// Compares the UTF-8 bytes as unsigned, since a signed char would put non-ASCII letters before
// "A". The operands are swapped on purpose: b's bytes being less than a's means a is greater.
bool ByteGreater(const QString& a, const QString& b) {
  const QByteArray x = a.toUtf8();
  const QByteArray y = b.toUtf8();
  return std::lexicographical_compare(
      reinterpret_cast<const unsigned char*>(y.constData()),
      reinterpret_cast<const unsigned char*>(y.constData()) + y.size(),
      reinterpret_cast<const unsigned char*>(x.constData()),
      reinterpret_cast<const unsigned char*>(x.constData()) + x.size());
}

bool TipFileExists(const QString& base, const QStringList& folders) {
  if (!IsPlainName(base + QStringLiteral(".tip"))) return false;
  for (const QString& folder : folders) {
    if (ExistsFollowingLinks(folder + QLatin1Char('/') + base + QStringLiteral(".tip"))) {
      return true;
    }
  }
  return false;
}

void ReadLanguage(TStringTable& table, int language, const TProfileFile& profile,
                  const QStringList& tip_folders) {
  const QString section = table.LanguageName(language);
  // Starts at 1 because the slots from 0 down have named keys and defaults of their own, set
  // below.
  for (int id = 1; id <= kLastSlot; ++id) {
    table.Slot(language, id) = profile.ReadString(section, QString::number(id), kNotFound);
  }
  table.Slot(language, kSlotName) = profile.ReadString(section, QStringLiteral("Name"), section);
  table.Slot(language, kSlotHelpSubDir) =
      profile.ReadString(section, QStringLiteral("HelpSubDir"), kEnglish);
  table.Slot(language, kSlotAuthor) = profile.ReadString(section, QStringLiteral("Author"), {});
  table.Slot(language, kSlotVersion) = profile.ReadString(section, QStringLiteral("Version"), {});
  QString tip = profile.ReadString(section, QStringLiteral("Tip"), kEnglish);
  // The fallback is not looked up itself, so the slot may name a tips file that is in none of the
  // folders.
  if (!TipFileExists(tip, tip_folders)) tip = kEnglish;
  table.Slot(language, kSlotTip) = tip;
}

// Registers the languages of one file and reads them. False when the file cannot
// be read; it then adds nothing.
bool LoadLanguageFile(TStringTable& table, const QString& path, const QStringList& tip_folders) {
  const std::optional<QByteArray> bytes = ReadFileBytes(path);
  if (!bytes) return false;
  const QStringList lines = SplitTextLines(DecodeUtf8OrWindows1252(*bytes));
  // The limit is the room left in the table: with 8 languages loaded, a file with 5 sections adds
  // its first 2.
  const QStringList names = ScanSectionNames(lines, kMaxLanguages - table.LanguageCount);
  if (names.isEmpty()) return true;
  const TProfileFile profile(lines);
  for (const QString& name : names) {
    // The count is raised before use because languages are numbered from 1; the new count is the
    // new language's number.
    const int language = ++table.LanguageCount;
    table.LanguageName(language) = name;
    ReadLanguage(table, language, profile, tip_folders);
  }
  return true;
}

// Swaps whole languages, so section name, header entries and texts stay together. Equal display
// names need not keep their load order: B1, B2, A becomes A, B2, B1 when B1 and B2 show the same
// name.
void SortByDisplayName(TStringTable& table) {
  for (int i = 1; i < table.LanguageCount; ++i) {
    for (int j = i + 1; j <= table.LanguageCount; ++j) {
      if (ByteGreater(table.Slot(i, kSlotName), table.Slot(j, kSlotName))) {
        table.SwapLanguages(i, j);
      }
    }
  }
}

// Finds English by section name, not by display name, so a translated Name entry does not matter.
// Only numbered texts are borrowed; author, version and the other header slots stay the language's
// own. A text that English lacks too remains kNotFound.
void FillFromEnglish(TStringTable& table) {
  int english = 0;
  for (int l = 1; l <= table.LanguageCount && english == 0; ++l) {
    if (table.LanguageName(l) == kEnglish) english = l;
  }
  if (english == 0) return;
  for (int l = 1; l <= table.LanguageCount; ++l) {
    for (int id = 1; id <= kLastSlot; ++id) {
      QString& slot = table.Slot(l, id);
      if (slot == kNotFound) slot = table.Slot(english, id);
    }
  }
}

}  // namespace

QStringList LanguageFolders() { return {ProgramDir(), UserDir()}; }

QStringList ScanSectionNames(const QStringList& lines, int limit) {
  QStringList names;
  for (const QString& line : lines) {
    if (names.size() >= limit) break;
    const int open = line.indexOf(QLatin1Char('['));
    if (open < 0) continue;
    const int close = line.indexOf(QLatin1Char(']'), open + 1);
    if (close < 0) continue;
    // In "12=Press [OK]" open is 9 and close is 12, so mid(10, 2) gives "OK". A line with "[]"
    // adds an empty name, and repeated names are kept.
    names.append(line.mid(open + 1, close - open - 1));
  }
  return names;
}

void LoadLanguages(TStringTable& table, const QStringList& folders) {
  table.Reset();
  for (const QString& folder : folders) {
    for (const QString& name : FilesWithExtension(folder, QStringLiteral(".lng"))) {
      // Leaves only the inner loop; a later folder is still listed but stops here at its first
      // file.
      if (table.LanguageCount >= kMaxLanguages) break;
      // The result is ignored so that one unreadable file does not keep the others from loading.
      LoadLanguageFile(table, folder + QLatin1Char('/') + name, folders);
    }
  }
  // Both steps wait until all files are in, because English may come from the last one.
  SortByDisplayName(table);
  FillFromEnglish(table);
}

void LoadLanguages() { LoadLanguages(Strings(), LanguageFolders()); }

int SelectStartupLanguage(const TStringTable& table, const QString& current_language_name) {
  for (int l = 1; l <= table.LanguageCount; ++l) {
    if (table.LanguageName(l) == current_language_name) return l;
  }
  for (int l = 1; l <= table.LanguageCount; ++l) {
    if (table.LanguageName(l) == kEnglish) return l;
  }
  // Also the answer for an empty table, where it is still a valid index: the table has storage for
  // all ten languages from the start.
  return 1;
}

QString LanguageHintSuffix(const QString& author, const QString& version) {
  if (author.isEmpty() && version.isEmpty()) return {};
  if (version.isEmpty()) return QStringLiteral(" (") + author + QLatin1Char(')');
  if (author.isEmpty()) return QStringLiteral(" (v") + version + QLatin1Char(')');
  return QStringLiteral(" (v") + version + QStringLiteral(", ") + author + QLatin1Char(')');
}

QString LanguageMenuHint(const TStringTable& table, int language) {
  return kHintPrefix + table.Slot(language, kSlotName) +
         LanguageHintSuffix(table.Slot(language, kSlotAuthor), table.Slot(language, kSlotVersion));
}

std::optional<QString> LanguageHintStatusText(const QString& hint) {
  // The prefix has 8 characters, so "LangHintDeutsch (v2)" gives "Deutsch (v2)".
  if (hint.startsWith(kHintPrefix)) return hint.mid(kHintPrefix.size());
  if (hint.isEmpty()) return QString();
  return std::nullopt;
}

QString HelpPageFile(int page) {
  // The position in this array is the settings page number, so the order must follow the pages.
  static const char* const kPages[] = {
      "scandrives.html",    "filesandfolders.html", "exclusions.html", "searchsettings.html",
      "othersettings.html", "removal.html",         "statistics.html", "list.html"};
  if (page < 0 || page >= int(std::size(kPages))) return {};
  return QString::fromLatin1(kPages[page]);
}

QString ResolveHelpPage(const QString& help_root, const QString& help_sub_dir, int page) {
  QString file = HelpPageFile(page);
  if (file.isEmpty()) return {};
  const QString english = help_root + QLatin1Char('/') + kEnglish;
  QString folder =
      IsPlainName(help_sub_dir) ? help_root + QLatin1Char('/') + help_sub_dir : english;
  auto is_file = [](const QString& path) { return IsRegularFile(path); };
  // For "Deutsch" and page 2 the order is Deutsch/exclusions.html, Deutsch/help.html,
  // English/exclusions.html. The index in the chosen language thus wins over the exact page in
  // English.
  if (!is_file(folder + QLatin1Char('/') + file)) {
    if (is_file(folder + QLatin1Char('/') + kHelpIndexPage)) {
      file = kHelpIndexPage;
    } else if (is_file(english + QLatin1Char('/') + file)) {
      folder = english;
    }
  }
  return folder + QLatin1Char('/') + file;
}

QString HelpRoot() { return ProgramDir() + QStringLiteral("/Help"); }

QStringList HelpLanguages(const QString& help_root) {
  QStringList names;
  for (const QString& name : FolderNames(help_root)) {
    const QString folder = help_root + QLatin1Char('/') + name;
    if (IsFolder(folder) && IsRegularFile(folder + QLatin1Char('/') + kHelpIndexPage)) {
      names.append(name);
    }
  }
  std::sort(names.begin(), names.end(), NameLess);
  return names;
}

QStringList TipLanguages(const QStringList& folders) {
  QStringList names;
  for (const QString& folder : folders) {
    for (const QString& file : FilesWithExtension(folder, QStringLiteral(".tip"))) {
      // Cuts the 4 characters of ".tip", whatever their case.
      const QString name = file.chopped(4);
      if (!names.contains(name)) names.append(name);
    }
  }
  return names;
}

int SelectLanguageEntry(const QStringList& entries, const QString& remembered, const QString& own) {
  if (entries.isEmpty()) return -1;
  for (const QString& wanted : {remembered, own, kEnglish}) {
    // An empty name means no choice was made, so it passes the decision on to the next candidate.
    // With entries Deutsch and English, nothing remembered and an own name that is not listed, the
    // result is 1.
    if (wanted.isEmpty()) continue;
    const int index = entries.indexOf(wanted);
    if (index >= 0) return index;
  }
  return 0;
}

// Reads the defaults through table.Text(), so CurrentLanguage must be set first. Lists and indexes
// are replaced together, as each index is valid only for its own list.
void TLanguageChoice::Fill(const TStringTable& table, const QString& help_root,
                           const QStringList& tip_folders) {
  HelpEntries = HelpLanguages(help_root);
  HelpIndex = SelectLanguageEntry(HelpEntries, HelpLanguageName, table.Text(kSlotHelpSubDir));
  TipEntries = TipLanguages(tip_folders);
  TipIndex = SelectLanguageEntry(TipEntries, TipLanguageName, table.Text(kSlotTip));
}

// An index outside its list, such as -1 for an empty one, leaves the slot as it was, and that
// value is then remembered. The selection replaces the language's default in the table, so coming
// back to this language later proposes the committed folder and tips file until the languages are
// loaded again.
void TLanguageChoice::Commit(TStringTable& table) {
  const int language = table.CurrentLanguage;
  if (HelpIndex >= 0 && HelpIndex < HelpEntries.size()) {
    table.Slot(language, kSlotHelpSubDir) = HelpEntries[HelpIndex];
  }
  if (TipIndex >= 0 && TipIndex < TipEntries.size()) {
    table.Slot(language, kSlotTip) = TipEntries[TipIndex];
  }
  HelpLanguageName = table.Slot(language, kSlotHelpSubDir);
  TipLanguageName = table.Slot(language, kSlotTip);
}

void TLanguageChoice::LanguageClicked(int previous_language, int current_language) {
  if (previous_language != current_language) {
    HelpLanguageName.clear();
    TipLanguageName.clear();
  }
}

int StartupLanguageSelection(TStringTable& table, const QString& current_language_name,
                             TLanguageChoice& choice, const QString& help_root,
                             const QStringList& tip_folders) {
  // Must come first: Fill and Commit both work on the current language.
  table.CurrentLanguage = SelectStartupLanguage(table, current_language_name);
  choice.Fill(table, help_root, tip_folders);
  choice.Commit(table);
  return table.LanguageCount > 0 ? table.CurrentLanguage : 0;
}

// Forgets only the remembered names; the lists and selected indexes stay as they are until the
// next Fill.
void TLanguageChoice::Reset() {
  HelpLanguageName.clear();
  TipLanguageName.clear();
}

}  // namespace twinbane
