/*
 * Connects the find, exclude, filter, clear and rescan items to operations on the window's list.
 * Each item is bound through BindListCommand, whose handler does nothing while a scan or a list
 * operation runs. Some items call their list function straight from the lambda; others go to a
 * click method that first asks a dialog or gathers the files. Find next has no text of its own: it
 * reads the search text kept by the list.
 */
#include <QAction>

#include "app/ui/exclude_dialog.h"
#include "app/ui/find_dialog.h"
#include "app/ui/main_window.h"
#include "app/ui/own_controls.h"
#include "app/ui/path_list_widget.h"
#include "i18n/string_table.h"
#include "list/list_cells.h"
#include "list/list_find.h"
#include "text/file_mask.h"

namespace twinbane {

namespace {

// "The file mask is not valid."
constexpr int kInvalidFileMaskText = 247;

// Keeps the order of the list and drops unchecked entries, so with "a" and "c" checked and "b"
// not, the result is "a", "c". Nothing checked gives an empty list.
QStringList CheckedTexts(const std::vector<TCheckItem>& items) {
  QStringList texts;
  for (const TCheckItem& item : items) {
    if (item.checked) texts << item.text;
  }
  return texts;
}

}  // namespace

void TfrmTwinbaneMain::BindFindCommands() {
  // Made with the window, so a language chosen before the first search reaches it.
  if (FindControl<TfrmFind>(this, "frmFind") == nullptr) new TfrmFind(list_, this);
  for (const char* name : {"mniFind", "mniFindMain"})
    BindListCommand(name, [this] { mniFindClick(); });
  for (const char* name : {"mniFindNext", "mniFindNextMain"}) {
    BindListCommand(name, [this] { mniFindNextClick(); });
  }
  BindListCommand("mniExcludeFromCurrentList", [this] { mniExcludeFromCurrentListClick(); });
  BindListCommand("mniExcludeFilesFromCurrentList",
                  [this] { mniExcludeFilesFromCurrentListClick(); });
  // The excluded folders are read when the item is chosen, not when it is bound, so later changes
  // to that list count.
  BindListCommand("mniFilterFolders", [this] {
    FilterFolders(list_, CheckedTexts(GetCheckList(TCheckList::ExcludedFolders)));
  });
  BindListCommand("mniFilterFiles", [this] {
    FilterFiles(list_, CheckedTexts(GetCheckList(TCheckList::ExcludedFiles)));
  });
  BindListCommand("mniExcludeSelected", [this] { ExcludeSelected(list_, Boxes()); });
  // The row is tested again here because BindListCommand's handler checks only that the window is
  // idle.
  BindListCommand("mniRemoveCurrentGroup", [this] {
    if (list_.IsFileRow(list_.CurrentRow())) RemoveCurrentGroup(list_);
  });
  BindListCommand("mniRemoveMissing", [this] { RemoveMissing(list_); });
  BindListCommand("mniClearList", [this] { ClearListCommand(list_, Boxes()); });
  BindListCommand("mniRescanList", [this] { mniRescanListClick(); });
}

// A dialog that is not accepted ends the command before any search.
void TfrmTwinbaneMain::mniFindClick() {
  auto* dialog = FindControl<TfrmFind>(this, "frmFind");
  if (dialog == nullptr || !dialog->Execute()) return;
  FindNext(list_, Boxes());
}

void TfrmTwinbaneMain::mniFindNextClick() {
  if (!list_.Search().text.isEmpty()) FindNext(list_, Boxes());
}

void TfrmTwinbaneMain::mniExcludeFromCurrentListClick() {
  const int row = list_.CurrentRow();
  if (!list_.IsFileRow(row)) return;
  TfrmExclude* dialog = ExcludeDialogOf(this);
  if (dialog->AskExcludeFolder(list_.Cell(kColFolder, row)) != mr::kYes) return;
  // An emptied box names no folder. Taken as it stands it would be the root, which
  // empties the list and, for future scans, leaves out every file.
  if (dialog->Text().isEmpty()) return;
  ExcludeFolderCommand(list_, dialog->Text(), dialog->chbSubfolders->isChecked(),
                       dialog->chbExcludeFromFuture->isChecked(),
                       FindControl<TPathListWidget>(this, "clbExcludedFolders"));
}

// Suggests a mask made from the current file's extension in lower case: ".JPG" gives "*.jpg". A
// mask that is refused brings a message and the same question again, with the first suggestion;
// any answer but Yes, or an emptied box, ends the loop.
void TfrmTwinbaneMain::mniExcludeFilesFromCurrentListClick() {
  const int row = list_.CurrentRow();
  if (!list_.IsFileRow(row)) return;
  const QString suggested = QLatin1Char('*') + ExtractFileExt(list_.FullPath(row)).toLower();
  TfrmExclude* dialog = ExcludeDialogOf(this);
  for (;;) {
    if (dialog->AskExcludeFileType(suggested) != mr::kYes) return;
    // An emptied box names no file type.
    if (dialog->Text().isEmpty()) return;
    // Starts as false, so the ExcludeFiles setting is turned on only when the command accepts the
    // mask and reports that it is needed. The setting is never turned off here.
    bool exclude_files = false;
    if (ExcludeFileTypeCommand(list_, dialog->Text(), dialog->chbExcludeFromFuture->isChecked(),
                               FindControl<TPathListWidget>(this, "clbExcludedFiles"),
                               &exclude_files)) {
      if (exclude_files) SetBool(TSetting::ExcludeFiles, true);
      return;
    }
    Boxes().ShowInformation(Text(kInvalidFileMaskText));
  }
}

void TfrmTwinbaneMain::mniRescanListClick() {
  // Nothing to rescan, or the user broke the collection off: no scan starts.
  const QStringList files = CollectExistingFiles(list_);
  if (files.isEmpty()) return;
  StartScan(true, files);
}

}  // namespace twinbane
