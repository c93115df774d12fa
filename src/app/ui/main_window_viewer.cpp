// The file viewer's place in the main window: it follows the list's current row and
// the grid's focus, the viewer toggle and the one-second viewer timer.

#include <QAbstractButton>
#include <QAction>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QTableView>
#include <QTimer>

#include <sys/stat.h>

#include "app/ui/main_window.h"
#include "app/ui/own_controls.h"
#include "app/ui/page_list.h"
#include "app/ui/viewer_window.h"
#include "platform/file_names.h"

namespace twinbane {

namespace {

// What the viewer asks of the main window, answered from its controls.
class TMainViewerHost : public TViewerHost {
 public:
  explicit TMainViewerHost(TfrmTwinbaneMain& window)
      : window_(window),
        plain_text_exts_(FindControl<QLineEdit>(&window, "edtPlainTextExts")),
        max_size_checked_(FindControl<QAbstractButton>(&window, "chbViewerMaxSize")),
        max_size_(FindControl<TNumberEdit>(&window, "edtViewerMaxSize")),
        enable_viewer_(FindControl<TZuCheckBox>(&window, "chbEnableViewer")) {}

  QString PlainTextExts() const override {
    return plain_text_exts_ != nullptr ? plain_text_exts_->text() : QString();
  }
  std::optional<int64_t> MaxSize() const override {
    if (max_size_checked_ == nullptr || !max_size_checked_->isChecked()) return std::nullopt;
    return max_size_ != nullptr ? max_size_->Bytes() : int64_t{1048576};
  }
  bool CurrentRowHoldsFile() const override { return window_.CurrentRowHoldsFile(); }
  void ReturnFocus() override {
    if (window_.isVisible() && window_.isEnabled()) window_.activateWindow();
    QTableView* grid = window_.ListPage()->Grid();
    if (grid->isVisible() && grid->isEnabled()) grid->setFocus(Qt::OtherFocusReason);
  }
  void DisablePreview() override {
    if (enable_viewer_ != nullptr) enable_viewer_->SetChecked(false);
  }
  TViewerPluginHost* Plugins() override { return window_.ViewerPluginsInUse(); }
  QWidget* DockPanel() override { return window_.ListPage()->ViewerDock(); }
  void DockedChanged() override { window_.ShowCurrentFile(); }

 private:
  TfrmTwinbaneMain& window_;
  QLineEdit* plain_text_exts_;
  QAbstractButton* max_size_checked_;
  TNumberEdit* max_size_;
  TZuCheckBox* enable_viewer_;
};

// The grid's side of the viewer: taking the focus on a file row shows the viewer, and
// Escape switches a docked viewer off as the viewer's own button does.
class TGridViewerEvents : public QObject {
 public:
  TGridViewerEvents(TfrmTwinbaneMain& window, QObject* parent) : QObject(parent), window_(window) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FocusIn) {
      // The window coming back to the front, or a closed pop-up menu, leaves the
      // focus where it was.
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
          window_.CurrentRowHoldsFile()) {
        window_.FollowList(true);
      }
    } else if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      TfrmViewer& viewer = window_.Viewer();
      if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier &&
          !window_.ScanRunning() && !window_.Busy() && viewer.Docked() && viewer.Showing()) {
        if (auto* off = FindControl<QAbstractButton>(&viewer, "btnDisablePreview")) off->click();
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  TfrmTwinbaneMain& window_;
};

}  // namespace

void TfrmTwinbaneMain::BindViewer() {
  viewer_host_ = std::make_shared<TMainViewerHost>(*this);
  frm_viewer_ = new TfrmViewer(this, viewer_host_.get());

  QTableView* grid = page_list_->Grid();
  connect(page_list_->ListGrid(), &TListGrid::CurrentRowChanged, this,
          [this](int, bool file_row) { FollowList(file_row); });
  grid->installEventFilter(new TGridViewerEvents(*this, grid));

  tmr_viewer_ = new QTimer(this);
  tmr_viewer_->setObjectName(QStringLiteral("tmrViewer"));
  tmr_viewer_->setInterval(1000);
  connect(tmr_viewer_, &QTimer::timeout, this, &TfrmTwinbaneMain::tmrViewerTimer);
  tmr_viewer_->start();

  if (auto* toggle = FindControl<QAction>(this, "mniViewer")) {
    toggle->setEnabled(true);
    connect(toggle, &QAction::triggered, this, &TfrmTwinbaneMain::mniViewerClick);
  }
}

void TfrmTwinbaneMain::StartViewer() { frm_viewer_->RaiseMinimumHeight(); }

bool TfrmTwinbaneMain::CurrentRowHoldsFile() const { return list_.IsFileRow(list_.CurrentRow()); }

bool TfrmTwinbaneMain::ShowCurrentFile() {
  auto* enable_viewer = FindControl<QAbstractButton>(this, "chbEnableViewer");
  if (enable_viewer == nullptr || !enable_viewer->isChecked()) return false;
  if (!CurrentRowHoldsFile()) return false;
  return frm_viewer_->ShowFile(list_.FullPath(list_.CurrentRow()));
}

void TfrmTwinbaneMain::FollowList(bool show) {
  // Showing the viewer can hand the focus back to the grid, which asks for it again.
  if (following_list_ || frm_viewer_ == nullptr) return;
  const QScopedValueRollback<bool> following(following_list_, true);
  if (!show || !ShowCurrentFile()) {
    frm_viewer_->CloseViewer();
    return;
  }
  if (PageIndex() == kPageList) {
    frm_viewer_->ShowViewer();
    if (isVisible() && !isActiveWindow()) activateWindow();
  }
}

void TfrmTwinbaneMain::mniViewerClick() {
  auto* enable_viewer = FindControl<TZuCheckBox>(this, "chbEnableViewer");
  if (enable_viewer == nullptr) return;
  enable_viewer->SetChecked(!enable_viewer->isChecked());
  if (auto* toggle = FindControl<QAction>(this, "mniViewer")) {
    toggle->setChecked(enable_viewer->isChecked());
  }
  FollowList(true);
}

QString TfrmTwinbaneMain::ViewerAttemptKey() const {
  // The current file as it is on disk, and every option that decides whether the viewer
  // takes it.
  const QString path = list_.FullPath(list_.CurrentRow());
  struct stat st {};
  ::stat(NativePath(path).constData(), &st);
  QStringList key{
      path, QString::number(st.st_size),
      QString::number(st.st_mtim.tv_sec) + QLatin1Char('.') + QString::number(st.st_mtim.tv_nsec),
      viewer_host_->PlainTextExts()};
  const std::optional<int64_t> limit = viewer_host_->MaxSize();
  key << (limit ? QString::number(*limit) : QStringLiteral("-"));
  for (const char* option : {"chbEnableViewer", "chbUseViewerPlugins"}) {
    auto* box = FindControl<QAbstractButton>(const_cast<TfrmTwinbaneMain*>(this), option);
    key << QString::number(box != nullptr && box->isChecked());
  }
  return key.join(QLatin1Char('\n'));
}

void TfrmTwinbaneMain::tmrViewerTimer() {
  const bool list_can_focus = page_list_->isVisible() && page_list_->isEnabled();
  if (CurrentRowHoldsFile() && page_list_->Grid()->isVisible() && list_can_focus &&
      !frm_viewer_->Showing()) {
    // A file the viewer could not show is not read again every second while nothing
    // about it changed; another row, the list's focus or the toggle try it at once.
    const QString key = ViewerAttemptKey();
    if (key != viewer_refused_) {
      FollowList(true);
      viewer_refused_ = frm_viewer_->Showing() ? QString() : key;
    }
  }
  if (!list_can_focus) FollowList(false);
}

}  // namespace twinbane
