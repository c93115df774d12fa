#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "i18n/string_table.h"

namespace twinbane {

// Where language and tips files are looked for, in order: ProgramDir, then UserDir
// (so a user can add a language without root).
QStringList LanguageFolders();

// The section names that the language scan finds in the lines of a language file:
// every line holding a "[" and, later, a "]" counts, and its name is the text
// between the first "[" and the first "]" after it, untrimmed. (So a text like
// "12=Press [OK]" adds a language "OK".) At most `limit` names.
QStringList ScanSectionNames(const QStringList& lines, int limit);

// Loads the languages of every "*.lng" file in the folders, in folder order and
// by file name within a folder, into the table (which is reset first): at most ten
// languages, sorted by display name (byte-wise), missing texts filled from the
// language whose section name is "English". Tips files ("<Tip>.tip") are looked
// for in the same folders. Files that cannot be read are skipped.
void LoadLanguages(TStringTable& table, const QStringList& folders);

// LoadLanguages(Strings(), LanguageFolders()).
void LoadLanguages();

// The index of the language to use at start-up for the stored section name: the
// first language of that section name, else the first "English", else 1.
int SelectStartupLanguage(const TStringTable& table, const QString& current_language_name);

// " (vVersion, Author)", " (Author)", " (vVersion)" or nothing.
QString LanguageHintSuffix(const QString& author, const QString& version);

// The hint of a language's menu item: "LangHint", its display name and the suffix.
QString LanguageMenuHint(const TStringTable& table, int language);

// What an application hint does to status-bar panel 0: a "LangHint" hint shows its
// rest, an empty hint clears the panel (empty text), any other leaves it alone
// (nullopt).
std::optional<QString> LanguageHintStatusText(const QString& hint);

// The page files of the help, by the active settings page 0..7.
QString HelpPageFile(int page);

// The file the Help command opens for a settings page: <help_root>/<help_sub_dir>/
// <page file>; when that is missing, "help.html" of the same folder; when that is
// missing too and the English folder has the page, the English page. Returns the
// first form when none exists (opening it then fails quietly), and an empty text
// for a page index outside 0..7. A help folder name that is not a plain folder
// name (holds "/" or is "." or "..") is read as "English".
QString ResolveHelpPage(const QString& help_root, const QString& help_sub_dir, int page);

// <ProgramDir>/Help.
QString HelpRoot();

// The help and tips language choice behind the dialog frmLanguages, without the
// window. HelpLanguageName and TipLanguageName are the remembered settings (empty:
// no explicit choice).
class TLanguageChoice {
 public:
  QString HelpLanguageName;
  QString TipLanguageName;

  QStringList HelpEntries;  // cbxHelp
  QStringList TipEntries;   // cbxTips
  int HelpIndex = -1;       // selected entry, -1 for none
  int TipIndex = -1;

  // Fills both lists and selects in each the remembered name, else the current
  // language's own (Text(-1), Text(-4)), else "English", else the first entry.
  void Fill(const TStringTable& table, const QString& help_root, const QStringList& tip_folders);

  // Writes the selections into slots -1 and -4 of the current language, then
  // remembers those slots in HelpLanguageName and TipLanguageName.
  void Commit(TStringTable& table);

  // After a language item click: a change of language forgets the remembered
  // choice, so the new language's own help folder and tips file are proposed.
  void LanguageClicked(int previous_language, int current_language);

  // Settings reset.
  void Reset();
};

// The start-up choice after loading: makes the language of the stored section name
// (SelectStartupLanguage) current, then fills and commits the help and tips choice
// for it, so the remembered choice or the language's own default becomes its help
// folder and tips file. Returns the language the windows are to be put in, or 0
// when no language is loaded (the windows keep their built-in texts).
int StartupLanguageSelection(TStringTable& table, const QString& current_language_name,
                             TLanguageChoice& choice, const QString& help_root,
                             const QStringList& tip_folders);

// Names of the subfolders of help_root that hold a "help.html", sorted by name.
QStringList HelpLanguages(const QString& help_root);

// Base names of the "*.tip" files in the folders (the first of a name wins),
// sorted by name within a folder.
QStringList TipLanguages(const QStringList& folders);

// The entry to select in a list: equal to `remembered`, else to `own`, else
// "English", else the first; -1 for an empty list.
int SelectLanguageEntry(const QStringList& entries, const QString& remembered, const QString& own);

}  // namespace twinbane
