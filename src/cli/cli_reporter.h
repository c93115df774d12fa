#pragma once

#include <QString>
#include <array>
#include <cstdio>
#include <mutex>

#include "engine/scan_reporter.h"

namespace twinbane {

// Shows the scan's status panels as one line on a terminal, rewritten in place, and
// the scan's log lines above it. Silent when disabled (stderr is no terminal, or
// --quiet), so scripts see only the result and real errors. Every call writes at once
// in the calling thread and waits for no other thread; the progress number is already
// part of the panel-2 text, and the end of the scan is the caller's to handle.
class TStderrReporter : public TScanReporter {
 public:
  TStderrReporter(std::FILE* out, bool enabled);
  ~TStderrReporter() override;

  void SetPanelText(int panel, const QString& text) override;
  void AddLogLine(const QString& line) override;

  // Removes the status line; later output starts on a clean line.
  void Finish();

  // The status line as shown: the non-empty panels joined by " | ", cut to width
  // characters (at least 1).
  static QString StatusLine(const std::array<QString, kStatusPanelCount>& panels, int width);

 private:
  void Redraw();  // with mutex_ held
  int Width() const;

  std::FILE* out_;
  bool enabled_;
  std::mutex mutex_;
  std::array<QString, kStatusPanelCount> panels_;
  bool line_shown_ = false;
};

}  // namespace twinbane
