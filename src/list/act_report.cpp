/*
 * Turns the recorded outcomes of one command into counts, a total of freed bytes, words for
 * scripts and texts for the user. Results are worked out from outcomes_ on each call and nothing
 * is cached, so they follow whatever Add and Clear have done so far. The reason of an outcome
 * decides its class: kNone is done, kSystemError is failed, and any other value is skipped.
 * SummaryLine builds on the counters, DetailText on ReasonText.
 */
#include "list/act_report.h"

#include "i18n/string_table.h"
#include "i18n/text_ids.h"
#include "platform/file_names.h"
#include "text/number_texts.h"

namespace twinbane {

int TActReport::DoneCount() const {
  int n = 0;
  for (const TFileOutcome& o : outcomes_) n += o.Done() ? 1 : 0;
  return n;
}

int TActReport::FailedCount() const {
  int n = 0;
  for (const TFileOutcome& o : outcomes_) n += o.Failed() ? 1 : 0;
  return n;
}

int TActReport::SkippedCount() const {
  // Found by subtraction, so the three counts add up to the number of outcomes and a new skip
  // reason is counted here without a change. Of 5 outcomes with 3 done and 1 failed, 1 was
  // skipped.
  return static_cast<int>(outcomes_.size()) - DoneCount() - FailedCount();
}

int64_t TActReport::Freed() const {
  int64_t freed = 0;
  // A freed value on an outcome that is not done is left out of the total.
  for (const TFileOutcome& o : outcomes_) freed += o.Done() ? o.freed : 0;
  return freed;
}

QString TActReport::ActionWord(TActKind kind) {
  // There is no default label, so a compiler can warn when a new kind has no case. The empty
  // string below answers a value outside the enumeration.
  switch (kind) {
    case TActKind::kTrash:
      return QStringLiteral("trash");
    case TActKind::kDelete:
      return QStringLiteral("delete");
    case TActKind::kMove:
      return QStringLiteral("move");
    case TActKind::kCopy:
      return QStringLiteral("copy");
    case TActKind::kLink:
      return QStringLiteral("link");
    case TActKind::kRename:
      return QStringLiteral("rename");
  }
  return QString();
}

// These words stay the same in every language. Scripts may compare them, so changing one changes
// the output format.
QString TActReport::ReasonWord(TSkipReason reason, int error) {
  switch (reason) {
    case TSkipReason::kNone:
      return QStringLiteral("done");
    case TSkipReason::kMissing:
      return QStringLiteral("missing");
    case TSkipReason::kChanged:
      return QStringLiteral("changed");
    case TSkipReason::kReplaced:
      return QStringLiteral("replaced");
    case TSkipReason::kLinkInPath:
      return QStringLiteral("link-in-path");
    case TSkipReason::kNotRegular:
      return QStringLiteral("not-a-file");
    case TSkipReason::kLastCopy:
      return QStringLiteral("last-copy");
    case TSkipReason::kDiffers:
      return QStringLiteral("differs");
    case TSkipReason::kSameFile:
      return QStringLiteral("same-file");
    case TSkipReason::kOtherFileSystem:
      return QStringLiteral("other-file-system");
    case TSkipReason::kTargetExists:
      return QStringLiteral("target-exists");
    case TSkipReason::kReadOnly:
      return QStringLiteral("read-only");
    case TSkipReason::kDeclined:
      return QStringLiteral("declined");
    case TSkipReason::kNotAbsolute:
      return QStringLiteral("not-absolute");
    case TSkipReason::kStopped:
      return QStringLiteral("stopped");
    case TSkipReason::kSystemError:
      return QStringLiteral("error: ") + ErrorText(error);
  }
  return QString();
}

// Has to cover the same reasons as ReasonWord: a reason without a case gives an empty string. The
// error argument matters for kSystemError alone.
QString TActReport::ReasonText(TSkipReason reason, int error) {
  switch (reason) {
    case TSkipReason::kNone:
      return Text(tid::kOutcomeDone);
    case TSkipReason::kMissing:
      return Text(tid::kReasonMissing);
    case TSkipReason::kChanged:
      return Text(tid::kReasonChanged);
    case TSkipReason::kReplaced:
      return Text(tid::kReasonReplaced);
    case TSkipReason::kLinkInPath:
      return Text(tid::kReasonLinkInPath);
    case TSkipReason::kNotRegular:
      return Text(tid::kReasonNotRegular);
    case TSkipReason::kLastCopy:
      return Text(tid::kReasonLastCopy);
    case TSkipReason::kDiffers:
      return Text(tid::kReasonDiffers);
    case TSkipReason::kSameFile:
      return Text(tid::kReasonSameFile);
    case TSkipReason::kOtherFileSystem:
      return Text(tid::kReasonOtherFileSystem);
    case TSkipReason::kTargetExists:
      return Text(tid::kReasonTargetExists);
    case TSkipReason::kReadOnly:
      return Text(tid::kReasonReadOnly);
    case TSkipReason::kDeclined:
      return Text(tid::kReasonDeclined);
    case TSkipReason::kNotAbsolute:
      return Text(tid::kReasonNotAbsolute);
    case TSkipReason::kStopped:
      return Text(tid::kReasonStopped);
    case TSkipReason::kSystemError:
      return ErrorText(error);
  }
  return QString();
}

QString TActReport::SummaryLine() const {
  const int64_t freed = Freed();
  // The values must stand in the order of the placeholders in the translated text: done, skipped,
  // failed, exact size, short size.
  return FormatText(Text(tid::kOutcomeSummary),
                    {QString::number(DoneCount()), QString::number(SkippedCount()),
                     QString::number(FailedCount()), FormatSize(freed), SimplifySize(freed)});
}

QString TActReport::DetailText() const {
  QString text;
  // What needs the user's eye comes first.
  for (const bool done_pass : {false, true}) {
    // Within each pass the files keep their recorded order: done A, skipped B, done C is printed
    // as B, A, C.
    for (const TFileOutcome& o : outcomes_) {
      if (o.Done() != done_pass) continue;
      const QString state = o.Done()     ? Text(tid::kOutcomeDone)
                            : o.Failed() ? Text(tid::kOutcomeFailed)
                                         : Text(tid::kOutcomeSkipped);
      text += state + QStringLiteral(": ") + DisplayPath(o.path);
      if (!o.Done()) {
        text += QStringLiteral(": ") + ReasonText(o.reason, o.error);
      } else if (!o.target.isEmpty()) {
        text += QStringLiteral(" -> ") + DisplayPath(o.target);
      }
      text += QLatin1Char('\n');
    }
  }
  return text;
}

}  // namespace twinbane
