/*
 * Runs one scan from start to end on the calling thread: it collects files, sets up the groups,
 * lets each enabled pass work on them and builds the result. The passes share the records in
 * state_ and the counter remaining_steps_, which RunStep lowers and FinishResult reads to decide
 * whether a stopped scan still has a usable result. Run resets the status and counters first, so
 * its order of calls matters.
 */
#include "engine/scan_engine.h"

#include <malloc.h>

#include <cmath>
#include <utility>

#include "engine/comparer.h"
#include "i18n/string_table.h"
#include "i18n/text_ids.h"

// The scan as a whole and the order of its phases. Collection is in scan_collection.cpp,
// the groups and their passes in grouping.cpp.

namespace twinbane {

TScanEngine::TScanEngine(TEngineState& state, TScanReporter& reporter, TScanControl& control,
                         TScanClock clock, TContentHooks content_hooks)
    : state_(state),
      settings_(state.ScanSettings),
      control_(control),
      status_(reporter, clock),
      clock_(clock),
      content_hooks_(std::move(content_hooks)) {}

// Here, where the walk-ahead helper is a complete type.
TScanEngine::~TScanEngine() = default;

QString TScanEngine::Dots(int text_id) { return Text(text_id) + QStringLiteral("..."); }

// The counter goes down before the pass runs, so zero means that the last step has begun, not that
// it has ended. The label is made first and still counts the step about to run.
void TScanEngine::RunStep(const QString& text, const std::function<void()>& pass) {
  const QString label = TScanStatus::StepLabel(remaining_steps_, total_steps_);
  status_.SetStatus(kPanelPhase, label + QLatin1Char(' ') + text + QStringLiteral("..."), false);
  status_.LogFromThread(text + QStringLiteral("..."));
  --remaining_steps_;
  pass();
}

// Each condition asks Stopped() anew, so a pause also holds between passes, and after a stop the
// remaining passes are skipped without lowering the step counter.
void TScanEngine::RunPasses() {
  const auto& s = settings_;
  if (s.SameName && !Stopped()) RunStep(Text(tid::kComparingNames), [this] { RunNamePass(); });
  if (s.SameTime && !Stopped()) RunStep(Text(tid::kComparingDates), [this] { RunTimePass(); });
  if (s.SameSize && !Stopped()) RunStep(Text(tid::kComparingSizes), [this] { RunSizePass(); });
  status_.StartTiming();
  if (s.SameType && !Stopped()) RunStep(Text(tid::kComparingTypes), [this] { RunTypePass(); });
  status_.StopTiming();
  status_.StartTiming();
  if (s.SimilarName && !Stopped())
    RunStep(Text(tid::kComparingSimilarNames), [this] { RunSimilarNamePass(); });
  status_.StopTiming();
  for (TComparer* comparer : s.ActiveComparers) {
    if (comparer == nullptr || Stopped()) continue;
    status_.StartTiming();
    RunStep(FormatText(Text(tid::kComparingWithPlugin), {comparer->Name()}),
            [&] { RunComparerPass(*comparer); });
    status_.StopTiming();
  }
  status_.StartTiming();
  status_.SetSlidingEstimate(true);
  if (s.SameContent && !Stopped()) {
    RunStep(Text(tid::kComparingContents), [this] { RunContentPass(); });
    const double elapsed = status_.Now() - status_.StartTime();
    // Bytes for each unit of elapsed time, rounded: 3,000,000 bytes over 2.0 give 1,500,000. Below
    // 1.0 the speed is 0, which also rules out a division by zero.
    state_.CompareSpeed =
        elapsed >= 1.0
            ? static_cast<int64_t>(std::nearbyint(static_cast<double>(state_.BytesCompared) / elapsed))
            : 0;
  }
  status_.SetSlidingEstimate(false);
}

void TScanEngine::FinishResult() {
  // Read once, so that all decisions below agree even if a stop arrives meanwhile, and without
  // waiting, so that a pause can't hold the scan here.
  const bool stopped = control_.StopRequested();
  if (!stopped || remaining_steps_ == 0) {
    status_.SetStatus(kPanelPhase, Dots(tid::kBuildingResult), false);
    status_.SetStatus(kPanelCounts, QString(), false);
    status_.SetStatus(kPanelProgress, QString(), false);
    if (stopped) IsolateRest(current_position_);
    // The passes' scratch memory (listings, read blocks, keys, sort entries) is free
    // by now; giving it back keeps the result array from adding to it.
    std::vector<TSortEntry>().swap(sort_entries_);
    // Swapping with an empty temporary releases the capacity, which clear() would keep.
    std::vector<TNameSortEntry>().swap(name_sort_entries_);
    std::vector<char>().swap(marks_);
    ::malloc_trim(0);
    BuildResult();
    state_.ResultFiles.push_back(TDupFile::GroupEnd());
  }
  if (stopped) {
    settings_.ScanInterrupted = true;
    // Stopped with steps still to run: only the first record stays, the group end that InitGroups
    // put there.
    if (remaining_steps_ != 0) state_.ResultFiles.resize(1);
  } else {
    settings_.ScanInterrupted = false;
  }
  status_.SetStatus(kPanelPhase, QString(), false);
  status_.SetStatus(kPanelCounts, QString(), false);
  status_.SetStatus(kPanelProgress, QString(), false);
}

void TScanEngine::Run() {
  const auto& s = settings_;
  total_steps_ = (s.SameTime ? 1 : 0) + (s.SameName ? 1 : 0) + (s.SimilarName ? 1 : 0) +
                 (s.SameSize ? 1 : 0) + (s.SameType ? 1 : 0) + (s.SameContent ? 1 : 0) +
                 static_cast<int>(s.ActiveComparers.size());
  remaining_steps_ = total_steps_;
  status_.StopTiming();
  status_.Reset();
  state_.FilesFoundCounter = 0;
  status_.SetStatus(kPanelPhase, Dots(tid::kCollectingFiles), false);
  status_.SetStatus(kPanelCounts, QString(), false);
  status_.SetStatus(kPanelProgress, QString(), false);
  status_.LogFromThread(Dots(tid::kCollectingFiles));
  Collect();
  InitGroups();
  RunPasses();
  FinishResult();
  state_.ScanFinished = true;
}

}  // namespace twinbane
