#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace twinbane {

struct TRecentFiles;

// Every single setting that the settings store reads or writes, or that restoring
// the program defaults sets. The main window maps each to its control (or global);
// the names follow the stored value names.
enum class TSetting {
  // "ScanDrives"
  ShowFdd,
  ShowRemovable,
  ShowCDRom,
  ShowRemote,
  ShowVirtual,
  ShowRam,
  NoRemoteAndNetworkDrivesUpdate,  // chbNoRNDrivesUpdate
  // "FilesAndFolders"
  AllFiles,          // rdbAllIncludedFiles
  FilesNamed,        // rdbIncludedFilesNamed
  AllFolders,        // rdbAllIncludedFolders
  AlsoFoldersNamed,  // rdbIncludedAlsoFoldersNamed
  OnlyFoldersNamed,  // rdbIncludedOnlyFoldersNamed
  FoldersUnchecked,  // chbIncludedFoldersUnchecked
  // "Exclusions"
  ExcludeFiles,  // chbExcludeFiles (stored as "AllFiles" in "Exclusions")
  // "Options"
  SameTime,
  SameName,
  IgnoreExt,
  SimilarName,
  SimilarNameValue,  // slider position 0..100
  SimilarNameIgnoreExt,
  IgnoreExactNames,
  SameSize,
  SameType,
  SameContent,
  QuickCompare,
  UseScanPlugins,
  UseViewerPlugins,
  SameTypeList,  // the same-type groups in stored form, joined by "|"
  Compare,
  Match,  // float
  MoreChecked,
  MoreBytes,  // byte edit
  LessChecked,
  LessBytes,  // byte edit
  DifferChecked,
  DifferBytes,  // byte edit
  SkipZeroLens,
  Truncate32000,
  ResolveShortcutsScan,
  // "Colors": the seven list colours
  ColorSelection,
  ColorSorted,
  ColorBackground,
  ColorCaption,
  ColorText,
  ColorTextLess100,
  ColorNotFound,
  // "AdvancedOptions"
  AttrReadOnly,  // 0 unchecked, 1 checked, 2 grey
  AttrHidden,
  AttrSystem,
  AttrArchive,
  FolderReadOnly,
  FolderHidden,
  FolderSystem,
  FolderArchive,
  StatisticsStart,
  StatisticsFinish,
  ListFinish,
  Priority,  // item index of cbxPriority
  Viewer,    // chbEnableViewer
  Autosave,
  AutoCheckForUpdates,
  CheckMRU,
  ResolveShortcuts,
  PlainTextExts,  // stored as "PlainTextExts072"
  DeleteAfterCopy,
  Tip,
  TipNumber,
  SimplifySizes,
  ListCheckFiles,
  ShowIcons,
  AssociateLists,     // "twl", chbDupFileList
  AssociateSettings,  // "tws", chbTWSettings
  RestoreAssociations,
  ViewerMaxSizeChecked,
  ViewerMaxSizeBytes,  // byte edit
  UseHashCache,        // chbUseHashCache: content digests kept between scans
  SaveOnExit,          // chbSaveSettings, stored on its own
  // "Removal"
  Removal,
  DeleteFolders,
  DeleteFoldersWHSFiles,
  RemoveMissingFilesBeforeDeleteSelected,
  ConfirmRemoval,  // never stored
  ConfirmRemovalRO,
  ConfirmFoldersRemoval,
  ConfirmContainingFiles,
  // "Statistics"
  AppendBytes,  // number edit, kilobytes
  // "List"
  SelectedRow,  // written from the list, read into the row restored after autosave load
  TopRow,
  // "Others"
  CurrentLanguageName,
  HelpLanguageName,
  TipLanguageName,
  CopyToFolderDir,
  MoveToFolderDir,
  PageIndex,       // setting it activates the page
  SplitterPos,     // read: the splitter's left edge; set: the navigator panel's width
  NavigatorWidth,  // width of pnlNavigator
  FormMaximized,
  ViewerDocked,  // setting true docks the viewer into pnlViewerDock
  PlainTextWordWrap,
  PlainTextAutoCharTable,
  CharTableIndex,
  DebugLog,        // the debug log switch; read, never written
  CurrentTipText,  // set to "_not found_" by the program defaults only
  kCount
};

// The check list boxes whose items are stored.
enum class TCheckList { Drives, IncludedFiles, IncludedFolders, ExcludedFiles, ExcludedFolders };

// The stored line lists: the two hidden plug-in memos and the two history combos.
enum class TLineList { EnabledPlugins, EnabledViewerPlugins, FindHistory, ExcludeHistory };

enum class TWindowKind { Main, Viewer, HtmlPreview };

struct TBounds {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool operator==(const TBounds& o) const {
    return left == o.left && top == o.top && width == o.width && height == o.height;
  }
};

struct TCheckItem {
  QString text;
  bool checked = false;
};

// A control whose value cannot be read back (a settings save stops there).
class TSettingsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The working copies of the settings: the main window's controls and globals. The
// settings store reads and writes them only through this interface, in its fixed
// order, so the order of click handlers and interlocks is the window's business.
class TSettingsTarget {
 public:
  virtual ~TSettingsTarget() = default;

  virtual bool GetBool(TSetting id) = 0;
  virtual void SetBool(TSetting id, bool value) = 0;
  virtual int32_t GetInt(TSetting id) = 0;
  virtual void SetInt(TSetting id, int32_t value) = 0;
  virtual QString GetText(TSetting id) = 0;
  virtual void SetText(TSetting id, const QString& value) = 0;
  // "Match": the edit's number; may throw TSettingsError when the text is no number.
  virtual double GetFloat(TSetting id) = 0;
  // Shows the number (the window uses ShortestDecimalText).
  virtual void SetFloat(TSetting id, double value) = 0;
  // Byte edits: GetText gives the text as typed; SetBytes shows a number (the
  // window formats it with thousands separators).
  virtual void SetBytes(TSetting id, int64_t value) = 0;

  virtual std::vector<TCheckItem> GetCheckList(TCheckList list) = 0;
  virtual void ClearCheckList(TCheckList list) = 0;
  // The path-list adder: an existing equal entry becomes checked, a new one is
  // appended with the given mark; a trailing "/" is dropped.
  virtual void AddCheckItem(TCheckList list, const QString& text, bool checked) = 0;

  virtual QStringList GetLines(TLineList list) = 0;
  virtual void ClearLines(TLineList list) = 0;
  virtual void AppendLine(TLineList list, const QString& line) = 0;

  // Main: the normal (not maximised) bounds; Viewer: its floating bounds (undocked
  // for the moment of reading when docked).
  virtual TBounds GetBounds(TWindowKind window) = 0;
  virtual void SetBounds(TWindowKind window, const TBounds& bounds) = 0;
  // The remembered program-default bounds of the viewer and the HTML preview.
  virtual TBounds DefaultBounds(TWindowKind window) = 0;
  virtual int MinimumWidth(TWindowKind window) = 0;
  virtual int MinimumHeight(TWindowKind window) = 0;
  virtual int ScreenWidth() = 0;
  virtual int ScreenHeight() = 0;

  // The font colour of the duplicate list, the program default of "Text".
  virtual int32_t DefaultTextColor() = 0;
  // The colour boxes follow the seven list colours, the list is repainted.
  virtual void ShowColors() = 0;

  // Empties the drive list and the per-mount table.
  virtual void ClearDrives() = 0;
  // True when the drive (mount point) is currently mounted and listable.
  virtual bool DriveKnown(const QString& drive) = 0;
  // Rebuilds the drive list from the drives present ("do not update" off).
  virtual void RebuildDriveList() = 0;

  // Start-up only: loads the language files, then applies the language with the
  // stored name (exact, case-sensitive), else "English", else the first, as if it
  // had been chosen in the Language menu (SelectStartupLanguage).
  virtual void LoadLanguages(const QString& current_language_name) = 0;
  // The language dialog refreshes its help and tips lists.
  virtual void RefreshLanguageLists() = 0;

  // Each loaded plug-in in load order: SaveSettings / LoadSettings with the full
  // path below HKEY_CURRENT_USER of the base key's "Plugins" subkey, or
  // LoadDefaultSettings.
  virtual void SavePluginSettings(const QString& key_path) = 0;
  virtual void LoadPluginSettings(const QString& key_path) = 0;
  virtual void LoadPluginDefaultSettings() = 0;

  virtual TRecentFiles& RecentFiles() = 0;

  virtual void SplashProgress(int percent) = 0;
  virtual void RefreshDependentControls() = 0;
  virtual void ResetCheckListSelections() = 0;
};

}  // namespace twinbane
