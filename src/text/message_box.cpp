/*
 * Turns failure records into text in the current language and shows them through a
 * TMessageBoxHost. ShowFailures takes a result's failures in order, and FailureText builds the
 * wording of each.
 */
#include "text/message_box.h"

#include "i18n/string_table.h"
#include "i18n/text_ids.h"

namespace twinbane {

int TMessageBoxHost::ShowInformation(const QString& text) {
  return ShowMessageBox(text, QStringLiteral("Twinbane"), mb::kOk | mb::kIconInformation, 0, 0);
}

bool TResult::Has(int text_id) const {
  for (const TFailure& f : failures_) {
    if (f.text_id == text_id) return true;
  }
  return false;
}

QString FailureText(const TFailure& failure) {
  // A text without arguments stands as it is ("%%" included).
  QString text = failure.args.isEmpty() ? Text(failure.text_id)
                                        : FormatText(Text(failure.text_id), failure.args);
  // A detail of ".xyz" turns "Text" into "Text!", a line break and ".xyz".
  if (!failure.detail.isEmpty()) text += QStringLiteral("!\r\n") + failure.detail;
  return text;
}

void ShowFailures(TMessageBoxHost& host, const TResult& result) {
  // Without failures there is no box, so a result that was merely stopped passes silently.
  for (const TFailure& f : result.Failures()) {
    if (f.error) {
      host.ShowMessageBox(FailureText(f), Text(tid::kErrorCaption), mb::kOk | mb::kIconError, 0, 0);
    } else {
      host.ShowInformation(FailureText(f));
    }
  }
}

}  // namespace twinbane
