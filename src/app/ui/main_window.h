#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <memory>

#include "app/ui/splash_window.h"
#include "list/dup_list.h"
#include "list/dup_list_model.h"
#include "list/list_file.h"
#include "settings/activity_log.h"
#include "settings/recent_files.h"
#include "settings/settings_target.h"
#include "text/message_box.h"

class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolBar;

namespace twinbane {

class TRegistryStore;
class TFileOperations;
class TInstanceServer;
class TPageScanDrives;
class TPageFilesFolders;
class TPageExclusions;
class TPageSearchSettings;
class TPageOtherSettings;
class TPageRemoval;
class TPageStatistics;
class TPageList;

// Finds the control with the given object name below root; nullptr when there is none.
template <typename T>
T* FindControl(QObject* root, const char* name) {
  return root->findChild<T*>(QString::fromLatin1(name));
}

// The page indices of the navigator, the page stack and the Window menu.
enum TPageIndex : int {
  kPageScanDrives = 0,
  kPageFilesFolders = 1,
  kPageExclusions = 2,
  kPageSearchSettings = 3,
  kPageOtherSettings = 4,
  kPageRemoval = 5,
  kPageStatistics = 6,
  kPageList = 7,
  kPageCount = 8
};

// The main window: the navigator, the eight pages, the menus, the status bar, and the
// working copies of every setting (it is the settings store's target).
class TfrmTwinbaneMain : public QMainWindow, public TSettingsTarget {
  Q_OBJECT
 public:
  // store: the settings store the window loads from and saves to; arguments: the
  // command-line arguments after the program name.
  explicit TfrmTwinbaneMain(TRegistryStore& store, const QStringList& arguments = {},
                            QWidget* parent = nullptr);
  ~TfrmTwinbaneMain() override;

  TMessageBoxHost& Boxes() { return *boxes_; }
  TRegistryStore& Store() { return store_; }
  TDupList& List() { return list_; }
  TDupListModel& ListModel() { return *list_model_; }

  // ---- frame, navigation, menus, status bar (main_window.cpp) -------------------------
  void ShowPage(int index);
  int PageIndex() const;
  // A long list operation runs (the window cannot be closed then).
  bool Busy() const { return busy_; }
  // A scan runs (the scan from the window comes with the list's grid).
  bool ScanRunning() const { return false; }

  // ---- settings target (main_window_settings.cpp) -------------------------------------
  bool GetBool(TSetting id) override;
  void SetBool(TSetting id, bool value) override;
  int32_t GetInt(TSetting id) override;
  void SetInt(TSetting id, int32_t value) override;
  QString GetText(TSetting id) override;
  void SetText(TSetting id, const QString& value) override;
  double GetFloat(TSetting id) override;
  void SetFloat(TSetting id, double value) override;
  void SetBytes(TSetting id, int64_t value) override;
  std::vector<TCheckItem> GetCheckList(TCheckList list) override;
  void ClearCheckList(TCheckList list) override;
  void AddCheckItem(TCheckList list, const QString& text, bool checked) override;
  QStringList GetLines(TLineList list) override;
  void ClearLines(TLineList list) override;
  void AppendLine(TLineList list, const QString& line) override;
  TBounds GetBounds(TWindowKind window) override;
  void SetBounds(TWindowKind window, const TBounds& bounds) override;
  TBounds DefaultBounds(TWindowKind window) override;
  int MinimumWidth(TWindowKind window) override;
  int MinimumHeight(TWindowKind window) override;
  int ScreenWidth() override;
  int ScreenHeight() override;
  int32_t DefaultTextColor() override;
  void ShowColors() override;
  void ClearDrives() override;
  bool DriveKnown(const QString& drive) override;
  void RebuildDriveList() override;
  void LoadLanguages(const QString& current_language_name) override;
  void RefreshLanguageLists() override;
  void SavePluginSettings(const QString& key_path) override;
  void LoadPluginSettings(const QString& key_path) override;
  void LoadPluginDefaultSettings() override;
  TRecentFiles& RecentFiles() override { return recent_files_; }
  void SplashProgress(int percent) override;
  void RefreshDependentControls() override;
  void ResetCheckListSelections() override;

  // ---- start-up, shutdown, forwarded parameters (main_window_startup.cpp) -------------
  // The program's start, right after the window is made: the splash, the activity log
  // of earlier runs, and the load sequence armed for the window's first showing. A
  // window that is never started (window tests) reads and writes none of the user's
  // files. listen: whether later starts of the program may hand their arguments over.
  void FormCreate(bool listen = true);
  bool Started() const { return started_; }
  // The load sequence (plug-ins, settings, log entry, autosaved list or the argument,
  // forwarded parameters); runs once, after FormCreate.
  void FormActivate();
  bool FirstActivationDone() const { return first_activation_done_; }
  // Whether the window may close now (not during a list operation; a running scan is
  // stopped and the window closes once its result is in). Runs the shutdown when it may.
  bool FormCloseQuery();
  // The shutdown sequence: settings, activity log, autosaved list. Runs once.
  // unattended: nobody is there to answer a box (a signal, the session's end);
  // failures then go to stderr.
  void Shutdown(bool unattended = false);
  bool ShutdownDone() const { return shutdown_done_; }
  // Ends the program from outside (SIGTERM, the desktop's log-out) with the same
  // shutdown as a close; a list operation is broken off first.
  void EndSession();
  // A parameter handed over by a later start; it replaces one still pending.
  void ParameterReceived(const QString& parameter);
  QString PendingParameter() const { return pending_parameter_; }
  // tmrCheckMessage: opens the pending parameter once the window is idle.
  void tmrCheckMessageTimer();
  QTimer* CheckMessageTimer() { return &tmrCheckMessage; }
  // A file the program was given: settings (".tws") or a list; "-..." does nothing.
  void OpenPassedParameter(const QString& file_name);
  // Opens a list file as the user's load; failures are shown.
  void OpenListFile(const QString& file_name);
  TLogLines& LogLines() { return log_lines_; }
  TActivityLog& ActivityLog() { return activity_log_; }
  TListFile& ListFile() { return list_file_; }
  TfrmSplashScreen* SplashScreen() const;
  // The file operations count the files removed in this run for the exit entry.
  void SetRemovalCounts(const TFileOperations* operations) { removal_counts_ = operations; }
  // Set when the window is closed during a scan: the scan's hand-over closes it.
  bool ExitAfterScan() const { return exit_after_scan_; }
  void SetExitAfterScan(bool on) { exit_after_scan_ = on; }
  // The version text of the splash and the log: "v" + the version without its last
  // number + " Beta".
  static QString VersionText();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 public:
  // ---- languages (main_window_language.cpp) -------------------------------------------

 private:
  TRegistryStore& store_;
  QStringList arguments_;
  std::unique_ptr<TMessageBoxHost> boxes_;
  TDupList list_;
  std::unique_ptr<TDupListModel> list_model_;
  TRecentFiles recent_files_;

  // ---- frame (main_window.cpp) --------------------------------------------------------
  bool busy_ = false;
  QStackedWidget* pages_ = nullptr;
  TPageScanDrives* page_scan_drives_ = nullptr;
  TPageFilesFolders* page_files_folders_ = nullptr;
  TPageExclusions* page_exclusions_ = nullptr;
  TPageSearchSettings* page_search_settings_ = nullptr;
  TPageOtherSettings* page_other_settings_ = nullptr;
  TPageRemoval* page_removal_ = nullptr;
  TPageStatistics* page_statistics_ = nullptr;
  TPageList* page_list_ = nullptr;

  // ---- settings target (main_window_settings.cpp) -------------------------------------

  // ---- start-up, shutdown, forwarded parameters (main_window_startup.cpp) -------------
  void ShowSplashPanel(bool on);
  void ShowResult(const TResult& result, bool unattended);
  bool started_ = false;
  bool listen_ = false;
  bool first_activation_queued_ = false;
  bool activation_started_ = false;
  bool first_activation_done_ = false;
  bool unattended_end_ = false;
  bool shutdown_done_ = false;
  bool exit_after_scan_ = false;
  QString pending_parameter_;
  QTimer tmrCheckMessage;
  QPointer<TfrmSplashScreen> splash_;
  QLabel* pnlSplash = nullptr;
  TInstanceServer* instance_server_ = nullptr;
  TLogLines log_lines_;  // memLog
  TActivityLog activity_log_{log_lines_};
  TListFile list_file_{list_};
  const TFileOperations* removal_counts_ = nullptr;

  // ---- languages (main_window_language.cpp) -------------------------------------------
};

}  // namespace twinbane
