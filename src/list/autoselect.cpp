/*
 * Checks files of the duplicate list by folder, size or date, and holds the settings these rules
 * use. Prepare fills the mask lists and the bounds from the current group and row; the mask
 * methods edit paths_to_exist and then call BringInLine, which adjusts paths_to_select to it.
 * CanConfirm tests whether a page has a condition set, a test Run does not repeat. Run opens a
 * list operation, calls the rule of the page, closes the operation and reports the count.
 */
#include "list/autoselect.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

#include "i18n/string_table.h"
#include "i18n/text_ids.h"
#include "list/dup_list.h"
#include "list/list_cells.h"
#include "list/row_loop.h"
#include "text/file_mask.h"
#include "text/message_box.h"
#include "text/number_texts.h"

namespace twinbane {

namespace {

constexpr int32_t kWarningOk = mb::kOk | mb::kIconWarning;  // 513

// The masks are lowered once here because SelectByName compares them with lowered paths. Unchecked
// entries take no part in the rule.
QStringList LowerCheckedMasks(const TPathItemList& list) {
  QStringList masks;
  for (const TPathItemEntry& entry : list.entries) {
    if (entry.checked) masks << ItemPath(entry.text).toLower();
  }
  return masks;
}

bool SameMask(const QString& a, const QString& b) {
  return ItemPath(a).toLower() == ItemPath(b).toLower();
}

double DayCountOf(const QDate& date, const QTime& time) {
  // A missing time counts as midnight, so such a bound lies at the very start of its day.
  return DateTimeToDayCount(QDateTime(date, time.isValid() ? time : QTime(0, 0)));
}

}  // namespace

TAutoselect::TPrepareResult TAutoselect::Prepare(const TDupList& list, TProgressWindow& progress,
                                                 TMessageBoxHost& boxes) {
  paths_to_exist.entries.clear();
  paths_to_select.entries.clear();
  progress.Show();

  bool cancelled = false;
  bool large_group = false;
  TGroupBounds group;
  // Without a current group both lists stay empty, but the size and date bounds below are still
  // set.
  if (list.CurrentGroup(&group)) {
    const int first = group.FirstFile();
    const int last = group.LastFile();
    const int current = list.CurrentRow();
    int from = first;
    int to = last;
    // Files in rows 101 to 900 make a group of 800. With the current row at 150 the window would
    // start before the group, so rows 101 to 600 are used; at 500 it is rows 250 to 749; at 850 it
    // is cut at the last file and covers 600 to 900.
    if (last - first + 1 > kMaxPreparedRows) {
      large_group = true;
      from = std::max(current - kMaxPreparedRows / 2, first);
      to = current - kMaxPreparedRows / 2 < first
               ? std::min(first + kMaxPreparedRows - 1, last)
               : std::min(current + kMaxPreparedRows / 2 - 1, last);
    }
    const int used = to - from + 1;
    for (int row = from; row <= to; ++row) {
      AddPathItem(paths_to_exist, list.Cell(kColFolder, row) + QStringLiteral("*.*"), false, true,
                  true);
      progress.SetPercent((row - from) * 100.0 / used);
      // Asked after SetPercent, because that call runs the message pump through which a press of
      // the break button arrives.
      if (progress.Cancelled()) {
        cancelled = true;
        break;
      }
    }
  }
  if (!cancelled) BringInLine();
  // Hidden on the cancelled path too, since the window keeps the main window disabled while it is
  // shown.
  progress.Hide();

  const int current = list.CurrentRow();
  const int64_t size = ParseSize(list.Cell(kColSize, current), 0);
  // Both bounds start at the same value, so with both conditions checked the page selects files of
  // exactly this size. A cell that can't be read gives 0.
  greater_than = size;
  less_than = size;
  double day_count = 0;
  // If the date cell does not parse, the date bounds keep their former values.
  if (ParseFloatCell(list.Cell(kColDate, current), &day_count)) {
    const QDateTime when = DayCountToDateTime(day_count);
    date_after = date_before = when.date();
    time_after = time_before = when.time();
  }

  if (cancelled) {
    paths_to_exist.entries.clear();
    paths_to_select.entries.clear();
    return TPrepareResult::kCancelled;
  }
  if (large_group)
    boxes.ShowMessageBox(Text(tid::kGroupTooLarge), Text(tid::kAutoselectCaption), kWarningOk, 0,
                         0);
  return TPrepareResult::kReady;
}

// Works in three steps: add what is checked, drop what is unchecked, drop what the first list no
// longer has. With A and C checked and B unchecked in the first list, and B and D in the second,
// the second ends up with A and C. The two removals leave the remaining entries untouched, so
// these keep their own check marks.
void TAutoselect::BringInLine() {
  for (const TPathItemEntry& entry : paths_to_exist.entries) {
    if (entry.checked) AddPathItem(paths_to_select, entry.text, false, false, false);
  }
  auto& selected = paths_to_select.entries;
  for (const TPathItemEntry& entry : paths_to_exist.entries) {
    if (entry.checked) continue;
    selected.erase(
        std::remove_if(selected.begin(), selected.end(),
                       [&](const TPathItemEntry& s) { return SameMask(s.text, entry.text); }),
        selected.end());
  }
  selected.erase(
      std::remove_if(selected.begin(), selected.end(),
                     [&](const TPathItemEntry& s) {
                       return std::none_of(
                           paths_to_exist.entries.begin(), paths_to_exist.entries.end(),
                           [&](const TPathItemEntry& e) { return SameMask(s.text, e.text); });
                     }),
      selected.end());
}

void TAutoselect::AddMask(const QString& mask) {
  AddPathItem(paths_to_exist, mask, false, true, true);
  BringInLine();
}

void TAutoselect::EditMask(int index, const QString& mask) {
  if (index < 0 || index >= paths_to_exist.Count()) return;
  // Unchecking first makes BringInLine drop the old mask from paths_to_select, so the edited one
  // enters as a new entry even if only its letter case changed. The edited mask ends up checked,
  // whatever it was before.
  paths_to_exist.SetChecked(index, false);
  BringInLine();
  paths_to_exist.SetChecked(index, true);
  paths_to_exist.SetItemText(index, mask.trimmed());
  BringInLine();
}

void TAutoselect::RemoveMask(int index) {
  auto& entries = paths_to_exist.entries;
  if (index < 0 || index >= static_cast<int>(entries.size())) return;
  entries.erase(entries.begin() + index);
  // The selection goes to the entry that moved into the freed place, or to the new last one:
  // removing index 2 of 3 entries selects index 1.
  if (!entries.empty()) paths_to_exist.SelectOnly(std::min<int>(index, entries.size() - 1));
  BringInLine();
}

bool TAutoselect::CanConfirm(TPage page, TMessageBoxHost& boxes) const {
  switch (page) {
    case TPage::kByName:
      // The second list counts here: a mask checked in paths_to_exist alone says which folders
      // must hold a copy, but names no file to check.
      if (std::none_of(paths_to_select.entries.begin(), paths_to_select.entries.end(),
                       [](const TPathItemEntry& e) { return e.checked; })) {
        boxes.ShowMessageBox(Text(tid::kCheckAFolder), Text(tid::kAutoselectCaption), kWarningOk, 0,
                             0);
        return false;
      }
      return true;
    case TPage::kBySize:
      if (!greater_checked && !less_checked) {
        boxes.ShowMessageBox(Text(tid::kCheckACondition), Text(tid::kAutoselectCaption), kWarningOk,
                             0, 0);
        return false;
      }
      return true;
    case TPage::kByDate:
      if (!after_checked && !before_checked) {
        boxes.ShowMessageBox(Text(tid::kCheckACondition), Text(tid::kAutoselectCaption), kWarningOk,
                             0, 0);
        return false;
      }
      return true;
  }
  return false;
}

// A group qualifies when each required mask matches at least one of its files; then its files that
// match any selecting mask get checked. With folders A and B required and B selecting, a group
// with a copy in both gets its B copy checked, and a group with copies in B alone is left as it
// is. The result counts matching files, including those that were checked before.
int64_t TAutoselect::SelectByName(TDupList& list) const {
  const QStringList must_exist = LowerCheckedMasks(paths_to_exist);
  const QStringList to_select = LowerCheckedMasks(paths_to_select);

  std::vector<TGroupBounds> groups;
  TGroupBounds group;
  // NextGroup searches behind the row it is given, so passing the last header leads to the next
  // group. The bounds stay valid during the work below because setting check marks moves no rows.
  for (int from = 0; list.NextGroup(from, &group); from = group.header) groups.push_back(group);

  int64_t checked = 0;
  const double group_count = static_cast<double>(groups.size());
  std::vector<QString> paths;
  TListProgress progress(list);
  for (size_t done = 0; done < groups.size(); ++done) {
    const TGroupBounds& g = groups[groups.size() - 1 - done];
    const int first = g.FirstFile();
    const int last = g.LastFile();
    const int files = last - first + 1;
    paths.clear();
    // Each path is built and lowered once per group, since it may be tested against many masks.
    // The path of a row is at index row - first.
    for (int row = first; row <= last; ++row) paths.push_back(list.FullPath(row).toLower());
    // Progress: groups done, refined by the rows examined in this group (each row
    // is looked at once for the condition and once for the selection).
    auto share = [&](int steps) {
      // With 10 groups, 2 of them done and 4 steps into a group of 4 files, this is (2 + 4 / 8) *
      // 100 / 10 = 25 percent.
      return (done + std::min(1.0, steps / (2.0 * files))) * 100.0 / group_count;
    };

    bool holds = true;
    int steps = 0;
    for (const QString& mask : must_exist) {
      bool found = false;
      for (int k = 0; k < files && !found; ++k) {
        // A false Step ends the whole rule. Files checked up to then stay checked and are in the
        // returned count.
        if (!progress.Step([&] { return share(k); })) return checked;
        found = PathMaskMatches(mask, paths[k]);
      }
      if (!found) {
        holds = false;
        break;
      }
    }
    // The selection half starts at the middle of the group's share, even if the search above ended
    // early.
    steps = files;
    if (!holds) continue;
    for (int row = last; row >= first; --row) {
      if (!progress.Step([&] { return share(steps); })) return checked;
      const QString& path = paths[row - first];
      if (std::any_of(to_select.begin(), to_select.end(),
                      [&](const QString& mask) { return PathMaskMatches(mask, path); })) {
        list.SetChecked(row, true);
        ++checked;
      }
      ++steps;
    }
  }
  return checked;
}

int64_t TAutoselect::SelectBySize(TDupList& list) const {
  int64_t checked = 0;
  ForEachRow(list, {}, [&](int& row) {
    // The fallback of -1 tells a cell without a readable size from a file of 0 bytes, which can be
    // selected.
    const int64_t size = ParseSize(list.Cell(kColSize, row), -1);
    if (size == -1) return TRowStep::kNext;
    // Both bounds are inclusive and both must hold when checked. With 1000 in each, a file of 1000
    // bytes is selected, one of 999 or 1001 is not. With neither checked, any row with a size
    // would pass, which CanConfirm prevents for the dialog.
    if (greater_checked && size < greater_than) return TRowStep::kNext;
    if (less_checked && size > less_than) return TRowStep::kNext;
    list.SetChecked(row, true);
    ++checked;
    return TRowStep::kNext;
  });
  return checked;
}

int64_t TAutoselect::SelectByDate(TDupList& list) const {
  // Both bounds are converted once before the walk; the one whose condition is off is not used.
  const double lower = DayCountOf(date_after, time_after);
  const double upper = DayCountOf(date_before, time_before);
  int64_t checked = 0;
  ForEachRow(list, {}, [&](int& row) {
    double day_count = 0;
    if (!ParseFloatCell(list.Cell(kColDate, row), &day_count)) return TRowStep::kNext;
    // Day counts are compared at the milliseconds a date and time can hold, so a
    // bound taken from a file's own date includes that file.
    const double when = std::round(day_count * 86400000.0);
    // The bounds are rounded the same way as the file's date. Otherwise tiny floating-point
    // differences could exclude a file whose date equals the bound.
    if (after_checked && when < std::round(lower * 86400000.0)) return TRowStep::kNext;
    if (before_checked && when > std::round(upper * 86400000.0)) return TRowStep::kNext;
    list.SetChecked(row, true);
    ++checked;
    return TRowStep::kNext;
  });
  return checked;
}

int64_t TAutoselect::Run(TDupList& list, TPage page, TMessageBoxHost& boxes) const {
  list.BeginListOperation(Text(tid::kCheckingFiles), false, true);
  list.SetStatusText(2, QStringLiteral("0%"));
  int64_t checked = 0;
  // An exception from a rule is caught here so that the operation opened above is still closed and
  // the list does not stay busy.
  try {
    switch (page) {
      case TPage::kByName:
        checked = SelectByName(list);
        break;
      case TPage::kBySize:
        checked = SelectBySize(list);
        break;
      case TPage::kByDate:
        checked = SelectByDate(list);
        break;
    }
  } catch (const std::exception&) {
    boxes.ShowMessageBox(Text(tid::kInternalError), Text(tid::kErrorCaption),
                         mb::kOk | mb::kIconError, 0, 0);
  }
  list.SetStatusText(2, QStringLiteral("100%"));
  list.EndListOperation(true);
  // Comes after the operation and replaces the 100% in panel 2 with the totals, which now include
  // the new check marks.
  list.UpdateStatus();
  boxes.ShowMessageBox(checked > 0
                           ? FormatText(Text(tid::kAutoselectChecked), {FormatSize(checked)})
                           : Text(tid::kAutoselectCheckedNone),
                       Text(tid::kAutoselectCaption), kWarningOk, 0, 0);
  return checked;
}

}  // namespace twinbane
