#include "engine/queued_reporter.h"

#include <utility>

namespace twinbane {

TQueuedReporter::TQueuedReporter(TReceiver receiver, QObject* parent)
    : QObject(parent), receiver_(std::move(receiver)) {}

void TQueuedReporter::SetPanelText(int panel, const QString& text) {
  if (panel < 0 || panel >= kStatusPanelCount) return;
  std::lock_guard<std::mutex> lock(mutex_);
  pending_.panels[panel] = text;
  PostLocked();
}

void TQueuedReporter::AddLogLine(const QString& line) {
  std::lock_guard<std::mutex> lock(mutex_);
  pending_.log_lines.append(line);
  PostLocked();
}

void TQueuedReporter::SetProgress(double percent) {
  std::lock_guard<std::mutex> lock(mutex_);
  pending_.progress = percent;
  PostLocked();
}

void TQueuedReporter::ScanEnded() {
  std::lock_guard<std::mutex> lock(mutex_);
  pending_.ended = true;
  PostLocked();
}

void TQueuedReporter::PostLocked() {
  changed_ = true;
  if (posted_) return;
  posted_ = true;
  // Posting never waits for the receiving thread; the call runs there when its event
  // loop gets to it. It is posted by name and carries no data of its own: everything
  // it hands over passes through mutex_, which the sanitizers see, while the event
  // itself passes through Qt's queue, which they do not.
  QMetaObject::invokeMethod(this, "Deliver", Qt::QueuedConnection);
}

void TQueuedReporter::Deliver() {
  TScanReport report;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    posted_ = false;
    if (!changed_) return;
    changed_ = false;
    report = pending_;
    pending_.log_lines.clear();
    pending_.ended = false;
  }
  // Outside the lock: the receiver may take its time, or stop and wait for the scan.
  if (receiver_) receiver_(report);
}

}  // namespace twinbane
