#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/engine_state.h"
#include "engine/scan_control.h"
#include "engine/scan_reporter.h"
#include "i18n/string_table.h"

namespace twinbane {

// Runs a whole scan in the calling thread: collection of the files named by
// state.ScanSettings (fill it with PrepareScanSettings), the enabled passes, and the
// result records in state.ResultFiles:
//   GroupEnd, GroupBegin 1, members..., GroupEnd, GroupBegin 2, ..., GroupEnd, GroupEnd
// (a result without duplicates holds just the two GroupEnd records). Sets
// state.ScanFinished as its last action; ScanSettings.ScanInterrupted tells whether a
// stop request ended it early, and state.ScanMessage then says why when a pass failed.
// The caller sets ScanMessage to its "scan interrupted by the user" text before.
// Every text the scan shows comes from texts (the first form takes them now, in the
// calling thread); the program's string table is not read while the scan runs.
void RunScan(TEngineState& state, TScanReporter& reporter, TScanControl& control,
             TScanClock clock = SteadyScanClock());
void RunScan(TEngineState& state, TScanReporter& reporter, TScanControl& control,
             const TTextSnapshot& texts, TScanClock clock = SteadyScanClock());

// The scanning thread. Start() takes the texts of the current language, clears
// ScanFinished and runs RunScan on a thread of its own at ScanSettings.Priority; the
// state belongs to that thread until ScanFinished is set again. The thread's very last
// action is the reporter's ScanEnded(), so the window learns of the end without
// polling. Pause, Resume and Stop may be called from any thread.
// The destructor stops a running scan and waits for the thread. Wait() and the
// destructor block: call them only on a thread the reporter never waits for (with
// reporters that never block, as TScanReporter requires, that is any thread,
// including the one that serves the reporter). The reporter outlives this object.
class TFindSimilarThread {
 public:
  TFindSimilarThread(TEngineState& state, TScanReporter& reporter,
                     TScanClock clock = SteadyScanClock());
  ~TFindSimilarThread();
  TFindSimilarThread(const TFindSimilarThread&) = delete;
  TFindSimilarThread& operator=(const TFindSimilarThread&) = delete;

  void Start();
  // Suspends the scan at its next check (within a folder entry, a sort step or a read
  // buffer); Resume continues it. Paused time does not count in ActiveSeconds().
  void Pause();
  void Resume();
  bool Paused() const { return control_.Paused(); }
  // The pause has taken effect: the scan waits at one of its checks.
  bool Holding() const { return control_.Holding(); }
  // Tells the scan to stop; it ends at its next check, through its normal end.
  void Stop();
  // Waits until the thread has ended.
  void Wait();
  bool Finished() const { return state_.ScanFinished.load(); }

  // Applies a priority (0 idle .. 3 normal .. 6 time-critical) to the running thread.
  void SetPriority(uint8_t priority);

  // Scan time without pauses, in seconds.
  double ActiveSeconds() const;

  TScanControl& Control() { return control_; }

 private:
  TEngineState& state_;
  TScanReporter& reporter_;
  TScanClock clock_;
  TScanControl control_;
  std::thread thread_;
  std::atomic<int> tid_{0};
  mutable std::mutex clock_mutex_;
  double accumulated_ = 0;
  double last_start_ = 0;
  bool running_clock_ = false;
};

// Nice value of a scanning thread priority (19, 15, 10, 0, -5, -10, -15 for 0..6).
int NiceForPriority(uint8_t priority);
// Applies a priority to a thread (0 = the calling thread). Raising above normal needs
// privileges; without them the thread quietly stays at normal.
void ApplyThreadPriority(int tid, uint8_t priority);

}  // namespace twinbane
