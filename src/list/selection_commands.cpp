/*
 * Changes the check marks of many rows as one long list operation: either each file row gets the
 * same command, or the first file of each group loses its mark. Both methods work between
 * BeginListOperation and EndListOperation and then refresh the status. The break button ends the
 * loop early, and the marks changed up to then stay changed.
 */
#include "i18n/string_table.h"
#include "i18n/text_ids.h"
#include "list/dup_list.h"
#include "list/row_loop.h"
#include "text/message_box.h"
#include "text/number_texts.h"

namespace twinbane {

void TDupList::CheckAllRows(TCheckCommand command) {
  BeginListOperation(Text(tid::kProcessingCheckMarks), false, true);
  // The empty braces give the default walk: forward from row 1 to the last row, file rows only.
  ForEachRow(*this, {}, [&](int& row) {
    switch (command) {
      case TCheckCommand::kCheck:
        SetChecked(row, true);
        break;
      case TCheckCommand::kUncheck:
        SetChecked(row, false);
        break;
      case TCheckCommand::kToggle:
        SetChecked(row, !IsChecked(row));
        break;
    }
    return TRowStep::kNext;
  });
  EndListOperation(true);
  UpdateStatus();
}

int64_t TDupList::UncheckFirstFiles(bool only_all_checked, TMessageBoxHost& boxes) {
  BeginListOperation(Text(tid::kProcessingCheckMarks), false, true);
  const int64_t groups = CountList().groups;
  int64_t unchecked = 0;
  int64_t number = 0;
  TListProgress progress(*this);
  TGroupBounds group;
  for (int from = 0; NextGroup(from, &group); from = group.header) {
    ++number;
    // With 8 groups the third one shows 37.5 percent; a count of zero shows 0 instead of dividing
    // by it.
    if (!progress.Step(groups > 0 ? number * 100.0 / groups : 0.0)) break;
    const int first = group.FirstFile();
    if (only_all_checked) {
      bool all = true;
      for (int row = first; row <= group.LastFile() && all; ++row) all = IsChecked(row);
      // One unchecked file is enough to leave the whole group as it is.
      if (!all) continue;
    }
    if (IsChecked(first)) {
      ++unchecked;
      SetChecked(first, false);
    }
  }
  EndListOperation(true);
  UpdateStatus();
  boxes.ShowInformation(unchecked > 0
                            ? FormatText(Text(tid::kFirstFilesUnchecked), {FormatSize(unchecked)})
                            : Text(tid::kNoFirstFilesUnchecked));
  return unchecked;
}

}  // namespace twinbane
