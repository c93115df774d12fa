/*
 * Checks whether a newer program version is published, and builds the site addresses and version
 * texts around that. A worker thread clears the old download file, fetches the version address
 * under limits on size, time and redirects, stores the answer and signals the outcome. The
 * receiver then passes that outcome to the decision function, which reads the stored file and
 * compares its first line with the own version. The thread and the decision share only the
 * download file, so the decision must wait for the signal.
 */
#include "settings/update_check.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <algorithm>
#include <array>

#include "platform/atomic_file.h"
#include "platform/dirs.h"
#include "platform/file_ops.h"
#include "platform/text_decoding.h"

namespace twinbane {

namespace {

// How often a running download asks whether it is to be broken off.
constexpr int kInterruptPollMs = 100;

// The first three parts of a version, each the text before the next "."; the third
// must be followed by a "." too. Parts are whole numbers (digits only).
std::optional<std::array<long long, 3>> FirstThreeParts(const QString& version) {
  std::array<long long, 3> parts{};
  int from = 0;
  for (int i = 0; i < 3; ++i) {
    const int dot = version.indexOf(QLatin1Char('.'), from);
    if (dot < 0) return std::nullopt;
    const QString part = version.mid(from, dot - from);
    bool ok = false;
    const long long number = part.toLongLong(&ok);
    // toLongLong accepts a sign and blanks around; a part of a version is digits only.
    if (!ok || part.isEmpty() || !std::all_of(part.begin(), part.end(), [](QChar c) {
          return c >= QLatin1Char('0') && c <= QLatin1Char('9');
        })) {
      // A part too large for long long also ends here, since toLongLong then clears ok.
      return std::nullopt;
    }
    parts[static_cast<size_t>(i)] = number;
    from = dot + 1;
  }
  return parts;
}

}  // namespace

QString ProductWebSite() {
  QString site = qEnvironmentVariable("TWINBANE_WEB_SITE");
  if (site.isEmpty()) site = QStringLiteral(TWINBANE_WEB_SITE);
  // ProductAddress appends its path directly, so the slash has to be there.
  if (!site.endsWith(QLatin1Char('/'))) site += QLatin1Char('/');
  return site;
}

QString ContactMail() { return QStringLiteral(TWINBANE_CONTACT_MAIL); }

QString ProductAddress(const QString& action) {
  return ProductWebSite() + QStringLiteral("redir.php?raction=") + action;
}

QString OwnFileVersion() { return QStringLiteral(TWINBANE_VERSION); }

QString VersionText(const QString& file_version, bool with_build, bool with_beta) {
  QString text = QStringLiteral("version unknown...");
  const int last_dot = file_version.lastIndexOf(QLatin1Char('.'));
  if (last_dot >= 0) {
    text = QStringLiteral("v") + file_version.left(last_dot);
    if (with_build) text += QStringLiteral(" build ") + file_version.mid(last_dot + 1);
  }
  if (with_beta) text += QStringLiteral(" Beta");
  return text;
}

QString VersionText(bool with_build, bool with_beta) {
  return VersionText(OwnFileVersion(), with_build, with_beta);
}

QString FeedbackMailAddress(bool bug_report) {
  return QStringLiteral("mailto:") + ContactMail() + QStringLiteral("?subject=\"") +
         (bug_report ? QStringLiteral("Bug Report (") : QStringLiteral("Information Request (")) +
         VersionText(false, false) + QStringLiteral(")\"");
}

bool IsNewerVersion(const QString& own_file_version, const QString& read_version) {
  const auto own = FirstThreeParts(own_file_version);
  // The added ".X" supplies the dot that must follow the third part, so "0.10.0" can be read; with
  // a fourth part present it changes nothing.
  const auto read = FirstThreeParts(read_version + QStringLiteral(".X"));
  if (!own || !read) return false;
  for (size_t i = 0; i < 3; ++i) {
    if ((*read)[i] != (*own)[i]) return (*read)[i] > (*own)[i];
  }
  return false;
}

QString VersionLine(const QByteArray& bytes) {
  const QStringList lines = SplitTextLines(DecodeUtf8OrWindows1252(bytes));
  return lines.isEmpty() ? QString() : lines.first().trimmed();
}

TUpdateMessage DecideUpdateMessage(TVersionDownload download, bool manual,
                                   const QString& download_file, const QString& own_file_version,
                                   QString* read_version) {
  switch (download) {
    case TVersionDownload::kFileLocked:
      return TUpdateMessage::kNone;
    case TVersionDownload::kFailed:
      // Only a check the user asked for reports a failure; an automatic one speaks up for a new
      // version alone.
      return manual ? TUpdateMessage::kDownloadFailed : TUpdateMessage::kNone;
    case TVersionDownload::kDone:
      break;
  }
  const std::optional<QByteArray> bytes = ReadFileBytes(download_file);
  if (!bytes) return TUpdateMessage::kNone;
  const QString line = VersionLine(*bytes);
  // Set only once the file has been read; the earlier returns leave the caller's string untouched.
  if (read_version != nullptr) *read_version = line;
  if (IsNewerVersion(own_file_version, line)) return TUpdateMessage::kNewVersion;
  return manual ? TUpdateMessage::kUpToDate : TUpdateMessage::kNone;
}

std::optional<QByteArray> DownloadSmallFile(const QUrl& url, const TDownloadLimits& limits,
                                            const std::function<bool()>& interrupted) {
  QNetworkAccessManager manager;
  QNetworkRequest request(url);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::NoLessSafeRedirectPolicy);
  request.setMaximumRedirectsAllowed(limits.max_redirects);
  // This limit restarts whenever data moves, so a slow trickle could pass it for ever; the total
  // timer below bounds the whole download.
  request.setTransferTimeout(limits.timeout_ms);
  // The answer is read as it comes, so an endless one stops at the cap.
  QNetworkReply* reply = manager.get(request);
  QByteArray answer;
  bool failed = false;
  QEventLoop loop;
  auto fail = [&] {
    failed = true;
    // Aborting makes the reply emit finished, which quits the loop, so each way of failing leaves
    // through the same exit.
    reply->abort();
  };
  QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
    // Reads at most one byte past the cap, which is enough to tell a full answer from one too big:
    // with 65536 allowed, byte 65537 fails it.
    answer += reply->read(limits.max_bytes + 1 - answer.size());
    if (answer.size() > limits.max_bytes) fail();
  });
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  QTimer total;
  total.setSingleShot(true);
  // Using loop as the context object runs the handler in this thread, inside loop.exec().
  QObject::connect(&total, &QTimer::timeout, &loop, fail);
  total.start(limits.total_ms);
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (interrupted && interrupted()) fail();
  });
  poll.start(kInterruptPollMs);
  // A reply that has already finished would not emit the signal again, and the loop would wait for
  // it in vain.
  if (!reply->isFinished()) loop.exec();
  total.stop();
  poll.stop();
  // Takes what arrived without a readyRead being handled, under the same cap.
  if (!failed && reply->bytesAvailable() > 0) {
    answer += reply->read(limits.max_bytes + 1 - answer.size());
    if (answer.size() > limits.max_bytes) failed = true;
  }
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (reply->error() != QNetworkReply::NoError) failed = true;
  // Only a plain success is an answer (a redirect that was not followed is none).
  if (status.isValid() && status.toInt() != 200) failed = true;
  reply->deleteLater();
  if (failed) return std::nullopt;
  return answer;
}

TCheckVersionThread::TCheckVersionThread(const QString& download_file, const QUrl& address,
                                         bool manual, const TDownloadLimits& limits,
                                         QObject* parent)
    : QThread(parent),
      download_file_(download_file),
      address_(address),
      manual_(manual),
      limits_(limits) {
  // Finished crosses threads through a queued connection, which needs its argument type registered
  // by then.
  qRegisterMetaType<TVersionDownload>();
}

// Runs in the new thread and emits Finished exactly once on each path. The signal is sent from
// inside run, so the thread may still be running when the receiver handles it.
void TCheckVersionThread::run() {
  if (ExistsFollowingLinks(download_file_) && !DeleteFilePermanently(download_file_)) {
    Q_EMIT Finished(TVersionDownload::kFileLocked);
    return;
  }
  const std::optional<QByteArray> answer =
      DownloadSmallFile(address_, limits_, [this] { return isInterruptionRequested(); });
  if (!answer) {
    Q_EMIT Finished(TVersionDownload::kFailed);
    return;
  }
  TAtomicFileWriter file;
  // The steps depend on each other in this order, and the first that fails skips the rest; kDone
  // is reported only after Commit succeeds.
  if (!file.Open(download_file_) || !file.Write(*answer) || !file.Commit()) {
    Q_EMIT Finished(TVersionDownload::kFailed);
    return;
  }
  Q_EMIT Finished(TVersionDownload::kDone);
}

QString VersionDownloadFile() { return UserDir() + QStringLiteral("/Version.txt"); }

}  // namespace twinbane
