#include "list/file_operations.h"

#include <exception>

#include "engine/dup_file.h"
#include "i18n/string_table.h"
#include "i18n/text_ids.h"
#include "list/dup_list.h"
#include "list/list_cells.h"
#include "list/list_find.h"
#include "list/row_loop.h"
#include "platform/file_names.h"
#include "platform/file_ops.h"
#include "platform/trash.h"
#include "text/message_box.h"
#include "text/number_texts.h"
#include "text/path_items.h"

namespace twinbane {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Yes, No and the warning icon; with Cancel inside a run.
int32_t QuestionFlags(bool several) {
  return mb::kYes | mb::kNo | mb::kIconWarning | (several ? mb::kCancel : 0);
}

QString WithoutTrailingSlash(const QString& path) {
  QString p = path;
  while (p.size() > 1 && p.endsWith(QLatin1Char('/'))) p.chop(1);
  return p;
}

// The folder above a path, without its trailing "/" ("/" for the root's children).
QString ParentFolder(const QString& path) {
  const QString folder = FolderOf(WithoutTrailingSlash(path));
  return folder.size() > 1 ? WithoutTrailingSlash(folder) : folder;
}

QString DefaultTypeName(const QString& path) {
  const QMimeType type = MimeTypeOfFile(path);
  if (!type.isValid() || type.isDefault()) return QString();
  return type.comment();
}

// Both paths name the same place: the same text, or the same file name in the
// same folder reached by another spelling (a link to the folder).
bool SamePlace(const QString& a, const QString& b) {
  if (a == b) return true;
  if (NameOf(a) != NameOf(b)) return false;
  const QString folder_a = CanonicalPath(FolderOf(a));
  return !folder_a.isEmpty() && folder_a == CanonicalPath(FolderOf(b));
}

}  // namespace

TFileOperations::TFileOperations(TDupList& list, TMessageBoxHost& boxes)
    : is_remote(IsOnRemoteFileSystem), type_name(DefaultTypeName), list_(list), boxes_(boxes) {}

bool TFileOperations::IsValidFileName(const QString& name) {
  static const QString kForbidden = QStringLiteral("\\/:*?<>|\"");
  for (QChar c : name) {
    if (kForbidden.contains(c)) return false;
  }
  return true;
}

QString TFileOperations::ConfirmationText(const QString& path, int flags, bool trash) const {
  if (!(flags & rf::kFolder))
    return FormatText(Text(trash ? tid::kConfirmTrashFile : tid::kConfirmDeleteFile),
                      {DisplayPath(path)});
  if (flags & rf::kEmptyFolder)
    return FormatText(Text(trash ? tid::kConfirmTrashEmptyFolder : tid::kConfirmDeleteEmptyFolder),
                      {DisplayPath(path)});
  QString listing;
  for (const TFolderEntry& entry : FolderEntries(path)) {
    listing += DisplayPath(entry.name) + QStringLiteral(" (") + AttributeText(entry.attributes) +
               QStringLiteral(")") + kCrLf;
  }
  return FormatText(Text(tid::kFolderNotEmpty), {DisplayPath(path)}) + QStringLiteral("!") + kCrLf +
         kCrLf + Text(tid::kFolderContains) + QStringLiteral(":") + kCrLf + listing + kCrLf +
         FormatText(Text(trash ? tid::kConfirmTrashFolder : tid::kConfirmDeleteFolder),
                    {DisplayPath(path)});
}

bool TFileOperations::RemoveFile(const QString& path, int flags) {
  try {
    const bool folder = flags & rf::kFolder;
    if (path.isEmpty() || (folder && IsMountPoint(path))) return false;
    // A listed file that has become a folder since the scan is not removed as a
    // file: that would take the whole folder with it.
    const int32_t attributes = FileAttributes(path);
    if (!folder && attributes >= 0 && (attributes & kAttrDirectory)) return false;
    // Network file systems have no trash of ours: their files go for good, and the
    // question says so.
    const bool trash = options_.removal_mode == 0 && (flags & rf::kTrash) && !is_remote(path);
    const QString text = ConfirmationText(path, flags, trash);
    const int32_t buttons = QuestionFlags(flags & rf::kSeveral);

    bool ask = false;
    if (!(flags & rf::kNoConfirm)) {
      ask = folder ? options_.confirm_folders_removal &&
                         !(options_.confirm_containing_files && (flags & rf::kEmptyFolder))
                   : options_.confirm_removal;
    }
    if (ask) {
      const int r =
          boxes_.ShowMessageBox(text, Text(tid::kConfirmRemovalCaption), buttons, mb::kNo, 0);
      if (r == mr::kCancel) list_.Abort();
      if (r != mr::kYes) return false;
    }
    if (options_.confirm_removal_ro && IsReadOnly(path)) {
      const int r = boxes_.ShowMessageBox(Text(tid::kItemReadOnly) + kCrLf + text,
                                          Text(tid::kConfirmRemovalCaption), buttons, mb::kNo, 0);
      if (r == mr::kCancel) list_.Abort();
      if (r != mr::kYes) return false;
    }

    int64_t size = 0;
    if (!folder) {
      size = std::max<int64_t>(FileSizeOf(path), 0);
      // Removing one of several links to a file frees no space.
      if (HardLinkCount(path) > 1) size = 0;
    } else if (!(flags & rf::kEmptyFolder)) {
      for (const TFolderEntry& entry : FolderEntries(path)) {
        if (entry.attributes & kAttrDirectory) continue;
        if (!RemoveFile(path + QLatin1Char('/') + entry.name,
                        (flags & rf::kTrash) + rf::kNoConfirm + rf::kKeepFolder)) {
          return false;
        }
      }
    }

    bool removed = false;
    if (trash) {
      removed = MoveToTrash(path);
    } else {
      if (IsReadOnly(path) && !MakeWritable(path)) return false;
      removed = folder ? RemoveEmptyFolder(path) : DeleteFilePermanently(path);
    }
    if (!removed) return false;
    if (!folder) {
      ++removed_files_;
      removed_bytes_ += size;
    }
    // A folder directly below the root ends the climb.
    const bool climb = !folder || ParentFolder(path) != QLatin1String("/");
    if (climb && !(flags & rf::kKeepFolder) && options_.delete_folders) CleanUpFolder(path, flags);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void TFileOperations::CleanUpFolder(const QString& path, int flags) {
  const QString parent = ParentFolder(path);
  if (parent.isEmpty() || IsMountPoint(parent)) return;
  const int run_bits = flags & (rf::kTrash | rf::kSeveral);
  if (IsFolderEmpty(parent)) {
    const bool quiet = !options_.confirm_folders_removal || options_.confirm_containing_files;
    RemoveFile(parent, run_bits + rf::kFolder + rf::kEmptyFolder + (quiet ? rf::kNoConfirm : 0));
    return;
  }
  if (!options_.delete_folders_whs_files) return;
  const std::vector<TFolderEntry> entries = FolderEntries(parent);
  if (entries.empty()) return;  // unreadable
  for (const TFolderEntry& entry : entries) {
    const int32_t hidden_system = kAttrHidden | kAttrSystem;
    if ((entry.attributes & kAttrDirectory) || (entry.attributes & hidden_system) != hidden_system)
      return;
  }
  RemoveFile(parent,
             run_bits + rf::kFolder + (!options_.confirm_folders_removal ? rf::kNoConfirm : 0));
}

bool TFileOperations::CheckCurrentFileExists() {
  const int row = list_.CurrentRow();
  if (!list_.IsFileRow(row)) return false;
  const QString path = list_.FullPath(row);
  if (PathExists(path)) return true;
  boxes_.ShowMessageBox(
      FormatText(Text(tid::kFileMissing), {DisplayPath(path)}) + QStringLiteral("!"),
      QStringLiteral("Twinbane"), mb::kOk | mb::kIconError, 0, 0);
  return false;
}

int TFileOperations::RemoveRowForWalk(int row) {
  TGroupBounds group;
  const bool in_group = list_.GroupOfRow(row, &group);
  const int before = list_.RowCount();
  list_.RemoveFileRow(row);
  // When the group went as a whole, the rows from its header on now hold rows
  // that a walk from the end has visited already.
  if (in_group && list_.RowCount() < before - 1) return group.header;
  return row;
}

void TFileOperations::DeleteCurrent(bool shift) {
  if (CheckCurrentFileExists()) {
    const int row = list_.CurrentRow();
    if (RemoveFile(list_.FullPath(row), shift ? 0 : rf::kTrash)) list_.RemoveFileRow(row);
  }
  list_.UpdateStatus();
}

void TFileOperations::PermDeleteCurrent() {
  const int row = list_.CurrentRow();
  if (list_.IsFileRow(row) && RemoveFile(list_.FullPath(row), 0)) list_.RemoveFileRow(row);
  list_.UpdateStatus();
}

bool TFileOperations::FindFullGroup() {
  list_.BeginListOperation(Text(tid::kProcessingCheckMarks), false, true);
  TGroupBounds group;
  int from = 0;
  bool found = false;
  bool aborted = false;
  TListProgress progress(list_);
  while (!found && list_.NextGroup(from, &group)) {
    bool all_checked = group.LastFile() >= group.FirstFile();
    for (int row = group.FirstFile(); row <= group.LastFile(); ++row) {
      if (!progress.Step((row + 1) * 100.0 / list_.RowCount())) {
        aborted = true;
        break;
      }
      if (!list_.IsChecked(row)) {
        all_checked = false;
        break;
      }
    }
    if (aborted) break;
    found = all_checked;
    from = group.separator;
  }
  list_.EndListOperation(false);
  if (aborted) return true;
  if (!found) return false;
  list_.SelectRow(group.header);
  list_.ScrollToRow();
  boxes_.ShowInformation(Text(tid::kWholeGroupChecked) + QStringLiteral("!") + kCrLf +
                         Text(tid::kUncheckOneOfGroup) + QStringLiteral("."));
  return true;
}

void TFileOperations::DeleteSelected() {
  if (boxes_.ShowMessageBox(Text(tid::kConfirmDeleteChecked), Text(tid::kDeleteCheckedCaption),
                            mb::kYes | mb::kNo | mb::kIconQuestion, mb::kNo, 0) != mr::kYes) {
    return;
  }
  if (FindFullGroup()) return;
  if (options_.remove_missing_files_before_delete_selected) {
    RemoveMissing(list_);
    if (FindFullGroup()) return;
  }
  list_.BeginListOperation(Text(tid::kRemovingCheckedFiles), false, true);
  const int flags = (options_.removal_mode == 0 ? rf::kTrash : 0) + rf::kSeveral;
  int64_t count = 0;
  int64_t bytes = 0;
  TRowWalk walk;
  walk.backward = true;
  ForEachRow(list_, walk, [&](int& row) {
    if (!list_.IsChecked(row)) return TRowStep::kNext;
    try {
      const int64_t size = ParseSize(list_.Cell(kColSize, row), 0);
      if (RemoveFile(list_.FullPath(row), flags)) {
        bytes += size;
        ++count;
        row = RemoveRowForWalk(row);
      }
    } catch (const std::exception&) {
      boxes_.ShowMessageBox(Text(tid::kInternalError), Text(tid::kErrorCaption),
                            mb::kOk | mb::kIconError, 0, 0);
      return TRowStep::kStop;
    }
    return TRowStep::kNext;
  });
  list_.SetProgress(100.0);
  list_.EndListOperation(true);
  list_.UpdateStatus();
  const int32_t result_flags = mb::kOk | mb::kIconWarning;
  if (count > 0) {
    boxes_.ShowMessageBox(
        FormatText(Text(tid::kFilesRemovedSummary),
                   {QString::number(count), count == 1 ? QString() : Text(tid::kPluralEnding),
                    FormatSize(bytes), SimplifySize(bytes)}),
        Text(tid::kDeleteCheckedCaption), result_flags, 0, 0);
  } else {
    boxes_.ShowMessageBox(Text(tid::kNothingRemoved), Text(tid::kDeleteCheckedCaption),
                          result_flags, 0, 0);
  }
}

bool TFileOperations::CopyOrMoveFile(int row, int mode, bool several, bool ask_for_folder) {
  static const int kCaption[] = {tid::kCopyFileCaption, tid::kMoveFileCaption,
                                 tid::kCopyCheckedCaption, tid::kMoveCheckedCaption};
  static const int kTitle[] = {tid::kChooseCopyFolder, tid::kChooseMoveFolder,
                               tid::kChooseCopyCheckedFolder, tid::kChooseMoveCheckedFolder};
  static const int kFailure[] = {tid::kCopyFailed, tid::kMoveFailed, tid::kCopyFailed,
                                 tid::kMoveFailed};
  if (mode < 0 || mode > 3) return false;
  const int32_t cancel = several ? mb::kCancel : 0;
  const int32_t error_flags = mb::kOk | mb::kIconError | cancel;
  const bool move = mode == kMoveCurrent || mode == kMoveChecked;
  const QString caption = Text(kCaption[mode]);
  const QString source = list_.FullPath(row);

  if (!PathExists(source)) {
    return boxes_.ShowMessageBox(
               FormatText(Text(tid::kFileMissing), {DisplayPath(source)}) + QStringLiteral("!"),
               caption, error_flags, 0, 0) != mr::kCancel;
  }
  const int32_t attributes = FileAttributes(source);
  const bool is_folder = attributes >= 0 && (attributes & kAttrDirectory);
  QString& folder = move ? move_folder : copy_folder;
  if (ask_for_folder) {
    const std::optional<QString> chosen = boxes_.AskFolder(Text(kTitle[mode]), folder);
    if (!chosen || chosen->isEmpty()) return false;
    folder = *chosen;
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    folder_chosen_ = true;
  }
  if (folder.isEmpty()) return false;
  QString target = folder + NameOf(source);
  if (SamePlace(source, target)) {
    boxes_.ShowMessageBox(
        FormatText(Text(tid::kFileAlreadyInFolder), {DisplayPath(source)}) + QStringLiteral("!"),
        caption, mb::kOk | mb::kIconError, 0, 0);
    return false;
  }
  // A read-only source of a move is asked about before anything is done, so that
  // declining leaves every file as it was.
  if (move && options_.confirm_removal_ro && IsReadOnly(source)) {
    const int r = boxes_.ShowMessageBox(
        FormatText(Text(tid::kFileReadOnly), {DisplayPath(source)}) + QStringLiteral(".") + kCrLf +
            FormatText(Text(tid::kConfirmDeleteFile), {DisplayPath(source)}),
        caption, QuestionFlags(several), mb::kNo, 0);
    if (r == mr::kCancel) return false;
    if (r != mr::kYes) return true;
  }

  bool failed = false;
  while (PathExists(target)) {
    const QString free_name = FreeName(target);
    const int r = boxes_.ShowMessageBox(
        FormatText(Text(tid::kFileExists), {DisplayPath(target)}) + QStringLiteral(".") + kCrLf +
            Text(tid::kConfirmOverwrite),
        caption, mb::kYes | mb::kNo | mb::kButton1 | mb::kButton2 | mb::kIconWarning | cancel,
        mb::kButton1, 0, Text(tid::kRenameButton) + QStringLiteral("..."),
        Text(tid::kSaveAsButton) + QLatin1Char(' ') + free_name);
    if (r == mr::kButton1) {
      const std::optional<QString> answer = boxes_.AskRename(NameOf(target));
      if (answer) {
        const QString name = answer->trimmed();
        if (!name.isEmpty() && IsValidFileName(name)) {
          target = FolderOf(target) + name;
          if (!PathExists(target)) break;
        }
      }
      continue;
    }
    if (r == mr::kButton2) {
      target = free_name;
      break;
    }
    if (r == mr::kYes) {
      if (options_.confirm_removal_ro && IsReadOnly(target)) {
        const int r2 =
            boxes_.ShowMessageBox(FormatText(Text(tid::kFileReadOnly), {DisplayPath(target)}) +
                                      QStringLiteral(".") + kCrLf + Text(tid::kConfirmOverwrite),
                                  caption, QuestionFlags(several), mb::kNo, 0);
        if (r2 == mr::kCancel) return false;
        if (r2 != mr::kYes) return true;
      }
      if (!MakeWritable(target) || !DeleteFilePermanently(target)) failed = true;
      break;
    }
    if (r == mr::kCancel) return false;
    return true;  // No: this file is skipped
  }

  if (!failed) {
    // Only files are copied or moved, never a folder that took a listed file's place.
    failed =
        is_folder || (move ? !MoveFileTo(source, target) : !CopyFileKeepingTimes(source, target));
  }
  if (failed) {
    return boxes_.ShowMessageBox(FormatText(Text(kFailure[mode]), {DisplayPath(source)}), caption,
                                 error_flags, 0, 0) != mr::kCancel;
  }
  if (move || options_.delete_after_copy) list_.RemoveFileRow(row);
  return true;
}

void TFileOperations::CopyOrMoveCurrent(int mode) {
  const int row = list_.CurrentRow();
  if (list_.IsFileRow(row)) CopyOrMoveFile(row, mode, false, true);
  list_.UpdateStatus();
}

void TFileOperations::CopyOrMoveSelected(int mode) {
  list_.BeginListOperation(
      Text(mode == kCopyChecked ? tid::kCopyCheckedCaption : tid::kMoveCheckedCaption), false,
      true);
  list_.SetStatusText(1, QString());
  folder_chosen_ = false;
  TRowWalk walk;
  walk.backward = true;
  ForEachRow(list_, walk, [&](int& row) {
    if (!list_.IsChecked(row)) return TRowStep::kNext;
    const int rows = list_.RowCount();
    TGroupBounds group;
    const bool in_group = list_.GroupOfRow(row, &group);
    // The folder is asked for once: with the first file that gets that far.
    if (!CopyOrMoveFile(row, mode, true, !folder_chosen_)) return TRowStep::kStop;
    // The group went as a whole: the rows from its header on were visited.
    if (in_group && list_.RowCount() < rows - 1) row = group.header;
    return TRowStep::kNext;
  });
  list_.EndListOperation(true);
  list_.UpdateStatus();
}

void TFileOperations::RenameCurrent() {
  if (!CheckCurrentFileExists()) return;
  const int row = list_.CurrentRow();
  QString folder = list_.Cell(kColFolder, row);
  const QString name = list_.Cell(kColName, row);
  const std::optional<QString> answer = boxes_.AskRename(name.trimmed());
  if (!answer) return;
  const QString new_name = answer->trimmed();
  if (new_name.isEmpty() || !IsValidFileName(new_name)) return;
  if (!MoveFileTo(folder + name, folder + new_name)) return;
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  list_.SetListCell(kColFolder, row, folder);
  list_.SetListCell(kColName, row, new_name);
  list_.SetListCell(kColType, row, type_name ? type_name(folder + new_name) : QString());
  list_.UpdateStatus();
}

bool TFileOperations::ReplaceWithShortcut(int row, const QString& target) {
  const QString path = list_.FullPath(row);
  // Without the kept copy a link would leave no copy at all.
  if (!IsRegularFile(target)) return false;
  const QString canonical_target = CanonicalPath(target);
  if (IsSymbolicLink(path)) {
    // A link that leads elsewhere protects its file; one to the kept copy is done.
    if (ResolveShortcut(path) != canonical_target) return false;
    list_.RemoveFileRow(row);
    return true;
  }
  // The kept copy may itself lead to this file (a link made by hand after the list
  // was saved, or the same file under another spelling): removing the file would
  // remove the only copy and leave a link to itself.
  if (SameFile(path, target)) {
    boxes_.ShowMessageBox(FormatText(Text(tid::kSameFileThroughLink), {path}),
                          Text(tid::kReplaceWithLinksCaption), mb::kOk | mb::kIconWarning, 0, 0);
    return false;
  }
  // The link is made beside the file first: a folder that cannot take it stops the
  // replacement before anything is removed, and the folder never becomes empty.
  const QString temp = FreeName(path + QStringLiteral(".lnk"));
  if (!CreateShortcut(target, temp)) return false;
  if (!RemoveFile(path, (options_.removal_mode == 0 ? rf::kTrash : 0) + rf::kSeveral)) {
    DeleteFilePermanently(temp);
    return false;
  }
  MoveFileTo(temp, path);
  list_.RemoveFileRow(row);
  return true;
}

void TFileOperations::ReplaceSelectedWithShortcuts() {
  TGroupBounds group;
  if (!list_.CurrentGroup(&group)) return;
  if (boxes_.ShowMessageBox(Text(tid::kConfirmReplaceWithLinks),
                            Text(tid::kReplaceWithLinksCaption),
                            mb::kYes | mb::kNo | mb::kIconQuestion, mb::kNo, 0) != mr::kYes) {
    return;
  }
  const int current = list_.CurrentRow();
  if (list_.IsChecked(current)) {
    boxes_.ShowMessageBox(Text(tid::kCurrentFileChecked), Text(tid::kReplaceWithLinksCaption),
                          mb::kOk | mb::kIconError, 0, 0);
    return;
  }
  const QString target = list_.FullPath(current);
  list_.BeginListOperation(Text(tid::kReplacingWithLinks), false, true);
  list_.SetProgress(0);
  int replaced = 0;
  TRowWalk walk;
  walk.backward = true;
  walk.first = group.LastFile();
  walk.last = group.FirstFile();
  walk.files_only = false;  // the rows of one group
  ForEachRow(list_, walk, [&](int& row) {
    if (!list_.IsChecked(row)) return TRowStep::kNext;
    const int before = list_.RowCount();
    if (ReplaceWithShortcut(row, target)) ++replaced;
    // The group went as a whole: the rows from its header on belong to others.
    return list_.RowCount() < before - 1 ? TRowStep::kStop : TRowStep::kNext;
  });
  list_.EndListOperation(true);
  list_.UpdateStatus();
  const int32_t flags = mb::kOk | mb::kIconInformation;
  if (replaced == 0) {
    boxes_.ShowMessageBox(Text(tid::kNothingReplaced), Text(tid::kReplaceWithLinksCaption), flags,
                          0, 0);
  } else {
    boxes_.ShowMessageBox(FormatText(Text(tid::kFilesReplaced), {QString::number(replaced)}),
                          Text(tid::kReplaceWithLinksCaption), flags, 0, 0);
  }
}

}  // namespace twinbane
