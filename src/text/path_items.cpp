/*
 * Takes apart and rebuilds "path|option" strings, and runs the list commands on top of them. The
 * commands reach a list only through its abstract interface and indexes, so they work alike on any
 * implementation. Adding and replacing first split the item, strip one trailing slash from the
 * path and then store path and option joined again. Later comparisons count on that stored form,
 * because they don't strip the entries already in the list.
 */
#include "text/path_items.h"

#include "platform/file_ops.h"

namespace twinbane {

QString FieldOf(const QString& text, QChar separator, int n) {
  if (n < 0) return QString();
  int start = 0;
  // Each round moves start past one separator. For "a|b" and n = 1 it ends at 2, so the field is
  // "b"; a missing separator means there is no such field.
  for (int field = 0; field < n; ++field) {
    const int bar = text.indexOf(separator, start);
    if (bar < 0) return QString();
    start = bar + 1;
  }
  const int end = text.indexOf(separator, start);
  return end < 0 ? text.mid(start) : text.mid(start, end - start);
}

QString ItemPath(const QString& item) { return FieldOf(item, QLatin1Char('|'), 0).trimmed(); }

QString ItemOption(const QString& item, bool with_bar, bool always) {
  const QString option = FieldOf(item, QLatin1Char('|'), 1).trimmed();
  if (with_bar && (!option.isEmpty() || always)) return QLatin1Char('|') + option;
  return option;
}

bool HasSubfolders(const QString& item) {
  // An item without an option, or with an unknown one, counts as having subfolders.
  return ItemOption(item, false, false).compare(kNoSubfolders, Qt::CaseInsensitive) != 0;
}

QString WithoutSubfolders(const QString& item) {
  return ItemPath(item) + QLatin1Char('|') + kNoSubfolders;
}

QString StripTrailingSeparator(const QString& path) {
  if (path.size() > 1 && path.endsWith(QLatin1Char('/'))) return path.left(path.size() - 1);
  return path;
}

QString WithTrailingSeparator(const QString& path) {
  if (path.endsWith(QLatin1Char('/'))) return path;
  return path + QLatin1Char('/');
}

int TPathItemList::Append(const QString& text, bool checked) {
  entries.push_back({text, checked, false});
  return Count() - 1;
}

void TPathItemList::SelectOnly(int index) {
  // An index outside the list clears the whole selection.
  for (int i = 0; i < Count(); ++i) entries[i].selected = (i == index);
}

int TPathItemList::SelectedIndex() const {
  for (int i = 0; i < Count(); ++i) {
    if (entries[i].selected) return i;
  }
  return -1;
}

QStringList TPathItemList::CheckedTexts() const {
  QStringList result;
  for (const auto& e : entries) {
    if (e.checked) result << e.text;
  }
  return result;
}

int AddPathItem(TPathItemListModel& list, const QString& item, bool compare_short_names,
                bool check_existing, bool checked_if_new) {
  // The option is taken from the item before the path is cleaned, so "/a/|NoSubfolders" is stored
  // as "/a|NoSubfolders".
  const QString suffix = ItemOption(item, true, false);
  const QString path = StripTrailingSeparator(ItemPath(item.trimmed()));
  if (path.isEmpty()) return -1;
  const QString path_short = compare_short_names ? CanonicalPath(path) : QString();
  for (int i = 0; i < list.Count(); ++i) {
    QString a = ItemPath(list.ItemText(i));
    QString b = path;
    if (compare_short_names && !path_short.isEmpty()) {
      const QString a_short = CanonicalPath(a);
      // Both sides switch to canonical form together or not at all; if either form is empty, the
      // plain texts are compared.
      if (!a_short.isEmpty()) {
        a = a_short;
        b = path_short;
      }
    }
    if (a == b) {
      if (check_existing) list.SetChecked(i, true);
      // The new text replaces the old one, option included: adding "/a" over "/a|NoSubfolders"
      // drops the option. The selection stays as it was, unlike for a new entry.
      list.SetItemText(i, path + suffix);
      return i;
    }
  }
  const int index = list.Append(path + suffix, checked_if_new);
  list.SelectOnly(index);
  return index;
}

bool ReplaceSelectedPathItem(TEditablePathList& list, const QString& item) {
  const QString trimmed = item.trimmed();
  const QString suffix = ItemOption(trimmed, true, false);
  const QString path = StripTrailingSeparator(ItemPath(trimmed));
  const int selected = list.SelectedIndex();
  // Checked before any change, so a refused call leaves the list untouched.
  if (path.isEmpty() || selected < 0) return false;
  list.SetItemText(selected, path + suffix);
  list.SetChecked(selected, true);
  return true;
}

void DeleteEntry(TEditablePathList& list, int index) {
  if (index < 0 || index >= list.Count()) return;
  list.Remove(index);
  // After the removal the same index names the following entry. When the last entry was removed,
  // nothing new is selected.
  if (index < list.Count()) list.SelectOnly(index);
}

void SetCheckMarks(TEditablePathList& list, TCheckMarks marks) {
  for (int i = 0; i < list.Count(); ++i) {
    switch (marks) {
      case TCheckMarks::kCheckAll:
        list.SetChecked(i, true);
        break;
      case TCheckMarks::kUncheckAll:
        list.SetChecked(i, false);
        break;
      case TCheckMarks::kToggleAll:
        list.SetChecked(i, !list.IsChecked(i));
        break;
    }
  }
}

void SortPathItems(TEditablePathList& list) {
  // A plain exchange sort: the lists hold tens of entries, not thousands.
  const int count = list.Count();
  // Lower-case keys are made once, and keys[i] must always belong to entry i. That is why each
  // exchange below swaps both the list entries and the keys; otherwise later comparisons would use
  // the wrong text.
  std::vector<QString> keys;
  keys.reserve(count);
  for (int i = 0; i < count; ++i) keys.push_back(list.ItemText(i).toLower());
  for (int i = 0; i + 1 < count; ++i) {
    for (int j = i + 1; j < count; ++j) {
      if (QString::compare(keys[i], keys[j], Qt::CaseSensitive) > 0) {
        list.Swap(i, j);
        std::swap(keys[i], keys[j]);
      }
    }
  }
}

void RemoveMissingPaths(TEditablePathList& list) {
  // Going backwards keeps the indexes still to be visited valid, since a removal shifts only later
  // entries. Each removal that has a following entry also moves the selection to it.
  for (int i = list.Count() - 1; i >= 0; --i) {
    if (!PathExists(ItemPath(list.ItemText(i)))) DeleteEntry(list, i);
  }
}

QString FolderUp(const QString& text) {
  QString path = text;
  while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) path.chop(1);
  const int slash = path.lastIndexOf(QLatin1Char('/'));
  if (slash < 0) return path;
  if (slash == 0) return QStringLiteral("/");
  // The cut can leave slashes at the end when the text had doubled ones: "/a//b" becomes "/a/",
  // and the loop below shortens it to "/a".
  path.truncate(slash);
  while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) path.chop(1);
  return path;
}

QString WithAllFilesMask(const QString& text) {
  if (text.isEmpty() || text.endsWith(QLatin1Char('/'))) return text + QStringLiteral("*.*");
  return text + QStringLiteral("/*.*");
}

void PushHistory(QStringList& history, const QString& text) {
  // The removal has to come first, or it would also take out the entry just added. Pushing "b"
  // onto "a", "b" gives "b", "a".
  history.removeAll(text);
  history.prepend(text);
}

}  // namespace twinbane
