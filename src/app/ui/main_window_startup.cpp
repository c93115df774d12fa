#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSessionManager>
#include <QShowEvent>
#include <cstdio>

#include "app/ui/main_window.h"
#include "app/ui/page_statistics.h"
#include "app/ui/splash_window.h"
#include "i18n/string_table.h"
#include "i18n/text_ids.h"
#include "list/file_operations.h"
#include "platform/dirs.h"
#include "platform/file_names.h"
#include "platform/file_ops.h"
#include "platform/registry_store.h"
#include "platform/single_instance.h"
#include "settings/associations.h"
#include "settings/settings_file.h"
#include "settings/settings_store.h"
#include "settings/update_check.h"

namespace twinbane {

namespace {

constexpr int kCheckMessageMs = 500;
// How often an end requested from outside is tried again while a list operation
// is being broken off.
constexpr int kEndRetryMs = 50;

// OpenPassedFile hands list files back to the window.
class TWindowListOpener : public TListFileOpener {
 public:
  explicit TWindowListOpener(TfrmTwinbaneMain& window) : window_(window) {}
  void OpenListFile(const QString& file_name) override { window_.OpenListFile(file_name); }

 private:
  TfrmTwinbaneMain& window_;
};

// The row and top row the list had when the settings were last saved; restored once
// the autosaved list is read.
int StoredListRow(const TRegistryStore& store, const char* name) {
  try {
    return TKeyReader(store, settings_keys::kRoot + QStringLiteral("\\List"))
        .ReadInteger(QString::fromLatin1(name), 1);
  } catch (const TSettingsError&) {
    return 1;
  }
}

}  // namespace

TfrmSplashScreen* TfrmTwinbaneMain::SplashScreen() const { return splash_.data(); }

TLogLines& TfrmTwinbaneMain::LogLines() { return page_statistics_->LogLines(); }

TActivityLog& TfrmTwinbaneMain::ActivityLog() { return page_statistics_->ActivityLog(); }

QString TfrmTwinbaneMain::VersionText() { return twinbane::VersionText(false, true); }

void TfrmTwinbaneMain::FormCreate(bool listen) {
  if (started_) return;
  started_ = true;
  listen_ = listen;

  splash_ = new TfrmSplashScreen(this);
  splash_->SetVersionText(VersionText());
  splash_->SetCommentText(QString());
  splash_->ShowCentred();

  // The picture over the whole window while it loads and while it shuts down.
  pnlSplash = new QLabel(this);
  pnlSplash->setObjectName(QStringLiteral("pnlSplash"));
  pnlSplash->setScaledContents(true);
  pnlSplash->setPixmap(
      SplashPicture(QSize(TfrmSplashScreen::kPictureWidth, TfrmSplashScreen::kPictureHeight) * 2,
                    devicePixelRatioF()));
  pnlSplash->setAccessibleName(QStringLiteral("Twinbane"));
  ShowSplashPanel(true);

  ActivityLog().LoadLogFile();

  tmrCheckMessage.setObjectName(QStringLiteral("tmrCheckMessage"));
  tmrCheckMessage.setInterval(kCheckMessageMs);
  connect(&tmrCheckMessage, &QTimer::timeout, this, &TfrmTwinbaneMain::tmrCheckMessageTimer,
          Qt::UniqueConnection);

  // The desktop's log-out ends the program as a close does; so does quitting the
  // application from anywhere else.
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    connect(app, &QGuiApplication::commitDataRequest, this,
            [this](QSessionManager&) { EndSession(); });
    connect(app, &QCoreApplication::aboutToQuit, this, [this] {
      if (!shutdown_done_) Shutdown(true);
    });
  }
}

void TfrmTwinbaneMain::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (started_ && !first_activation_queued_) {
    first_activation_queued_ = true;
    // After the window has appeared, so that it shows while the load runs.
    QTimer::singleShot(0, this, &TfrmTwinbaneMain::FormActivate);
  }
}

void TfrmTwinbaneMain::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  if (pnlSplash != nullptr) pnlSplash->setGeometry(rect());
}

void TfrmTwinbaneMain::ShowSplashPanel(bool on) {
  if (pnlSplash == nullptr) return;
  pnlSplash->setGeometry(rect());
  pnlSplash->setVisible(on);
  if (on) pnlSplash->raise();
  repaint();
}

void TfrmTwinbaneMain::SplashProgress(int percent) {
  if (splash_ != nullptr) splash_->SplashProgress(percent);
}

void TfrmTwinbaneMain::ShowResult(const TResult& result, bool unattended) {
  if (!unattended) {
    ShowFailures(Boxes(), result);
    return;
  }
  for (const TFailure& failure : result.Failures()) {
    std::fprintf(stderr, "twinbane: %s\n", PathToBytes(FailureText(failure)).constData());
  }
}

void TfrmTwinbaneMain::FormActivate() {
  // An end that came before the load (a signal right at the start) leaves nothing to load.
  if (!started_ || activation_started_ || shutdown_done_) return;
  activation_started_ = true;
  repaint();
  RememberHtmlPreviewDefaultBounds();
  SplashProgress(14);
  LoadPlugins();
  SplashProgress(15);

  ShowResult(LoadAllSettings(store_, *this, QString(), false), false);
  if (store_.TakeDamageNotice()) {
    Boxes().ShowInformation(
        FormatText(Text(tid::kSettingsFileDamaged), {DisplayPath(store_.DamagedCopy())}));
  }
  SplashProgress(90);
  LoadExitFlag(store_, *this);
  SplashProgress(91);
  if (GetBool(TSetting::RestoreAssociations)) {
    RestoreAssociations(GetBool(TSetting::AssociateLists), GetBool(TSetting::AssociateSettings));
  }
  SplashProgress(92);
  RememberViewerDefaultBounds();
  StartViewer();
  SplashProgress(93);
  list_.ApplyCaptions();
  SplashProgress(94);
  ActivityLog().LogStart(VersionText());
  SplashProgress(95);
  for (QScrollArea* area : findChildren<QScrollArea*>()) area->verticalScrollBar()->setValue(0);
  SplashProgress(96);
  SplashProgress(99);
  RefreshDependentControls();
  ShowSplashPanel(false);
  SplashProgress(100);
  if (splash_ != nullptr) splash_->StartAutohide();

  if (arguments_.isEmpty()) {
    list_file_.SetAutosave(GetBool(TSetting::Autosave));
    const TResult loaded = list_file_.LoadAutosave(StoredListRow(store_, "SelectedRow"),
                                                   StoredListRow(store_, "TopRow"));
    ShowResult(loaded, false);
  } else {
    OpenPassedParameter(arguments_.first());
  }

  // Later starts hand their arguments over from now on. One that started while this
  // load ran waits for the listener (a few seconds) and is not lost.
  pending_parameter_.clear();
  tmrCheckMessage.start();
  if (listen_ && instance_server_ == nullptr) {
    instance_server_ = new TInstanceServer(this);
    connect(instance_server_, &TInstanceServer::ParameterReceived, this,
            &TfrmTwinbaneMain::ParameterReceived);
    instance_server_->Listen();
  }

  if (splash_ != nullptr) splash_->close();
  splash_ = nullptr;
  first_activation_done_ = true;

  if (auto* scan = FindControl<QWidget>(this, "btnScan")) {
    if (scan->isVisible() && scan->isEnabled()) scan->setFocus();
  }
  StartHelpServices();
}

void TfrmTwinbaneMain::ParameterReceived(const QString& parameter) {
  pending_parameter_ = parameter;
}

void TfrmTwinbaneMain::tmrCheckMessageTimer() {
  if (Busy() || ScanRunning()) return;
  const QString parameter = pending_parameter_.trimmed();
  // Taken before it is opened: a load runs the message pump, and a parameter that
  // arrives meanwhile must wait for the next tick instead of being wiped.
  pending_parameter_.clear();
  if (!parameter.isEmpty() && parameter != QLatin1String("#")) OpenPassedParameter(parameter);
}

void TfrmTwinbaneMain::OpenPassedParameter(const QString& file_name) {
  TWindowListOpener opener(*this);
  ShowResult(OpenPassedFile(file_name, store_, *this, opener), false);
}

void TfrmTwinbaneMain::OpenListFile(const QString& file_name) {
  // A list that was read goes to the top of the recent files through the list's host.
  ShowResult(list_file_.LoadListFile(file_name, false, true), false);
}

bool TfrmTwinbaneMain::FormCloseQuery() {
  if (!started_) return true;
  if (shutdown_done_) return true;
  // The load sequence has to finish first: its settings are what the shutdown saves.
  if (activation_started_ && !first_activation_done_) return false;
  if (Busy()) return false;
  if (ScanRunning()) {
    // Stopped as the Exit button stops it; the result's hand-over closes the window.
    exit_after_scan_ = true;
    if (auto* exit = FindControl<QAbstractButton>(this, "btnExit")) exit->click();
    return false;
  }
  Shutdown(unattended_end_);
  return true;
}

void TfrmTwinbaneMain::closeEvent(QCloseEvent* event) {
  if (FormCloseQuery()) {
    if (splash_ != nullptr) splash_->close();
    event->accept();
  } else {
    event->ignore();
  }
}

void TfrmTwinbaneMain::EndSession() {
  unattended_end_ = true;
  if (shutdown_done_ || !started_) {
    close();
    Q_EMIT SessionEnded();
    return;
  }
  if (close()) {
    Q_EMIT SessionEnded();
    return;
  }
  // A running scan has been stopped by the close; its hand-over closes the window.
  // A list operation is broken off, and the load sequence finishes: then again.
  if (Busy()) list_.Abort();
  // An open box would keep the load or the operation waiting for an answer that no
  // one gives any more: it is answered as its close button answers it.
  if (QWidget* box = QApplication::activeModalWidget()) box->close();
  if (Busy() || (activation_started_ && !first_activation_done_)) {
    QTimer::singleShot(kEndRetryMs, this, &TfrmTwinbaneMain::EndSession);
  }
}

void TfrmTwinbaneMain::Shutdown(bool unattended) {
  if (!started_ || shutdown_done_) return;
  shutdown_done_ = true;
  tmrCheckMessage.stop();
  // Nothing was loaded yet: saving now would write the program defaults over the
  // user's settings.
  if (!first_activation_done_) return;

  ShowSplashPanel(true);
  for (const char* name : {"tmrRefreshControls", "tmrCheckButtons"}) {
    if (auto* timer = FindControl<QTimer>(this, name)) timer->stop();
  }

  const bool save_on_exit = GetBool(TSetting::SaveOnExit);
  SaveExitFlag(store_, *this);
  if (save_on_exit) ShowResult(SaveAllSettings(store_, *this, QString(), false), unattended);

  ActivityLog().LogExit(removal_counts_ != nullptr ? removal_counts_->RemovedFiles() : 0,
                        removal_counts_ != nullptr ? removal_counts_->RemovedBytes() : 0);
  ShowResult(ActivityLog().SaveLogFile(page_statistics_->AppendKb()), unattended);

  const QString preview = UserDir() + QStringLiteral("/Preview.html");
  if (ExistsFollowingLinks(preview)) DeleteFilePermanently(preview);

  ShowSplashPanel(false);
  if (save_on_exit) {
    list_file_.SetAutosave(GetBool(TSetting::Autosave));
    ShowResult(list_file_.SaveAutosave(), unattended);
  }
  ShowSplashPanel(true);
}

}  // namespace twinbane
