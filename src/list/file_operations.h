#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <set>
#include <tuple>
#include <vector>

#include "list/act_report.h"
#include "list/file_checks.h"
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
  // is gone. Folders left empty are removed up the tree (never a mount point). A file
  // is reached without following links on its way (listed files go through the
  // checks of RemoveRow instead).
  bool RemoveFile(const QString& path, int flags);

  // Acting on the checked files of the list with no one to ask (the command line):
  // the command itself confirms the removals; wherever the window would ask
  // anything else, the safe answer is taken (never overwrite, skip) and reported.
  struct TActRequest {
    TActKind kind = TActKind::kTrash;
    QString to_folder;             // move and copy
    bool dry_run = false;          // every check, no change
    bool force_different = false;  // remove files whose bytes differ from every kept copy
  };
  TActReport ActOnChecked(const TActRequest& request);

  // Every file's outcome of the last command.
  const TActReport& LastReport() const { return report_; }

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
  // The checks before a listed file is removed or linked: the file as listed, a
  // verified other copy of its group that stays (the given kept row, or any unchecked
  // one), and, where the scan did not compare their bytes, equal bytes.
  TSkipReason CheckForRemoval(int row, int kept_row, TCheckedFile* file, TCheckedFile* kept,
                              int* error);
  // The questions of a removal (the removal and the read-only one) for a checked
  // file: kNone to go on, kDeclined, or kStopped for Cancel.
  TSkipReason AskBeforeRemoval(const TCheckedFile& file, int flags, bool trash);
  // Removes a checked file through its held folder: counters, folder clean-up.
  TSkipReason RemoveChecked(const TCheckedFile& file, int flags, int64_t* freed, int* error);
  // Removes the file of a row after every check; the outcome goes to the report.
  bool RemoveRow(int row, int flags);
  // Replaces the file of a row by a link to the file of kept_row (none: -1) after every
  // check; the outcome goes to the report.
  bool LinkRow(int row, int kept_row);
  // Replaces the file of a checked row by a link to the checked kept copy.
  TSkipReason LinkChecked(const TCheckedFile& file, const TCheckedFile& kept, int flags,
                          int64_t* freed, int* error);
  // Copies or moves a checked file into a folder under a name; replace: the target
  // exists and is replaced in one step at the end.
  TSkipReason CopyOrMoveChecked(const TCheckedFile& file, const TFolderHandle& to,
                                const QString& to_name, bool move, bool replace, int* error);
  // The first question of "delete selected files": how many, how much, where to.
  bool ConfirmDeleteChecked();
  // Counts the checked files whose bytes differ from every kept copy and asks once
  // whether to remove them anyway (no one to ask: force_different decides).
  bool AskAboutDifferent(const std::vector<int>& rows);
  std::vector<int> CheckedRows() const;
  // Shows the outcome of the command when a file was skipped or failed (always:
  // also when every file was done).
  void ShowOutcome(const QString& caption, bool always);
  bool Unattended() const { return unattended_; }
  void ResetRun();
  // Removes a file row; returns the row below which unvisited rows remain for a
  // walk from the end of the list upward.
  int RemoveRowForWalk(int row);

  TDupList& list_;
  TMessageBoxHost& boxes_;
  TRemovalOptions options_;
  int64_t removed_files_ = 0;
  int64_t removed_bytes_ = 0;
  bool folder_chosen_ = false;

  // The state of one command's run.
  TActReport report_;
  bool unattended_ = false;
  bool dry_run_ = false;
  bool allow_different_ = false;
  bool single_file_ = false;  // the current file alone: checked copies stay too
  bool yes_to_all_ = false;
  bool no_to_all_ = false;
  bool read_only_yes_to_all_ = false;
  bool read_only_no_to_all_ = false;
  // Pairs of files (device, inode, modification time each) found equal byte for byte
  // in this run, so that the act after the first pass need not read them again.
  std::set<std::tuple<uint64_t, uint64_t, int64_t, uint64_t, uint64_t, int64_t>> equal_pairs_;
};

}  // namespace twinbane
