/*
 * Reads stored settings without a window and turns them into the input and settings of a scan.
 * ReadStoredSettings fills a TPlainSettings from the program defaults, the user's stored registry
 * file or a settings file. ScanInputFromTarget then gathers the scan's values from any
 * TSettingsTarget into a TScanInput, and ScanSettingsFromValues passes that to PrepareScanSettings
 * to get the TDupFilesSettings. ScanSettingsText prints such a result as plain text, one name and
 * value to a line. The functions share no state, so the values must be filled before the scan
 * settings are derived from them.
 */
#include "settings/stored_scan_settings.h"

#include <QLocale>

#include "engine/scan_preparation.h"
#include "i18n/text_ids.h"
#include "platform/dirs.h"
#include "platform/file_names.h"
#include "platform/file_ops.h"
#include "platform/reg_file.h"
#include "platform/registry_store.h"
#include "settings/settings_store.h"
#include "text/message_box.h"

namespace twinbane {

namespace {

using S = TSetting;

// Keeps order and marks. Unchecked items are passed on too, so nothing is filtered out at this
// step.
std::vector<TCheckedItem> Items(const std::vector<TCheckItem>& items) {
  std::vector<TCheckedItem> out;
  // Drives and folders are paths, masks may name bytes of a name: all keep their bytes.
  for (const TCheckItem& i : items) out.push_back({PathToStdString(i.text), i.checked});
  return out;
}

QString Bool(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }

// Writes the count first, then one line per item with its index from 0. Two items under "Roots"
// give "Roots.Count=2", "Roots[0]=..." and "Roots[1]=..."; an empty list still gives its "Count=0"
// line.
void Array(QString& out, const char* name, const std::vector<std::string>& items) {
  out += QStringLiteral("%1.Count=%2\n").arg(QLatin1String(name)).arg(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    // The item is the last argument put in, so a "%1" inside a path or mask stays as it is and is
    // not taken for a placeholder.
    out +=
        QStringLiteral("%1[%2]=%3\n").arg(QLatin1String(name)).arg(i).arg(PathFromBytes(items[i]));
  }
}

}  // namespace

// Requires values; scan and error may be null. On false, values and scan are still filled, with
// the program defaults or with what was read before the failure, so callers must check the result
// and not the contents.
bool ReadStoredSettings(TSettingsSource source, const QString& file, TPlainSettings* values,
                        TDupFilesSettings* scan, QString* error) {
  TPlainSettings& v = *values;
  bool ok = true;
  if (source == TSettingsSource::ProgramDefaults) {
    ApplyProgramDefaults(v);
  } else {
    TRegistryStore store;  // in memory only: nothing is written
    QString name;
    // The name stays empty here, which makes LoadAllSettings read the live settings. A registry
    // file that cannot be read is no error: the store stays empty, and the load keeps the program
    // defaults.
    if (source == TSettingsSource::UserStore) {
      if (const std::optional<QByteArray> bytes =
              ReadFileBytes(ConfigDir() + QStringLiteral("/registry.reg"))) {
        store.ApplySections(ParseRegFile(*bytes).keys, QString());
      }
    } else {
      name = file;
      // Only tests that the file can be read; LoadAllSettings does the import itself. The test is
      // needed because the load's result is checked below for kSettingsNotLoaded alone, so a file
      // that was not read would otherwise go unreported.
      if (!ReadFileBytes(file, 0)) {
        if (error) {
          *error = QStringLiteral("cannot read the settings file %1").arg(DisplayPath(file));
        }
        ok = false;
      }
    }
    if (ok) {
      // A settings file that is not a registry export imports nothing and leaves
      // the program defaults, as the program does; only a value of the wrong
      // type makes the read fail.
      if (LoadAllSettings(store, v, name, false).Has(tid::kSettingsNotLoaded)) {
        if (error) {
          *error = QStringLiteral(
              "a stored value has the wrong type; settings after it were not "
              "read");
        }
        ok = false;
      }
    } else {
      // No load took place, so the defaults are set here to keep values complete for the scan
      // settings derived below.
      ApplyProgramDefaults(v);
    }
  }
  if (scan) *scan = ScanSettingsFromValues(v);
  return ok;
}

// Works on any target, since it uses only the getters. The target is not const because those
// getters are not. A TSettingsError from GetFloat is not caught here and reaches the caller.
TScanInput ScanInputFromTarget(TSettingsTarget& v) {
  TScanInput in;
  TDupCriteria& c = in.criteria;
  c.SameTime = v.GetBool(S::SameTime);
  c.SameName = v.GetBool(S::SameName);
  c.SameSize = v.GetBool(S::SameSize);
  c.SameType = v.GetBool(S::SameType);
  c.SameContent = v.GetBool(S::SameContent);
  c.QuickCompare = v.GetBool(S::QuickCompare);
  c.IgnoreExt = v.GetBool(S::IgnoreExt);
  c.SimilarName = v.GetBool(S::SimilarName);
  c.SimilarNameIgnoreExt = v.GetBool(S::SimilarNameIgnoreExt);
  c.UseScanPlugins = v.GetBool(S::UseScanPlugins);
  c.IgnoreExactNames = v.GetBool(S::IgnoreExactNames);
  // A stored number may lie outside the slider's range: 250 becomes 100 and -5 becomes 0.
  c.SimilarNameValue = std::clamp(v.GetInt(S::SimilarNameValue), 0, 100);
  // Stored form: groups joined by "|"; reading stops at the first empty group.
  c.SameTypeList.clear();
  // "a | b||c" gives the groups "a" and "b": each piece is trimmed, and the empty third piece ends
  // the loop before "c". An empty text gives one empty piece and so no groups.
  for (const QString& piece : v.GetText(S::SameTypeList).split(QLatin1Char('|'))) {
    const QString group = piece.trimmed();
    if (group.isEmpty()) break;
    c.SameTypeList.push_back(PathToStdString(group));
  }
  c.Match = v.GetFloat(S::Match);
  c.SkipZeroLens = v.GetBool(S::SkipZeroLens);
  c.Compare = v.GetInt(S::Compare);
  c.LessChecked = v.GetBool(S::LessChecked);
  c.MoreChecked = v.GetBool(S::MoreChecked);
  // Byte edits are held as typed text, so they are read with GetText and converted here, whether
  // or not their check box is on.
  c.LessBytes = ReadNumberEdit(v.GetText(S::LessBytes));
  c.MoreBytes = ReadNumberEdit(v.GetText(S::MoreBytes));
  // The difference limit is enabled only with the content pass and without the
  // same-size pass.
  c.DifferChecked =
      v.GetBool(S::DifferChecked) && v.GetBool(S::SameContent) && !v.GetBool(S::SameSize);
  c.DifferBytes = ReadNumberEdit(v.GetText(S::DifferBytes));
  c.Truncate32000 = v.GetBool(S::Truncate32000);
  c.ResolveShortcutsScan = v.GetBool(S::ResolveShortcutsScan);

  in.removal_mode = v.GetInt(S::Removal);
  in.use_hash_cache = v.GetBool(S::UseHashCache);
  in.confirm_removal = v.GetBool(S::ConfirmRemoval);
  in.priority_index = v.GetInt(S::Priority);
  // The attribute filters are stored as 0 unchecked, 1 checked and 2 grey, and are converted to
  // the scan's own attribute states.
  in.attr_read_only = AttrStateFromFilter(v.GetInt(S::AttrReadOnly));
  in.attr_hidden = AttrStateFromFilter(v.GetInt(S::AttrHidden));
  in.attr_system = AttrStateFromFilter(v.GetInt(S::AttrSystem));
  in.attr_archive = AttrStateFromFilter(v.GetInt(S::AttrArchive));
  in.folder_read_only = AttrStateFromFilter(v.GetInt(S::FolderReadOnly));
  in.folder_hidden = AttrStateFromFilter(v.GetInt(S::FolderHidden));
  in.folder_system = AttrStateFromFilter(v.GetInt(S::FolderSystem));
  in.folder_archive = AttrStateFromFilter(v.GetInt(S::FolderArchive));

  in.drives = Items(v.GetCheckList(TCheckList::Drives));
  // FilesNamed alone decides; the AllFiles setting is not consulted.
  in.included_files_mode =
      v.GetBool(S::FilesNamed) ? TIncludedFilesMode::kFilesNamed : TIncludedFilesMode::kAllFiles;
  in.included_files = Items(v.GetCheckList(TCheckList::IncludedFiles));
  // OnlyFoldersNamed wins if both named settings are true. With neither set the mode is
  // kAllFolders, without a look at AllFolders.
  in.included_folders_mode =
      v.GetBool(S::OnlyFoldersNamed)   ? TIncludedFoldersMode::kOnlyFoldersNamed
      : v.GetBool(S::AlsoFoldersNamed) ? TIncludedFoldersMode::kAlsoFoldersNamed
                                       : TIncludedFoldersMode::kAllFolders;
  in.included_folders_unchecked = v.GetBool(S::FoldersUnchecked);
  in.included_folders = Items(v.GetCheckList(TCheckList::IncludedFolders));
  in.exclude_files = v.GetBool(S::ExcludeFiles);
  in.excluded_files = Items(v.GetCheckList(TCheckList::ExcludedFiles));
  in.excluded_folders = Items(v.GetCheckList(TCheckList::ExcludedFolders));
  return in;
}

TScanInput ScanInputFromValues(TPlainSettings& values) { return ScanInputFromTarget(values); }

TDupFilesSettings ScanSettingsFromValues(TPlainSettings& values) {
  TDupFilesSettings settings;
  // PrepareScanSettings fills the settings from the gathered input, so raw values take the same
  // path here whichever source they were read from.
  PrepareScanSettings(ScanInputFromValues(values), settings);
  return settings;
}

// Lines come in a fixed order and do not depend on the user's locale, so two outputs can be
// compared line by line.
QString ScanSettingsText(const TDupFilesSettings& s) {
  QString out;
  auto line = [&out](const char* name, const QString& value) {
    out += QLatin1String(name) + QLatin1Char('=') + value + QLatin1Char('\n');
  };
  const QLocale c = QLocale::c();
  line("SameTime", Bool(s.SameTime));
  line("SameName", Bool(s.SameName));
  line("SameSize", Bool(s.SameSize));
  line("SameType", Bool(s.SameType));
  line("SameContent", Bool(s.SameContent));
  line("QuickCompare", Bool(s.QuickCompare));
  line("IgnoreExt", Bool(s.IgnoreExt));
  line("SimilarName", Bool(s.SimilarName));
  line("SimilarNameIgnoreExt", Bool(s.SimilarNameIgnoreExt));
  line("UseScanPlugins", Bool(s.UseScanPlugins));
  line("IgnoreExactNames", Bool(s.IgnoreExactNames));
  line("SimilarNameValue", QString::number(s.SimilarNameValue));
  Array(out, "SameTypeList", s.SameTypeList);
  // The C locale gives a decimal point on every system, and the shortest form still reads back as
  // the same number: 0.5 is written as "0.5", not "0,5".
  line("Match", c.toString(s.Match, 'g', QLocale::FloatingPointShortest));
  line("SkipZeroLens", Bool(s.SkipZeroLens));
  line("Compare", QString::number(s.Compare));
  line("LessChecked", Bool(s.LessChecked));
  line("MoreChecked", Bool(s.MoreChecked));
  line("LessBytes", QString::number(s.LessBytes));
  line("MoreBytes", QString::number(s.MoreBytes));
  line("DifferChecked", Bool(s.DifferChecked));
  line("DifferBytes", QString::number(s.DifferBytes));
  line("Truncate32000", Bool(s.Truncate32000));
  line("ResolveShortcutsScan", Bool(s.ResolveShortcutsScan));
  line("RemovalMode", QString::number(s.RemovalMode));
  line("ConfirmRemoval", Bool(s.ConfirmRemoval));
  Array(out, "ExcludedFiles", s.ExcludedFiles);
  Array(out, "ExcludedFolders", s.ExcludedFolders);
  Array(out, "IncludedFiles", s.IncludedFiles);
  Array(out, "IncludedFolders", s.IncludedFolders);
  line("Priority", QString::number(s.Priority));
  line("AttrReadOnly", QString::number(s.AttrReadOnly));
  line("AttrHidden", QString::number(s.AttrHidden));
  line("AttrSystem", QString::number(s.AttrSystem));
  line("AttrArchive", QString::number(s.AttrArchive));
  line("FolderReadOnly", QString::number(s.FolderReadOnly));
  line("FolderHidden", QString::number(s.FolderHidden));
  line("FolderSystem", QString::number(s.FolderSystem));
  line("FolderArchive", QString::number(s.FolderArchive));
  line("BufferSize", QString::number(s.BufferSize));
  // Only the number of comparers is written, not which ones they are.
  line("ActiveComparers.Count", QString::number(s.ActiveComparers.size()));
  Array(out, "Roots", s.Roots);
  line("ScanInterrupted", Bool(s.ScanInterrupted));
  line("RescanMode", Bool(s.RescanMode));
  Array(out, "RescanFiles", s.RescanFiles);
  return out;
}

}  // namespace twinbane
