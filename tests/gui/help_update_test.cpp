// The update check against a real HTTP server on 127.0.0.1: the download in its own
// thread, the decision and the box in the main thread, and no box (or no hang) where
// there is nothing to say.
#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <functional>
#include <memory>
#include <vector>

#include "app/ui/update_check.h"
#include "gui/gui_app.h"
#include "gui/help_http_server.h"
#include "gui/window_test_support.h"
#include "platform/dirs.h"
#include "support/scripted_message_box.h"
#include "support/temp_home.h"

namespace twinbane {
namespace {

// Longer than the 10 s total limit in Check, so a download that gets no answer ends by its own
// limit before the waiting gives up.
constexpr int kPatienceMs = 20000;

// The address the checks ask is handed over in an environment variable, which belongs to the whole
// process, so the fixture saves it first and puts it back at the end.
class UpdateCheckTest : public ::testing::Test {
 protected:
  UpdateCheckTest() {
    GuiApp();
    saved_site_ = qgetenv("TWINBANE_WEB_SITE");
    LoadEnglishTexts(home_.Path());
  }
  ~UpdateCheckTest() override {
    // qgetenv gives an empty array both for an unset and for an empty variable, so both come back
    // as unset.
    if (saved_site_.isEmpty()) {
      qunsetenv("TWINBANE_WEB_SITE");
    } else {
      qputenv("TWINBANE_WEB_SITE", saved_site_);
    }
  }

  // Runs one check against site and waits for its end.
  TUpdateMessage Check(const QString& site, bool manual) {
    qputenv("TWINBANE_WEB_SITE", site.toUtf8());
    TUpdateChecker checker(boxes_);
    TDownloadLimits limits;
    // A server that stays silent can end a check only through these limits, so they are kept short
    // to keep the silent rows of the table quick.
    limits.timeout_ms = 1500;
    limits.total_ms = 10000;
    checker.SetLimits(limits);
    // The spy has to listen before StartCheck, or an early CheckEnded would be missed and the wait
    // would run its full time.
    QSignalSpy ended(&checker, &TUpdateChecker::CheckEnded);
    checker.StartCheck(manual);
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and this method
    // has one to return.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ended.count() > 0; }, kPatienceMs));
    // CheckEnded alone does not show that the check is no longer counted as running. The checker
    // is destroyed on return, so both are waited for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return checker.RunningChecks() == 0; }, kPatienceMs));
    // After a timeout the result is kNone, which some callers expect, but the failed wait above
    // has already marked the test as failed.
    return ended.isEmpty() ? TUpdateMessage::kNone : ended.first().first().value<TUpdateMessage>();
  }

  testing::TempHome home_;
  testing::ScriptedMessageBox boxes_;
  QByteArray saved_site_;
};

const QString kNewer = QStringLiteral(
    "Version 99.0.0 is available for download.\r\nYour version: %1\r\nYou can check for "
    "updates at any time from the Help menu.");
const QString kUpToDate = QStringLiteral(
    "You are using the latest version.\r\nYour version: %1\r\nYou can check for updates at "
    "any time from the Help menu.");
const QString kFailed = QStringLiteral(
    "The version information could not be downloaded.\r\nYour version: %1\r\nYou can check "
    "for updates at any time from the Help menu.");

TEST_F(UpdateCheckTest, EachAnswerOfTheServerEndsWithItsBoxOrWithNone) {
  using M = TUpdateMessage;
  using Mode = TTestHttpServer::TMode;
  // The messages of a newer version and of a failed download carry the first form of the version,
  // the up-to-date message the second.
  const QString beta = VersionText(false, true);
  const QString plain = VersionText(false, false);
  struct Case {
    const char* what;
    Mode mode;
    QByteArray status;
    QByteArray body;
    bool manual;
    M message;
    QString text;  // empty: no box
  };
  // An answer without a usable version, such as the HTML page or the empty body, counts as nothing
  // newer and not as a failure. The 404 and 500 rows still send 99.0.0 as their body, so a check
  // that ignored the status would report a new version.
  const Case cases[] = {
      {"newer, automatic", Mode::kAnswer, "200 OK", "  99.0.0  \r\n", false, M::kNewVersion,
       kNewer.arg(beta)},
      {"newer, manual", Mode::kAnswer, "200 OK", "99.0.0", true, M::kNewVersion, kNewer.arg(beta)},
      {"same, manual", Mode::kAnswer, "200 OK", "0.9.0\n", true, M::kUpToDate,
       kUpToDate.arg(plain)},
      {"same, automatic", Mode::kAnswer, "200 OK", "0.9.0\n", false, M::kNone, {}},
      {"garbage, manual", Mode::kAnswer, "200 OK", "<html><body>hello</body></html>", true,
       M::kUpToDate, kUpToDate.arg(plain)},
      {"empty, manual", Mode::kAnswer, "200 OK", "", true, M::kUpToDate, kUpToDate.arg(plain)},
      {"404, manual", Mode::kAnswer, "404 Not Found", "99.0.0", true, M::kDownloadFailed,
       kFailed.arg(beta)},
      {"404, automatic", Mode::kAnswer, "404 Not Found", "99.0.0", false, M::kNone, {}},
      {"server error, manual", Mode::kAnswer, "500 Internal Server Error", "99.0.0", true,
       M::kDownloadFailed, kFailed.arg(beta)},
      {"several megabytes, manual",
       Mode::kEndless,
       {},
       {},
       true,
       M::kDownloadFailed,
       kFailed.arg(beta)},
      {"redirect loop, manual",
       Mode::kRedirectLoop,
       {},
       {},
       true,
       M::kDownloadFailed,
       kFailed.arg(beta)},
      {"never answers, manual", Mode::kSilent, {}, {}, true, M::kDownloadFailed, kFailed.arg(beta)},
      {"never answers, automatic", Mode::kSilent, {}, {}, false, M::kNone, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TTestHttpServer server(c.mode, c.status, c.body);
    ASSERT_TRUE(server.isListening());
    // boxes_ gathers calls over the whole table, so a row is judged by the growth of the count.
    const size_t boxes_before = boxes_.Calls().size();
    // The box is asked for while Check runs, so its answer must be ready beforehand. Rows without
    // a box script none, so no answer is left over for a later row.
    if (!c.text.isEmpty()) boxes_.Answer(mr::kOk);
    EXPECT_EQ(Check(server.Site(), c.manual), c.message);
    ASSERT_FALSE(server.Requests().isEmpty());
    EXPECT_EQ(server.Requests().first(), QByteArray("GET /redir.php?raction=version HTTP/1.1"));
    if (c.mode == Mode::kRedirectLoop) {
      // Three requests or more show that redirects were followed at least twice before the check
      // gave up.
      EXPECT_GT(server.Requests().size(), 2);
    }
    if (c.text.isEmpty()) {
      EXPECT_EQ(boxes_.Calls().size(), boxes_before);
      continue;
    }
    ASSERT_EQ(boxes_.Calls().size(), boxes_before + 1);
    const auto& call = boxes_.Calls().back();
    EXPECT_EQ(call.text, c.text);
    EXPECT_EQ(call.caption, QStringLiteral("Update check"));
    EXPECT_EQ(call.flags, c.message == M::kDownloadFailed ? 129 : 1025);
    EXPECT_EQ(call.focus_button, 0);
    EXPECT_EQ(call.cancel_button, 0);
    EXPECT_EQ(call.buttons, (QStringList{"1", "2", "3"}));
  }
}

TEST_F(UpdateCheckTest, NoServerIsAFailureOnlyAManualCheckReports) {
  quint16 port = 0;
  {
    // Listening picks a free port, and the end of the block closes it again. What remains is a
    // port number at which no server of this test answers.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    port = closed.serverPort();
  }
  const QString site = QStringLiteral("http://127.0.0.1:%1/").arg(port);
  EXPECT_EQ(Check(site, false), TUpdateMessage::kNone);
  EXPECT_TRUE(boxes_.Calls().empty());
  boxes_.Answer(mr::kOk);
  EXPECT_EQ(Check(site, true), TUpdateMessage::kDownloadFailed);
  ASSERT_EQ(boxes_.Calls().size(), 1u);
  EXPECT_EQ(boxes_.Calls().back().flags, 129);
}

TEST_F(UpdateCheckTest, TheAnswerIsKeptInTheDownloadFileOfTheUsersFolder) {
  TTestHttpServer server(TTestHttpServer::TMode::kAnswer, "200 OK", "0.9.0\r\n");
  // An old download is replaced, a failed one leaves none behind.
  testing::WriteFile(VersionDownloadFile(), "99.0.0\r\n");
  // Had the old file been read instead of the new answer, 99.0.0 would have given kNewVersion.
  EXPECT_EQ(Check(server.Site(), false), TUpdateMessage::kNone);
  EXPECT_EQ(testing::ReadFile(VersionDownloadFile()), QByteArray("0.9.0\r\n"));
  EXPECT_TRUE(VersionDownloadFile().startsWith(UserDir()));

  // The first check left a file with 0.9.0 behind, so the failed download has something to remove.
  TTestHttpServer missing(TTestHttpServer::TMode::kAnswer, "404 Not Found", "99.0.0");
  EXPECT_EQ(Check(missing.Site(), false), TUpdateMessage::kNone);
  EXPECT_FALSE(QFile::exists(VersionDownloadFile()));
}

TEST_F(UpdateCheckTest, ADownloadFileThatCannotBeRemovedEndsEvenAManualCheckSilently) {
  TTestHttpServer server(TTestHttpServer::TMode::kAnswer, "200 OK", "99.0.0\r\n");
  // A folder in the download file's place, with something in it, cannot be removed.
  testing::WriteFile(VersionDownloadFile() + QStringLiteral("/keep"), "x");
  EXPECT_EQ(Check(server.Site(), true), TUpdateMessage::kNone);
  EXPECT_TRUE(boxes_.Calls().empty());
  // No request at all shows that the old file is dealt with before the server is asked. 99.0.0
  // would otherwise have brought up a box.
  EXPECT_TRUE(server.Requests().isEmpty());
}

TEST_F(UpdateCheckTest, ACheckStillDownloadingIsBrokenOffWhenTheWindowGoes) {
  TTestHttpServer server(TTestHttpServer::TMode::kSilent);
  qputenv("TWINBANE_WEB_SITE", server.Site().toUtf8());
  {
    TUpdateChecker checker(boxes_);
    TDownloadLimits limits;
    // With ten minutes for both limits, the download cannot end by itself during the test, so the
    // checker's destructor has to break it off.
    limits.timeout_ms = 600000;
    limits.total_ms = 600000;
    checker.SetLimits(limits);
    checker.StartCheck(true);
    // The request must have reached the server first, otherwise the checker might go before its
    // download has begun.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !server.Requests().isEmpty(); }, kPatienceMs));
    EXPECT_EQ(checker.RunningChecks(), 1);
  }  // the checker goes: its thread is told to stop and waited for
  // Runs the event loop a little longer, so a result still queued for the main thread would have
  // the chance to show its box.
  QTest::qWait(50);
  EXPECT_TRUE(boxes_.Calls().empty());
}

}  // namespace
}  // namespace twinbane
