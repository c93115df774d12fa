#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace twinbane {

// Stop and pause requests for a running scan. The scanning thread calls Stopped()
// wherever it may end early; a paused scan waits there until it is resumed or
// stopped, so pausing takes effect within one folder entry, one sort step or one
// read buffer.
class TScanControl {
 public:
  // Scanning thread: waits while paused, then reports whether a stop was requested.
  bool Stopped() {
    if (paused_.load(std::memory_order_relaxed)) WaitWhilePaused();
    return stop_.load(std::memory_order_relaxed);
  }
  // Without waiting (for code that must not block, and for the caller's threads).
  bool StopRequested() const { return stop_.load(std::memory_order_relaxed); }

  // Any thread. A stop also releases a paused scan.
  void RequestStop() {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
    paused_ = false;
    cv_.notify_all();
  }
  void Pause() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!stop_) paused_ = true;
  }
  void Resume() {
    std::lock_guard<std::mutex> lock(mutex_);
    paused_ = false;
    cv_.notify_all();
  }
  bool Paused() const { return paused_.load(); }
  // A thread of the scan is waiting at a check right now: the pause has taken effect.
  bool Holding() const { return waiting_.load() > 0; }

  // Back to running and not stopped (before a new scan).
  void Reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = false;
    paused_ = false;
  }

 private:
  void WaitWhilePaused() {
    std::unique_lock<std::mutex> lock(mutex_);
    ++waiting_;
    cv_.wait(lock, [this] { return !paused_.load(); });
    --waiting_;
  }

  std::atomic<bool> stop_{false};
  std::atomic<bool> paused_{false};
  std::atomic<int> waiting_{0};
  std::mutex mutex_;
  std::condition_variable cv_;
};

}  // namespace twinbane
