/*
 * Moves real files and links into a trash folder below a temporary home and checks what is left on
 * disk. A trashed item is a pair: the item itself under "files" and a text record of its origin
 * under "info", joined by the item's name in the trash. The fixture gives each test its own home.
 * The last test instead asks for the trash folder that belongs to a given top folder, and checks
 * the folders which that call creates.
 */
#include "platform/trash.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include "platform/file_ops.h"
#include "support/temp_home.h"

namespace twinbane {
namespace {

using testing::ReadFile;
using testing::TempHome;
using testing::WriteFile;

class TrashTest : public ::testing::Test {
 protected:
  QString Work() const { return home_.Path() + QStringLiteral("/work"); }
  QString Trash() const { return home_.DataHome() + QStringLiteral("/Trash"); }
  TempHome home_;
};

TEST_F(TrashTest, FileLandsInHomeTrashWithItsInfoFile) {
  const QString file = WriteFile(Work() + QStringLiteral("/docs/report.txt"), "contents");
  QString trashed;
  ASSERT_TRUE(MoveToTrash(file, &trashed));

  EXPECT_FALSE(QFile::exists(file));
  EXPECT_EQ(trashed, Trash() + QStringLiteral("/files/report.txt"));
  EXPECT_EQ(ReadFile(trashed), QByteArray("contents"));
  const QByteArray info = ReadFile(Trash() + QStringLiteral("/info/report.txt.trashinfo"));
  const QList<QByteArray> lines = info.split('\n');
  // Guards the indexing below: lines[2] is read without a further check.
  ASSERT_GE(lines.size(), 3);
  EXPECT_EQ(lines[0], QByteArray("[Trash Info]"));
  // The slash is excluded from the encoding, so folder separators stay readable in the stored
  // path.
  EXPECT_EQ(lines[1], "Path=" + QUrl::toPercentEncoding(file, "/"));
  EXPECT_TRUE(
      QRegularExpression(QStringLiteral("^DeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d$"))
          .match(QString::fromLatin1(lines[2]))
          .hasMatch())
      << lines[2].constData();
}

TEST_F(TrashTest, SameNameTwiceKeepsBothWithTheirOrigins) {
  const QString a = WriteFile(Work() + QStringLiteral("/a/photo.jpg"), "first");
  const QString b = WriteFile(Work() + QStringLiteral("/b/photo.jpg"), "second");
  QString trashed_a, trashed_b;
  ASSERT_TRUE(MoveToTrash(a, &trashed_a));
  ASSERT_TRUE(MoveToTrash(b, &trashed_b));
  ASSERT_NE(trashed_a, trashed_b);
  EXPECT_EQ(ReadFile(trashed_a), QByteArray("first"));
  EXPECT_EQ(ReadFile(trashed_b), QByteArray("second"));
  // The record is looked up by the name the item got in the trash, which may differ from photo.jpg
  // because both files share that name.
  const QString info_b =
      Trash() + QStringLiteral("/info/") + NameOf(trashed_b) + QStringLiteral(".trashinfo");
  EXPECT_TRUE(ReadFile(info_b).contains("Path=" + QUrl::toPercentEncoding(b, "/")));
  // Whatever makes the name unique has to go before the extension.
  EXPECT_TRUE(trashed_b.endsWith(QStringLiteral(".jpg")));
}

TEST_F(TrashTest, InfoPathIsPercentEncoded) {
  // A fixed date with one-digit parts shows the zero padding: 5 minutes and 9 seconds become
  // 05:09. The ü is encoded as its two UTF-8 bytes, %C3%BC.
  const QByteArray info = TrashInfoText(QStringLiteral("/home/u/a b%#ü.txt"),
                                        QDateTime(QDate(2024, 2, 29), QTime(23, 5, 9)));
  EXPECT_EQ(info, QByteArray("[Trash Info]\nPath=/home/u/a%20b%25%23%C3%BC.txt\n"
                             "DeletionDate=2024-02-29T23:05:09\n"));
}

TEST_F(TrashTest, LinkIsTrashedNotItsTarget) {
  const QString target = WriteFile(Work() + QStringLiteral("/keep.txt"), "keep");
  const QString link = Work() + QStringLiteral("/link.txt");
  ASSERT_TRUE(CreateShortcut(target, link));
  QString trashed;
  ASSERT_TRUE(MoveToTrash(link, &trashed));
  // Checks the entry in the trash itself; the next line shows that the target kept its place and
  // contents.
  EXPECT_TRUE(IsSymbolicLink(trashed));
  EXPECT_EQ(ReadFile(target), QByteArray("keep"));
}

TEST_F(TrashTest, MissingFileFailsAndLeavesNoInfoFile) {
  EXPECT_FALSE(MoveToTrash(Work() + QStringLiteral("/missing.txt")));
  // Also holds when the info folder was never created, since listing a missing folder gives an
  // empty list.
  EXPECT_TRUE(QDir(Trash() + QStringLiteral("/info")).entryList(QDir::Files).isEmpty());
}

// With user id 1000, a real .Trash folder with the sticky bit gives /top/.Trash/1000; the other
// cases give /top/.Trash-1000.
TEST_F(TrashTest, TopFolderTrashFollowsTheStickyRule) {
  const QString uid = QString::number(::getuid());
  enum Shared { kNone, kSticky, kPlain, kLinkToSticky };
  struct Case {
    Shared shared;
    const char* expected;  // below the top folder
  } cases[] = {{kNone, "/.Trash-"},
               {kSticky, "/.Trash/"},
               {kPlain, "/.Trash-"},
               {kLinkToSticky, "/.Trash-"}};
  for (const Case& c : cases) {
    TempHome fresh;
    const QString top = fresh.Path() + QStringLiteral("/top");
    QDir().mkpath(top);
    const QString shared = top + QStringLiteral("/.Trash");
    if (c.shared == kSticky || c.shared == kPlain) {
      ASSERT_TRUE(QDir().mkpath(shared));
      // The mode is set by chmod because the umask can take bits away when a folder is created.
      ASSERT_EQ(::chmod(shared.toUtf8().constData(), c.shared == kSticky ? 01777 : 0777), 0);
    } else if (c.shared == kLinkToSticky) {
      // The link's target would qualify by its mode, so this case fails if the link is followed.
      const QString real = fresh.Path() + QStringLiteral("/sticky");
      ASSERT_TRUE(QDir().mkpath(real));
      ASSERT_EQ(::chmod(real.toUtf8().constData(), 01777), 0);
      ASSERT_TRUE(CreateShortcut(real, shared));
    }
    const QString trash = TopDirTrash(top);
    EXPECT_EQ(trash, top + QString::fromUtf8(c.expected) + uid) << c.shared;
    struct stat st {};
    // lstat does not follow links, so info must itself be a folder, open to its owner alone.
    ASSERT_EQ(::lstat((trash + QStringLiteral("/info")).toUtf8().constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(QFileInfo(trash + QStringLiteral("/files")).isDir());
  }
}

}  // namespace
}  // namespace twinbane
