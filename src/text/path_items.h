#pragma once

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace twinbane {

// A path item is the string form of every entry of the drive, folder and mask lists:
// a path, optionally followed by "|" and the option word "NoSubfolders" (compared
// without regard to case). Paths are stored without a trailing "/", except the root
// "/" itself.

inline const QString kNoSubfolders = QStringLiteral("NoSubfolders");

// Field n (from 0) of text split at separator; empty when there are fewer fields.
// Field 0 of a text without separators is the whole text.
QString FieldOf(const QString& text, QChar separator, int n);

// Field 0 of the item, trimmed.
QString ItemPath(const QString& item);

// Field 1 of the item, trimmed; with with_bar, "|" + option when the option is not
// empty (or always is set).
QString ItemOption(const QString& item, bool with_bar = true, bool always = false);

// False when the item's option is "NoSubfolders" (any case).
bool HasSubfolders(const QString& item);

// ItemPath(item) + "|NoSubfolders".
QString WithoutSubfolders(const QString& item);

// Removes one trailing "/" unless the path is the root "/" itself.
QString StripTrailingSeparator(const QString& path);

// Appends "/" when the path does not already end with one.
QString WithTrailingSeparator(const QString& path);

// A check list of path items, as the settings pages hold them. The window's list
// widget implements it; TPathItemList is a plain in-memory one.
class TPathItemListModel {
 public:
  virtual ~TPathItemListModel() = default;
  virtual int Count() const = 0;
  virtual QString ItemText(int index) const = 0;
  virtual void SetItemText(int index, const QString& text) = 0;
  virtual void SetChecked(int index, bool checked) = 0;
  // Appends an entry and returns its index.
  virtual int Append(const QString& text, bool checked) = 0;
  // Makes the entry the only selected one (and repaints, in a window).
  virtual void SelectOnly(int index) = 0;
};

struct TPathItemEntry {
  QString text;
  bool checked = false;
  bool selected = false;
};

// A path list the list commands can edit: its entries can be read back, removed and
// reordered, and it has a selection. The window's list widget and TPathItemList
// implement it.
class TEditablePathList : public TPathItemListModel {
 public:
  virtual bool IsChecked(int index) const = 0;
  // The first selected entry, or -1.
  virtual int SelectedIndex() const = 0;
  // Removes one entry; the other entries keep their marks and selection.
  virtual void Remove(int index) = 0;
  // Exchanges two entries; their check and selection marks move with them.
  virtual void Swap(int a, int b) = 0;
};

class TPathItemList : public TEditablePathList {
 public:
  int Count() const override { return static_cast<int>(entries.size()); }
  QString ItemText(int index) const override { return entries[index].text; }
  void SetItemText(int index, const QString& text) override { entries[index].text = text; }
  void SetChecked(int index, bool checked) override { entries[index].checked = checked; }
  int Append(const QString& text, bool checked) override;
  void SelectOnly(int index) override;
  bool IsChecked(int index) const override { return entries[index].checked; }
  int SelectedIndex() const override;
  void Remove(int index) override { entries.erase(entries.begin() + index); }
  void Swap(int a, int b) override { std::swap(entries[a], entries[b]); }

  QStringList CheckedTexts() const;

  std::vector<TPathItemEntry> entries;
};

// Adds an item to a path list or updates the entry that names the same path; returns
// the index of the entry that now holds it, or -1 for an item with an empty path.
// compare_short_names compares the canonical forms when both paths exist. Path
// comparison is exact (file systems here are case-sensitive).
int AddPathItem(TPathItemListModel& list, const QString& item, bool compare_short_names,
                bool check_existing, bool checked_if_new);

// Replaces the selected entry by the item (its path without a trailing "/", then its
// option) and checks it. An item with an empty path, or a list without a selection,
// changes nothing; returns whether the entry was replaced. An equal entry elsewhere in
// the list is not looked for.
bool ReplaceSelectedPathItem(TEditablePathList& list, const QString& item);

// Removes the entry and selects the one that takes its place, if any.
void DeleteEntry(TEditablePathList& list, int index);

enum class TCheckMarks { kCheckAll, kUncheckAll, kToggleAll };
void SetCheckMarks(TEditablePathList& list, TCheckMarks marks);

// Sorts the entries ascending by their lower-case text, character by character; marks
// and selection move with their entries.
void SortPathItems(TEditablePathList& list);

// Removes, from the last entry to the first, every entry whose path names nothing
// that exists (a dangling symbolic link still exists).
void RemoveMissingPaths(TEditablePathList& list);

// The exclusion question's "up" button: the folder one level up. "/a/b" and "/a/b/"
// give "/a", "/a" gives "/", a text without "/" stays as it is.
QString FolderUp(const QString& text);

// The "*.*" button: appends "*.*", after a "/" unless the text is empty or ends with one.
QString WithAllFilesMask(const QString& text);

// Puts text at the top of a history, removing every entry equal to it (exactly).
void PushHistory(QStringList& history, const QString& text);

}  // namespace twinbane
