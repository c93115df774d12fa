#pragma once

#include <QString>
#include <array>
#include <cstdint>

#include "engine/scan_reporter.h"

namespace twinbane {

// The scanning thread's side of status reporting: the last text and update time of
// each panel, throttling, progress percentages and the remaining-time estimate.
// Only the scanning thread uses it.
class TScanStatus {
 public:
  static constexpr double kThrottleSeconds = 0.040;

  TScanStatus(TScanReporter& reporter, TScanClock clock = SteadyScanClock());

  // Forgets the panels' texts (the window cleared them) and sets every panel's
  // last-update time to now. Called when a scan starts.
  void Reset();

  // Sets a panel's text. Skipped when the panel already shows the text; when throttled
  // and the panel was updated less than 40 ms ago, the text is dropped. Emptying panel 2
  // also ends the progress shown there.
  void SetStatus(int panel, const QString& text, bool throttled);
  // The text the scan last put into a panel.
  const QString& LastText(int panel) const { return last_text_[panel]; }
  // Whether a throttled update of the panel would get through now; callers skip
  // building a text that would be dropped anyway.
  bool Due(int panel) const { return clock_() - last_update_[panel] >= kThrottleSeconds; }

  void LogFromThread(const QString& line);

  // Percentage of position in total in panel 2, with the remaining time while timing
  // is on, and the same number as the reporter's progress. Throttled.
  void ShowProgress(int64_t position, int64_t total);

  void StartTiming();
  void StopTiming();
  bool TimingOn() const { return timing_on_; }
  // The content pass estimates from a window ending at least 5 % behind the current
  // position; every other pass from its whole run so far.
  void SetSlidingEstimate(bool on) { sliding_estimate_ = on; }

  // The remaining-time text for a percentage between 1 and 100.
  QString EstimateRemaining(double percent);

  // "[n/total]" for the pass that leaves `remaining` passes including itself.
  static QString StepLabel(int remaining, int total);

  double Now() const { return clock_(); }
  double StartTime() const { return start_time_; }

 private:
  // True when the text went out.
  bool Send(int panel, const QString& text, bool throttled);
  // Tells the reporter when the number changed.
  void SetProgress(double percent);

  TScanReporter& reporter_;
  TScanClock clock_;
  std::array<QString, kStatusPanelCount> last_text_;
  std::array<double, kStatusPanelCount> last_update_{};
  double last_progress_text_ = -1e300;
  double progress_ = -1;  // the progress the reporter was last told

  bool timing_on_ = false;
  bool sliding_estimate_ = false;
  double start_time_ = 0;
  std::array<double, 1001> slots_{};
  std::array<bool, 1001> slot_set_{};
};

}  // namespace twinbane
