#include <sys/stat.h>

#include <QLocale>
#include <cmath>
#include <cstdlib>

#include "app/number_texts.h"
#include "dialogs/message_box.h"
#include "i18n/string_table.h"
#include "list/dup_list.h"
#include "platform/file_names.h"
#include "settings/file_mask.h"
#include "settings/path_items.h"

namespace twinbane {

namespace {

bool IsWordChar(QChar c) {
  const char16_t u = c.unicode();
  return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u >= 128;
}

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
  const QChar before = at > 0 ? text.at(at - 1) : QChar(u' ');
  const QChar after = end < text.size() ? text.at(end) : QChar(u' ');
  return !IsWordChar(before) && !IsWordChar(after);
}

void TDupList::AddSearchHistory(const QString& text) {
  search_.history.removeAll(text);
  search_.history.prepend(text);
}

QString TDupList::SearchText(int col, int row) const {
  const QString cell = store_.GetCell(col, row);
  if (cell.isEmpty()) return cell;
  if (col == kColSize) {
    const int64_t size = ParseSize(cell, -1);
    if (size < 0) return cell;
    return options_.simplify_sizes ? SimplifySize(size) : QString::number(size);
  }
  if (col == kColDate) return DateCellDisplayText(cell);
  return cell;
}

bool TDupList::FindNext() {
  if (search_.text.isEmpty()) return false;
  BeginListOperation(FormatText(Text(421), {search_.text}), false, true);
  const QString panel2 = status_[2];
  const int start = current_row_;
  search_.position = start;
  const int step = search_.backward ? -1 : 1;
  const int rows_in_direction = search_.backward ? start - 1 : store_.RowCount() - 1 - start;

  for (int row = start + step; row > 0 && row < store_.RowCount(); row += step) {
    if (rows_in_direction > 0) {
      SetProgress((std::abs(row - start) + 1) * 100.0 / rows_in_direction);
    }
    if (!Pump()) {
      SetStatusText(2, panel2);
      EndListOperation(false);
      return false;
    }
    if (!IsFileRow(row)) continue;
    if (search_.ignore_missing_files && !PathExists(store_.FullPath(row))) continue;
    for (int col = kColCheck; col <= kColAttr; ++col) {
      const QString text = SearchText(col, row);
      if (text.isEmpty() || !MatchesSearch(search_, text)) continue;
      search_.position = row;
      SelectRow(row);
      ScrollToRow();
      SetStatusText(2, panel2);
      EndListOperation(false);
      return true;
    }
  }
  search_.position = current_row_;
  SetStatusText(2, panel2);
  EndListOperation(false);
  ShowInformation(FormatText(Text(133), {search_.text}));
  return false;
}

// ---- Exclusion and filters ----

void TDupList::RunMarkAndCompact(int text_id, const std::function<bool()>& mark) {
  BeginListOperation(Text(text_id), true, true);
  if (mark() && MarkSmallGroups()) CompactList();
  EndListOperation(true);
  UpdateStatus();
}

void TDupList::ExcludeFolderFromList(const QString& folder_item) {
  RunMarkAndCompact(365, [&] { return MarkFolderRows(folder_item); });
}

void TDupList::ExcludeMaskFromList(const QString& mask) {
  RunMarkAndCompact(366, [&] { return MarkMaskRows(mask); });
}

void TDupList::ExcludeFolderCommand(const QString& folder, bool subfolders,
                                    bool exclude_from_future,
                                    TPathItemListModel* excluded_folders) {
  const QString item = subfolders ? folder : WithoutSubfolders(folder);
  if (exclude_from_future && excluded_folders) {
    AddPathItem(*excluded_folders, item, false, true, true);
  }
  ExcludeFolderFromList(item);
}

bool TDupList::ExcludeFileTypeCommand(const QString& mask, bool exclude_from_future,
                                      TPathItemListModel* excluded_files,
                                      bool* exclude_files_option) {
  const QString lower = mask.toLower();
  if (!TFileMask(lower).IsValid()) return false;
  if (exclude_from_future && excluded_files) {
    AddPathItem(*excluded_files, mask, false, true, true);
    if (exclude_files_option) *exclude_files_option = true;
  }
  ExcludeMaskFromList(lower);
  return true;
}

void TDupList::FilterFolders(const QStringList& folder_items) {
  RunMarkAndCompact(365, [&] {
    for (const QString& item : folder_items) {
      if (!MarkFolderRows(item)) return false;
    }
    return true;
  });
}

void TDupList::FilterFiles(const QStringList& masks) {
  RunMarkAndCompact(366, [&] {
    for (const QString& mask : masks) {
      if (!MarkMaskRows(mask)) return false;
    }
    return true;
  });
}

void TDupList::ExcludeSelected() {
  if (!IsFileRow(current_row_)) return;
  if (ShowMessageBox(Text(481), Text(480), mb::kYes | mb::kNo | mb::kIconQuestion, mb::kNo, 0) !=
      mr::kYes) {
    return;
  }
  BeginListOperation(Text(480), false, true);
  SetStatusText(1, QString());
  int64_t removed = 0;
  for (int row = store_.RowCount() - 1; row >= 1; --row) {
    const int rows = store_.RowCount();
    if (rows > 1) SetProgress(100.0 - row * 100.0 / (rows - 1));
    if (!Pump()) break;
    if (row < store_.RowCount() && IsFileRow(row) && IsChecked(row)) {
      RemoveFileRow(row);
      ++removed;
    }
  }
  EndListOperation(true);
  UpdateStatus();
  ShowInformation(removed > 0 ? FormatText(Text(539), {FormatSize(removed)}) : Text(538));
}

void TDupList::RemoveCurrentGroup() {
  TGroupBounds group;
  int from = 0;
  while (NextGroup(from, &group)) {
    if (group.header <= current_row_ && group.separator >= current_row_) {
      RemoveRows(group.header, group.separator);
      CloseListTail();
      UpdateStatus();
      return;
    }
    from = group.header;
  }
}

void TDupList::RemoveMissing() {
  BeginListOperation(Text(368), false, true);
  const int n = store_.RowCount();
  int p = 0;
  while (p < store_.RowCount() - 1) {
    if (!Pump()) break;
    ++p;
    if (p <= 0) p = 1;
    if (n > 2) {
      const double removed_share = std::round((n - store_.RowCount()) * 100.0 / (n - 2));
      const double position_share = std::round((p - 1) * 100.0 / (n - 2));
      SetProgress(std::min(100.0, removed_share + position_share), 0);
    }
    if (IsFileRow(p) && !PathExists(store_.FullPath(p))) {
      RemoveFileRow(p);
      p -= 5;  // a collapsed group moved later rows up
    }
  }
  UpdateStatus();
  EndListOperation(true);
}

bool TDupList::ClearListCommand() {
  if (ShowMessageBox(Text(246), Text(245), mb::kYes | mb::kNo | mb::kIconWarning, mb::kNo, 0) !=
      mr::kYes) {
    return false;
  }
  ClearList();
  return true;
}

QStringList TDupList::CollectExistingFiles() {
  BeginListOperation(Text(364), false, true);
  QStringList files;
  const int rows = store_.RowCount();
  bool completed = true;
  for (int row = 1; row < rows; ++row) {
    SetProgress(row * 100.0 / rows);
    if (!Pump()) {
      completed = false;
      break;
    }
    if (!IsFileRow(row)) continue;
    const QString path = store_.FullPath(row);
    if (PathExists(path)) files << path;
  }
  EndListOperation(true);
  if (!completed) files.clear();
  return files;
}

}  // namespace twinbane
