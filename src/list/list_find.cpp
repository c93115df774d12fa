/*
 * Carries out searching, excluding, filtering and removing on a TDupList. Commands that visit row
 * by row hand ForEachRow a body; a false result means the walk was aborted, while a body that
 * stops early still yields true. Exclusions and filters share another path: mark rows, mark groups
 * that became too small, then compact. Walks and marking run between BeginListOperation and
 * EndListOperation, and that bracket is closed after an abort too. Questions are asked before it
 * opens and reports are shown after it closes.
 */
#include <sys/stat.h>

#include <QLocale>
#include <algorithm>

#include "i18n/string_table.h"
#include "list/list_find.h"
#include "text/message_box.h"
#include "text/number_texts.h"

#include "i18n/text_ids.h"
#include "list/dup_list.h"
#include "list/row_loop.h"
#include "platform/file_names.h"
#include "text/file_mask.h"
#include "text/path_items.h"

namespace twinbane {

namespace {

// Every UTF-16 unit from 128 up counts as part of a word, which covers accented letters and both
// halves of a surrogate pair. The underscore does not count, so "old" stands as a whole word in
// "old_copy".
bool IsWordChar(QChar c) {
  const char16_t u = c.unicode();
  return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u >= 128;
}

// The group separator comes from the default locale. Where that is a comma, "1,234" and "1 234"
// both become "1234"; MatchesSearch passes cell and search text through here so that they meet in
// the same form.
QString WithoutSpaces(QString text) {
  text.remove(QLatin1Char(' '));
  const QString group = QLocale().groupSeparator();
  if (!group.isEmpty()) text.remove(group);
  return text;
}

// Links followed: a link whose file is gone counts as missing.
bool PathExists(const QString& path) {
  struct stat st;
  return ::stat(NativePath(path).constData(), &st) == 0;
}

}  // namespace

bool MatchesSearch(const TSearchState& search, const QString& cell) {
  QString text = cell;
  QString wanted = search.text;
  if (!search.case_sensitive) {
    text = text.toLower();
    wanted = wanted.toLower();
  }
  if (search.ignore_spaces) {
    text = WithoutSpaces(text);
    wanted = WithoutSpaces(wanted);
  }
  const int at = text.indexOf(wanted);
  if (at < 0) return false;
  if (!search.whole_words) return true;
  const int end = at + wanted.size();
  // A space stands in for the missing neighbour at either end of the text, so the edges count as
  // word boundaries: "report" in "report.txt" has a space before it and a dot after it, and
  // matches.
  const QChar before = at > 0 ? text.at(at - 1) : QChar(u' ');
  const QChar after = end < text.size() ? text.at(end) : QChar(u' ');
  return !IsWordChar(before) && !IsWordChar(after);
}

void AddSearchHistory(TDupList& list, const QString& text) {
  list.Search().history.removeAll(text);
  list.Search().history.prepend(text);
}

QString SearchText(const TDupList& list, int col, int row) {
  const QString cell = list.Cell(col, row);
  if (cell.isEmpty()) return cell;
  if (col == kColSize) {
    // -1 is the fallback result, which keeps a cell that is no size apart from a real size of 0;
    // such a cell is searched as it stands.
    const int64_t size = ParseSize(cell, -1);
    if (size < 0) return cell;
    return list.Options().simplify_sizes ? SimplifySize(size) : QString::number(size);
  }
  if (col == kColDate) return DateCellDisplayText(cell);
  return cell;
}

bool FindNext(TDupList& list, TMessageBoxHost& boxes) {
  if (list.Search().text.isEmpty()) return false;
  // The panel text is read only after the operation has begun and is put back before it ends,
  // because the walk writes its percentage into the same panel 2.
  list.BeginListOperation(FormatText(Text(tid::kSearchingFor), {list.Search().text}), false, true);
  const QString panel2 = list.StatusText(2);
  const int start = list.CurrentRow();
  list.Search().position = start;
  TRowWalk walk;
  walk.backward = list.Search().backward;
  // Row 0 as the first row going backward: there is nothing above the caption.
  walk.first = walk.backward ? std::max(start - 1, 0) : start + 1;
  bool found = false;
  const bool completed = ForEachRow(list, walk, [&](int& row) {
    if (list.Search().ignore_missing_files && !PathExists(list.FullPath(row))) {
      return TRowStep::kNext;
    }
    for (int col = kColCheck; col <= kColAttr; ++col) {
      const QString text = SearchText(list, col, row);
      if (text.isEmpty() || !MatchesSearch(list.Search(), text)) continue;
      list.Search().position = row;
      found = true;
      return TRowStep::kStop;
    }
    return TRowStep::kNext;
  });
  if (found) {
    const int row = list.Search().position;
    list.SelectRow(row);
    list.ScrollToRow();
  }
  // An aborted search ends here without a message, since the unvisited rows may still hold the
  // text. Only a walk that reached its end without a hit goes on to report that nothing was found.
  if (!completed || found) {
    list.SetStatusText(2, panel2);
    list.EndListOperation(false);
    return found;
  }
  list.Search().position = list.CurrentRow();
  list.SetStatusText(2, panel2);
  list.EndListOperation(false);
  boxes.ShowInformation(FormatText(Text(tid::kTextNotFound), {list.Search().text}));
  return false;
}

// ---- Exclusion and filters ----

namespace {

// Marks rows, then whole groups left with one file, then closes the gaps; an
// abort empties the list.
void RunMarkAndCompact(TDupList& list, int text_id, const std::function<bool()>& mark) {
  list.BeginListOperation(Text(text_id), true, true);
  // Small groups can be told only after the rows are marked. A false from either marking step
  // skips the compaction, but the operation is still ended and the status updated.
  if (mark() && list.MarkSmallGroups()) list.CompactList();
  list.EndListOperation(true);
  list.UpdateStatus();
}

}  // namespace

void ExcludeFolderFromList(TDupList& list, const QString& folder_item) {
  RunMarkAndCompact(list, 365, [&] { return list.MarkFolderRows(folder_item); });
}

void ExcludeMaskFromList(TDupList& list, const QString& mask) {
  RunMarkAndCompact(list, 366, [&] { return list.MarkMaskRows(mask); });
}

void ExcludeFolderCommand(TDupList& list, const QString& folder, bool subfolders,
                          bool exclude_from_future, TPathItemListModel* excluded_folders) {
  // The same item goes to the exclusions page and to the list, so both cover the same folders. A
  // null excluded_folders just leaves out the first part.
  const QString item = subfolders ? folder : WithoutSubfolders(folder);
  if (exclude_from_future && excluded_folders) {
    AddPathItem(*excluded_folders, item, false, true, true);
  }
  ExcludeFolderFromList(list, item);
}

bool ExcludeFileTypeCommand(TDupList& list, const QString& mask, bool exclude_from_future,
                            TPathItemListModel* excluded_files, bool* exclude_files_option) {
  const QString lower = mask.toLower();
  // The mask is tested before anything is changed, so a false result leaves list, exclusions and
  // option as they were. The list is matched with the lower-cased mask, while the exclusions
  // receive it as typed.
  if (!TFileMask(lower).IsValid()) return false;
  if (exclude_from_future && excluded_files) {
    AddPathItem(*excluded_files, mask, false, true, true);
    if (exclude_files_option) *exclude_files_option = true;
  }
  ExcludeMaskFromList(list, lower);
  return true;
}

// All items are marked within one run, so groups are judged once, after the last item. A group of
// three files that loses one to each of two items is left with one file and goes as a whole.
void FilterFolders(TDupList& list, const QStringList& folder_items) {
  RunMarkAndCompact(list, 365, [&] {
    for (const QString& item : folder_items) {
      if (!list.MarkFolderRows(item)) return false;
    }
    return true;
  });
}

void FilterFiles(TDupList& list, const QStringList& masks) {
  RunMarkAndCompact(list, 366, [&] {
    for (const QString& mask : masks) {
      if (!list.MarkMaskRows(mask)) return false;
    }
    return true;
  });
}

void ExcludeSelected(TDupList& list, TMessageBoxHost& boxes) {
  // Nothing is asked unless the current row is a file row, even though the command then works on
  // the checked rows.
  if (!list.IsFileRow(list.CurrentRow())) return;
  if (boxes.ShowMessageBox(Text(tid::kConfirmExcludeChecked), Text(tid::kExcludeChecked),
                           mb::kYes | mb::kNo | mb::kIconQuestion, mb::kNo, 0) != mr::kYes) {
    return;
  }
  list.BeginListOperation(Text(tid::kExcludeChecked), false, true);
  list.SetStatusText(1, QString());
  int64_t removed = 0;
  TRowWalk walk;
  // Going backward, a removal shifts only rows the walk has already passed, so the rows still
  // ahead keep their numbers and none is skipped.
  walk.backward = true;
  ForEachRow(list, walk, [&](int& row) {
    if (list.IsChecked(row)) {
      list.RemoveFileRow(row);
      ++removed;
    }
    return TRowStep::kNext;
  });
  list.EndListOperation(true);
  list.UpdateStatus();
  // The walk's result is not looked at, so after an abort the count tells how many rows were
  // removed up to then.
  boxes.ShowInformation(removed > 0 ? FormatText(Text(tid::kFilesExcluded), {FormatSize(removed)})
                                    : Text(tid::kNothingExcluded));
}

void RemoveCurrentGroup(TDupList& list) {
  TGroupBounds group;
  int from = 0;
  while (list.NextGroup(from, &group)) {
    // Header and separator belong to the group, so the current row may be either of them. If it
    // lies in no group, the loop runs out and nothing is removed.
    if (group.header <= list.CurrentRow() && group.separator >= list.CurrentRow()) {
      list.RemoveRows(group.header, group.separator);
      list.CloseListTail();
      list.UpdateStatus();
      return;
    }
    from = group.header;
  }
}

void RemoveMissing(TDupList& list) {
  list.BeginListOperation(Text(tid::kRemovingMissingFiles), false, true);
  TRowWalk walk;
  walk.style.decimals = 0;
  ForEachRow(list, walk, [&](int& row) {
    if (!PathExists(list.FullPath(row))) {
      list.RemoveFileRow(row);
      // A collapsed group moved later rows up: look again a few rows back.
      row = std::max(row - 5, 0);
    }
    return TRowStep::kNext;
  });
  list.UpdateStatus();
  list.EndListOperation(true);
}

bool ClearListCommand(TDupList& list, TMessageBoxHost& boxes) {
  if (boxes.ShowMessageBox(Text(tid::kConfirmClearList), Text(tid::kClearListCaption),
                           mb::kYes | mb::kNo | mb::kIconWarning, mb::kNo, 0) != mr::kYes) {
    return false;
  }
  list.ClearList();
  return true;
}

QStringList CollectExistingFiles(TDupList& list) {
  list.BeginListOperation(Text(tid::kCollectingListFiles), false, true);
  QStringList files;
  const bool completed = ForEachRow(list, {}, [&](int& row) {
    const QString path = list.FullPath(row);
    if (PathExists(path)) files << path;
    return TRowStep::kNext;
  });
  list.EndListOperation(true);
  // A partial list could not be told from a complete one by the caller, so an abort gives up what
  // was collected.
  if (!completed) files.clear();
  return files;
}

}  // namespace twinbane
