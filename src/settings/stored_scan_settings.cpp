#include "settings/stored_scan_settings.h"

#include <QFile>
#include <QLocale>

#include "dialogs/message_box.h"
#include "platform/dirs.h"
#include "platform/reg_file.h"
#include "platform/registry_store.h"
#include "settings/settings_store.h"

namespace twinbane {

namespace {

using S = TSetting;

// Answers the load's message boxes itself and remembers that one was shown.
class TQuietHost : public TMessageBoxHost {
 public:
  TQuietHost() : previous_(MessageBoxHost()) { SetMessageBoxHost(this); }
  ~TQuietHost() override { SetMessageBoxHost(previous_); }
  int ShowMessageBox(const QString&, const QString&, int32_t flags, int32_t, int32_t,
                     const QString&, const QString&, const QString&) override {
    if (flags & mb::kIconError) load_error = true;
    return mr::kOk;
  }
  bool load_error = false;

 private:
  TMessageBoxHost* previous_;
};

int64_t NumberOf(const QString& text) {
  QString digits;
  for (QChar c : text) {
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits += c;
  }
  bool ok = false;
  const qint64 v = digits.toLongLong(&ok);
  return ok ? v : 0;
}

int32_t AttrFilter(int32_t state) { return state == 0 ? 0 : state == 1 ? 1 : -1; }

std::vector<std::string> Utf8(const QStringList& list) {
  std::vector<std::string> out;
  for (const QString& s : list) {
    if (!s.isEmpty()) out.push_back(s.toStdString());
  }
  return out;
}

// The path of a path item (the part before "|", trimmed).
QString ItemPathOf(const QString& item) { return item.section(QLatin1Char('|'), 0, 0).trimmed(); }

bool Contains(const QString& drive, const QString& path) {
  if (drive == QLatin1String("/")) return path.startsWith(QLatin1Char('/'));
  return path == drive || path.startsWith(drive + QLatin1Char('/'));
}

// Whether a folder lies on a checked drive: the innermost listed drive holding it
// decides, since a walk stays on the file system it started from.
bool OnCheckedDrive(const std::vector<TCheckItem>& drives, const QString& item) {
  const QString path = ItemPathOf(item);
  const TCheckItem* best = nullptr;
  for (const TCheckItem& d : drives) {
    const QString drive = ItemPathOf(d.text);
    if (!Contains(drive, path)) continue;
    if (!best || drive.size() > ItemPathOf(best->text).size()) best = &d;
  }
  return best && best->checked;
}

QString Bool(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }

void Array(QString& out, const char* name, const std::vector<std::string>& items) {
  out += QStringLiteral("%1.Count=%2\n").arg(QLatin1String(name)).arg(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    out += QStringLiteral("%1[%2]=%3\n")
               .arg(QLatin1String(name))
               .arg(i)
               .arg(QString::fromStdString(items[i]));
  }
}

}  // namespace

bool ReadStoredSettings(TSettingsSource source, const QString& file, TPlainSettings* values,
                        TDupFilesSettings* scan, QString* error) {
  TPlainSettings& v = *values;
  bool ok = true;
  if (source == TSettingsSource::ProgramDefaults) {
    ApplyProgramDefaults(v);
  } else {
    TRegistryStore store;  // in memory only: nothing is written
    QString name;
    if (source == TSettingsSource::UserStore) {
      QFile f(ConfigDir() + QStringLiteral("/registry.reg"));
      if (f.open(QIODevice::ReadOnly)) {
        store.ApplySections(ParseRegFile(f.readAll()).keys, QString());
      }
    } else {
      name = file;
      QFile f(file);
      if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("cannot read the settings file %1").arg(file);
        ok = false;
      }
    }
    if (ok) {
      TQuietHost quiet;
      LoadAllSettings(store, v, name, false);
      if (quiet.load_error) {
        if (error) {
          *error = QStringLiteral(
              "a stored value has the wrong type; settings after it were not "
              "read");
        }
        ok = false;
      }
    } else {
      ApplyProgramDefaults(v);
    }
  }
  if (scan) *scan = ScanSettingsFromValues(v);
  return ok;
}

TDupFilesSettings ScanSettingsFromValues(TPlainSettings& v) {
  TDupFilesSettings s;
  s.SameTime = v.Bool(S::SameTime);
  s.SameName = v.Bool(S::SameName);
  s.SameSize = v.Bool(S::SameSize);
  s.SameType = v.Bool(S::SameType);
  s.SameContent = v.Bool(S::SameContent);
  s.QuickCompare = v.Bool(S::QuickCompare);
  s.IgnoreExt = v.Bool(S::IgnoreExt);
  s.SimilarName = v.Bool(S::SimilarName);
  s.SimilarNameIgnoreExt = v.Bool(S::SimilarNameIgnoreExt);
  s.UseScanPlugins = v.Bool(S::UseScanPlugins);
  s.IgnoreExactNames = v.Bool(S::IgnoreExactNames);
  s.SimilarNameValue = std::clamp(v.Int(S::SimilarNameValue), 0, 100);
  // Stored form: groups joined by "|"; reading stops at the first empty group.
  s.SameTypeList.clear();
  for (const QString& piece : v.Str(S::SameTypeList).split(QLatin1Char('|'))) {
    const QString group = piece.trimmed();
    if (group.isEmpty()) break;
    s.SameTypeList.push_back(group.toStdString());
  }
  s.Match = v.Float(S::Match);
  s.SkipZeroLens = v.Bool(S::SkipZeroLens);
  s.Compare = v.Int(S::Compare);
  s.LessChecked = v.Bool(S::LessChecked);
  s.MoreChecked = v.Bool(S::MoreChecked);
  s.LessBytes = NumberOf(v.Str(S::LessBytes));
  s.MoreBytes = NumberOf(v.Str(S::MoreBytes));
  // The difference limit is enabled only with the content pass and without the
  // same-size pass.
  s.DifferChecked = v.Bool(S::DifferChecked) && v.Bool(S::SameContent) && !v.Bool(S::SameSize);
  s.DifferBytes = NumberOf(v.Str(S::DifferBytes));
  s.Truncate32000 = v.Bool(S::Truncate32000);
  s.ResolveShortcutsScan = v.Bool(S::ResolveShortcutsScan);

  s.RemovalMode = v.Int(S::Removal);
  s.ConfirmRemoval = v.Bool(S::ConfirmRemoval);
  const int32_t priority_index = v.Int(S::Priority);
  s.Priority =
      static_cast<uint8_t>(priority_index >= 0 && priority_index <= 6 ? 6 - priority_index : 3);
  s.AttrReadOnly = AttrFilter(v.Int(S::AttrReadOnly));
  s.AttrHidden = AttrFilter(v.Int(S::AttrHidden));
  s.AttrSystem = AttrFilter(v.Int(S::AttrSystem));
  s.AttrArchive = AttrFilter(v.Int(S::AttrArchive));
  s.FolderReadOnly = AttrFilter(v.Int(S::FolderReadOnly));
  s.FolderHidden = AttrFilter(v.Int(S::FolderHidden));
  s.FolderSystem = AttrFilter(v.Int(S::FolderSystem));
  s.FolderArchive = AttrFilter(v.Int(S::FolderArchive));
  s.BufferSize = 4096;

  s.ExcludedFolders = Utf8(v.Checked(TCheckList::ExcludedFolders));
  s.ExcludedFiles = v.Bool(S::ExcludeFiles) ? Utf8(v.Checked(TCheckList::ExcludedFiles))
                                            : std::vector<std::string>{};
  const std::vector<TCheckItem>& drives = v.List(TCheckList::Drives);
  const bool only = v.Bool(S::OnlyFoldersNamed);
  const bool also = !only && v.Bool(S::AlsoFoldersNamed);
  s.IncludedFolders.clear();
  for (const QString& item : v.Checked(TCheckList::IncludedFolders)) {
    if (only && (OnCheckedDrive(drives, item) || v.Bool(S::FoldersUnchecked))) {
      s.IncludedFolders.push_back(item.toStdString());
    } else if (also && !OnCheckedDrive(drives, item)) {
      s.IncludedFolders.push_back(item.toStdString());
    }
  }
  if (v.Bool(S::FilesNamed)) {
    s.IncludedFiles = Utf8(v.Checked(TCheckList::IncludedFiles));
  } else {
    s.IncludedFiles = {"*.*", "*"};
  }
  s.ActiveComparers.clear();
  s.Roots.clear();
  if (!only) s.Roots = Utf8(v.Checked(TCheckList::Drives));
  if (only || also) {
    s.Roots.insert(s.Roots.end(), s.IncludedFolders.begin(), s.IncludedFolders.end());
  }
  s.RescanMode = false;
  s.RescanFiles.clear();
  s.ScanInterrupted = false;
  return s;
}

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
  line("ActiveComparers.Count", QString::number(s.ActiveComparers.size()));
  Array(out, "Roots", s.Roots);
  line("ScanInterrupted", Bool(s.ScanInterrupted));
  line("RescanMode", Bool(s.RescanMode));
  Array(out, "RescanFiles", s.RescanFiles);
  return out;
}

}  // namespace twinbane
