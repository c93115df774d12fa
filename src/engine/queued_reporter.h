#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <mutex>

#include "engine/scan_reporter.h"

namespace twinbane {

// What changed since the receiver's previous report.
struct TScanReport {
  std::array<QString, kStatusPanelCount> panels;  // the latest text of every panel
  double progress = -1;                           // the latest progress in percent, -1 for none
  QStringList log_lines;  // the lines added since the previous report, in order
  bool ended = false;     // the scan has ended; this is its last report
};

// The window's side of a scan: a reporter that never blocks the scanning thread.
// It keeps the latest text of each panel, the latest progress and the new log lines
// under a small lock, and posts one queued call to its own thread (the thread that
// made it, normally the main thread) when none is pending; that call hands
// everything that piled up to the receiver in one report. A burst of status texts
// thus becomes one repaint, while every log line arrives, in order.
//
// The reporter must outlive the scan (destroy or wait for the thread first); when the
// reporter goes, a call still queued for it goes with it.
class TQueuedReporter : public QObject, public TScanReporter {
  Q_OBJECT

 public:
  using TReceiver = std::function<void(const TScanReport&)>;

  explicit TQueuedReporter(TReceiver receiver, QObject* parent = nullptr);

  // Scanning thread.
  void SetPanelText(int panel, const QString& text) override;
  void AddLogLine(const QString& line) override;
  void SetProgress(double percent) override;
  void ScanEnded() override;

  // Own thread: hands what is pending to the receiver now (the queued call does the
  // same). Nothing happens when nothing changed since the previous report.
  Q_INVOKABLE void Deliver();

 private:
  void PostLocked();  // with mutex_ held

  TReceiver receiver_;
  std::mutex mutex_;
  TScanReport pending_;   // panels and progress are always the latest
  bool changed_ = false;  // something arrived since the previous report
  bool posted_ = false;   // a queued call is on its way
};

}  // namespace twinbane
