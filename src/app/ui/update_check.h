#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include "settings/update_check.h"
#include "text/message_box.h"

namespace twinbane {

// The update check of the window: each check downloads in a TCheckVersionThread of its
// own; the comparison and the message box follow in the main thread. A manual check
// always says something; the automatic one only tells of a newer version.
class TUpdateChecker : public QObject {
  Q_OBJECT
 public:
  explicit TUpdateChecker(TMessageBoxHost& boxes, QObject* parent = nullptr);
  // Checks still downloading are broken off and waited for (each for a bounded time).
  ~TUpdateChecker() override;

  // Starts a check of ProductAddress("version") into VersionDownloadFile().
  void StartCheck(bool manual);
  // The limits of the checks started from now on.
  void SetLimits(const TDownloadLimits& limits) { limits_ = limits; }
  // Checks whose download has not ended yet.
  int RunningChecks() const;

  // The three lines of a message, joined by CR LF; empty for kNone.
  static QString MessageText(TUpdateMessage message, const QString& read_version);
  // Its flags: OK with the information icon, or with the error icon for a failure.
  static int32_t MessageFlags(TUpdateMessage message);

 Q_SIGNALS:
  // A check has ended, after its message (if any) was answered.
  void CheckEnded(twinbane::TUpdateMessage message);

 private:
  void DownloadEnded(TVersionDownload result, bool manual, const QString& file);

  TMessageBoxHost& boxes_;
  TDownloadLimits limits_;
  QList<QPointer<TCheckVersionThread>> threads_;
};

}  // namespace twinbane

Q_DECLARE_METATYPE(twinbane::TUpdateMessage)
