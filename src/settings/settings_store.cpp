/*
 * Carries the program's settings between the controls, reached through TSettingsTarget, and the
 * keys of a registry store. Tables of TValueSpec describe the plain values once, and
 * ApplyDefaults, TKeyWriter and TLoader walk the same tables. SettingsBaseKey picks where a save
 * or load works: the root key, a user set, or Temp, which only carries settings to or from a file
 * and is deleted afterwards. A load from the root or a file applies the program defaults first,
 * because many missing values keep what their control holds. TKeyReader throws on a value of the
 * wrong type.
 */
#include "settings/settings_store.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "i18n/string_table.h"
#include "i18n/text_ids.h"
#include "platform/file_names.h"
#include "platform/registry_store.h"
#include "settings/recent_files.h"
#include "settings/settings_file.h"
#include "text/message_box.h"

namespace twinbane {

namespace {

using S = TSetting;

// Both the kAdvancedOptions row and UnreadableByteValue take it from here, so an edit field
// without digits saves the same size that the program default sets.
constexpr int32_t kDefaultViewerMaxSize = 1048576;

// Bool, Int and Bytes are all stored as a dword; Bytes differs in that its control holds text,
// which has to be parsed before saving. Text is a string value and Float eight raw bytes.
enum class TKind { Bool, Int, Text, Bytes, Float };

// One plain value of the table: its stored name, its control, its type and its
// program default (none for values that keep what their control holds).
struct TValueSpec {
  const char* name;
  TSetting id;
  TKind kind;
  bool has_default;
  // Holds the default of every kind but Text; a double represents each int32_t exactly, so the
  // casts back lose nothing.
  double number;
  const char* text = nullptr;
};

// These keep the rows short: in "T, F" the first says that a default exists and the second that it
// is off.
constexpr bool T = true;
constexpr bool F = false;

// A new row is enough to have a value defaulted, saved and loaded. The quoted name is what stores
// and settings files hold, so changing it makes existing values look missing.
const TValueSpec kDriveOptions[] = {
    {"ShowFdd", S::ShowFdd, TKind::Bool, T, F},
    {"ShowRemovable", S::ShowRemovable, TKind::Bool, T, F},
    {"ShowCDRom", S::ShowCDRom, TKind::Bool, T, F},
    {"ShowRemote", S::ShowRemote, TKind::Bool, T, F},
    {"ShowVirtual", S::ShowVirtual, TKind::Bool, T, F},
    {"ShowRam", S::ShowRam, TKind::Bool, T, F},
    {"NoRemoteAndNetworkDrivesUpdate", S::NoRemoteAndNetworkDrivesUpdate, TKind::Bool, T, F},
};

// The default of SameTypeList is repeated in DefaultSameTypeList(); ApplyDefaults uses this row
// and TLoader the function, so the two have to stay equal. The numeric rows also supply the
// replacement for stored values outside kValueRanges.
const TValueSpec kOptions[] = {
    {"SameTime", S::SameTime, TKind::Bool, T, T},
    {"SameName", S::SameName, TKind::Bool, T, T},
    {"IgnoreExt", S::IgnoreExt, TKind::Bool, T, F},
    {"SimilarName", S::SimilarName, TKind::Bool, T, F},
    {"SimilarNameValue", S::SimilarNameValue, TKind::Int, T, 80},
    {"SimilarNameIgnoreExt", S::SimilarNameIgnoreExt, TKind::Bool, T, T},
    {"IgnoreExactNames", S::IgnoreExactNames, TKind::Bool, T, F},
    {"SameSize", S::SameSize, TKind::Bool, T, T},
    {"SameType", S::SameType, TKind::Bool, T, F},
    {"SameContent", S::SameContent, TKind::Bool, T, F},
    {"QuickCompare", S::QuickCompare, TKind::Bool, T, T},
    {"UseScanPlugins", S::UseScanPlugins, TKind::Bool, T, F},
    {"UseViewerPlugins", S::UseViewerPlugins, TKind::Bool, T, T},
    {"SameTypeList", S::SameTypeList, TKind::Text, T, 0, "*.jpg *.jpe *.jpeg | *.bmp *.wbmp"},
    {"Compare", S::Compare, TKind::Int, T, 0},
    {"Match", S::Match, TKind::Float, T, 100},
    {"MoreChecked", S::MoreChecked, TKind::Bool, T, F},
    {"MoreBytes", S::MoreBytes, TKind::Bytes, T, 0},
    {"LessChecked", S::LessChecked, TKind::Bool, T, F},
    {"LessBytes", S::LessBytes, TKind::Bytes, T, 0},
    {"DifferChecked", S::DifferChecked, TKind::Bool, T, F},
    {"DifferBytes", S::DifferBytes, TKind::Bytes, T, 0},
    {"SkipZeroLens", S::SkipZeroLens, TKind::Bool, T, T},
    // Only the old 16-bit list controls needed the cut; never on here.
    {"Truncate32000", S::Truncate32000, TKind::Bool, T, F},
    {"ResolveShortcutsScan", S::ResolveShortcutsScan, TKind::Bool, T, F},
};

// No colour has an entry in kValueRanges, so any stored number is taken over. Text has no default
// here; ApplyDefaultColors asks the target for it, and the 0 in its row is never applied.
const TValueSpec kColors[] = {
    {"Selection", S::ColorSelection, TKind::Int, T, 16772055},
    {"Sorted", S::ColorSorted, TKind::Int, T, 16316664},
    {"Background", S::ColorBackground, TKind::Int, T, -16777211},
    {"Caption", S::ColorCaption, TKind::Int, T, -16777201},
    {"Text", S::ColorText, TKind::Int, F, 0},  // the list font's colour
    {"TextLess100", S::ColorTextLess100, TKind::Int, T, 16711680},
    {"NotFound", S::ColorNotFound, TKind::Int, T, 8421504},
};

// The pieces are joined into one space-separated list, so a line that lost its trailing space
// would fuse two extensions into one.
const char kPlainTextExts[] =
    "diz pas cfg dfm dof lng log pas nsi phtm inf ion hc11 asm asc dsp inc awk cln dfm xfm cs "
    "c cpp h hpp mac inc int prg ch inc css rdf rif rmf rxf cbl cob idl dot e ace for prg gtv "
    "galrep txt dml gem gws hs lhs s sou a hp ini iss java js kix ldr mo m3 vbs bat cmd pas pp "
    "dpr dpk inc pl pm cgi php php3 phtml inc w p i py rc rb rbw sdd sql sml st msg tcl tex sh "
    "c cpp h hpp bas wrl wrml vrl vrml x3d asm xml xsd xsl xslt dtd";

// Some stored names differ from their control: PlainTextExts is kept as PlainTextExts072,
// AssociateLists as twl and AssociateSettings as tws. SaveOnExit lies in the root's
// AdvancedOptions key but has no row; SaveExitFlag and LoadExitFlag handle it, so user sets and
// settings files do not carry it.
const TValueSpec kAdvancedOptions[] = {
    {"AttrReadOnly", S::AttrReadOnly, TKind::Int, T, 2},
    {"AttrHidden", S::AttrHidden, TKind::Int, T, 2},
    {"AttrSystem", S::AttrSystem, TKind::Int, T, 2},
    {"AttrArchive", S::AttrArchive, TKind::Int, T, 2},
    {"FolderReadOnly", S::FolderReadOnly, TKind::Int, T, 2},
    {"FolderHidden", S::FolderHidden, TKind::Int, T, 2},
    {"FolderSystem", S::FolderSystem, TKind::Int, T, 2},
    {"FolderArchive", S::FolderArchive, TKind::Int, T, 2},
    {"StatisticsStart", S::StatisticsStart, TKind::Bool, T, T},
    {"StatisticsFinish", S::StatisticsFinish, TKind::Bool, T, F},
    {"ListFinish", S::ListFinish, TKind::Bool, T, T},
    {"Priority", S::Priority, TKind::Int, T, 3},
    {"Viewer", S::Viewer, TKind::Bool, T, T},
    {"Autosave", S::Autosave, TKind::Bool, T, T},
    {"AutoCheckForUpdates", S::AutoCheckForUpdates, TKind::Bool, T, T},
    {"CheckMRU", S::CheckMRU, TKind::Bool, T, F},
    {"ResolveShortcuts", S::ResolveShortcuts, TKind::Bool, T, T},
    {"PlainTextExts072", S::PlainTextExts, TKind::Text, T, 0, kPlainTextExts},
    {"DeleteAfterCopy", S::DeleteAfterCopy, TKind::Bool, T, F},
    {"Tip", S::Tip, TKind::Bool, T, T},
    {"TipNumber", S::TipNumber, TKind::Int, T, -1},
    {"SimplifySizes", S::SimplifySizes, TKind::Bool, T, F},
    {"ListCheckFiles", S::ListCheckFiles, TKind::Bool, T, T},
    {"ShowIcons", S::ShowIcons, TKind::Bool, T, T},
    {"twl", S::AssociateLists, TKind::Bool, T, T},
    {"tws", S::AssociateSettings, TKind::Bool, T, T},
    {"RestoreAssociations", S::RestoreAssociations, TKind::Bool, T, T},
    {"ViewerMaxSizeChecked", S::ViewerMaxSizeChecked, TKind::Bool, T, F},
    {"ViewerMaxSizeBytes", S::ViewerMaxSizeBytes, TKind::Bytes, T, kDefaultViewerMaxSize},
    {"UseHashCache", S::UseHashCache, TKind::Bool, T, T},
};

const TValueSpec kRemoval[] = {
    {"Removal", S::Removal, TKind::Int, T, 0},
    {"DeleteFolders", S::DeleteFolders, TKind::Bool, T, T},
    {"DeleteFoldersWHSFiles", S::DeleteFoldersWHSFiles, TKind::Bool, T, F},
    {"RemoveMissingFilesBeforeDeleteSelected", S::RemoveMissingFilesBeforeDeleteSelected,
     TKind::Bool, T, T},
};

// The ranges the controls enforce on what the user types or picks. A stored value
// comes from a file anyone may have edited: outside its range it would reach the
// scan (a "Match" of NaN groups nothing, one above 100 groups everything) or index
// past a fixed set of choices, so it takes the program default instead.
struct TValueRange {
  TSetting id;
  double low;
  double high;
};

// Both ends are allowed values. A control without an entry accepts whatever number is stored, so a
// new setting that picks from a fixed set of choices needs one here besides its table row.
const TValueRange kValueRanges[] = {
    {S::SimilarNameValue, 0, 100},  // slider
    {S::Compare, 0, 1},             // from the beginning, from the end
    {S::Match, 0, 100},             // percent
    {S::MoreBytes, 0, INT32_MAX},
    {S::LessBytes, 0, INT32_MAX},
    {S::DifferBytes, 0, INT32_MAX},
    {S::AttrReadOnly, 0, 2},  // unchecked, checked, grey
    {S::AttrHidden, 0, 2},
    {S::AttrSystem, 0, 2},
    {S::AttrArchive, 0, 2},
    {S::FolderReadOnly, 0, 2},
    {S::FolderHidden, 0, 2},
    {S::FolderSystem, 0, 2},
    {S::FolderArchive, 0, 2},
    {S::Priority, 0, 6},  // Real-time .. Idle
    {S::ViewerMaxSizeBytes, 0, INT32_MAX},
    {S::Removal, 0, 1},         // recycle bin, delete permanently
    {S::AppendBytes, 1, 1024},  // kilobytes
    {S::PageIndex, 0, 7},       // the eight pages of the main window
    {S::CharTableIndex, 0, 3},  // WIN, KOI, ISO, DOS
};

// False for a value outside its range, and for NaN, which no comparison admits.
bool InValueRange(TSetting id, double value) {
  for (const TValueRange& range : kValueRanges) {
    if (range.id == id) return value >= range.low && value <= range.high;
  }
  return true;
}

QString N(const char* name) { return QString::fromLatin1(name); }

QString Sub(const QString& base, const char* subkey) {
  return base + QLatin1Char('\\') + QLatin1String(subkey);
}

// A byte field without a single digit is saved as 0, except the viewer limit, which goes back to
// 1048576.
int32_t UnreadableByteValue(TSetting id) {
  return id == S::ViewerMaxSizeBytes ? kDefaultViewerMaxSize : 0;
}

// Pushes one table's program defaults into the controls. Rows without a default are passed over,
// so their control keeps its value. The array length is deduced, so added rows are covered.
template <size_t N_>
void ApplyDefaults(TSettingsTarget& target, const TValueSpec (&specs)[N_]) {
  for (const TValueSpec& v : specs) {
    if (!v.has_default) continue;
    switch (v.kind) {
      case TKind::Bool:
        target.SetBool(v.id, v.number != 0);
        break;
      case TKind::Int:
        target.SetInt(v.id, static_cast<int32_t>(v.number));
        break;
      case TKind::Text:
        target.SetText(v.id, QString::fromUtf8(v.text));
        break;
      case TKind::Bytes:
        target.SetBytes(v.id, static_cast<int64_t>(v.number));
        break;
      case TKind::Float:
        target.SetFloat(v.id, v.number);
        break;
    }
  }
}

// Writes the values of one registry key. The constructor creates the key, so it exists even if
// nothing is written to it. The list methods write the count, then the entries, and last remove
// leftovers.
class TKeyWriter {
 public:
  TKeyWriter(TRegistryStore& store, const QString& key) : store_(store), key_(key) {
    store_.CreateKey(key_);
  }
  void Integer(const QString& name, int32_t value) { store_.SetDword(key_, name, value); }
  void Bool(const QString& name, bool value) { Integer(name, value ? 1 : 0); }
  void String(const QString& name, const QString& value) { store_.SetString(key_, name, value); }
  void Float(const QString& name, double value) {
    store_.SetBinary(key_, name, EncodeStoredFloat(value));
  }
  // Values prefix + index left over from a longer list written earlier go, so the
  // store holds exactly the list (a cleaned recent list leaves no paths behind).
  void DropStaleEntries(const QString& prefix, int first, int count) {
    for (const QString& value_name : store_.ValueNames(key_)) {
      if (!value_name.startsWith(prefix, Qt::CaseInsensitive)) continue;
      // What follows the prefix has to be a plainly written number. This protects the count: for
      // the prefix File, the name FileCount leaves "Count". File01 is passed over too, because 1
      // prints back as "1".
      const QString digits = value_name.mid(prefix.size());
      bool ok = false;
      const int index = digits.toInt(&ok);
      if (!ok || digits != QString::number(index)) continue;
      // With first 1 and count 3, mru1 to mru3 stay while mru0 and mru4 go; with count 0 every
      // numbered entry goes.
      if (index < first || index >= first + count) store_.DeleteValue(key_, value_name);
    }
  }
  template <size_t N_>
  void Values(TSettingsTarget& target, const TValueSpec (&specs)[N_]) {
    for (const TValueSpec& v : specs) {
      const QString name = N(v.name);
      switch (v.kind) {
        case TKind::Bool:
          Bool(name, target.GetBool(v.id));
          break;
        case TKind::Int:
          Integer(name, target.GetInt(v.id));
          break;
        case TKind::Text:
          String(name, target.GetText(v.id));
          break;
        case TKind::Bytes:
          Integer(name, ByteEditValue(target.GetText(v.id), UnreadableByteValue(v.id)));
          break;
        case TKind::Float:
          Float(name, target.GetFloat(v.id));
          break;
      }
    }
  }
  // Stores a check list as a count and two parallel runs of values: DriveCount 2 comes with
  // Drive0, Drive1, CheckedDrive0 and CheckedDrive1. Neither prefix begins with the other, so each
  // run needs its own cleanup.
  void CheckList(TSettingsTarget& target, TCheckList list, const char* count_name,
                 const char* prefix, const char* checked_prefix) {
    const std::vector<TCheckItem> items = target.GetCheckList(list);
    const int count = static_cast<int>(items.size());
    Integer(N(count_name), count);
    for (int i = 0; i < count; ++i) {
      String(N(prefix) + QString::number(i), items[i].text);
      Bool(N(checked_prefix) + QString::number(i), items[i].checked);
    }
    DropStaleEntries(N(prefix), 0, count);
    DropStaleEntries(N(checked_prefix), 0, count);
  }
  // first is the number of the first entry: plugin lists start at 0, the histories and the recent
  // list at 1. TLoader has to read with the same start.
  void Lines(const QStringList& lines, const char* count_name, const char* prefix, int first) {
    Integer(N(count_name), static_cast<int32_t>(lines.size()));
    for (int i = 0; i < lines.size(); ++i) String(N(prefix) + QString::number(first + i), lines[i]);
    DropStaleEntries(N(prefix), first, static_cast<int>(lines.size()));
  }

 private:
  TRegistryStore& store_;
  QString key_;
};

// The indices i (first <= i < first + count) for which prefix + i exists, in
// ascending order. Equal to trying every index, without walking a huge stored
// count value by value.
std::vector<int> ExistingEntries(const TRegistryStore& store, const QString& key,
                                 const QString& prefix, int first, int32_t count) {
  std::vector<int> out;
  if (count <= 0) return out;
  // The sum needs 64 bits, since first 1 plus a stored count of 2147483647 would overflow an int.
  const int64_t end = int64_t(first) + count;
  for (const QString& value_name : store.ValueNames(key)) {
    if (!value_name.startsWith(prefix, Qt::CaseInsensitive)) continue;
    const QString digits = value_name.mid(prefix.size());
    bool ok = false;
    const int index = digits.toInt(&ok);
    if (!ok || digits != QString::number(index)) continue;
    if (index >= first && index < end) out.push_back(index);
  }
  // Callers need numeric order, while names sorted as text would put File10 before File2. Names
  // that differ only in case, such as File1 and file1, give the same index, hence the removal of
  // duplicates.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// Reads a base key into the target, the counterpart of SaveSubkeys. It changes the store as well,
// since Open creates the keys it looks at. It holds only references, so store and target have to
// outlive it.
class TLoader {
 public:
  TLoader(TRegistryStore& store, TSettingsTarget& target) : store_(store), target_(target) {}

  TKeyReader Open(const QString& key) {
    store_.CreateKey(key);
    return TKeyReader(store_, key);
  }

  // Missing values keep what the control holds, apart from SameTypeList. A number outside its
  // range is replaced and the load goes on; a value of the wrong registry type makes TKeyReader
  // throw, which ends the load.
  template <size_t N_>
  void Values(const TKeyReader& r, const TValueSpec (&specs)[N_]) {
    for (const TValueSpec& v : specs) {
      const QString name = N(v.name);
      switch (v.kind) {
        case TKind::Bool:
          target_.SetBool(v.id, r.ReadBool(name, target_.GetBool(v.id)));
          break;
        case TKind::Int:
          Int(r, v.name, v.id, static_cast<int32_t>(v.number));
          break;
        case TKind::Text:
          if (v.id == S::SameTypeList) {
            // The same-type groups always come from the key or the program default.
            target_.SetText(v.id, r.ReadString(name, DefaultSameTypeList()));
          } else {
            target_.SetText(v.id, r.ReadString(name, target_.GetText(v.id)));
          }
          break;
        case TKind::Bytes:
          // Existence is tested because the control holds text and offers no number to fall back
          // on; a missing value leaves the field alone. A stored -1 lies outside 0 to INT32_MAX
          // and becomes the table default.
          if (r.Exists(name)) {
            const int32_t bytes = r.ReadInteger(name, 0);
            target_.SetBytes(v.id, InValueRange(v.id, bytes) ? bytes : int64_t(v.number));
          }
          break;
        case TKind::Float:
          // Match is the only Float row; a stored NaN or 150 becomes its default, 100.
          if (const auto f = r.ReadFloat(name)) {
            target_.SetFloat(v.id, InValueRange(v.id, *f) ? *f : v.number);
          }
          break;
      }
    }
  }

  // A stored check list replaces the list when its count exists; entries that do
  // not exist are skipped.
  void CheckList(const TKeyReader& r, const QString& key, TCheckList list, const char* count_name,
                 const char* prefix, const char* checked_prefix, bool drives) {
    // Without a count the list stays as it is, whereas a stored count of 0 empties every list but
    // the drives.
    if (!r.Exists(N(count_name))) return;
    const int32_t count = r.ReadInteger(N(count_name), 0);
    // LoadAllSettings has already called ClearDrives, so the drives are not cleared again; stored
    // drives the target does not know are dropped below.
    if (!drives) target_.ClearCheckList(list);
    for (int i : ExistingEntries(store_, key, N(prefix), 0, count)) {
      const QString text = r.ReadString(N(prefix) + QString::number(i), QString());
      if (drives && !target_.DriveKnown(text)) continue;
      const bool checked = r.ReadBool(N(checked_prefix) + QString::number(i), false);
      target_.AddCheckItem(list, text, checked);
    }
  }

  // Goes through the subkeys in a fixed order while the splash percentage climbs from 20 to 83.
  // start_up is true only for the load from the root key; it admits the list position and the
  // program language, which a settings file or user set leaves alone. An exception keeps the
  // controls read so far at their new values.
  void Load(const QString& base, bool start_up) {
    {
      const QString key = Sub(base, "ScanDrives");
      const TKeyReader r = Open(key);
      CheckList(r, key, TCheckList::Drives, "DriveCount", "Drive", "CheckedDrive", true);
      Values(r, kDriveOptions);
    }
    target_.SplashProgress(20);
    {
      const QString key = Sub(base, "FilesAndFolders");
      const TKeyReader r = Open(key);
      Bool(r, "AllFiles", S::AllFiles);
      Bool(r, "FilesNamed", S::FilesNamed);
      CheckList(r, key, TCheckList::IncludedFiles, "FileCount", "File", "CheckedFile", false);
      Bool(r, "AllFolders", S::AllFolders);
      Bool(r, "AlsoFoldersNamed", S::AlsoFoldersNamed);
      Bool(r, "OnlyFoldersNamed", S::OnlyFoldersNamed);
      Bool(r, "FoldersUnchecked", S::FoldersUnchecked);
      CheckList(r, key, TCheckList::IncludedFolders, "FolderCount", "Folder", "CheckedFolder",
                false);
    }
    target_.SplashProgress(44);
    {
      const QString key = Sub(base, "Exclusions");
      const TKeyReader r = Open(key);
      // The Exclusions key reuses the name AllFiles for its own switch; only the subkey tells it
      // apart from the one in FilesAndFolders.
      Bool(r, "AllFiles", S::ExcludeFiles);
      CheckList(r, key, TCheckList::ExcludedFiles, "FileCount", "File", "CheckedFile", false);
      CheckList(r, key, TCheckList::ExcludedFolders, "FolderCount", "Folder", "CheckedFolder",
                false);
    }
    target_.SplashProgress(45);
    Values(Open(Sub(base, "Options")), kOptions);
    target_.SplashProgress(46);
    Values(Open(Sub(base, "Colors")), kColors);
    target_.ShowColors();
    target_.SplashProgress(47);
    Values(Open(Sub(base, "AdvancedOptions")), kAdvancedOptions);
    target_.SplashProgress(48);
    {
      const QString key = Sub(base, "Plugins");
      const TKeyReader r = Open(key);
      Lines(r, key, TLineList::EnabledPlugins, "PluginCount", "Plugin", 0, INT32_MAX, true);
      Lines(r, key, TLineList::EnabledViewerPlugins, "ViewerPluginCount", "ViewerPlugin", 0,
            INT32_MAX, true);
    }
    target_.SplashProgress(49);
    Values(Open(Sub(base, "Removal")), kRemoval);
    target_.SplashProgress(50);
    {
      const TKeyReader r = Open(Sub(base, "Statistics"));
      Int(r, "AppendBytes", S::AppendBytes, 100);
    }
    target_.SplashProgress(51);
    {
      const TKeyReader r = Open(Sub(base, "List"));
      if (start_up) {
        target_.SetInt(S::SelectedRow, r.ReadInteger(N("SelectedRow"), 1));
        target_.SetInt(S::TopRow, r.ReadInteger(N("TopRow"), 1));
      }
    }
    target_.SplashProgress(52);
    LoadOthers(base, start_up);
    {
      const TKeyReader r = Open(Sub(base, "MRU"));
      TRecentFiles& recent = target_.RecentFiles();
      // The stored count is cut to 0 to 9 before it bounds any index into the fixed array. recent
      // refers to the target's own list, and slots past the new count keep their old text, so
      // readers have to go by count.
      const int32_t count = std::clamp(r.ReadInteger(N("Count"), 0), 0, TRecentFiles::kMaxCount);
      recent.count = count;
      for (int k = 1; k <= count; ++k) {
        recent[k] = r.ReadString(QStringLiteral("mru%1").arg(k), QString());
      }
    }
    target_.SplashProgress(82);
    target_.LoadPluginSettings(Sub(base, "Plugins"));
    target_.SplashProgress(83);
  }

 private:
  void Bool(const TKeyReader& r, const char* name, TSetting id) {
    target_.SetBool(id, r.ReadBool(N(name), target_.GetBool(id)));
  }
  // A missing value keeps what the control holds; one outside its range takes
  // program_default.
  void Int(const TKeyReader& r, const char* name, TSetting id, int32_t program_default) {
    const int32_t value = r.ReadInteger(N(name), target_.GetInt(id));
    target_.SetInt(id, InValueRange(id, value) ? value : program_default);
  }
  void Text(const TKeyReader& r, const char* name, TSetting id) {
    target_.SetText(id, r.ReadString(N(name), target_.GetText(id)));
  }
  void Lines(const TKeyReader& r, const QString& key, TLineList list, const char* count_name,
             const char* prefix, int first, int32_t limit, bool skip_missing) {
    const int32_t count = std::min(r.ReadInteger(N(count_name), 0), limit);
    if (skip_missing) {
      for (int i : ExistingEntries(store_, key, N(prefix), first, count)) {
        target_.AppendLine(list, r.ReadString(N(prefix) + QString::number(i), QString()));
      }
      return;
    }
    // Every index up to count is tried and a gap becomes an empty line. The work grows with the
    // stored count, so this path needs a real limit, which the histories pass as kMaxHistoryItems.
    for (int i = first; i < first + count; ++i) {
      target_.AppendLine(list, r.ReadString(N(prefix) + QString::number(i), QString()));
    }
  }

  // Reads folders, languages, window places and histories. The main window is placed before the
  // viewer, because the viewer's default place is worked out from the main window's final bounds.
  void LoadOthers(const QString& base, bool start_up) {
    const TKeyReader r = Open(Sub(base, "Others"));
    Text(r, "CopyToFolderDir", S::CopyToFolderDir);
    Text(r, "MoveToFolderDir", S::MoveToFolderDir);
    if (start_up) {
      target_.LoadLanguages(r.ReadString(N("CurrentLanguageName"), QStringLiteral("English")));
    }
    target_.SetText(S::HelpLanguageName, r.ReadString(N("HelpLanguageName"), QString()));
    target_.SetText(S::TipLanguageName, r.ReadString(N("TipLanguageName"), QString()));
    target_.RefreshLanguageLists();
    const int32_t page = r.ReadInteger(N("PageIndex"), 0);
    // A missing page and one out of range both give page 0; the current page is not a fallback.
    target_.SetInt(S::PageIndex, InValueRange(S::PageIndex, page) ? page : 0);
    target_.SplashProgress(79);

    const int sw = target_.ScreenWidth();
    TBounds main = target_.GetBounds(TWindowKind::Main);
    main.width += 15;
    target_.SetBounds(TWindowKind::Main, main);
    target_.SetInt(S::NavigatorWidth, target_.GetInt(S::NavigatorWidth) + 15);
    // Without a stored width, the window gets 97 percent of the screen, counted as at most 1024,
    // and is centred. A 1920 wide screen gives 993.28, rounded to 993, at left 463.5, cut to 463;
    // an 800 wide one gives 776 at left 12.
    if (sw > 640 && !r.Exists(N("FormW"))) {
      main = target_.GetBounds(TWindowKind::Main);
      main.width = static_cast<int>(std::lround(0.97 * std::min(1024, sw)));
      if (sw > 799) target_.SetInt(S::NavigatorWidth, 170);
      main.left = static_cast<int>(std::floor((sw - main.width) / 2.0));
      target_.SetBounds(TWindowKind::Main, main);
    }
    main = target_.GetBounds(TWindowKind::Main);
    TBounds b;
    b.top = r.ReadInteger(N("FormY"), main.top);
    b.width = r.ReadInteger(N("FormW"), main.width);
    b.height = r.ReadInteger(N("FormH"), main.height);
    b.left = r.ReadInteger(N("FormX"), main.left);
    Fit(TWindowKind::Main, b);
    target_.SetBool(S::FormMaximized, r.ReadBool(N("FormMaximized"), false));
    target_.SetInt(S::SplitterPos, r.ReadInteger(N("SplitterPos"), target_.GetInt(S::SplitterPos)));

    // The bounds are read back after Fit, so the viewer's default follows the window as placed. A
    // 200 wide viewer then ends 30 inside the right edge and starts 30 below the top: left 12 and
    // width 776 give 12 + 776 - 230 = 558, so it ends at 758 against 788.
    main = target_.GetBounds(TWindowKind::Main);
    b.top = r.ReadInteger(N("ViewerY"), main.top + 30);
    b.width = r.ReadInteger(N("ViewerW"), 200);
    b.height = r.ReadInteger(N("ViewerH"), 150);
    b.left = r.ReadInteger(N("ViewerX"), main.left + main.width - 230);
    Fit(TWindowKind::Viewer, b);

    const TBounds html = target_.GetBounds(TWindowKind::HtmlPreview);
    // b is reused, so each window has to set all four fields, or it would inherit one from the
    // window before.
    b.top = r.ReadInteger(N("HtmlPreviewY"), html.top);
    b.width = r.ReadInteger(N("HtmlPreviewW"), html.width);
    b.height = r.ReadInteger(N("HtmlPreviewH"), html.height);
    b.left = r.ReadInteger(N("HtmlPreviewX"), html.left);
    Fit(TWindowKind::HtmlPreview, b);
    target_.SetBool(S::ViewerDocked, r.ReadBool(N("ViewerDocked"), false));
    target_.SplashProgress(80);

    // Missing means off, whatever the control holds. SaveSubkeys does not write this value.
    target_.SetBool(S::DebugLog, r.ReadBool(N("DebugLog"), false));
    Bool(r, "PlainTextWordWrap", S::PlainTextWordWrap);
    Bool(r, "PlainTextAutoCharTable", S::PlainTextAutoCharTable);
    Int(r, "CharTableIndex", S::CharTableIndex, 0);
    const QString key = Sub(base, "Others");
    Lines(r, key, TLineList::FindHistory, "FindItemCount", "FindItem", 1, kMaxHistoryItems, false);
    Lines(r, key, TLineList::ExcludeHistory, "ExcludeItemCount", "ExcludeItem", 1, kMaxHistoryItems,
          false);
    target_.SplashProgress(81);
  }

  // Each window goes through here once its values are read, so a place saved on a larger screen is
  // pulled back into view.
  void Fit(TWindowKind window, const TBounds& wanted) {
    target_.SetBounds(window,
                      FitFormToScreen(wanted, target_.ScreenWidth(), target_.ScreenHeight(),
                                      target_.MinimumWidth(window), target_.MinimumHeight(window)));
  }

  TRegistryStore& store_;
  TSettingsTarget& target_;
};

// Writes the controls' state below base, under the names that TLoader::Load reads; a name or start
// index changed on one side has to change on the other. The plugins' own settings are not
// included, SaveAllSettings adds them afterwards. Exceptions pass through to the caller.
void SaveSubkeys(TRegistryStore& store, TSettingsTarget& target, const QString& base) {
  {
    TKeyWriter w(store, Sub(base, "ScanDrives"));
    w.CheckList(target, TCheckList::Drives, "DriveCount", "Drive", "CheckedDrive");
    w.Values(target, kDriveOptions);
  }
  {
    TKeyWriter w(store, Sub(base, "FilesAndFolders"));
    w.Bool(N("AllFiles"), target.GetBool(S::AllFiles));
    w.Bool(N("FilesNamed"), target.GetBool(S::FilesNamed));
    w.CheckList(target, TCheckList::IncludedFiles, "FileCount", "File", "CheckedFile");
    w.Bool(N("AllFolders"), target.GetBool(S::AllFolders));
    w.Bool(N("AlsoFoldersNamed"), target.GetBool(S::AlsoFoldersNamed));
    w.Bool(N("OnlyFoldersNamed"), target.GetBool(S::OnlyFoldersNamed));
    w.Bool(N("FoldersUnchecked"), target.GetBool(S::FoldersUnchecked));
    w.CheckList(target, TCheckList::IncludedFolders, "FolderCount", "Folder", "CheckedFolder");
  }
  {
    TKeyWriter w(store, Sub(base, "Exclusions"));
    w.Bool(N("AllFiles"), target.GetBool(S::ExcludeFiles));
    w.CheckList(target, TCheckList::ExcludedFiles, "FileCount", "File", "CheckedFile");
    w.CheckList(target, TCheckList::ExcludedFolders, "FolderCount", "Folder", "CheckedFolder");
  }
  TKeyWriter(store, Sub(base, "Options")).Values(target, kOptions);
  TKeyWriter(store, Sub(base, "Colors")).Values(target, kColors);
  target.ShowColors();
  TKeyWriter(store, Sub(base, "AdvancedOptions")).Values(target, kAdvancedOptions);
  {
    TKeyWriter w(store, Sub(base, "Plugins"));
    w.Lines(target.GetLines(TLineList::EnabledPlugins), "PluginCount", "Plugin", 0);
    w.Lines(target.GetLines(TLineList::EnabledViewerPlugins), "ViewerPluginCount", "ViewerPlugin",
            0);
  }
  TKeyWriter(store, Sub(base, "Removal")).Values(target, kRemoval);
  TKeyWriter(store, Sub(base, "Statistics"))
      .Integer(N("AppendBytes"), target.GetInt(S::AppendBytes));
  {
    TKeyWriter w(store, Sub(base, "List"));
    // The list position is written by every kind of save, but read back only in a start-up load.
    w.Integer(N("SelectedRow"), target.GetInt(S::SelectedRow));
    w.Integer(N("TopRow"), target.GetInt(S::TopRow));
  }
  {
    TKeyWriter w(store, Sub(base, "Others"));
    w.String(N("CurrentLanguageName"), target.GetText(S::CurrentLanguageName));
    w.String(N("HelpLanguageName"), target.GetText(S::HelpLanguageName));
    w.String(N("TipLanguageName"), target.GetText(S::TipLanguageName));
    w.String(N("CopyToFolderDir"), target.GetText(S::CopyToFolderDir));
    w.String(N("MoveToFolderDir"), target.GetText(S::MoveToFolderDir));
    w.Integer(N("PageIndex"), target.GetInt(S::PageIndex));
    w.Integer(N("SplitterPos"), target.GetInt(S::SplitterPos));
    w.Bool(N("FormMaximized"), target.GetBool(S::FormMaximized));
    const TBounds main = target.GetBounds(TWindowKind::Main);
    w.Integer(N("FormX"), main.left);
    w.Integer(N("FormY"), main.top);
    w.Integer(N("FormW"), main.width);
    w.Integer(N("FormH"), main.height);
    const TBounds viewer = target.GetBounds(TWindowKind::Viewer);
    w.Integer(N("ViewerX"), viewer.left);
    w.Integer(N("ViewerY"), viewer.top);
    w.Integer(N("ViewerW"), viewer.width);
    w.Integer(N("ViewerH"), viewer.height);
    w.Bool(N("ViewerDocked"), target.GetBool(S::ViewerDocked));
    const TBounds html = target.GetBounds(TWindowKind::HtmlPreview);
    w.Integer(N("HtmlPreviewX"), html.left);
    w.Integer(N("HtmlPreviewY"), html.top);
    w.Integer(N("HtmlPreviewW"), html.width);
    w.Integer(N("HtmlPreviewH"), html.height);
    w.Bool(N("PlainTextWordWrap"), target.GetBool(S::PlainTextWordWrap));
    w.Bool(N("PlainTextAutoCharTable"), target.GetBool(S::PlainTextAutoCharTable));
    w.Integer(N("CharTableIndex"), target.GetInt(S::CharTableIndex));
    w.Lines(target.GetLines(TLineList::FindHistory), "FindItemCount", "FindItem", 1);
    w.Lines(target.GetLines(TLineList::ExcludeHistory), "ExcludeItemCount", "ExcludeItem", 1);
  }
  {
    TKeyWriter w(store, Sub(base, "MRU"));
    const TRecentFiles& recent = target.RecentFiles();
    const int count = std::clamp(recent.count, 0, TRecentFiles::kMaxCount);
    QStringList entries;
    for (int k = 1; k <= count; ++k) entries.append(recent[k]);
    w.Lines(entries, "Count", "mru", 1);
  }
}

}  // namespace

// Maps a name to the key to work on. Without is_user_set, an empty name means the root key and any
// other name a file that goes through Temp. With it, "1" gives the key 1 below kUserSettings, and
// an empty name gives an empty string, on which save and load return without doing anything.
QString SettingsBaseKey(const QString& name_in, bool is_user_set) {
  const QString name = name_in.trimmed();
  if (!is_user_set) return name.isEmpty() ? settings_keys::kRoot : settings_keys::kTemp;
  if (name.isEmpty()) return QString();
  return settings_keys::kUserSettings + QLatin1Char('\\') + name;
}

// Saves to the root key, a user set or, by way of Temp, a file. An unwritten file and a failing
// store are reported as separate failures. An exception skips the export, so a half-filled Temp is
// not written out.
TResult SaveAllSettings(TRegistryStore& store, TSettingsTarget& target, const QString& name_in,
                        bool is_user_set) {
  const QString name = name_in.trimmed();
  const QString base = SettingsBaseKey(name, is_user_set);
  if (base.isEmpty()) return {};
  TResult result;
  const bool to_file = !is_user_set && !name.isEmpty();
  // A file carries only what this save writes, never what an earlier attempt left.
  if (to_file) store.DeleteKey(settings_keys::kTemp);
  bool failed = false;
  try {
    SaveSubkeys(store, target, base);
    // The plugins' settings have to be in the store before the export, or the file would lack
    // them.
    target.SavePluginSettings(Sub(base, "Plugins"));
    if (to_file && !ExportSettingsKey(store, name))
      result.Add(TFailure{tid::kSettingsFileNotWritten, {}, {}, false});
  } catch (const std::exception&) {
    failed = true;
  }
  // This stands outside the try block, so it also runs after an exception, and before Flush, so
  // that Temp is gone by then.
  if (to_file) store.DeleteKey(settings_keys::kTemp);
  if (!store.Flush()) failed = true;
  if (failed) result.Add(TFailure{tid::kSettingsNotSaved, {}, {}, true});
  return result;
}

// The steps follow from the fallbacks: program defaults, then stored values, then the controls
// that depend on them. A user set is not preceded by defaults, so a plain value it lacks keeps its
// current state.
TResult LoadAllSettings(TRegistryStore& store, TSettingsTarget& target, const QString& name_in,
                        bool is_user_set) {
  const QString name = name_in.trimmed();
  const QString base = SettingsBaseKey(name, is_user_set);
  if (base.isEmpty()) return {};
  TResult result;
  // Without this, the previous state would show through wherever the root key or the file lacks a
  // value.
  if (!is_user_set) ApplyProgramDefaults(target);
  target.SplashProgress(16);
  target.ClearDrives();
  const bool from_file = !is_user_set && !name.isEmpty();
  // An unreadable file leaves Temp empty and the load still runs, so the table values stay at the
  // program defaults just applied and the failure is reported at the end.
  if (from_file && !ImportSettingsFile(store, name))
    result.Add(TFailure{tid::kSettingsFileNotRead, {}, {}, false});
  target.SplashProgress(17);
  try {
    // An empty user set name has already returned above, so an empty name here means the root key,
    // which is the start-up load.
    TLoader(store, target).Load(base, name.isEmpty());
  } catch (const std::exception&) {
    result.Add(TFailure{tid::kSettingsNotLoaded, {}, {}, true});
  }
  // "Temp" never outlives the load, even a failed one, so no stale values can
  // join the next settings file.
  if (from_file) store.DeleteKey(settings_keys::kTemp);
  // Even a load leaves changes to write: Open may have created keys, and Temp may have been
  // removed.
  store.Flush();
  target.SplashProgress(84);
  target.RebuildDriveList();
  target.SplashProgress(88);
  target.RefreshDependentControls();
  target.ResetCheckListSelections();
  target.SplashProgress(89);
  return result;
}

// The table skips Text, so its colour comes from the target. ShowColors runs last, when each
// colour is in place.
void ApplyDefaultColors(TSettingsTarget& target) {
  ApplyDefaults(target, kColors);
  target.SetInt(S::ColorText, target.DefaultTextColor());
  target.ShowColors();
}

// The tables cover the plain values; lists, histories and controls without a row are set by hand,
// so a new setting outside the tables needs its own line here. The main window's bounds and the
// recent list are left alone. The confirmation switches are set here only: no save or load in this
// code carries them.
void ApplyProgramDefaults(TSettingsTarget& target) {
  ApplyDefaults(target, kDriveOptions);
  target.SetBool(S::AllFiles, true);
  target.SetBool(S::FilesNamed, false);
  target.ClearCheckList(TCheckList::IncludedFiles);
  for (const QString& mask : DefaultIncludedFileMasks()) {
    target.AddCheckItem(TCheckList::IncludedFiles, mask, true);
  }
  target.SetBool(S::AllFolders, true);
  target.SetBool(S::AlsoFoldersNamed, false);
  target.SetBool(S::OnlyFoldersNamed, false);
  target.ClearCheckList(TCheckList::IncludedFolders);
  target.SetBool(S::FoldersUnchecked, true);
  target.SetBool(S::ExcludeFiles, false);
  target.ClearCheckList(TCheckList::ExcludedFiles);
  for (const QString& file : DefaultExcludedFileNames()) {
    target.AddCheckItem(TCheckList::ExcludedFiles, file, true);
  }
  target.ClearCheckList(TCheckList::ExcludedFolders);
  for (const QString& folder : SystemExcludedFolders()) {
    target.AddCheckItem(TCheckList::ExcludedFolders, folder, true);
  }
  ApplyDefaults(target, kOptions);
  target.RefreshDependentControls();
  ApplyDefaultColors(target);
  ApplyDefaults(target, kAdvancedOptions);
  target.ClearLines(TLineList::EnabledPlugins);
  target.ClearLines(TLineList::EnabledViewerPlugins);
  ApplyDefaults(target, kRemoval);
  target.SetBool(S::ConfirmRemoval, true);
  target.SetBool(S::ConfirmRemovalRO, true);
  target.SetBool(S::ConfirmFoldersRemoval, true);
  target.SetBool(S::ConfirmContainingFiles, false);
  // TLoader::Load uses the same 100 for a stored value outside 1 to 1024; change both together.
  target.SetInt(S::AppendBytes, 100);
  target.SetBounds(TWindowKind::Viewer, target.DefaultBounds(TWindowKind::Viewer));
  target.SetBounds(TWindowKind::HtmlPreview, target.DefaultBounds(TWindowKind::HtmlPreview));
  target.SetInt(S::NavigatorWidth, 109);
  target.SetBool(S::PlainTextWordWrap, false);
  target.SetBool(S::PlainTextAutoCharTable, true);
  target.SetInt(S::CharTableIndex, 0);
  target.ClearLines(TLineList::FindHistory);
  target.ClearLines(TLineList::ExcludeHistory);
  target.LoadPluginDefaultSettings();
  target.SetText(S::CopyToFolderDir, QString());
  target.SetText(S::MoveToFolderDir, QString());
  target.SetText(S::HelpLanguageName, QString());
  target.SetText(S::TipLanguageName, QString());
  target.SetInt(S::TipNumber, -1);
  target.SetText(S::CurrentTipText, kNotFound);
}

// Writes this one flag straight to the root key and flushes at once, so it is kept even when no
// full save follows.
void SaveExitFlag(TRegistryStore& store, TSettingsTarget& target) {
  store.SetDword(Sub(settings_keys::kRoot, "AdvancedOptions"), N("SaveOnExit"),
                 target.GetBool(S::SaveOnExit) ? 1 : 0);
  store.Flush();
}

// Uses TKeyReader directly and not TLoader::Open, so a missing key is not created. The Exists test
// lets the control keep its own state when the flag is missing, so the default passed to ReadBool
// does not decide anything.
void LoadExitFlag(TRegistryStore& store, TSettingsTarget& target) {
  const TKeyReader r(store, Sub(settings_keys::kRoot, "AdvancedOptions"));
  try {
    if (r.Exists(N("SaveOnExit"))) target.SetBool(S::SaveOnExit, r.ReadBool(N("SaveOnExit"), true));
  } catch (const TSettingsError&) {
    // A flag of another type counts as missing: the form's default stays.
  }
}

namespace {

// The one user set that the save and restore commands share; SettingsBaseKey turns it into the key
// 1 below kUserSettings.
const char kUserSet[] = "1";

// Joins the question, an empty line and the warning about unsaved settings. The final full stop is
// added here, so the warning's own text should not end in one.
QString RestoreQuestion(int text_id) {
  return Text(text_id) + QStringLiteral("\n\n") + Text(tid::kUnsavedSettingsLost) +
         QLatin1Char('.');
}

}  // namespace

// The result tells whether the user agreed, not whether the save worked; failures are shown in
// their own box.
bool SaveUserDefaultsCommand(TRegistryStore& store, TSettingsTarget& target,
                             TMessageBoxHost& boxes) {
  if (boxes.ShowMessageBox(Text(tid::kConfirmSaveDefaults), QStringLiteral("Twinbane"),
                           mb::kYes | mb::kNo, mr::kYes, mr::kNo) != mr::kYes) {
    return false;
  }
  const TResult saved = SaveAllSettings(store, target, QLatin1String(kUserSet), true);
  ShowFailures(boxes, saved);
  // "Saved" only when they were: after a failure the box above is the whole story.
  if (saved.Ok()) boxes.ShowInformation(Text(tid::kSettingsSavedAsDefaults));
  return true;
}

bool RestoreUserDefaultsCommand(TRegistryStore& store, TSettingsTarget& target,
                                TMessageBoxHost& boxes) {
  if (boxes.ShowMessageBox(RestoreQuestion(tid::kConfirmRestoreUserDefaults),
                           QStringLiteral("Twinbane"), mb::kYes | mb::kNo, mr::kNo,
                           mr::kNo) != mr::kYes) {
    return false;
  }
  ShowFailures(boxes, LoadAllSettings(store, target, QLatin1String(kUserSet), true));
  boxes.ShowInformation(Text(tid::kSettingsRestored));
  return true;
}

// Takes no store: the defaults go into the controls, and the saved settings stay until a later
// save replaces them.
bool RestoreProgramDefaultsCommand(TSettingsTarget& target, TMessageBoxHost& boxes) {
  if (boxes.ShowMessageBox(RestoreQuestion(tid::kConfirmRestoreProgramDefaults),
                           QStringLiteral("Twinbane"), mb::kYes | mb::kNo, mr::kNo,
                           mr::kNo) != mr::kYes) {
    return false;
  }
  target.ClearDrives();
  target.RebuildDriveList();
  ApplyProgramDefaults(target);
  boxes.ShowInformation(Text(tid::kSettingsRestored));
  return true;
}

// Moves a window onto the screen first and shrinks it only if it is still too large. On an 800
// wide screen, left 700 with width 200 becomes left 600. Left 0 with width 1000 gives left -200,
// then 0, and the width is cut to 800. The minimum sizes win over the screen, so with a min_width
// of 900 the window would stay 900 wide and reach past the edge.
TBounds FitFormToScreen(const TBounds& wanted, int sw, int sh, int min_width, int min_height) {
  TBounds b = wanted;
  if (b.left + b.width >= sw) b.left = sw - b.width;
  if (b.top + b.height >= sh) b.top = sh - b.height;
  if (b.left < 0) b.left = 0;
  if (b.top < 0) b.top = 0;
  if (sw - b.left < b.width) b.width = std::max(min_width, sw - b.left);
  if (sh - b.top < b.height) b.height = std::max(min_height, sh - b.top);
  return b;
}

QStringList DefaultIncludedFileMasks() {
  return {QStringLiteral("*.exe"),  QStringLiteral("*.dll"), QStringLiteral("*.ocx"),
          QStringLiteral("*.txt"),  QStringLiteral("*.doc"), QStringLiteral("*.htm"),
          QStringLiteral("*.html"), QStringLiteral("*.bmp"), QStringLiteral("*.jpg"),
          QStringLiteral("*.jpeg"), QStringLiteral("*.gif"), QStringLiteral("*.mp3"),
          QStringLiteral("*.ogg"),  QStringLiteral("*.wma"), QStringLiteral("*.wav")};
}

QStringList DefaultExcludedFileNames() {
  return {
      QStringLiteral("command.com"),  QStringLiteral("io.sys"),     QStringLiteral("drvspace.bin"),
      QStringLiteral("system.dat"),   QStringLiteral("user.dat"),   QStringLiteral("msdos.sys"),
      QStringLiteral("protocol.ini"), QStringLiteral("system.ini"), QStringLiteral("win.ini"),
      QStringLiteral("autoexec.bat"), QStringLiteral("win.com"),    QStringLiteral("config.sys")};
}

QStringList SystemExcludedFolders() {
  return {QStringLiteral("/usr"), QStringLiteral("/etc"), QStringLiteral("/boot")};
}

QString DefaultSameTypeList() { return QStringLiteral("*.jpg *.jpe *.jpeg | *.bmp *.wbmp"); }

QString DefaultPlainTextExts() { return QString::fromLatin1(kPlainTextExts); }

// Shifting fixes the byte order as little-endian on any machine. 100.0 has the bits
// 0x4059000000000000 and is stored as 00 00 00 00 00 00 59 40.
QByteArray EncodeStoredFloat(double value) {
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  QByteArray out(8, '\0');
  for (int i = 0; i < 8; ++i) out[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
  return out;
}

// Reverses EncodeStoredFloat. Any eight bytes decode, even to a NaN or an infinity, so the range
// check is left to the caller; another length gives nullopt.
std::optional<double> DecodeStoredFloat(const QByteArray& bytes) {
  if (bytes.size() != 8) return std::nullopt;
  uint64_t bits = 0;
  // The cast to unsigned char keeps a byte above 7F from being sign-extended over the higher bits.
  for (int i = 0; i < 8; ++i) bits |= uint64_t(static_cast<unsigned char>(bytes[i])) << (8 * i);
  double value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Gives the fewest digits that still read back as the same double, with the locale's own decimal
// sign: 99.5 may come out as 99,5. Group separators are left out.
QString ShortestDecimalText(double value) {
  QLocale locale;
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  return locale.toString(value, 'g', QLocale::FloatingPointShortest);
}

// Reads a number from free text by keeping only the digits 0 to 9, so separators drop out: "1 048
// 576" gives 1048576. Leading zeros go before the length test, or "00000000005" would count as
// eleven digits and become INT32_MAX.
int32_t ByteEditValue(const QString& text, int32_t unreadable_value) {
  QString digits;
  for (QChar c : text) {
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits += c;
  }
  while (digits.size() > 1 && digits.startsWith(QLatin1Char('0'))) digits.remove(0, 1);
  if (digits.isEmpty()) return unreadable_value;
  // Ten digits reach at most 9999999999, which fits a qint64, so anything longer is capped
  // unparsed. 3000000000 passes here and is capped below.
  if (digits.size() > 10) return INT32_MAX;
  const qint64 v = digits.toLongLong();
  return v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v);
}

bool TKeyReader::Exists(const QString& name) const { return store_.ValueExists(key_, name); }

// Only a missing value gives the default. One of another type throws, so a damaged value is not
// mistaken for an absent one.
int32_t TKeyReader::ReadInteger(const QString& name, int32_t default_value) const {
  const auto v = store_.Value(key_, name);
  if (!v) return default_value;
  if (v->type != reg::kDword) {
    throw TSettingsError("value " + PathToStdString(name) + " is not an integer");
  }
  return v->dword;
}

// Any number but 0 counts as true. The type check is that of ReadInteger, so a flag stored as text
// throws.
bool TKeyReader::ReadBool(const QString& name, bool default_value) const {
  return ReadInteger(name, default_value ? 1 : 0) != 0;
}

QString TKeyReader::ReadString(const QString& name, const QString& default_value) const {
  const auto v = store_.Value(key_, name);
  if (!v) return default_value;
  if (v->type != reg::kSz) throw TSettingsError("value " + PathToStdString(name) + " is no text");
  return v->text;
}

// An empty result means that the value is missing. Binary data of the wrong length throws just as
// a wrong type does.
std::optional<double> TKeyReader::ReadFloat(const QString& name) const {
  const auto v = store_.Value(key_, name);
  if (!v) return std::nullopt;
  const auto d = v->type == reg::kBinary ? DecodeStoredFloat(v->data) : std::nullopt;
  if (!d) throw TSettingsError("value " + PathToStdString(name) + " is not an 8-byte float");
  return d;
}

}  // namespace twinbane
