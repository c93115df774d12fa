#pragma once

#include <QString>
#include <cstdint>
#include <functional>

#include "text/message_box.h"

namespace twinbane {

class TDupList;

// The options of the removal page and the list option about copying.
struct TRemovalOptions {
  int removal_mode = 0;                   // 0 trash, 1 delete permanently
  bool confirm_removal_ro = true;         // ask before removing or overwriting read-only files
  bool confirm_removal = true;            // ask before removing a file
  bool confirm_folders_removal = true;    // ask before removing a folder
  bool confirm_containing_files = true;   // ... only when it holds files
  bool delete_folders = true;             // remove a folder a deletion left empty
  bool delete_folders_whs_files = false;  // ... also when only hidden system files are left
  bool remove_missing_files_before_delete_selected = true;
  bool delete_after_copy = true;  // a copied file's row leaves the list
};

// Flag bits of RemoveFile.
namespace rf {
constexpr int kTrash = 1;         // the trash may be used
constexpr int kSeveral = 2;       // part of a run: questions get Cancel, which stops it
constexpr int kNoConfirm = 4;     // no removal question (the read-only one stays)
constexpr int kFolder = 8;        // the path is a folder
constexpr int kEmptyFolder = 16;  // the folder is empty
constexpr int kKeepFolder = 32;   // do not remove the folder left empty
}  // namespace rf

// Copy and move modes.
enum TCopyMode { kCopyCurrent = 0, kMoveCurrent = 1, kCopyChecked = 2, kMoveChecked = 3 };

// The commands on the files behind the list rows. Questions, the folder and
// rename dialogs and the reports at the end of a command go to the host given at
// construction.
class TFileOperations {
 public:
  TFileOperations(TDupList& list, TMessageBoxHost& boxes);

  TRemovalOptions& Options() { return options_; }

  // Files removed by RemoveFile in this run of the program and the bytes freed (a
  // file with more than one hard link frees nothing).
  int64_t RemovedFiles() const { return removed_files_; }
  int64_t RemovedBytes() const { return removed_bytes_; }

  // Remembered target folders (with a trailing "/").
  QString copy_folder;
  QString move_folder;

  // Whether a path lies on a network file system (such files skip the trash).
  std::function<bool(const QString& path)> is_remote;
  // The type name of a file for the type column.
  std::function<QString(const QString& path)> type_name;

  // Removes a file or folder with the confirmations of the options; true when it
  // is gone. Folders left empty are removed up the tree (never a mount point).
  bool RemoveFile(const QString& path, int flags);

  // True when the current row is a file row whose file exists; a missing file is
  // reported (text 463).
  bool CheckCurrentFileExists();

  // Copies or moves the file of a row; false when a run over several files must
  // stop.
  bool CopyOrMoveFile(int row, int mode, bool several, bool ask_for_folder);

  // Replaces the file of a row by a symbolic link to target; true when replaced.
  bool ReplaceWithShortcut(int row, const QString& target);

  // Finds the first group whose files are all checked, selects its header and
  // says so; true when one was found or the search was aborted.
  bool FindFullGroup();

  // Menu commands.
  void DeleteCurrent(bool shift);       // "Delete" (Shift: permanently)
  void PermDeleteCurrent();             // "permanently delete"
  void DeleteSelected();                // "delete selected files"
  void CopyOrMoveCurrent(int mode);     // "copy to folder", "move to folder"
  void CopyOrMoveSelected(int mode);    // "copy/move selected files to folder"
  void RenameCurrent();                 // "rename"
  void ReplaceSelectedWithShortcuts();  // "replace selected files with shortcuts..."

  // True for a name the rename dialog accepts (no \ / : * ? < > | or ").
  static bool IsValidFileName(const QString& name);

 private:
  QString ConfirmationText(const QString& path, int flags, bool trash) const;
  void CleanUpFolder(const QString& path, int flags);
  // Removes a file row; returns the row below which unvisited rows remain for a
  // walk from the end of the list upward.
  int RemoveRowForWalk(int row);

  TDupList& list_;
  TMessageBoxHost& boxes_;
  TRemovalOptions options_;
  int64_t removed_files_ = 0;
  int64_t removed_bytes_ = 0;
  bool folder_chosen_ = false;
};

}  // namespace twinbane
