// The scan from the main window: its start from the window's settings, pause, resume
// and stop, the status bar and the activity log while it runs, and the hand-over of
// its result to the list.

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QIcon>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <cmath>

#include "app/ui/main_window.h"
#include "app/ui/page_list.h"
#include "engine/scan_preparation.h"
#include "i18n/string_table.h"
#include "i18n/text_ids.h"
#include "platform/file_names.h"
#include "settings/stored_scan_settings.h"
#include "text/log_lines.h"
#include "text/number_texts.h"

namespace twinbane {

namespace {

// Takes the icon of that name from the desktop's icon theme. Where the theme has none, as on
// platforms without icon themes, the standard icon of the owner's widget style stands in.
QIcon Glyph(QWidget* owner, const char* theme_name, QStyle::StandardPixmap fallback) {
  return QIcon::fromTheme(QLatin1String(theme_name), owner->style()->standardIcon(fallback));
}

const QString kEllipsis = QStringLiteral("...");

}  // namespace

// Connects the scan button, the two menu actions and the priority list to the scan. FindControl
// may give null for a named control; that control is then passed over and the others are still
// bound.
void TfrmTwinbaneMain::BindScanCommands() {
  connect(btn_scan_, &QPushButton::clicked, this, &TfrmTwinbaneMain::btnScanClick);
  if (auto* scan = FindControl<QAction>(this, "mniScan")) {
    scan->setEnabled(true);
    connect(scan, &QAction::triggered, this, [this] {
      // Unlike the button, the menu item only ever starts: while a scan runs, triggering it does
      // nothing, so it cannot pause or resume by accident.
      if (!ScanRunning()) StartScan(false);
    });
  }
  if (auto* stop = FindControl<QAction>(this, "mniStop")) {
    connect(stop, &QAction::triggered, this, &TfrmTwinbaneMain::StopScan);
  }
  // A new priority reaches a running scan at once; otherwise it is read at the next start.
  if (auto* priority = FindControl<QComboBox>(this, "cbxPriority")) {
    connect(priority, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
      if (ScanRunning() && scan_thread_ != nullptr) {
        scan_thread_->SetPriority(PriorityFromIndex(index));
      }
    });
  }
}

// One button serves three actions, chosen by the state at the click: start when idle, resume when
// paused, pause otherwise. Its text and icon name what the next click will do, so they change
// together with the thread's state.
void TfrmTwinbaneMain::btnScanClick() {
  if (!ScanRunning()) {
    StartScan(false);
    return;
  }
  if (scan_thread_ == nullptr) return;
  if (scan_thread_->Paused()) {
    scan_thread_->Resume();
    btn_scan_->setText(Text(tid::kPauseButton));
    btn_scan_->setIcon(Glyph(this, "media-playback-pause", QStyle::SP_MediaPause));
  } else {
    scan_thread_->Pause();
    btn_scan_->setText(Text(tid::kResumeButton));
    btn_scan_->setIcon(Glyph(this, "media-playback-start", QStyle::SP_MediaPlay));
  }
}

// Works on each menu's action, the entry in the menu bar, because showing a QMenu itself would pop
// it up. The mniAction menu is not among these; StopScan and ScanHandOver disable and enable it
// instead.
void TfrmTwinbaneMain::SetScanMenusVisible(bool on) {
  for (const char* name : {"mniFile", "mniEdit", "mniLanguage"}) {
    if (auto* menu = FindControl<QMenu>(this, name)) menu->menuAction()->setVisible(on);
  }
}

// During a scan the two buttons read pause and stop, at rest scan and exit. Only text and icons
// change here; whether the buttons are enabled is up to StopScan and ScanHandOver.
void TfrmTwinbaneMain::ShowScanButtons(bool scanning) {
  if (scanning) {
    btn_scan_->setText(Text(tid::kPauseButton));
    btn_scan_->setIcon(Glyph(this, "media-playback-pause", QStyle::SP_MediaPause));
    btn_exit_->setText(Text(tid::kStopButton));
    btn_exit_->setIcon(Glyph(this, "process-stop", QStyle::SP_BrowserStop));
  } else {
    btn_scan_->setText(Text(tid::kScanButton));
    btn_scan_->setIcon(Glyph(this, "system-search", QStyle::SP_MediaPlay));
    btn_exit_->setText(Text(tid::kExitButton));
    btn_exit_->setIcon(Glyph(this, "application-exit", QStyle::SP_DialogCloseButton));
  }
}

// Panel 0 is left alone on purpose: when ScanHandOver calls this, that panel already holds the
// finished text with the elapsed time, which the closing message box reads back.
void TfrmTwinbaneMain::ShowListStatus() {
  for (int panel = 1; panel <= 2; ++panel) SetStatusText(panel, list_.StatusText(panel));
}

// Runs in stages: report that preparation has begun, gather the input, prepare the settings under
// the hooks, then switch the window to its scanning state and start the thread. A call during a
// scan, a busy state or a list operation is dropped silently.
void TfrmTwinbaneMain::StartScan(bool rescan, const QStringList& rescan_files) {
  if (ScanRunning() || Busy() || list_.InListOperation()) return;
  if (btn_scan_->isVisible() && btn_scan_->isEnabled()) btn_scan_->setFocus();
  const QString preparing = Text(tid::kLogPreparingScan) + kEllipsis;
  LogLines().AddLogLine(preparing);
  SetStatusText(0, preparing);
  SetStatusText(1, QString());
  SetStatusText(2, QString());
  // Set before anything can fail: the branch for a failed preparation below and the hand-over of
  // an interrupted scan both show whatever text this field holds.
  scan_state_.ScanMessage = PathToStdString(Text(tid::kScanInterrupted));

  TScanInput input = ScanInputFromTarget(*this);
  input.rescan = rescan;
  input.active_comparers = ActiveComparers();
  if (rescan && !rescan_files.isEmpty()) {
    for (const QString& path : rescan_files) input.rescan_rows.push_back(PathToStdString(path));
  } else if (rescan) {
    // A rescan without named files takes every file row of the present list. The paths are copied
    // here because the list is cleared further down, before the thread starts.
    for (int row = 1; row < list_.RowCount(); ++row) {
      if (list_.IsFileRow(row)) input.rescan_rows.push_back(PathToStdString(list_.FullPath(row)));
    }
  }
  TPrepareHooks hooks;
  hooks.begin = [this](int text_id) {
    list_.BeginListOperation(Text(text_id), false, true);
    SetStatusText(0, Text(text_id) + kEllipsis);
  };
  hooks.progress = [this](const QString& percent) { SetStatusText(2, percent); };
  hooks.aborted = [this] {
    // Preparation runs on the window's own thread, so pending clicks and key presses are delivered
    // here first. Without this an abort by the user would not be noticed until the preparation was
    // over.
    QCoreApplication::processEvents();
    return list_.Aborted();
  };
  hooks.end = [this] { list_.EndListOperation(true); };

  // Starts from fresh settings, so that nothing of the previous scan, such as its ScanInterrupted
  // mark, carries over into this one.
  scan_state_.ScanSettings = TDupFilesSettings();
  if (!PrepareScanSettings(input, scan_state_.ScanSettings, hooks)) {
    const QString message = PathFromBytes(scan_state_.ScanMessage);
    LogLines().AddLogLine(message);
    LogLines().AddSingleRule();
    SetStatusText(0, message);
    list_.UpdateStatus();
    ShowListStatus();
    return;
  }
  SetStatusText(0, QString());
  SetStatusText(2, QString());
  const TDupFilesSettings& settings = scan_state_.ScanSettings;
  const bool nothing_to_scan = rescan ? settings.RescanFiles.empty() : settings.Roots.empty();
  // Leaves before the list is cleared and the buttons change, so an empty selection does not cost
  // the user the result already shown.
  if (nothing_to_scan) return;

  ShowScanButtons(true);
  LogLines().AddLogLine(Text(tid::kLogScanStarted));
  SetScanMenusVisible(false);

  list_.ClearList();
  if (GetBool(TSetting::StatisticsStart)) ShowPage(kPageStatistics);
  page_list_->ShowUpperButtons(false);

  if (auto* stop = FindControl<QAction>(this, "mniStop")) {
    stop->setEnabled(true);
    stop->setVisible(true);
  }
  // Must be set before the thread starts: ScanReportArrived ignores the panels and the end of the
  // scan while this is false, and the hand-over would then never run.
  scan_running_ = true;
  end_of_scan_message_ = true;

  // The reporter and the thread object are made at the first scan and used again by later ones.
  // The reporter comes first, as the thread is constructed with it.
  if (scan_reporter_ == nullptr) {
    scan_reporter_ = std::make_unique<TQueuedReporter>(
        [this](const TScanReport& report) { ScanReportArrived(report); });
  }
  if (scan_thread_ == nullptr) {
    scan_thread_ = std::make_unique<TFindSimilarThread>(scan_state_, *scan_reporter_);
  }
  PreparePlugins();
  scan_thread_->Start();
}

// Only asks for the end. The window returns to rest when the thread's last report reaches
// ScanReportArrived, so both buttons stay disabled until ScanHandOver. A second call finds the
// stop already requested and returns.
void TfrmTwinbaneMain::StopScan() {
  if (!ScanRunning() || scan_thread_ == nullptr || scan_thread_->Control().StopRequested()) {
    return;
  }
  // The user stopped it: the end shows no box.
  end_of_scan_message_ = false;
  scan_thread_->Stop();  // a paused scan is released first
  TerminatePlugins();
  btn_exit_->setText(Text(tid::kExitButton));
  btn_exit_->setIcon(Glyph(this, "application-exit", QStyle::SP_DialogCloseButton));
  btn_scan_->setEnabled(false);
  btn_exit_->setEnabled(false);
  if (auto* action = FindControl<QMenu>(this, "mniAction")) action->setEnabled(false);
}

// Log lines are taken over even after the scan has ended, while panels, progress and title follow
// only a running scan. The report marked as ended leads to the hand-over.
void TfrmTwinbaneMain::ScanReportArrived(const TScanReport& report) {
  for (const QString& line : report.log_lines) LogLines().AddLogLine(line);
  if (!scan_running_) return;
  for (int panel = 0; panel < kStatusPanelCount; ++panel) {
    SetStatusText(panel, report.panels[static_cast<size_t>(panel)]);
  }
  // A negative progress becomes -1, the value ScanHandOver also sets once the scan is over. Others
  // are rounded down, so 99.7 shows as 99 and a full bar is not shown early.
  SetProgress(report.progress < 0 ? -1 : static_cast<int>(std::floor(report.progress)));
  setWindowTitle(QStringLiteral("Twinbane - ") + report.panels[kPanelProgress]);
  if (report.ended) {
    // The thread's last action was to say so: joining it returns at once.
    scan_thread_->Wait();
    ScanHandOver();
  }
}

// Fills the list inside one list operation, which is closed on success and failure alike. The
// truncation option is set first so that it holds for the rows being filled in.
bool TfrmTwinbaneMain::FillListFromScan() {
  list_.Options().truncate32000 = scan_state_.ScanSettings.Truncate32000;
  list_.BeginListOperation(QString(), true, true);
  const bool filled =
      list_.FillFromScan(scan_state_.ResultFiles, scan_state_.ScanSettings.SameContent);
  if (!filled) {
    const QString message = PathFromBytes(scan_state_.ScanMessage);
    LogLines().AddLogLine(message);
    SetStatusText(0, message);
    SetStatusText(1, QString());
  } else {
    const TListCounts counts = list_.CountList();
    if (counts.groups > 0) {
      LogLines().AddLogLine(FormatText(
          Text(tid::kLogGroupsFound),
          {FormatSize(counts.groups), counts.groups == 1 ? QString() : Text(tid::kPluralEnding)}));
      LogLines().AddLogLine(FormatText(Text(tid::kLogFilesInGroups), {FormatSize(counts.files)}));
      LogLines().AddLogLine(FormatText(Text(tid::kLogTotalSize), {SimplifySize(counts.bytes)}));
    } else {
      LogLines().AddLogLine(Text(tid::kNoDuplicatesFound));
      SetStatusText(1, Text(tid::kNoDuplicatesFound));
    }
  }
  list_.EndListOperation(false);
  return filled;
}

// Brings the window back to rest. The result must be in the list before the scan's own copy is
// released, and the status panels must be final before the message box quotes them.
void TfrmTwinbaneMain::ScanHandOver() {
  scan_running_ = false;
  const bool interrupted = scan_state_.ScanSettings.ScanInterrupted;
  const QString scan_message = PathFromBytes(scan_state_.ScanMessage);
  if (auto* action = FindControl<QMenu>(this, "mniAction")) action->setEnabled(true);
  if (interrupted) {
    LogLines().AddLogLine(scan_message);
    SetStatusText(0, scan_message);
    SetStatusText(1, QString());
  }
  setWindowTitle(QStringLiteral("Twinbane"));
  SetStatusText(0, Text(tid::kScanFinished) + QLatin1Char('.'));
  const QString building = Text(tid::kLogBuildingList) + kEllipsis;
  SetStatusText(0, building);
  SetStatusText(2, QString());
  SetProgress(-1);
  LogLines().AddLogLine(building);

  btn_scan_->setEnabled(false);
  btn_exit_->setEnabled(false);
  // An interrupted scan comes through here as well, so whatever ResultFiles holds by then still
  // reaches the list.
  FillListFromScan();
  SetStatusText(0, Text(tid::kScanComplete) + QLatin1Char('.'));

  page_list_->ShowUpperButtons(true);
  if (auto* stop = FindControl<QAction>(this, "mniStop")) {
    stop->setEnabled(false);
    stop->setVisible(false);
  }
  btn_scan_->setEnabled(true);
  btn_exit_->setEnabled(true);
  SetStatusText(2, QString());
  const int64_t content_speed = scan_state_.CompareSpeed;
  scan_state_.ResultFiles.clear();
  // clear() alone keeps the vector's capacity; this asks for the memory back, which matters after
  // a scan with many results.
  scan_state_.ResultFiles.shrink_to_fit();
  scan_state_.FoundFiles.clear();  // gives back all their memory
  SetScanMenusVisible(true);

  if (GetBool(TSetting::StatisticsFinish)) ShowPage(kPageStatistics);
  // Comes after the statistics page, so with both settings on the list page is the one left
  // showing, provided there are groups.
  if (GetBool(TSetting::ListFinish) && list_.CountList().groups > 0) ShowPage(kPageList);

  // Rounded to whole milliseconds: 2.3456 seconds become 2346.
  const auto elapsed_ms = static_cast<int64_t>(std::llround(scan_thread_->ActiveSeconds() * 1000));
  const QString elapsed = FormatElapsed(elapsed_ms, false);
  LogLines().AddLogLine(FormatText(Text(tid::kLogElapsedTime), {elapsed}));
  SetStatusText(0, StatusText(0) + QStringLiteral(" (") + Text(tid::kElapsed) +
                       QStringLiteral(" - ") + elapsed + QLatin1Char(')'));
  if (scan_state_.ScanSettings.SameContent && content_speed > 0) {
    LogLines().AddLogLine(Text(tid::kLogAverageSpeed) + QLatin1Char(' ') +
                          SimplifySize(content_speed) + QLatin1Char('/') + Text(tid::kPerSecond));
  }
  LogLines().AddLogLine(Text(tid::kLogEndOfScan));
  LogLines().AddSingleRule();

  list_.ResetSortState();
  list_.UpdateStatus();
  ShowListStatus();

  if (end_of_scan_message_) {
    if (interrupted) {
      boxes_->ShowMessageBox(scan_message, Text(tid::kErrorCaption), mb::kOk | mb::kIconError,
                             mr::kOk, mr::kOk);
    } else {
      QString progress = StatusText(2);
      // Keeps only the part of panel 2 before the first separator: "A | B | C" becomes "A", and a
      // text without a separator stays whole.
      const int tail = progress.indexOf(QStringLiteral(" | "));
      if (tail >= 0) progress.truncate(tail);
      boxes_->ShowMessageBox(StatusText(0) + QStringLiteral("\r\n") + StatusText(1) +
                                 QStringLiteral("\r\n") + progress,
                             Text(tid::kScanComplete), mb::kOk | mb::kIconWarning, mr::kOk,
                             mr::kOk);
    }
  }

  page_list_->Grid()->setFocus();
  ShowScanButtons(false);
  // Kept last, since closing the window should find the scan handed over and the controls at rest.
  if (exit_after_scan_) close();
}

}  // namespace twinbane
