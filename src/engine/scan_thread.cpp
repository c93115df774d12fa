/*
 * Runs a scan on its own thread and lets other threads pause, resume, stop and reprioritise it.
 * Start prepares the control, the clock and the texts before the thread exists; the thread then
 * sets its priority, runs RunScan, closes the active-time account and reports the end. Requests
 * reach the scan through the shared control object, while clock_mutex_ guards the time account
 * that both sides change.
 */
#include "engine/scan_thread.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <exception>

#include "engine/scan_engine.h"
#include "i18n/string_table.h"
#include "i18n/text_ids.h"
#include "platform/file_names.h"

namespace twinbane {

namespace {

constexpr int kIoprioWhoProcess = 1;  // a single thread, by its id
constexpr int kIoprioClassShift = 13;
constexpr int kIoprioClassBe = 2;
constexpr int kIoprioClassIdle = 3;

}  // namespace

int NiceForPriority(uint8_t priority) {
  static const int kNice[] = {19, 15, 10, 0, -5, -10, -15};
  return priority <= 6 ? kNice[priority] : 0;
}

void ApplyThreadPriority(int tid, uint8_t priority) {
  if (tid == 0) tid = static_cast<int>(::syscall(SYS_gettid));
  const int nice_value = NiceForPriority(priority);
  // A refused negative nice value falls back to 0, so a thread that was at a low priority still
  // rises to normal.
  if (::setpriority(PRIO_PROCESS, static_cast<id_t>(tid), nice_value) != 0 && nice_value < 0) {
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(tid), 0);
  }
  // The class sits above the 13 data bits: best effort at level 4 is (2 << 13) | 4 = 16388. The
  // idle class has no levels, hence 0.
  const int io_class = priority == 0 ? kIoprioClassIdle : kIoprioClassBe;
  const int io_data = priority == 0 ? 0 : 4;
  ::syscall(SYS_ioprio_set, kIoprioWhoProcess, tid, (io_class << kIoprioClassShift) | io_data);
}

void RunScan(TEngineState& state, TScanReporter& reporter, TScanControl& control,
             TScanClock clock) {
  RunScan(state, reporter, control, TTextSnapshot::Take(Strings()), std::move(clock));
}

void RunScan(TEngineState& state, TScanReporter& reporter, TScanControl& control,
             const TTextSnapshot& texts, TScanClock clock) {
  // Declared outside the try block so that the handler's Text() call still runs while it is in
  // place.
  const TScopedTextSnapshot scan_texts(texts);
  state.ScanFinished = false;
  try {
    TScanEngine engine(state, reporter, control, std::move(clock));
    engine.Run();
  } catch (const std::exception& e) {
    // Out of memory and the like: the scan ends as a failed one, never as a result.
    state.ScanMessage = PathToStdString(Text(tid::kInternalError) + QStringLiteral(" (") +
                                        QString::fromUtf8(e.what()) + QLatin1Char(')'));
    state.ScanSettings.ScanInterrupted = true;
    // Groups gathered before the failure are discarded; a lone GroupEnd is left.
    state.ResultFiles.clear();
    state.ResultFiles.push_back(TDupFile::GroupEnd());
    state.ScanFinished = true;
  }
}

TFindSimilarThread::TFindSimilarThread(TEngineState& state, TScanReporter& reporter,
                                       TScanClock clock)
    : state_(state), reporter_(reporter), clock_(std::move(clock)) {}

TFindSimilarThread::~TFindSimilarThread() {
  // A thread that has ended stays joinable until it is joined, and destroying a joinable
  // std::thread terminates the program.
  if (thread_.joinable()) {
    control_.RequestStop();
    thread_.join();
  }
}

void TFindSimilarThread::Start() {
  // Assigning to a joinable std::thread would terminate the program, so an earlier run is joined
  // first; if it is still scanning, this blocks.
  if (thread_.joinable()) thread_.join();
  control_.Reset();
  state_.ScanFinished = false;
  {
    std::lock_guard<std::mutex> lock(clock_mutex_);
    accumulated_ = 0;
    last_start_ = clock_();
    running_clock_ = true;
  }
  const uint8_t priority = state_.ScanSettings.Priority;
  // The texts as they are now: the user may switch languages while the scan runs.
  TTextSnapshot texts = TTextSnapshot::Take(Strings());
  thread_ = std::thread([this, priority, texts = std::move(texts)] {
    tid_ = static_cast<int>(::syscall(SYS_gettid));
    ApplyThreadPriority(0, priority);
    RunScan(state_, reporter_, control_, texts, clock_);
    {
      std::lock_guard<std::mutex> lock(clock_mutex_);
      if (running_clock_) accumulated_ += clock_() - last_start_;
      running_clock_ = false;
    }
    // Last: the receiver may wait for this thread or destroy it from here on.
    reporter_.ScanEnded();
  });
}

void TFindSimilarThread::Pause() {
  if (Finished() || control_.Paused()) return;
  control_.Pause();
  std::lock_guard<std::mutex> lock(clock_mutex_);
  // The thread may have closed the account already on ending; the flag keeps the same stretch from
  // being added twice.
  if (running_clock_) accumulated_ += clock_() - last_start_;
  running_clock_ = false;
}

void TFindSimilarThread::Resume() {
  if (!control_.Paused()) return;
  {
    // The clock restarts before the scan is released, so that a scan ending right afterwards finds
    // it running and adds its last stretch.
    std::lock_guard<std::mutex> lock(clock_mutex_);
    last_start_ = clock_();
    running_clock_ = !Finished();
  }
  control_.Resume();
}

void TFindSimilarThread::Stop() {
  // The time a paused scan takes to wind down counts as active again.
  if (control_.Paused()) {
    std::lock_guard<std::mutex> lock(clock_mutex_);
    last_start_ = clock_();
    running_clock_ = !Finished();
  }
  control_.RequestStop();
}

void TFindSimilarThread::Wait() {
  if (thread_.joinable()) thread_.join();
}

void TFindSimilarThread::SetPriority(uint8_t priority) {
  // Still 0 until the thread has stored its id; passed on, 0 would change the calling thread
  // instead.
  const int tid = tid_.load();
  if (tid != 0 && !Finished()) ApplyThreadPriority(tid, priority);
}

// Started at 10 s, paused at 25, resumed at 40 and asked at 50, this gives 15 + 10 = 25 s.
double TFindSimilarThread::ActiveSeconds() const {
  std::lock_guard<std::mutex> lock(clock_mutex_);
  return accumulated_ + (running_clock_ ? clock_() - last_start_ : 0);
}

}  // namespace twinbane
