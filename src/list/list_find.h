#pragma once

#include <QString>
#include <QStringList>

#include "text/message_box.h"

namespace twinbane {

class TDupList;
class TPathItemListModel;

// The find, filter and exclusion commands of the list. Each runs as a list
// operation (progress, message pump, abort) through the list's own functions;
// questions and reports go to the boxes passed in.

// Puts a confirmed search text on top of the history (once).
void AddSearchHistory(TDupList& list, const QString& text);
// Searches from the current row in the search direction; the found row becomes
// current. Reports text 133 when nothing is found. True when found.
bool FindNext(TDupList& list, TMessageBoxHost& boxes);
// The text a cell is searched in: sizes as plain digits (or simplified when the
// list shows them so), dates as the locale's date and time.
QString SearchText(const TDupList& list, int col, int row);

// Takes the rows of a folder item (optionally "|NoSubfolders") out of the list;
// groups left with one file go too. An abort empties the list.
void ExcludeFolderFromList(TDupList& list, const QString& folder_item);
// The same for the files whose name matches a mask.
void ExcludeMaskFromList(TDupList& list, const QString& mask);
// The folder exclusion command after its dialog: the dialog's folder, its
// "including subfolders" and "exclude from future scans" choices, and the
// excluded folders list of the exclusions page.
void ExcludeFolderCommand(TDupList& list, const QString& folder, bool subfolders,
                          bool exclude_from_future, TPathItemListModel* excluded_folders);
// The file type exclusion command after its dialog. False (and nothing done)
// when the mask is not a valid file mask; the caller then reports text 247 and
// asks again. With exclude_from_future the mask joins excluded_files and
// *exclude_files_option (the "Exclude these files" switch) is set.
bool ExcludeFileTypeCommand(TDupList& list, const QString& mask, bool exclude_from_future,
                            TPathItemListModel* excluded_files, bool* exclude_files_option);
// Filters by the checked items of the exclusions page.
void FilterFolders(TDupList& list, const QStringList& folder_items);
void FilterFiles(TDupList& list, const QStringList& masks);
// Asks (text 481) and removes the checked file rows; reports the count.
void ExcludeSelected(TDupList& list, TMessageBoxHost& boxes);
// Removes the group that holds the current row.
void RemoveCurrentGroup(TDupList& list);
// Removes the rows of files that no longer exist.
void RemoveMissing(TDupList& list);
// Asks (text 246) and clears the list. True when cleared.
bool ClearListCommand(TDupList& list, TMessageBoxHost& boxes);
// The full paths of the listed files that exist, in list order; empty when
// aborted or when none exists.
QStringList CollectExistingFiles(TDupList& list);

}  // namespace twinbane
