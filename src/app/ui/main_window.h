#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/ui/splash_window.h"
#include "engine/engine_state.h"
#include "engine/queued_reporter.h"
#include "engine/scan_thread.h"
#include "i18n/language_files.h"
#include "list/dup_list.h"
#include "list/dup_list_model.h"
#include "list/html_export.h"
#include "list/list_file.h"
#include "settings/recent_files.h"
#include "settings/settings_target.h"
#include "settings/tips.h"
#include "text/message_box.h"

class QAction;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QKeyEvent;
class QWheelEvent;
class QActionGroup;
class QLabel;
class QListWidgetItem;
class QListWidget;
class QMenu;
class QPrinter;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTextDocument;
class QToolBar;

namespace twinbane {

class TRegistryStore;
class TActivityLog;
class TFileOperations;
class TInstanceServer;
class TLogLines;
class TfrmAbout;
class TfrmAutoselect;
class TfrmLicense;
class TfrmTip;
class TUpdateChecker;
class TfrmLanguages;
class TfrmOpenWith;
class TfrmProperties;
class TfrmHtmlPreview;
class TPageScanDrives;
class TPageFilesFolders;
class TPageExclusions;
class TPageSearchSettings;
class TPageOtherSettings;
class TPageRemoval;
class TPageStatistics;
class TPageList;
class TStatusBar;
class TComparer;
class TPlugins;
class TfrmScanPlugins;
class TfrmViewerPlugins;
class TViewerPlugins;
class TfrmViewer;
class TViewerHost;
class TViewerPluginHost;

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
  // Shows a page as its navigator button does (NavButtonClick): the page, the pressed
  // button, the selected navigator item and Window menu item, and the page header from
  // the navigator item's caption (its text) and hint (its tool tip) after the first
  // line break. Calling it again for the shown page refreshes the header, so a new
  // language's captions reach it.
  void ShowPage(int index);
  int PageIndex() const;
  // Window menu, previous and next page: wrap around at both ends.
  void mniPrevWindowClick();
  void mniNextWindowClick();
  // A long list operation runs (the window cannot be closed then).
  bool Busy() const { return busy_; }
  void SetBusy(bool busy) { busy_ = busy; }
  // A scan runs: from its start until its result has been handed over to the list.
  bool ScanRunning() const { return scan_running_; }

  // Status bar: panel 0 the phase, 1 the counts, 2 the folder or a percentage, which
  // panel 2 draws as a progress bar under its text.
  void SetStatusText(int panel, const QString& text);
  QString StatusText(int panel) const;
  // Sets panel 2's bar to percent (0..100) whatever its text; -1 hands the bar back to
  // the text (a percentage in it shows the bar, anything else none).
  void SetProgress(int percent);

  // Files and folders dropped on the window at the cursor (screen position): the path
  // and mask list under the cursor takes them, or else the first one is opened (a
  // list or settings file). Links are followed when "resolve shortcuts" is on.
  void FilesDropped(QStringList paths, const QPoint& cursor);

  // The 100 ms timer of the enabling and visibility rules.
  void tmrCheckButtonsTimer();
  QTimer* CheckButtonsTimer() const { return tmr_check_buttons_; }

  // The pop-up menu of the list and the list page.
  QMenu* DupFilesMenu() const { return pum_dup_files_; }
  TPageList* ListPage() const { return page_list_; }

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

  // The File menu's "save settings" and "load settings": a file dialog, then every
  // setting written to or read from the chosen ".tws" file (any other file chosen to
  // load opens as a duplicate list). Failures are shown in boxes.
  void SaveSettingsFile();
  void LoadSettingsFile();
  // Connects the File menu's "save settings" and "load settings" to the two above.
  // Called once, after the menus are built.
  void BindSettingsCommands();
  // The rows the list restores after the autosaved list is loaded (read at start-up).
  int SavedSelectedRow() const { return saved_selected_row_; }
  int SavedTopRow() const { return saved_top_row_; }
  // The program-default bounds of the HTML preview (its bounds when the main window is
  // first shown, before the first load) and of the viewer (beside the main window's
  // right edge, taken after the first load).
  void RememberHtmlPreviewDefaultBounds();
  void RememberViewerDefaultBounds();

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
  Q_SIGNAL void SessionEnded();  // the window is closed after EndSession: the program may end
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
  // The activity log lives on the statistics page.
  TLogLines& LogLines();
  TActivityLog& ActivityLog();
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
  // Makes language `index` (1..LanguageCount, the order of the Language menu) current,
  // checks its item in the Language menu and puts its texts on every window of the
  // program: the captions, hints and list entries of LanguageTargets(), the captions of the
  // list's columns, the navigator's hints (see kNavigatorHintRole), the access keys of the
  // main menu and of the pop-up menus pumDupFiles and pumToggle. The selected priority of
  // cbxPriority stays selected. An index outside the loaded languages does nothing.
  void ApplyLanguage(int index);
  // A click on a language item of the Language menu: applies the language; another
  // language than before forgets the remembered help and tips choice; then frmLanguages
  // is shown (modal) so the user can choose the help and tips language.
  void LanguageItemClicked(int index);
  // The help and tips language choice; its HelpLanguageName and TipLanguageName are the
  // settings of those names.
  TLanguageChoice& LanguageChoice() { return language_choice_; }
  // The setting CurrentLanguageName: the section name of the current language (with no
  // language loaded, the name the settings asked for, so a run without language files does
  // not forget the user's choice).
  QString CurrentLanguageName() const;
  // frmLanguages, made on first use.
  TfrmLanguages& LanguagesDialog();

 private:
  TRegistryStore& store_;
  QStringList arguments_;
  std::unique_ptr<TMessageBoxHost> boxes_;
  TDupList list_;
  std::unique_ptr<TDupListModel> list_model_;
  TRecentFiles recent_files_;

  // ---- frame (main_window.cpp) --------------------------------------------------------
  void BuildNavigator();
  void BuildPages();
  void BuildMenus();
  void BuildListMenu();
  void BuildStatusBar();
  void NavButtonClick(QAction* button);
  void btnExitClick();
  void OpenDroppedFile(const QString& path);
  // The File menu's recent list files, from the recent files and "check MRU".
  void ShowRecentFiles();
  void PagesWheel(QWheelEvent* event, int page);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool busy_ = false;
  QListWidget* navigator_ = nullptr;            // xpbNavigator
  QActionGroup* nav_buttons_ = nullptr;         // btnScanDrives .. btnDFList
  QActionGroup* window_items_ = nullptr;        // the eight page items of the Window menu
  QLabel* header_picture_ = nullptr;            // imgPageHeader
  QLabel* header_title_ = nullptr;              // lblPageHeader
  QLabel* header_hint_ = nullptr;               // lblPageHint
  QWidget* pages_panel_ = nullptr;              // pnlPages
  QScrollArea* page_scrolls_[kPageCount] = {};  // the scroll box of each page
  QPushButton* btn_scan_ = nullptr;
  QPushButton* btn_exit_ = nullptr;
  QPushButton* btn_break_ = nullptr;
  QMenu* pum_dup_files_ = nullptr;
  TStatusBar* status_bar_ = nullptr;
  QTimer* tmr_check_buttons_ = nullptr;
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
  // The working copies that no control of the main window holds.
  std::array<int32_t, 7> list_colors_{};  // ColorSelection .. ColorNotFound, as stored
  int saved_selected_row_ = 1;
  int saved_top_row_ = 1;
  int navigator_width_ = 109;
  QString copy_to_folder_dir_;
  QString move_to_folder_dir_;
  bool viewer_docked_ = false;
  bool plain_text_word_wrap_ = false;
  bool plain_text_auto_char_table_ = true;
  int char_table_index_ = 0;
  int tip_number_ = -1;
  QString current_tip_text_;
  std::array<QStringList, 4> line_lists_;  // by TLineList
  TBounds viewer_bounds_;
  TBounds html_preview_bounds_{160, 120, 640, 480};
  std::optional<TBounds> viewer_default_bounds_;
  std::optional<TBounds> html_preview_default_bounds_;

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
  TListFile list_file_{list_};
  const TFileOperations* removal_counts_ = nullptr;

  // ---- languages (main_window_language.cpp) -------------------------------------------
  // Puts one item per loaded language above the Language menu's first item.
  void BuildLanguageMenu();
  TLanguageChoice language_choice_;
  QString asked_language_name_;
  QActionGroup* language_items_ = nullptr;
  TfrmLanguages* frm_languages_ = nullptr;

  // ---- list files: load, save, HTML preview (main_window_listfiles.cpp) ---------------
 public:
  // Connects the File menu's "load list", "save list" and "HTML preview". Called once,
  // after the menus are built.
  void BindListFileCommands();
  // The enabling rule of the three (on the 100 ms timer): loading needs no scan and no
  // list operation; saving and the preview also need a list that holds a group.
  void UpdateListFileCommands();
  // The menu commands with their file dialogs.
  void mniLoadListMainClick();
  void mniSaveListMainClick();
  // Writes the list as the save dialog's filter (1 list, 2 CSV, 3 HTML, 4 all files)
  // makes of the chosen name; a list or CSV file that was written goes to the recent
  // files. Failures are shown.
  void SaveListAs(const QString& chosen_name, int filter_index);
  // "HTML preview": the list exported to the preview file and shown in frmHtmlPreview
  // (modal), which keeps its bounds with the settings and is blanked when closed.
  void mniHtmlPreviewClick();
  // The colours of an exported page: the list's colours, system colours looked up now.
  THtmlColors HtmlColors() const;
  // frmHtmlPreview, made on first use.
  TfrmHtmlPreview& HtmlPreview();

 private:
  TfrmHtmlPreview* frm_html_preview_ = nullptr;

  // ---- the list's host: what the list asks of the window (main_window_list_host.cpp) --
 public:
  // Hands the list the grid's view of the rows and the window's answers (recent
  // files, the list page). Called once, after the list page exists.
  void BindListHost();

 private:
  std::unique_ptr<TListHost> list_host_;
  std::unique_ptr<TListMetrics> list_metrics_;
  // Panel 2's text while a mouse button is down on the status bar.
  std::optional<QString> pressed_panel_text_;
  // The list commands bound so far, with what each needs to be enabled.
  std::vector<std::pair<QAction*, int>> bound_list_commands_;

 public:
  // The window's look while a long list operation runs: the information panel over
  // the grid, the break button (show_break), the File, Edit and Action menus, the scan
  // and exit buttons and the list's commands disabled, the list tool bar hidden; the
  // window refuses to close. Off brings everything back.
  void ShowListOperation(bool on, bool show_break);
  // Makes a list command work: connects the item's trigger to command and lets the
  // enabling rule below enable it. Items nobody binds stay disabled.
  void BindListCommand(const char* name, std::function<void()> command);
  // The enabling rule of the list's commands (pop-up menu, the Edit menu's find items
  // and the File menu's print items): nothing during a scan or a list operation; the
  // current file's commands on a file row only; the others once the list holds a
  // group; Find next also needs a search text. Runs on the 100 ms timer, when the
  // current row moves and when the pop-up opens.
  void UpdateListMenuItems();

  // ---- scan from the window (main_window_scan.cpp) ------------------------------------
 public:
  // Connects the Scan button and the Action menu's Scan and Stop. Called once, after
  // the menus are built.
  void BindScanCommands();
  // Starts a scan from the window's settings (rescan: of the files of the current
  // list, or of rescan_files when given). Does nothing when a scan runs already.
  void StartScan(bool rescan, const QStringList& rescan_files = {});
  // The Scan button: starts a scan, or during one pauses or resumes it.
  void btnScanClick();
  // Stops a running scan (Exit button, Stop menu item, Escape); the groups finished so
  // far are kept when the scan was in its last pass.
  void StopScan();
  bool ScanPaused() const {
    return scan_thread_ != nullptr && scan_running_ && scan_thread_->Paused();
  }
  // The scan's state (its settings, its result until the hand-over); read it only
  // while no scan runs.
  const TEngineState& ScanState() const { return scan_state_; }
  // The scanning thread of the latest scan; nullptr before the first.
  TFindSimilarThread* ScanThread() const { return scan_thread_.get(); }

 private:
  void ScanReportArrived(const TScanReport& report);
  void ScanHandOver();
  // Turns the result records into list rows; false when the user broke it off.
  bool FillListFromScan();
  void ShowScanButtons(bool scanning);
  void SetScanMenusVisible(bool on);
  // The list's own status texts on the status bar.
  void ShowListStatus();
  TEngineState scan_state_;
  std::unique_ptr<TQueuedReporter> scan_reporter_;
  std::unique_ptr<TFindSimilarThread> scan_thread_;
  bool scan_running_ = false;
  bool end_of_scan_message_ = true;

  // ---- find, exclusion, filter and removal in the list (main_window_find.cpp) ---------
 public:
  // Connects the list's find, exclusion, filter, removal and rescan commands and makes
  // frmFind. Called once, after the menus and the list page exist.
  void BindFindCommands();
  // Find...: the dialog, then a search from the current row.
  void mniFindClick();
  // Find next: the stored search from the current row, when there is one.
  void mniFindNextClick();
  // The current file's folder (or file type) out of the list after the exclusion
  // question; on request also out of later scans.
  void mniExcludeFromCurrentListClick();
  void mniExcludeFilesFromCurrentListClick();
  // A scan of the listed files that still exist; none when there is none or the
  // collection is broken off.
  void mniRescanListClick();

  // ---- autoselect and the check commands (main_window_autoselect.cpp) -----------------
 public:
  // Connects "autoselect" and the list's check commands (check, uncheck and toggle all,
  // uncheck first files). Called once, after the list's host is bound.
  void BindAutoselectCommands();
  // "autoselect": the dialog, then the rule of its open page over the whole list.
  void mniAutoselectClick();
  // frmAutoselect, made on first use and kept.
  TfrmAutoselect& AutoselectDialog();

 private:
  TfrmAutoselect* frm_autoselect_ = nullptr;

  // ---- the file commands of the list (main_window_filecmds.cpp) -----------------------
 public:
  // Makes the current file's and the checked files' commands work: open, open with,
  // show in the file manager, properties, delete, copy, move, rename, replace with
  // links; and opens a file on a double click or Return in the grid. Called once,
  // after the list's host is bound.
  void BindFileCommands();
  // The file operations of the list, with the options they had at the last command.
  TFileOperations& FileOperations() { return *file_operations_; }
  // mniRun: the current file opened as the desktop opens its type; when nothing
  // opens it, the "open with" chooser.
  void RunCurrentFile();
  // mniOpenWith: the chooser of the program for the current file.
  void OpenCurrentFileWith();
  // mniReveal: the current file shown in the file manager, or else its folder opened.
  void RevealCurrentFile();
  // mniProperties: the file manager's properties of the current file, or else the
  // program's own properties window.
  void ShowCurrentFileProperties();
  // frmOpenWith and frmProperties, made on first use.
  TfrmOpenWith& OpenWithDialog();
  TfrmProperties& PropertiesWindow();

 private:
  // A file command begins with the removal page's options and the remembered copy and
  // move folders, and ends by keeping the folders chosen and showing the list's status.
  TFileOperations& BeginFileCommand();
  void EndFileCommand();
  // Shared, so the window's other files need not see the type.
  std::shared_ptr<TFileOperations> file_operations_;
  TfrmOpenWith* frm_open_with_ = nullptr;
  TfrmProperties* frm_properties_ = nullptr;

  // ---- printing the list (main_window_print.cpp) --------------------------------------
 public:
  // Connects the File menu's "Print" and "Print preview". Called once, after the menus
  // are built; the list commands' enabling rule enables them.
  void BindPrintCommands();
  // "Print": the print dialog, then the list printed on the printer chosen there.
  void mniPrintClick();
  // "Print preview": the list laid out in the print preview window (modal).
  void mniPrintPreviewClick();
  // Prints the list on printer: its HTML page in the export colours, prepared as a list
  // operation with the break button. False when it was broken off or failed (a failure
  // is shown).
  bool PrintList(QPrinter& printer);
  // The list's HTML page as a document to lay out on paper; it loads nothing the page
  // names. nullptr when the export was broken off or failed (a failure is shown).
  std::unique_ptr<QTextDocument> ListPrintDocument(const QString& busy_text);

 private:
  bool PrintDocument(QTextDocument& document, QPrinter& printer);

  // ---- the file viewer and the list it follows (main_window_viewer.cpp) ---------------
 public:
  // Makes the viewer window (hidden), lets it follow the grid's current row and focus,
  // starts tmrViewer and makes the viewer toggle (mniViewer, tlbViewer) work. Called
  // once, after the list page exists.
  void BindViewer();
  TfrmViewer& Viewer() const { return *frm_viewer_; }
  // The viewer's minimum height once the window has started.
  void StartViewer();
  // Puts other viewer plug-ins in place of the loaded ones (null: none), for tests.
  void SetViewerPlugins(TViewerPluginHost* plugins) { viewer_plugins_chosen_ = plugins; }
  // The viewer plug-ins the viewer tries last: the chosen ones, else the loaded ones.
  TViewerPluginHost* ViewerPluginsInUse() {
    return viewer_plugins_chosen_ ? *viewer_plugins_chosen_ : ViewerPlugins();
  }
  // Whether the list's current row holds a file.
  bool CurrentRowHoldsFile() const;
  // False when the viewer option is off; otherwise whether the viewer can show the
  // current row's file (it then shows it).
  bool ShowCurrentFile();
  // Show false closes the viewer. Show true shows the current file: the viewer closes
  // when it cannot, and otherwise shows (on the list page) while the main window keeps
  // the focus.
  void FollowList(bool show);
  // mniViewer and tlbViewer: the viewer option inverted, then the list followed.
  void mniViewerClick();
  // tmrViewer: opens the viewer for a file row once the list can take the focus again,
  // and closes it when the list cannot.
  void tmrViewerTimer();

 private:
  TfrmViewer* frm_viewer_ = nullptr;
  std::shared_ptr<TViewerHost> viewer_host_;
  std::optional<TViewerPluginHost*> viewer_plugins_chosen_;
  QTimer* tmr_viewer_ = nullptr;
  bool following_list_ = false;
  // What tmrViewer last tried and the viewer could not show (ViewerAttemptKey).
  QString ViewerAttemptKey() const;
  QString viewer_refused_;

  // ---- help, tips, documents, about box, update check (main_window_help.cpp) ----------
 public:
  // Connects the Help menu (help, tips, documents, web and mail links, update check,
  // about box), the Language menu's "more languages" and the page header's clicks.
  // Called once, after the menus are built.
  void BindHelpCommands();
  // The end of start-up: reads the documents (an item whose document cannot be read
  // stays disabled), starts the automatic update check when it is allowed and enables
  // the manual one, and opens the tips window when "show tips" is checked.
  void StartHelpServices();
  // The help page of the shown settings page, in the help language, opened by the
  // desktop; a page that does not open is not reported.
  void HelpCommand();
  // The tips window, modal: at start-up without waiting for it to close.
  void ShowTips(bool at_startup);
  // The document viewer with the version history (0), the licence (1) or the known
  // bugs (2) read at start-up.
  void ShowDocument(int document);
  void ShowAbout();
  TfrmTip& TipWindow();
  TfrmAbout& AboutBox();
  TfrmLicense& LicenseWindow();
  TUpdateChecker& UpdateChecker();

 private:
  TfrmTip* frm_tip_ = nullptr;
  TfrmAbout* frm_about_ = nullptr;
  TfrmLicense* frm_license_ = nullptr;
  TUpdateChecker* update_checker_ = nullptr;
  std::array<std::optional<TDocumentPages>, 3> documents_;

  // ---- plug-ins (main_window_plugins.cpp) ---------------------------------------------
 public:
  // Connects the Customize buttons of the plug-in options to their dialogs. Called once,
  // after the pages exist.
  void BindPlugins();
  // Loads the plug-ins of the plug-in folders (once, at start-up, before the settings
  // are read): "use plugins" of the scan can be chosen only with a comparer, the
  // viewer's only with a viewer plug-in.
  void LoadPlugins();
  TPlugins& Plugins() { return *plugins_; }
  // At the start of a scan: the comparers of the enabled plug-ins, when "use plugins" is
  // checked; then every plug-in's Prepare, just before the scanning thread starts.
  std::vector<TComparer*> ActiveComparers();
  void PreparePlugins();
  // A scan is stopped: every plug-in's Terminate.
  void TerminatePlugins();
  // The two plug-in dialogs, made with the window.
  TfrmScanPlugins& ScanPluginsDialog() { return *frm_scan_plugins_; }
  TfrmViewerPlugins& ViewerPluginsDialog() { return *frm_viewer_plugins_; }
  // What the file viewer asks of the viewer plug-ins.
  TViewerPluginHost* ViewerPlugins();
  // The Customize buttons.
  void btnUseScanPluginsClick();
  void btnUseViewerPluginsClick();

 private:
  // Shared, so the window's other files need not see the types.
  std::shared_ptr<TPlugins> plugins_;
  std::shared_ptr<TViewerPlugins> viewer_plugins_;
  bool plugins_loaded_ = false;
  TfrmScanPlugins* frm_scan_plugins_ = nullptr;
  TfrmViewerPlugins* frm_viewer_plugins_ = nullptr;
  // The last member, so it goes first: a scan still running when the window goes is
  // stopped, its plug-ins told to terminate, and its thread ended before the plug-ins'
  // comparers it calls go.
  struct TEndOfScanGuard {
    std::function<void()> at_end;
    ~TEndOfScanGuard() {
      if (at_end) at_end();
    }
  };
  TEndOfScanGuard end_of_scan_guard_;
};

}  // namespace twinbane
