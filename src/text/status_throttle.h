#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace twinbane {

// Redraws the status bar at most once per 40 ms (RefreshStatusThrottled): frequent
// progress updates during long operations would otherwise spend their time painting.
class TStatusThrottle {
 public:
  static constexpr int64_t kIntervalMs = 40;

  // redraw paints the status bar now. clock returns monotonic milliseconds; by
  // default a steady clock.
  explicit TStatusThrottle(std::function<void()> redraw, std::function<int64_t()> clock = nullptr);

  // Redraws when at least 40 ms have passed since the last redraw (or when there
  // was none); returns whether it redrew.
  bool RefreshStatusThrottled();

 private:
  std::function<void()> redraw_;
  std::function<int64_t()> clock_;
  std::optional<int64_t> last_redraw_;
};

}  // namespace twinbane
