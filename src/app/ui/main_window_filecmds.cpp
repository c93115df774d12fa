#include <QAction>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QUrl>

#include "app/ui/accessible_names.h"
#include "app/ui/language_mapping.h"
#include "app/ui/list_grid.h"
#include "app/ui/main_window.h"
#include "app/ui/open_with_dialog.h"
#include "app/ui/page_list.h"
#include "app/ui/page_removal.h"
#include "app/ui/properties_window.h"
#include "i18n/string_table.h"
#include "list/file_operations.h"
#include "list/list_cells.h"
#include "platform/file_names.h"
#include "platform/file_ops.h"

namespace twinbane {

namespace {

// A file manager that has not answered by then is taken for absent; the folder or
// the own window is shown instead.
constexpr int kFileManagerPatienceMs = 5000;

// Asks the desktop's file manager (org.freedesktop.FileManager1) to show one item;
// true when it said it did.
bool CallFileManager(const char* method, const QString& path) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return false;
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.FileManager1"),
      QStringLiteral("/org/freedesktop/FileManager1"),
      QStringLiteral("org.freedesktop.FileManager1"), QString::fromLatin1(method));
  call << QStringList{FileUri(path)} << QString();
  return bus.call(call, QDBus::Block, kFileManagerPatienceMs).type() == QDBusMessage::ReplyMessage;
}

}  // namespace

void TfrmTwinbaneMain::BindFileCommands() {
  file_operations_ = std::make_shared<TFileOperations>(list_, *boxes_);
  SetRemovalCounts(file_operations_.get());

  BindListCommand("mniRun", [this] { RunCurrentFile(); });
  BindListCommand("mniOpenWith", [this] { OpenCurrentFileWith(); });
  BindListCommand("mniReveal", [this] { RevealCurrentFile(); });
  BindListCommand("mniProperties", [this] { ShowCurrentFileProperties(); });
  BindListCommand("mniDelete", [this] {
    // Shift held while the item is chosen removes the file for good.
    const bool shift = QApplication::keyboardModifiers() & Qt::ShiftModifier;
    BeginFileCommand().DeleteCurrent(shift);
    EndFileCommand();
  });
  BindListCommand("mniPermDelete", [this] {
    BeginFileCommand().PermDeleteCurrent();
    EndFileCommand();
  });
  BindListCommand("mniDeleteSelected", [this] {
    BeginFileCommand().DeleteSelected();
    EndFileCommand();
  });
  const struct {
    const char* name;
    bool checked;
    int mode;
  } copy_commands[] = {
      {"mniCopyToFolder", false, kCopyCurrent},
      {"mniMoveToFolder", false, kMoveCurrent},
      {"mniCopySelectedToFolder", true, kCopyChecked},
      {"mniMoveSelectedToFolder", true, kMoveChecked},
  };
  for (const auto& command : copy_commands) {
    BindListCommand(command.name, [this, checked = command.checked, mode = command.mode] {
      TFileOperations& operations = BeginFileCommand();
      if (checked) {
        operations.CopyOrMoveSelected(mode);
      } else {
        operations.CopyOrMoveCurrent(mode);
      }
      EndFileCommand();
    });
  }
  BindListCommand("mniRename", [this] {
    BeginFileCommand().RenameCurrent();
    EndFileCommand();
  });
  BindListCommand("mniReplaceWShortcuts", [this] {
    BeginFileCommand().ReplaceSelectedWithShortcuts();
    EndFileCommand();
  });

  // A double click on a row opens its file, as Return does (the item's own key); a
  // double click on a check box only works the check box.
  TListGrid* grid = page_list_->ListGrid();
  connect(grid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
    if (!index.isValid() || index.column() == kColCheck) return;
    auto* run = FindControl<QAction>(this, "mniRun");
    if (run != nullptr && run->isEnabled()) run->trigger();
  });
}

TFileOperations& TfrmTwinbaneMain::BeginFileCommand() {
  TFileOperations& operations = *file_operations_;
  operations.Options() = page_removal_->Options();
  operations.copy_folder = copy_to_folder_dir_;
  operations.move_folder = move_to_folder_dir_;
  return operations;
}

void TfrmTwinbaneMain::EndFileCommand() {
  copy_to_folder_dir_ = file_operations_->copy_folder;
  move_to_folder_dir_ = file_operations_->move_folder;
  list_.UpdateStatus();
}

void TfrmTwinbaneMain::RunCurrentFile() {
  if (!BeginFileCommand().CheckCurrentFileExists()) {
    EndFileCommand();
    return;
  }
  const QString path = list_.FullPath(list_.CurrentRow());
  if (!QDesktopServices::openUrl(FileUrl(path))) OpenCurrentFileWith();
  EndFileCommand();
}

void TfrmTwinbaneMain::OpenCurrentFileWith() {
  if (BeginFileCommand().CheckCurrentFileExists()) {
    TfrmOpenWith& dialog = OpenWithDialog();
    dialog.SetFile(list_.FullPath(list_.CurrentRow()));
    dialog.exec();
  }
  EndFileCommand();
}

void TfrmTwinbaneMain::RevealCurrentFile() {
  const int row = list_.CurrentRow();
  if (list_.IsFileRow(row)) {
    // The file need not exist still: its folder is worth showing all the same.
    const QString path = list_.FullPath(row);
    if (!CallFileManager("ShowItems", path)) QDesktopServices::openUrl(FileUrl(FolderOf(path)));
  }
  EndFileCommand();
}

void TfrmTwinbaneMain::ShowCurrentFileProperties() {
  if (BeginFileCommand().CheckCurrentFileExists()) {
    const QString path = list_.FullPath(list_.CurrentRow());
    if (!CallFileManager("ShowItemProperties", path)) {
      TfrmProperties& window = PropertiesWindow();
      window.ShowFile(path);
      window.show();
      window.raise();
      window.activateWindow();
    }
  }
  EndFileCommand();
}

namespace {

// A window made after a language was put on the windows takes its texts now.
void TakeCurrentLanguage(QWidget* window) {
  const TStringTable& table = Strings();
  if (table.LanguageCount == 0) return;
  ApplyLanguageTexts({window}, [&table](int id) { return table.Text(id); });
  RefreshAccessibleNames(window);
}

}  // namespace

TfrmOpenWith& TfrmTwinbaneMain::OpenWithDialog() {
  if (frm_open_with_ == nullptr) {
    frm_open_with_ = new TfrmOpenWith(this);
    TakeCurrentLanguage(frm_open_with_);
  }
  // The title follows the menu item, which carries the current language's caption.
  if (auto* item = FindControl<QAction>(this, "mniOpenWith")) {
    QString title = item->text().remove(QLatin1Char('&'));
    while (title.endsWith(QLatin1Char('.'))) title.chop(1);
    if (!title.trimmed().isEmpty()) frm_open_with_->setWindowTitle(title.trimmed());
  }
  return *frm_open_with_;
}

TfrmProperties& TfrmTwinbaneMain::PropertiesWindow() {
  if (frm_properties_ == nullptr) {
    frm_properties_ = new TfrmProperties(this);
    frm_properties_->setWindowFlag(Qt::Window);
    TakeCurrentLanguage(frm_properties_);
  }
  if (auto* item = FindControl<QAction>(this, "mniProperties")) {
    const QString title = item->text().remove(QLatin1Char('&')).trimmed();
    if (!title.isEmpty()) frm_properties_->setWindowTitle(title);
  }
  return *frm_properties_;
}

}  // namespace twinbane
