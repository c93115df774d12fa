#pragma once

#include <QByteArray>
#include <QString>
#include <QThread>
#include <QUrl>
#include <functional>
#include <optional>

namespace twinbane {

// ---- the product web site and the program's own version --------------------------------

// The base address of the product web site, ending in "/": the build setting
// TWINBANE_WEB_SITE, unless the environment variable TWINBANE_WEB_SITE names another
// (tests point it at a server of their own on 127.0.0.1).
QString ProductWebSite();

// The contact mail address of the build (shown in the about box).
QString ContactMail();

// <web site>redir.php?raction=<action>, for "version", "download", "moreplugins" and
// "morelanguages".
QString ProductAddress(const QString& action);

// The program's own file version, major.minor.release.build (e.g. 0.9.0.1).
QString OwnFileVersion();

// The version text built from a file version: "v" + the version up to its last ".",
// with_build adds " build " and the last part, with_beta adds " Beta". Without a "." in
// the file version it is "version unknown..." (with " Beta" when with_beta).
QString VersionText(const QString& file_version, bool with_build, bool with_beta);
// The same for the program's own version.
QString VersionText(bool with_build, bool with_beta);

// The mail that mniBugReport (bug_report) or mniInformationRequest opens: mailto: the
// contact address, the subject in double quotes naming the request and the version.
QString FeedbackMailAddress(bool bug_report);

// Whether read_version (at least three whole numbers joined by ".", a fourth part and
// anything after it ignored) is newer than own_file_version (major.minor.release.build).
// Anything that cannot be read as such counts as not newer.
bool IsNewerVersion(const QString& own_file_version, const QString& read_version);

// The version line of a version file: its first line, trimmed (UTF-8 or Windows-1252).
QString VersionLine(const QByteArray& bytes);

// ---- the check -------------------------------------------------------------------------

// What a finished check has to say.
enum class TUpdateMessage { kNone, kNewVersion, kUpToDate, kDownloadFailed };

// The outcome of the download part of a check, done in its own thread.
enum class TVersionDownload {
  kDone,       // the answer is in the download file
  kFailed,     // no answer, an HTTP error, too many redirects, too big, too slow
  kFileLocked  // an old download file could not be removed: the check ends silently
};

// The decision, made in the main thread once the download has ended: the first line of
// the download file, trimmed, compared with the own version. read_version receives the
// trimmed line (for the new-version message). A file that cannot be read ends the check
// without a message, even a manual one.
TUpdateMessage DecideUpdateMessage(TVersionDownload download, bool manual,
                                   const QString& download_file, const QString& own_file_version,
                                   QString* read_version);

// Limits of a download.
struct TDownloadLimits {
  int timeout_ms = 15000;        // no progress for this long is a failure
  int total_ms = 60000;          // nor may the whole download take longer
  int max_redirects = 5;         // more redirects than these is a failure
  qint64 max_bytes = 64 * 1024;  // a bigger answer is not a version file
};

// Downloads url into file (which is written only when the whole answer came), in the
// calling thread, with its own network access and event loop. Returns the answer on
// success. interrupted, when given, is asked now and then: true breaks the download
// off as a failure.
std::optional<QByteArray> DownloadSmallFile(const QUrl& url, const TDownloadLimits& limits,
                                            const std::function<bool()>& interrupted = {});

// The download part of a check, in a thread of its own at the lowest priority: removes
// an old download file, downloads the version address into it and reports Finished
// (queued to the thread that made the object). Each check has its own thread.
class TCheckVersionThread : public QThread {
  Q_OBJECT
 public:
  TCheckVersionThread(const QString& download_file, const QUrl& address, bool manual,
                      const TDownloadLimits& limits = {}, QObject* parent = nullptr);

  const QString& DownloadFile() const { return download_file_; }
  bool Manual() const { return manual_; }

 Q_SIGNALS:
  void Finished(twinbane::TVersionDownload result);

 protected:
  void run() override;

 private:
  QString download_file_;
  QUrl address_;
  bool manual_;
  TDownloadLimits limits_;
};

// <UserDir>/Version.txt: the program folder is not writable here.
QString VersionDownloadFile();

}  // namespace twinbane

Q_DECLARE_METATYPE(twinbane::TVersionDownload)
