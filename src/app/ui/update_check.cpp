#include "app/ui/update_check.h"

#include "i18n/string_table.h"
#include "i18n/text_ids.h"

namespace twinbane {

namespace {

// How long the end of the program waits for a download that was told to stop.
constexpr unsigned long kStopWaitMs = 3000;

}  // namespace

TUpdateChecker::TUpdateChecker(TMessageBoxHost& boxes, QObject* parent)
    : QObject(parent), boxes_(boxes) {
  qRegisterMetaType<TUpdateMessage>();
}

TUpdateChecker::~TUpdateChecker() {
  for (const QPointer<TCheckVersionThread>& thread : threads_) {
    if (thread == nullptr) continue;
    thread->disconnect(this);
    thread->requestInterruption();
    if (thread->wait(kStopWaitMs)) {
      delete thread.data();
    }
    // One that does not stop in time is left to the end of the process: destroying a
    // running thread would end the program on the spot.
  }
}

void TUpdateChecker::StartCheck(bool manual) {
  const QString file = VersionDownloadFile();
  auto* thread = new TCheckVersionThread(file, QUrl(ProductAddress(QStringLiteral("version"))),
                                         manual, limits_);
  threads_.removeAll(nullptr);
  threads_ << thread;
  // The thread reports to this object, so its report is handled in the main thread.
  connect(thread, &TCheckVersionThread::Finished, this,
          [this, manual, file](TVersionDownload result) { DownloadEnded(result, manual, file); });
  connect(thread, &QThread::finished, thread, &QObject::deleteLater);
  thread->start(QThread::LowestPriority);
}

int TUpdateChecker::RunningChecks() const {
  int running = 0;
  for (const QPointer<TCheckVersionThread>& thread : threads_) {
    if (thread != nullptr && !thread->isFinished()) ++running;
  }
  return running;
}

QString TUpdateChecker::MessageText(TUpdateMessage message, const QString& read_version) {
  QString first;
  bool beta = true;
  switch (message) {
    case TUpdateMessage::kNone:
      return QString();
    case TUpdateMessage::kNewVersion:
      first = FormatText(Text(tid::kNewVersionAvailable), {read_version});
      break;
    case TUpdateMessage::kUpToDate:
      first = Text(tid::kLatestVersionUsed);
      beta = false;
      break;
    case TUpdateMessage::kDownloadFailed:
      first = Text(tid::kVersionDownloadFailed);
      break;
  }
  const QString crlf = QStringLiteral("\r\n");
  return first + crlf + FormatText(Text(tid::kYourVersion), {VersionText(false, beta)}) + crlf +
         FormatText(Text(tid::kCheckForUpdatesAnyTime), {Text(tid::kHelpMenuCaption)});
}

int32_t TUpdateChecker::MessageFlags(TUpdateMessage message) {
  return message == TUpdateMessage::kDownloadFailed ? mb::kOk | mb::kIconError
                                                    : mb::kOk | mb::kIconInformation;
}

void TUpdateChecker::DownloadEnded(TVersionDownload result, bool manual, const QString& file) {
  QString read_version;
  const TUpdateMessage message =
      DecideUpdateMessage(result, manual, file, OwnFileVersion(), &read_version);
  if (message != TUpdateMessage::kNone) {
    boxes_.ShowMessageBox(MessageText(message, read_version), Text(tid::kUpdateCheckCaption),
                          MessageFlags(message), 0, 0);
  }
  Q_EMIT CheckEnded(message);
}

}  // namespace twinbane
