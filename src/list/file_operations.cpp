#include "list/file_operations.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <exception>

#include "engine/dup_file.h"
#include "i18n/string_table.h"
#include "i18n/text_ids.h"
#include "list/dup_list.h"
#include "list/file_checks.h"
#include "list/list_cells.h"
#include "list/list_find.h"
#include "list/row_loop.h"
#include "platform/file_names.h"
#include "platform/file_ops.h"
#include "platform/folder_handle.h"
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
  const bool folder = flags & rf::kFolder;
  if (path.isEmpty()) return false;
  if (!folder) {
    // A file named by its path alone: reached without links on the way, and acted on
    // through the folder that was checked.
    TCheckedFile file;
    file.path = path;
    file.name = NameOf(path);
    if (OpenFolderNoFollow(FolderOf(path), &file.folder) != 0) return false;
    if (StatEntry(file.folder, file.name, &file.status) != 0) return false;
    // A listed file that has become a folder since the scan is not removed as a
    // file: that would take the whole folder with it.
    if (file.status.IsFolder()) return false;
    int64_t freed = 0;
    int error = 0;
    return RemoveChecked(file, flags, &freed, &error) == TSkipReason::kNone;
  }
  if (IsMountPoint(path)) return false;
  const bool trash = options_.removal_mode == 0 && (flags & rf::kTrash) && !is_remote(path);
  const QString text = ConfirmationText(path, flags, trash);
  const int32_t buttons = QuestionFlags(flags & rf::kSeveral);
  bool ask = false;
  if (!(flags & rf::kNoConfirm)) {
    ask = options_.confirm_folders_removal &&
          !(options_.confirm_containing_files && (flags & rf::kEmptyFolder));
  }
  if (ask) {
    // No one to ask keeps the folder.
    if (unattended_) return false;
    const int r =
        boxes_.ShowMessageBox(text, Text(tid::kConfirmRemovalCaption), buttons, mb::kNo, 0);
    if (r == mr::kCancel) list_.Abort();
    if (r != mr::kYes) return false;
  }
  if (options_.confirm_removal_ro && IsReadOnly(path)) {
    if (unattended_) return false;
    const int r = boxes_.ShowMessageBox(Text(tid::kItemReadOnly) + kCrLf + text,
                                        Text(tid::kConfirmRemovalCaption), buttons, mb::kNo, 0);
    if (r == mr::kCancel) list_.Abort();
    if (r != mr::kYes) return false;
  }
  if (!(flags & rf::kEmptyFolder)) {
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
    removed = RemoveEmptyFolder(path);
  }
  if (!removed) return false;
  // A folder directly below the root ends the climb.
  if (ParentFolder(path) != QLatin1String("/") && !(flags & rf::kKeepFolder) &&
      options_.delete_folders)
    CleanUpFolder(path, flags);
  return true;
}

TSkipReason TFileOperations::AskBeforeRemoval(const TCheckedFile& file, int flags, bool trash) {
  const bool several = flags & rf::kSeveral;
  // Inside a run the questions also offer "Yes to all" and "No to all".
  const int32_t buttons = QuestionFlags(several) | (several ? mb::kYesToAll | mb::kNoToAll : 0);
  const QString text = ConfirmationText(file.path, flags & ~rf::kFolder, trash);
  // One question with its "to all" answers remembered for the rest of the run.
  auto ask = [&](const QString& question, bool& yes_to_all, bool& no_to_all) {
    const int r =
        boxes_.ShowMessageBox(question, Text(tid::kConfirmRemovalCaption), buttons, mb::kNo, 0);
    if (r == mr::kCancel) {
      list_.Abort();
      return TSkipReason::kStopped;
    }
    yes_to_all = yes_to_all || r == mr::kYesToAll;
    no_to_all = no_to_all || r == mr::kNoToAll;
    return r == mr::kYes || r == mr::kYesToAll ? TSkipReason::kNone : TSkipReason::kDeclined;
  };
  if (!(flags & rf::kNoConfirm) && options_.confirm_removal && !unattended_ && !yes_to_all_) {
    if (no_to_all_) return TSkipReason::kDeclined;
    if (const TSkipReason r = ask(text, yes_to_all_, no_to_all_); r != TSkipReason::kNone) return r;
  }
  const bool read_only = (file.status.mode & 0200) == 0;
  if (options_.confirm_removal_ro && read_only && !read_only_yes_to_all_) {
    // No one to ask: a read-only file stays, as a "No" would keep it.
    if (unattended_ || read_only_no_to_all_) return TSkipReason::kReadOnly;
    if (const TSkipReason r = ask(Text(tid::kItemReadOnly) + kCrLf + text, read_only_yes_to_all_,
                                  read_only_no_to_all_);
        r != TSkipReason::kNone)
      return r;
  }
  return TSkipReason::kNone;
}

TSkipReason TFileOperations::RemoveChecked(const TCheckedFile& file, int flags, int64_t* freed,
                                           int* error) {
  *freed = 0;
  *error = 0;
  const bool trash = options_.removal_mode == 0 && (flags & rf::kTrash) && !is_remote(file.path);
  if (const TSkipReason asked = AskBeforeRemoval(file, flags, trash); asked != TSkipReason::kNone)
    return asked;
  const int64_t size = FreedBy(file.status);
  int e = 0;
  if (trash) {
    e = MoveToTrashAt(file.folder, file.name);
  } else {
    // Permanent removal needs no write permission on the file itself, only on its
    // folder: the read-only bit was asked about above and is left alone.
    e = UnlinkEntry(file.folder, file.name);
  }
  if (e != 0) {
    *error = e;
    return TSkipReason::kSystemError;
  }
  ++removed_files_;
  removed_bytes_ += size;
  *freed = size;
  if (!(flags & rf::kKeepFolder) && options_.delete_folders) CleanUpFolder(file.path, flags);
  return TSkipReason::kNone;
}

TSkipReason TFileOperations::CheckForRemoval(int row, int kept_row, TCheckedFile* file,
                                             TCheckedFile* kept, int* error) {
  const TFileChecker checker(list_);
  if (const TSkipReason r = checker.Check(row, file, error); r != TSkipReason::kNone) return r;
  std::vector<TCheckedFile> copies;
  if (kept_row >= 0) {
    TCheckedFile one;
    int kept_error = 0;
    const TSkipReason r = checker.CheckKeptCopy(kept_row, *file, &one, &kept_error);
    // The copy to link to must itself be sound; what is wrong with it is why the
    // checked file stays.
    if (r == TSkipReason::kSameFile) return r;
    if (r != TSkipReason::kNone) return TSkipReason::kLastCopy;
    copies.push_back(std::move(one));
  } else {
    TSkipReason why = TSkipReason::kLastCopy;
    copies = checker.KeptCopies(row, *file, &why, single_file_);
    if (copies.empty()) return why;
  }
  // Equal bytes found in this run's first pass need not be read again.
  int equal = -1;
  for (size_t i = 0; i < copies.size() && equal < 0; ++i) {
    const auto key =
        std::make_tuple(file->status.dev, file->status.ino, file->status.mtime_ns,
                        copies[i].status.dev, copies[i].status.ino, copies[i].status.mtime_ns);
    if (equal_pairs_.count(key) != 0) equal = static_cast<int>(i);
  }
  if (equal < 0) {
    struct TStopper {
      static bool Stop(void* list) {
        TDupList* l = static_cast<TDupList*>(list);
        return l->InListOperation() && !l->Pump();
      }
    };
    equal = checker.EqualCopy(*file, copies, error, &TStopper::Stop, &list_);
    if (equal == -2) {
      if (*error == ECANCELED) return TSkipReason::kStopped;
      return TSkipReason::kSystemError;
    }
    if (equal >= 0) {
      const TCheckedFile& c = copies[static_cast<size_t>(equal)];
      equal_pairs_.insert(std::make_tuple(file->status.dev, file->status.ino, file->status.mtime_ns,
                                          c.status.dev, c.status.ino, c.status.mtime_ns));
    }
  }
  if (equal < 0 && !allow_different_) return TSkipReason::kDiffers;
  const size_t chosen = equal >= 0 ? static_cast<size_t>(equal) : 0;
  if (kept != nullptr) *kept = std::move(copies[chosen]);
  return TSkipReason::kNone;
}

bool TFileOperations::RemoveRow(int row, int flags) {
  TCheckedFile file;
  TCheckedFile kept;
  int error = 0;
  const bool trash = options_.removal_mode == 0 && (flags & rf::kTrash);
  TFileOutcome outcome;
  outcome.path = list_.FullPath(row);
  outcome.action = trash ? TActKind::kTrash : TActKind::kDelete;
  outcome.reason = CheckForRemoval(row, -1, &file, &kept, &error);
  if (outcome.reason == TSkipReason::kNone) {
    outcome.target = kept.path;
    if (dry_run_) {
      outcome.freed = FreedBy(file.status);
    } else {
      outcome.reason = RemoveChecked(file, flags, &outcome.freed, &error);
    }
  }
  outcome.error = error;
  const bool done = outcome.Done();
  report_.Add(std::move(outcome));
  return done && !dry_run_;
}

void TFileOperations::ResetRun() {
  report_.Clear();
  dry_run_ = false;
  allow_different_ = false;
  yes_to_all_ = no_to_all_ = false;
  single_file_ = false;
  read_only_yes_to_all_ = read_only_no_to_all_ = false;
  equal_pairs_.clear();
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
  ResetRun();
  // The current file is removed on its own: any other file of its group is a copy
  // that stays, checked or not.
  single_file_ = true;
  if (CheckCurrentFileExists()) {
    const int row = list_.CurrentRow();
    const int flags = shift ? 0 : rf::kTrash;
    // A file whose bytes differ from every copy that stays is no duplicate: asked.
    if (AskAboutDifferent({row}) && RemoveRow(row, flags)) list_.RemoveFileRow(row);
    ShowOutcome(Text(tid::kConfirmRemovalCaption), false);
  }
  list_.UpdateStatus();
}

void TFileOperations::PermDeleteCurrent() {
  ResetRun();
  single_file_ = true;
  const int row = list_.CurrentRow();
  if (list_.IsFileRow(row) && AskAboutDifferent({row}) && RemoveRow(row, 0))
    list_.RemoveFileRow(row);
  ShowOutcome(Text(tid::kConfirmRemovalCaption), false);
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

bool TFileOperations::AskAboutDifferent(const std::vector<int>& rows) {
  if (allow_different_) return true;
  int differ = 0;
  for (const int row : rows) {
    if (list_.InListOperation() && !list_.Pump()) return false;
    TCheckedFile file;
    int error = 0;
    if (CheckForRemoval(row, -1, &file, nullptr, &error) == TSkipReason::kDiffers) ++differ;
  }
  if (differ == 0 || unattended_) return true;
  const int r = boxes_.ShowMessageBox(
      FormatText(Text(tid::kCheckedDiffer),
                 {QString::number(differ), differ == 1 ? QString() : Text(tid::kPluralEnding)}),
      Text(tid::kConfirmRemovalCaption), mb::kYes | mb::kNo | mb::kCancel | mb::kIconWarning,
      mb::kNo, 0);
  if (r == mr::kCancel) return false;
  allow_different_ = r == mr::kYes;
  return true;
}

std::vector<int> TFileOperations::CheckedRows() const {
  std::vector<int> rows;
  for (int row = 1; row < list_.RowCount(); ++row) {
    if (list_.IsFileRow(row) && list_.IsChecked(row)) rows.push_back(row);
  }
  return rows;
}

bool TFileOperations::ConfirmDeleteChecked() {
  int64_t count = 0;
  int64_t bytes = 0;
  int64_t freed = 0;
  const TFileChecker checker(list_);
  for (const int row : CheckedRows()) {
    ++count;
    bytes += std::max<int64_t>(ParseSize(list_.Cell(kColSize, row), 0), 0);
    TCheckedFile file;
    int error = 0;
    if (checker.Check(row, &file, &error) == TSkipReason::kNone) freed += FreedBy(file.status);
  }
  const bool trash = options_.removal_mode == 0;
  const QString text =
      FormatText(Text(tid::kConfirmDeleteCheckedCount),
                 {QString::number(count), count == 1 ? QString() : Text(tid::kPluralEnding),
                  FormatSize(bytes), SimplifySize(bytes)}) +
      kCrLf + FormatText(Text(tid::kReallyFreed), {FormatSize(freed), SimplifySize(freed)}) +
      kCrLf + Text(trash ? tid::kCheckedGoToTrash : tid::kCheckedDeletedForGood);
  return boxes_.ShowMessageBox(text, Text(tid::kDeleteCheckedCaption),
                               mb::kYes | mb::kNo | mb::kIconQuestion, mb::kNo, 0) == mr::kYes;
}

void TFileOperations::ShowOutcome(const QString& caption, bool always) {
  bool worth = always;
  for (const TFileOutcome& o : report_.Outcomes()) {
    if (!o.Done() && o.reason != TSkipReason::kDeclined && o.reason != TSkipReason::kStopped)
      worth = true;
  }
  if (!worth || report_.Empty() || unattended_) return;
  boxes_.ShowReport(caption, report_.SummaryLine(), report_.DetailText(),
                    report_.DoneCount() < static_cast<int>(report_.Outcomes().size()));
}

void TFileOperations::DeleteSelected() {
  ResetRun();
  if (!ConfirmDeleteChecked()) return;
  if (FindFullGroup()) return;
  if (options_.remove_missing_files_before_delete_selected) {
    RemoveMissing(list_);
    if (FindFullGroup()) return;
  }
  list_.BeginListOperation(Text(tid::kRemovingCheckedFiles), false, true);
  // Every checked file is checked and compared before the first one goes, so that
  // the user hears once how many are no duplicates at all.
  const bool go_on = AskAboutDifferent(CheckedRows());
  const int flags = (options_.removal_mode == 0 ? rf::kTrash : 0) + rf::kSeveral;
  int64_t count = 0;
  int64_t bytes = 0;
  if (go_on) {
    TRowWalk walk;
    walk.backward = true;
    ForEachRow(list_, walk, [&](int& row) {
      if (!list_.IsChecked(row)) return TRowStep::kNext;
      const size_t before = report_.Outcomes().size();
      if (RemoveRow(row, flags)) {
        bytes += report_.Outcomes()[before].freed;
        ++count;
        row = RemoveRowForWalk(row);
      }
      if (report_.Outcomes().back().reason == TSkipReason::kStopped) return TRowStep::kStop;
      return TRowStep::kNext;
    });
  }
  list_.SetProgress(100.0);
  list_.EndListOperation(true);
  list_.UpdateStatus();
  if (!go_on) return;
  QString summary =
      count > 0
          ? FormatText(Text(tid::kFilesRemovedSummary),
                       {QString::number(count), count == 1 ? QString() : Text(tid::kPluralEnding),
                        FormatSize(bytes), SimplifySize(bytes)})
          : Text(tid::kNothingRemoved);
  summary += kCrLf + report_.SummaryLine();
  boxes_.ShowReport(Text(tid::kDeleteCheckedCaption), summary, report_.DetailText(),
                    report_.DoneCount() < static_cast<int>(report_.Outcomes().size()));
}

bool TFileOperations::CopyOrMoveFile(int row, int mode, bool several, bool ask_for_folder) {
  static const int kCaption[] = {tid::kCopyFileCaption, tid::kMoveFileCaption,
                                 tid::kCopyCheckedCaption, tid::kMoveCheckedCaption};
  static const int kTitle[] = {tid::kChooseCopyFolder, tid::kChooseMoveFolder,
                               tid::kChooseCopyCheckedFolder, tid::kChooseMoveCheckedFolder};
  if (mode < 0 || mode > 3) return false;
  const int32_t cancel = several ? mb::kCancel : 0;
  const int32_t error_flags = mb::kOk | mb::kIconError | cancel;
  const bool move = mode == kMoveCurrent || mode == kMoveChecked;
  const QString caption = Text(kCaption[mode]);
  const QString source = list_.FullPath(row);
  TFileOutcome outcome;
  outcome.path = source;
  outcome.action = move ? TActKind::kMove : TActKind::kCopy;
  auto skip = [&](TSkipReason reason, int error = 0) {
    outcome.reason = reason;
    outcome.error = error;
    report_.Add(outcome);
  };

  if (!PathExists(source)) {
    skip(TSkipReason::kMissing);
    if (unattended_) return true;
    return boxes_.ShowMessageBox(
               FormatText(Text(tid::kFileMissing), {DisplayPath(source)}) + QStringLiteral("!"),
               caption, error_flags, 0, 0) != mr::kCancel;
  }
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
    skip(TSkipReason::kSameFile);
    if (unattended_) return true;
    boxes_.ShowMessageBox(
        FormatText(Text(tid::kFileAlreadyInFolder), {DisplayPath(source)}) + QStringLiteral("!"),
        caption, mb::kOk | mb::kIconError, 0, 0);
    return false;
  }
  // The source is the file the list shows, reached without links on its way.
  TCheckedFile file;
  int error = 0;
  if (const TSkipReason r = TFileChecker(list_).Check(row, &file, &error);
      r != TSkipReason::kNone) {
    skip(r, error);
    return true;
  }
  // A read-only source of a move is asked about before anything is done, so that
  // declining leaves every file as it was.
  if (move && options_.confirm_removal_ro && (file.status.mode & 0200) == 0) {
    if (unattended_) {
      skip(TSkipReason::kReadOnly);
      return true;
    }
    const int r = boxes_.ShowMessageBox(
        FormatText(Text(tid::kFileReadOnly), {DisplayPath(source)}) + QStringLiteral(".") + kCrLf +
            FormatText(Text(tid::kConfirmDeleteFile), {DisplayPath(source)}),
        caption, QuestionFlags(several), mb::kNo, 0);
    if (r == mr::kCancel) {
      skip(TSkipReason::kStopped);
      return false;
    }
    if (r != mr::kYes) {
      skip(TSkipReason::kDeclined);
      return true;
    }
  }

  bool replace = false;
  while (PathExists(target)) {
    // No one to ask: an existing file is never overwritten.
    if (unattended_) {
      skip(TSkipReason::kTargetExists);
      return true;
    }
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
        if (r2 == mr::kCancel) {
          skip(TSkipReason::kStopped);
          return false;
        }
        if (r2 != mr::kYes) {
          skip(TSkipReason::kDeclined);
          return true;
        }
      }
      // The file there is replaced in one step when the new one is complete, never
      // deleted first: a failure leaves it as it was.
      replace = true;
      break;
    }
    if (r == mr::kCancel) {
      skip(TSkipReason::kStopped);
      return false;
    }
    skip(TSkipReason::kDeclined);
    return true;  // No: this file is skipped
  }

  TFolderHandle to;
  // The target folder is the user's choice, links and all.
  error = OpenFolderFollowing(FolderOf(target), &to);
  outcome.target = target;
  TSkipReason reason = TSkipReason::kSystemError;
  if (error == 0) {
    reason = dry_run_ ? TSkipReason::kNone
                      : CopyOrMoveChecked(file, to, NameOf(target), move, replace, &error);
  }
  if (reason != TSkipReason::kNone) {
    skip(reason, error);
    if (unattended_ || reason != TSkipReason::kSystemError) return true;
    return boxes_.ShowMessageBox(
               FormatText(Text(move ? tid::kMoveFailed : tid::kCopyFailed), {DisplayPath(source)}) +
                   QStringLiteral(": ") + ErrorText(error),
               caption, error_flags, 0, 0) != mr::kCancel;
  }
  outcome.reason = TSkipReason::kNone;
  report_.Add(outcome);
  if (!dry_run_ && (move || options_.delete_after_copy)) list_.RemoveFileRow(row);
  return true;
}

TSkipReason TFileOperations::CopyOrMoveChecked(const TCheckedFile& file, const TFolderHandle& to,
                                               const QString& to_name, bool move, bool replace,
                                               int* error) {
  *error = 0;
  if (move) {
    // On one file system a rename moves the file in one step (and, when asked,
    // replaces the target in that same step).
    const int e = RenameEntry(file.folder, file.name, to, to_name, replace);
    if (e == 0) return TSkipReason::kNone;
    if (e == EEXIST) return TSkipReason::kTargetExists;
    if (e != EXDEV) {
      *error = e;
      return TSkipReason::kSystemError;
    }
  }
  // A copy goes to a temporary name beside the target and takes the target's name only
  // when complete.
  const QString temp = FreeTemporaryName(to, to_name);
  if (const int e = CopyEntry(file.folder, file.name, file.status, to, temp); e != 0) {
    *error = e;
    return TSkipReason::kSystemError;
  }
  auto drop_temp = [&] { UnlinkEntry(to, temp); };
  if (!move) {
    if (const int e = RenameEntry(to, temp, to, to_name, replace); e != 0) {
      drop_temp();
      if (e == EEXIST) return TSkipReason::kTargetExists;
      *error = e;
      return TSkipReason::kSystemError;
    }
    return TSkipReason::kNone;
  }
  // A move between file systems: the copy takes the target's place, then the source
  // goes. Where the source cannot go, the target gets back what it held.
  if (replace) {
    if (ExchangeEntries(to, temp, to, to_name) == 0) {
      // temp holds the old target now.
      if (const int e = UnlinkEntry(file.folder, file.name); e != 0) {
        ExchangeEntries(to, temp, to, to_name);
        drop_temp();
        *error = e;
        return TSkipReason::kSystemError;
      }
      drop_temp();
      return TSkipReason::kNone;
    }
    // No exchange on this file system: make sure the source can go before the
    // target is replaced.
    if (::faccessat(file.folder.Fd(), ".", W_OK, AT_EACCESS) != 0) {
      *error = errno;
      drop_temp();
      return TSkipReason::kSystemError;
    }
  }
  if (const int e = RenameEntry(to, temp, to, to_name, replace); e != 0) {
    drop_temp();
    if (e == EEXIST) return TSkipReason::kTargetExists;
    *error = e;
    return TSkipReason::kSystemError;
  }
  if (const int e = UnlinkEntry(file.folder, file.name); e != 0) {
    // The new copy goes again; the source stays where it was.
    if (!replace) UnlinkEntry(to, to_name);
    *error = e;
    return TSkipReason::kSystemError;
  }
  return TSkipReason::kNone;
}

void TFileOperations::CopyOrMoveCurrent(int mode) {
  ResetRun();
  const int row = list_.CurrentRow();
  if (list_.IsFileRow(row)) CopyOrMoveFile(row, mode, false, true);
  ShowOutcome(Text(mode == kCopyCurrent ? tid::kCopyFileCaption : tid::kMoveFileCaption), false);
  list_.UpdateStatus();
}

void TFileOperations::CopyOrMoveSelected(int mode) {
  ResetRun();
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
  ShowOutcome(Text(mode == kCopyChecked ? tid::kCopyCheckedCaption : tid::kMoveCheckedCaption),
              false);
}

void TFileOperations::RenameCurrent() {
  ResetRun();
  if (!CheckCurrentFileExists()) return;
  const int row = list_.CurrentRow();
  QString folder = list_.Cell(kColFolder, row);
  const QString name = list_.Cell(kColName, row);
  const std::optional<QString> answer = boxes_.AskRename(name.trimmed());
  if (!answer) return;
  const QString new_name = answer->trimmed();
  if (new_name.isEmpty() || !IsValidFileName(new_name)) return;
  TFileOutcome outcome;
  outcome.path = folder + name;
  outcome.action = TActKind::kRename;
  outcome.target = folder + new_name;
  TCheckedFile file;
  int error = 0;
  outcome.reason = TFileChecker(list_).Check(row, &file, &error);
  if (outcome.reason == TSkipReason::kNone) {
    // Never over an existing name: that file would be lost.
    error = RenameEntry(file.folder, file.name, file.folder, new_name, false);
    if (error == EEXIST) {
      outcome.reason = TSkipReason::kTargetExists;
    } else if (error != 0) {
      outcome.reason = TSkipReason::kSystemError;
    }
  }
  outcome.error = error;
  const bool done = outcome.Done();
  report_.Add(outcome);
  if (!done) {
    ShowOutcome(Text(tid::kRenameButton), false);
    return;
  }
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  list_.SetListCell(kColFolder, row, folder);
  list_.SetListCell(kColName, row, new_name);
  list_.SetListCell(kColType, row, type_name ? type_name(folder + new_name) : QString());
  list_.UpdateStatus();
}

TSkipReason TFileOperations::LinkChecked(const TCheckedFile& file, const TCheckedFile& kept,
                                         int flags, int64_t* freed, int* error) {
  *freed = 0;
  *error = 0;
  const bool trash = options_.removal_mode == 0 && (flags & rf::kTrash) && !is_remote(file.path);
  if (const TSkipReason asked = AskBeforeRemoval(file, flags, trash); asked != TSkipReason::kNone)
    return asked;
  // The link is made beside the file first: a folder that cannot take it stops the
  // replacement before anything is removed, and the folder never becomes empty.
  const QString temp = FreeTemporaryName(file.folder, file.name);
  if (const int e = MakeSymbolicLink(kept.path, file.folder, temp); e != 0) {
    *error = e;
    return TSkipReason::kSystemError;
  }
  if (trash) {
    if (const int e = MoveToTrashAt(file.folder, file.name); e != 0) {
      UnlinkEntry(file.folder, temp);
      *error = e;
      return TSkipReason::kSystemError;
    }
    if (const int e = RenameEntry(file.folder, temp, file.folder, file.name, false); e != 0) {
      // The file is in the trash and its name free or taken by a newcomer: the link
      // keeps its temporary name rather than replace anything.
      *error = e;
      return TSkipReason::kSystemError;
    }
  } else if (const int e = RenameEntry(file.folder, temp, file.folder, file.name, true); e != 0) {
    // One step: the link takes the file's name, and the file is gone.
    UnlinkEntry(file.folder, temp);
    *error = e;
    return TSkipReason::kSystemError;
  }
  const int64_t size = FreedBy(file.status);
  ++removed_files_;
  removed_bytes_ += size;
  *freed = size;
  return TSkipReason::kNone;
}

bool TFileOperations::ReplaceWithShortcut(int row, const QString& target) {
  // The kept copy is the row whose file is target (the current row of the command);
  // a file outside the group is no verified copy.
  int kept_row = -1;
  TGroupBounds group;
  if (list_.GroupOfRow(row, &group)) {
    for (int r = group.FirstFile(); r <= group.LastFile(); ++r) {
      if (r != row && list_.FullPath(r) == target) kept_row = r;
    }
  }
  return LinkRow(row, kept_row);
}

bool TFileOperations::LinkRow(int row, int kept_row) {
  TFileOutcome outcome;
  outcome.path = list_.FullPath(row);
  outcome.action = TActKind::kLink;
  outcome.target = kept_row >= 0 ? list_.FullPath(kept_row) : QString();
  TCheckedFile file;
  TCheckedFile kept;
  int error = 0;
  if (kept_row < 0) {
    outcome.reason = TSkipReason::kLastCopy;
  } else {
    outcome.reason = CheckForRemoval(row, kept_row, &file, &kept, &error);
  }
  if (outcome.reason == TSkipReason::kSameFile && !unattended_) {
    boxes_.ShowMessageBox(FormatText(Text(tid::kSameFileThroughLink), {DisplayPath(outcome.path)}),
                          Text(tid::kReplaceWithLinksCaption), mb::kOk | mb::kIconWarning, 0, 0);
  }
  if (outcome.reason == TSkipReason::kNone && !dry_run_) {
    outcome.reason =
        LinkChecked(file, kept, (options_.removal_mode == 0 ? rf::kTrash : 0) + rf::kSeveral,
                    &outcome.freed, &error);
  } else if (outcome.reason == TSkipReason::kNone) {
    outcome.freed = FreedBy(file.status);
  }
  outcome.error = error;
  const bool done = outcome.Done();
  report_.Add(outcome);
  if (done && !dry_run_) list_.RemoveFileRow(row);
  return done;
}

void TFileOperations::ReplaceSelectedWithShortcuts() {
  ResetRun();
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
    if (report_.Outcomes().back().reason == TSkipReason::kStopped) return TRowStep::kStop;
    // The group went as a whole: the rows from its header on belong to others.
    return list_.RowCount() < before - 1 ? TRowStep::kStop : TRowStep::kNext;
  });
  list_.EndListOperation(true);
  list_.UpdateStatus();
  const QString summary =
      (replaced == 0 ? Text(tid::kNothingReplaced)
                     : FormatText(Text(tid::kFilesReplaced), {QString::number(replaced)})) +
      kCrLf + report_.SummaryLine();
  boxes_.ShowReport(Text(tid::kReplaceWithLinksCaption), summary, report_.DetailText(),
                    report_.DoneCount() < static_cast<int>(report_.Outcomes().size()));
}

TActReport TFileOperations::ActOnChecked(const TActRequest& request) {
  ResetRun();
  unattended_ = true;
  dry_run_ = request.dry_run;
  allow_different_ = request.force_different;
  const bool trash = request.kind == TActKind::kTrash;
  if (request.kind == TActKind::kTrash || request.kind == TActKind::kDelete) {
    options_.removal_mode = trash ? 0 : 1;
  }
  const int flags = (trash ? rf::kTrash : 0) + rf::kSeveral;
  const bool copy_or_move = request.kind == TActKind::kMove || request.kind == TActKind::kCopy;
  if (copy_or_move) {
    QString folder = request.to_folder;
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    (request.kind == TActKind::kMove ? move_folder : copy_folder) = folder;
  }
  // The kept copy of "link" is the first unchecked file of the group that passes
  // every check, found before any file of the group is touched.
  TRowWalk walk;
  walk.backward = true;
  ForEachRow(list_, walk, [&](int& row) {
    if (!list_.IsChecked(row)) return TRowStep::kNext;
    const int rows = list_.RowCount();
    TGroupBounds group;
    const bool in_group = list_.GroupOfRow(row, &group);
    switch (request.kind) {
      case TActKind::kTrash:
      case TActKind::kDelete:
        if (RemoveRow(row, flags)) row = RemoveRowForWalk(row);
        return TRowStep::kNext;
      case TActKind::kMove:
      case TActKind::kCopy:
        CopyOrMoveFile(row, request.kind == TActKind::kMove ? kMoveChecked : kCopyChecked, true,
                       false);
        break;
      case TActKind::kLink: {
        // The kept copy is the first unchecked file of the group that passes every
        // check; with none, the first unchecked one, whose fault then tells why.
        const TFileChecker checker(list_);
        TCheckedFile file;
        int error = 0;
        int kept_row = -1;
        if (checker.Check(row, &file, &error) == TSkipReason::kNone) {
          const std::vector<TCheckedFile> kept = checker.KeptCopies(row, file);
          if (!kept.empty()) kept_row = kept.front().row;
        }
        for (int r = group.FirstFile(); kept_row < 0 && in_group && r <= group.LastFile(); ++r) {
          if (!list_.IsChecked(r)) kept_row = r;
        }
        LinkRow(row, kept_row);
        break;
      }
      case TActKind::kRename:
        return TRowStep::kNext;
    }
    if (in_group && list_.RowCount() < rows - 1) row = group.header;
    return TRowStep::kNext;
  });
  unattended_ = false;
  return report_;
}

}  // namespace twinbane
