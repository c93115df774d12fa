// The version comparison, the version texts and addresses, and the decision a check
// makes from its download file.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "settings/update_check.h"
#include "support/temp_home.h"

namespace twinbane {
namespace {

TEST(UpdateCheck, ComparesTheFirstThreePartsOfTheReadVersion) {
  struct Case {
    const char* own;
    const char* read;
    bool newer;
  };
  // The own version needs four numeric parts and the read one at least three; anything else counts
  // as not newer. The first part that differs decides: for 1.3.9 against 1.4.2 the 3 is below the
  // 4, so the 9 no longer matters. Equal parts, as in 1.4.2, are not newer whatever build follows.
  const Case cases[] = {
      {"1.4.2.310", "1.4.3", true},
      {"1.4.2.310", "1.4.2", false},
      {"1.4.2.310", "1.5.0", true},
      {"1.4.2.310", "2.0", false},  // two parts only
      {"1.4.2.310", "2.0.0", true},
      {"1.4.2.310", "1.4.1", false},
      {"1.4.2.310", "1.3.9", false},
      {"1.4.2.310", "0.9.9", false},
      {"1.4.2.310", "1.4.10", true},   // numbers, not texts
      {"1.4.2.310", "1.4.3.1", true},  // a fourth part is ignored
      {"1.4.2.310", "1.4.2.999", false},
      {"1.4.2.310", "1.4.3.beta", true},  // after the third part anything goes
      {"1.4.2.310", "1.4.3beta", false},  // the third part is not a number
      {"1.4.2.310", "1.x.3", false},
      {"1.4.2.310", "", false},
      {"1.4.2.310", "<html>", false},
      {"1.4.2.310", "-1.4.3", false},
      {"1.4.2.310", "+2.0.0", false},
      {"1.4.2.310", " 2.0.0", false},  // the caller trims
      {"1.4.2", "9.9.9", false},       // an own version without its build is unknown
      {"", "9.9.9", false},
      {"0.9.0.1", "0.9.1", true},
      {"0.9.0.1", "0.9.0", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsNewerVersion(QString::fromLatin1(c.own), QString::fromLatin1(c.read)), c.newer)
        << c.own << " vs " << c.read;
  }
}

TEST(UpdateCheck, VersionTextHasTheBuildAndTheBetaOnRequest) {
  struct Case {
    const char* file_version;
    bool with_build;
    bool with_beta;
    const char* text;
  };
  // A version without all its parts, such as "7", gives the unknown text, and then the build is
  // left out even when asked for. The beta mark is added regardless.
  const Case cases[] = {
      {"1.4.2.310", false, false, "v1.4.2"},
      {"1.4.2.310", false, true, "v1.4.2 Beta"},
      {"1.4.2.310", true, false, "v1.4.2 build 310"},
      {"1.4.2.310", true, true, "v1.4.2 build 310 Beta"},
      {"", false, false, "version unknown..."},
      {"", true, true, "version unknown... Beta"},
      {"7", true, false, "version unknown..."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VersionText(QString::fromLatin1(c.file_version), c.with_build, c.with_beta),
              QString::fromLatin1(c.text))
        << c.file_version;
  }
  // The overload without a version text must use the version built into the program.
  EXPECT_EQ(VersionText(false, false), VersionText(QStringLiteral(TWINBANE_VERSION), false, false));
}

TEST(UpdateCheck, AddressesAreOnTheWebSiteAndTheMailNamesTheVersion) {
  // Kept because the test changes the environment of the whole process; it is put back below so
  // that later tests find it unchanged.
  const QByteArray saved = qgetenv("TWINBANE_WEB_SITE");
  // Given without a slash at the end: the site must add one, or the page name would run into
  // "site".
  qputenv("TWINBANE_WEB_SITE", "http://127.0.0.1:8123/site");
  EXPECT_EQ(ProductWebSite(), QStringLiteral("http://127.0.0.1:8123/site/"));
  EXPECT_EQ(ProductAddress(QStringLiteral("version")),
            QStringLiteral("http://127.0.0.1:8123/site/redir.php?raction=version"));
  // With the variable gone the built-in address has to come back, so the value is looked up at
  // each call and not kept from the first one.
  qunsetenv("TWINBANE_WEB_SITE");
  EXPECT_EQ(ProductWebSite(), QStringLiteral(TWINBANE_WEB_SITE));
  if (!saved.isEmpty()) qputenv("TWINBANE_WEB_SITE", saved);

  // The mail subject carries the short version text without build or beta, inside quotes that are
  // part of the address.
  const QString version = VersionText(false, false);
  EXPECT_EQ(FeedbackMailAddress(true),
            QStringLiteral("mailto:" TWINBANE_CONTACT_MAIL "?subject=\"Bug Report (") + version +
                QStringLiteral(")\""));
  EXPECT_EQ(FeedbackMailAddress(false),
            QStringLiteral("mailto:" TWINBANE_CONTACT_MAIL "?subject=\"Information Request (") +
                version + QStringLiteral(")\""));
}

TEST(UpdateCheck, TheDecisionReadsTheTrimmedFirstLineOfTheDownload) {
  testing::TempHome home;
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("Version.txt"));
  using M = TUpdateMessage;
  using D = TVersionDownload;
  struct Case {
    const char* content;  // nullptr: no file
    D download;
    bool manual;
    M message;
    const char* read;
  };
  // An automatic check speaks up only for a newer version; a manual one also reports being up to
  // date or a failed download. Text that is no version counts as not newer, so a manual check says
  // up to date. In the failed and locked rows a newer version lies in the file, yet the read text
  // must stay empty: the download result is judged before the content.
  const Case cases[] = {
      {"1.4.3\r\n", D::kDone, false, M::kNewVersion, "1.4.3"},
      {"  1.4.3  \r\nmore\r\n", D::kDone, true, M::kNewVersion, "1.4.3"},
      {"\t1.5.0", D::kDone, true, M::kNewVersion, "1.5.0"},
      {"1.4.2", D::kDone, true, M::kUpToDate, "1.4.2"},
      {"1.4.2", D::kDone, false, M::kNone, "1.4.2"},
      {"2.0", D::kDone, true, M::kUpToDate, "2.0"},
      {"garbage", D::kDone, true, M::kUpToDate, "garbage"},
      {"", D::kDone, true, M::kUpToDate, ""},
      {"\r\n1.9.9\r\n", D::kDone, true, M::kUpToDate, ""},  // the first line counts
      {nullptr, D::kDone, true, M::kNone, ""},              // unreadable: silent
      {"1.4.3", D::kFailed, true, M::kDownloadFailed, ""},
      {"1.4.3", D::kFailed, false, M::kNone, ""},
      {"1.4.3", D::kFileLocked, true, M::kNone, ""},
  };
  for (const Case& c : cases) {
    // The rows share one file name, so the file of the previous row must go first; otherwise the
    // row without a file would find old content.
    QFile::remove(file);
    if (c.content != nullptr) testing::WriteFile(file, QByteArray(c.content));
    // Fresh for each row, so an empty text cannot be hidden by one left from the row before.
    QString read;
    EXPECT_EQ(DecideUpdateMessage(c.download, c.manual, file, QStringLiteral("1.4.2.310"), &read),
              c.message)
        << (c.content ? c.content : "(no file)") << " manual " << c.manual;
    EXPECT_EQ(read, QString::fromUtf8(c.read)) << (c.content ? c.content : "(no file)");
  }
}

}  // namespace
}  // namespace twinbane
