/*
 * Filters what the scanning thread reports on its way to the reporter. Panel texts go through
 * Send, which drops repeats and, when throttled, texts that follow the panel's last one too
 * closely. ShowProgress turns a position into a percentage with a remaining time, and passes the
 * number on only when its text went out. StartTiming must come before the estimates, which measure
 * from its start time.
 */
#include "engine/scan_status.h"

#include <algorithm>
#include <cmath>

#include "i18n/string_table.h"
#include "i18n/text_ids.h"
#include "text/number_texts.h"

namespace twinbane {

TScanStatus::TScanStatus(TScanReporter& reporter, TScanClock clock)
    : reporter_(reporter), clock_(std::move(clock)) {
  Reset();
}

void TScanStatus::Reset() {
  const double now = clock_();
  // Far enough in the past that the separate limit on building progress texts cannot hold back the
  // first one; the panel's own limit, counted from now, still applies.
  last_progress_text_ = -1e300;
  progress_ = -1;
  for (int p = 0; p < kStatusPanelCount; ++p) {
    last_text_[p].clear();
    last_update_[p] = now;
  }
}

void TScanStatus::SetStatus(int panel, const QString& text, bool throttled) {
  if (Send(panel, text, throttled) && panel == kPanelProgress && text.isEmpty()) {
    SetProgress(-1);
  }
}

// A dropped text leaves the remembered text and time untouched, so the same text can still go out
// later.
bool TScanStatus::Send(int panel, const QString& text, bool throttled) {
  if (panel < 0 || panel >= kStatusPanelCount) return false;
  if (last_text_[panel] == text) return false;
  const double now = clock_();
  if (throttled && now - last_update_[panel] < kThrottleSeconds) return false;
  reporter_.SetPanelText(panel, text);
  last_text_[panel] = text;
  last_update_[panel] = now;
  return true;
}

void TScanStatus::SetProgress(double percent) {
  if (percent == progress_) return;
  progress_ = percent;
  reporter_.SetProgress(percent);
}

void TScanStatus::LogFromThread(const QString& line) { reporter_.AddLogLine(line); }

void TScanStatus::ShowProgress(int64_t position, int64_t total) {
  if (total <= 0) return;
  // Most calls fall inside the throttle interval; they would be dropped anyway, so
  // they are dropped before any text is built.
  const double now = clock_();
  if (now - last_update_[kPanelProgress] < kThrottleSeconds) return;
  // A text equal to the shown one renews nothing; without a limit of its own every
  // following call would build the same text again.
  if (now - last_progress_text_ < kThrottleSeconds) return;
  last_progress_text_ = now;
  const double percent = static_cast<double>(position) / static_cast<double>(total) * 100.0;
  QString text = FormatPercent(false, 1, percent);
  if (timing_on_ && percent >= 1 && percent < 100) {
    text += QStringLiteral(" (") + EstimateRemaining(percent) + QLatin1Char(')');
  }
  if (Send(kPanelProgress, text, true)) SetProgress(std::clamp(percent, 0.0, 100.0));
}

void TScanStatus::StartTiming() {
  timing_on_ = true;
  start_time_ = clock_();
  slots_.fill(0);
  slot_set_.fill(false);
  slots_[0] = start_time_;
  slot_set_[0] = true;
}

void TScanStatus::StopTiming() { timing_on_ = false; }

QString TScanStatus::EstimateRemaining(double percent) {
  const double now = clock_();
  // Tenths of a percent index the slots. Measured from the start, 20 % after 30 s gives s = 200,
  // 0.15 s per step and 800 * 0.15 = 120 s, shown as 2 minutes.
  int s = static_cast<int>(std::trunc(percent * 10));
  if (s < 1) s = 1;
  if (s > 1000) s = 1000;
  if (!slot_set_[s]) {
    slots_[s] = now;
    slot_set_[s] = true;
  }
  int b = 0;
  if (sliding_estimate_) {
    // Slots are filled only when an estimate is made, so the one 50 steps back may be empty and
    // the search goes on downwards; if none is set, slot 0, the start, serves.
    for (int k = s - 50; k > 0; --k) {
      if (slot_set_[k]) {
        b = k;
        break;
      }
    }
  }
  const double per_step = (now - slots_[b]) / static_cast<double>(s - b);
  const double seconds = std::nearbyint((1000.0 / s - 1.0) * (per_step * s));
  if (seconds < 60) return Text(tid::kLessThanAMinuteLeft);
  const auto minutes = static_cast<int64_t>(std::nearbyint(seconds / 60));
  return FormatText(Text(tid::kMinutesLeft),
                    {FormatSize(minutes), minutes == 1 ? QString() : Text(tid::kPluralEnding)});
}

// With 2 passes remaining of 5 this gives "[4/5]".
QString TScanStatus::StepLabel(int remaining, int total) {
  return QStringLiteral("[%1/%2]").arg(total - remaining + 1).arg(total);
}

}  // namespace twinbane
