#pragma once

#include <QString>
#include <time.h>

#include <chrono>
#include <functional>

namespace twinbane {

// Status-bar panels the scan writes to.
constexpr int kPanelPhase = 0;     // phase text
constexpr int kPanelCounts = 1;    // counts or sub-phase
constexpr int kPanelProgress = 2;  // current folder or progress percentage
constexpr int kStatusPanelCount = 3;

// Where a scan reports to. Every call comes from the scanning thread and must return
// at once: a reporter never makes the scanning thread wait for another thread. The
// window keeps the latest state and hands it to the main thread with a queued call
// (TQueuedReporter); the command line writes to stderr. The scan throttles and skips
// repeated texts itself (TScanStatus), so every call here is meant to be shown.
//
// The rule that keeps stopping safe: waiting for the scanning thread (Wait, or
// destroying the thread object) happens only on a thread the reporter never waits
// for. Since no reporter call waits for any thread, the main thread may stop a scan and
// wait for it even while it is the thread that serves the reporter. A reporter must
// outlive the scan that reports to it.
class TScanReporter {
 public:
  virtual ~TScanReporter() = default;
  // The text of status-bar panel 0..2 becomes text.
  virtual void SetPanelText(int panel, const QString& text) = 0;
  // A line for the activity log (the receiver adds the time stamp). Lines are never
  // dropped and keep their order.
  virtual void AddLogLine(const QString& line) = 0;
  // Progress of the current pass in percent (0..100, the number behind the percentage
  // in panel 2), or -1 when panel 2 holds no percentage.
  virtual void SetProgress(double /*percent*/) {}
  // The scanning thread's very last action (TFindSimilarThread), after ScanFinished is
  // set: the receiver may hand the result over and wait for the thread from here on.
  virtual void ScanEnded() {}
};

// A reporter that drops everything (tests, callers that only want the result).
class TSilentReporter : public TScanReporter {
 public:
  void SetPanelText(int, const QString&) override {}
  void AddLogLine(const QString&) override {}
};

// Monotonic seconds. Tests inject their own to drive throttling and estimates.
using TScanClock = std::function<double()>;

// The coarse monotonic clock: a few milliseconds of resolution are plenty for 40 ms
// throttling and one-second progress, and it is read on every progress call.
inline TScanClock SteadyScanClock() {
  return [] {
    struct timespec ts {};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
  };
}

}  // namespace twinbane
