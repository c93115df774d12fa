#include "cli/cli_list_output.h"

#include "dialogs/message_box.h"
#include "list/dup_list.h"
#include "list/list_file.h"

namespace twinbane {

namespace {

// Nobody can be asked on the command line: a message is kept for the caller and the
// box ends with its cancel button (or OK).
class TCollectingMessageBoxHost : public TMessageBoxHost {
 public:
  int ShowMessageBox(const QString& text, const QString&, int32_t, int32_t, int32_t cancel_button,
                     const QString&, const QString&, const QString&) override {
    if (!messages.isEmpty()) messages += QLatin1Char(' ');
    messages += QString(text).replace(QLatin1String("\r\n"), QLatin1String(" "));
    return cancel_button != 0 ? cancel_button : mr::kOk;
  }
  QString messages;
};

}  // namespace

bool SaveResultAsListFile(const std::vector<TDupFile>& result, bool content_compared,
                          const QString& file_name, QString* error) {
  TCollectingMessageBoxHost host;
  TMessageBoxHost* previous = MessageBoxHost();
  SetMessageBoxHost(&host);
  TDupList list;
  bool ok = list.FillFromScan(result, content_compared);
  if (ok) {
    TListFile file(list);
    ok = file.SaveListFile(file_name, false);
  }
  SetMessageBoxHost(previous);
  if (!ok && error) {
    *error =
        host.messages.isEmpty() ? QStringLiteral("cannot write %1").arg(file_name) : host.messages;
  }
  return ok;
}

}  // namespace twinbane
