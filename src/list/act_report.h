#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "list/file_checks.h"

namespace twinbane {

// What a command does to a file.
enum class TActKind : uint8_t { kTrash, kDelete, kMove, kCopy, kLink, kRename };

// The outcome of one file of a command: done (with the space it freed and where it
// went), skipped for one of the program's reasons, or failed (the system refused).
struct TFileOutcome {
  QString path;
  TActKind action = TActKind::kDelete;
  TSkipReason reason = TSkipReason::kNone;  // kNone: done
  int error = 0;                            // errno of kSystemError
  int64_t freed = 0;
  QString target;  // the new place: the folder moved or copied to, the kept copy, the trash

  bool Done() const { return reason == TSkipReason::kNone; }
  bool Failed() const { return reason == TSkipReason::kSystemError; }
};

// Every file's outcome of one command, in the order the files were met.
class TActReport {
 public:
  void Clear() { outcomes_.clear(); }
  void Add(TFileOutcome outcome) { outcomes_.push_back(std::move(outcome)); }
  const std::vector<TFileOutcome>& Outcomes() const { return outcomes_; }
  bool Empty() const { return outcomes_.empty(); }

  int DoneCount() const;
  int FailedCount() const;
  int SkippedCount() const;  // not done and not failed
  int64_t Freed() const;

  // The word of an action in the command line's output ("trash", "delete", ...).
  static QString ActionWord(TActKind kind);
  // Why a file was not acted on, as one word for scripts ("changed", "last-copy",
  // ...; the system's text for kSystemError).
  static QString ReasonWord(TSkipReason reason, int error);
  // Why a file was not acted on, in the current language (with the system's text
  // for kSystemError).
  static QString ReasonText(TSkipReason reason, int error);
  // "Done: 3, skipped: 1, failed: 0. Freed: 1,024 bytes (1 KB)." in the current
  // language.
  QString SummaryLine() const;
  // One line per file that was not done: "skipped: <path>: <reason>", then one line
  // per file done.
  QString DetailText() const;

 private:
  std::vector<TFileOutcome> outcomes_;
};

}  // namespace twinbane
