/*
 * Calls a redraw callback only if kIntervalMs has passed since the last redraw. A skipped request
 * is dropped, not queued, so the last update of a burst may stay unpainted.
 */
#include "text/status_throttle.h"

#include <chrono>
#include <utility>

namespace twinbane {

TStatusThrottle::TStatusThrottle(std::function<void()> redraw, std::function<int64_t()> clock)
    : redraw_(std::move(redraw)), clock_(std::move(clock)) {
  if (!clock_) {
    clock_ = [] {
      return int64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::steady_clock::now().time_since_epoch())
                         .count());
    };
  }
}

bool TStatusThrottle::RefreshStatusThrottled() {
  const int64_t now = clock_();
  if (last_redraw_ && now - *last_redraw_ < kIntervalMs) return false;
  if (redraw_) redraw_();
  // Uses the time read before painting, so the painting itself counts towards the interval.
  last_redraw_ = now;
  return true;
}

}  // namespace twinbane
