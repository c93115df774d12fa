// The JSON document of twinbane-scan compared byte for byte with expected files
// written out by hand: once for a real scan of a small tree with fixed times, once
// for a list file turned into JSON.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <memory>

#include "scanner_process.h"
#include "support/golden_file.h"
#include "support/temp_home.h"

namespace twinbane {
namespace {

using testing::ReadFile;
using testing::ReadGoldenFile;
using testing::SameBytes;
using testing::ScannerProgram;
using testing::TempHome;

// Writes a file under root (path given as bytes, so a name need not be UTF-8) and
// sets its modification time to a local date and time.
void MakeFile(const QByteArray& root, const QByteArray& relative, const QByteArray& content,
              const QDateTime& local_mtime) {
  const QByteArray path = root + '/' + relative;
  const QByteArray folder = path.left(path.lastIndexOf('/'));
  ASSERT_TRUE(QDir().mkpath(QString::fromUtf8(folder)));
  const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0) << path.constData();
  ASSERT_EQ(::write(fd, content.constData(), content.size()), content.size());
  const timespec times[2] = {{local_mtime.toSecsSinceEpoch(), 0},
                             {local_mtime.toSecsSinceEpoch(), 0}};
  ASSERT_EQ(::futimens(fd, times), 0);
  ::close(fd);
}

// Runs twinbane-scan in the private home with a fixed locale.
testing::ScannerRun RunScanner(const QStringList& args) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
  return testing::RunScannerProgram(args, env);
}

TEST(JsonGoldenTest, ScanOfASmallTreeMatchesTheExpectedDocument) {
  TempHome home;
  const QByteArray root = QFile::encodeName(home.Path() + QStringLiteral("/tree"));
  // One file per root folder, the roots named in a fixed order, so the order of the
  // files never depends on the order in which a folder lists its entries. Odd
  // seconds show that times are kept in two-second steps.
  const QDateTime may(QDate(2024, 5, 1), QTime(10, 20, 31));
  const QDateTime february(QDate(2001, 2, 3), QTime(4, 5, 7));
  MakeFile(root, "a1/say \"hi\"\\.txt", "hello world\n", may);
  MakeFile(root, "a2/Grüße.txt", "hello world\n", may.addSecs(-1));
  MakeFile(root, "b1/caf\xE9.dat", "12345", february);
  // The temporary folder removes its tree through QString names, which cannot name
  // a Latin-1 file; it goes by its bytes.
  const QByteArray latin1_file = root + "/b1/caf\xE9.dat";
  const std::unique_ptr<const char, void (*)(const char*)> remove_latin1(
      latin1_file.constData(), [](const char* path) { ::unlink(path); });
  MakeFile(root, "b2/r.bin", "12345", february.addSecs(-1));
  MakeFile(root, "c1/lonely.txt", "no twin", may);

  QStringList args = {"-q", "--no-settings", "-c", "size,content", "--format", "json"};
  for (const char* folder : {"a1", "a2", "b1", "b2", "c1"}) {
    args << QString::fromUtf8(root + '/' + folder);
  }
  const testing::ScannerRun run = RunScanner(args);
  ASSERT_FALSE(run.crashed);
  ASSERT_EQ(run.exit_code, 0) << run.err.constData();

  QByteArray expected = ReadGoldenFile(QStringLiteral("scan.json"));
  expected.replace("@CAFE_BASE64@", latin1_file.toBase64());
  expected.replace("@ROOT@", root);
  EXPECT_TRUE(SameBytes(expected, run.out));
}

// The hand-written list file of the list tests, loaded and written as JSON: quoted
// names, a UTF-8 name, an unknown date (null), match values below 100 and sizes
// beyond 32 bits.
TEST(JsonGoldenTest, ListFileTurnedIntoJsonMatchesTheExpectedDocument) {
  TempHome home;
  QByteArray list = ReadGoldenFile(QStringLiteral("list.twl"));
  list.replace("@VERSION@", TWINBANE_VERSION);
  const QString list_path = testing::WriteFile(home.Path() + QStringLiteral("/list.twl"), list);
  const QString json_path = home.Path() + QStringLiteral("/list.json");

  const testing::ScannerRun run = RunScanner({"-q", "--load", list_path, "-o", json_path});
  ASSERT_FALSE(run.crashed);
  ASSERT_EQ(run.exit_code, 0) << run.err.constData();
  const QByteArray expected = ReadGoldenFile(QStringLiteral("list.json"));
  EXPECT_TRUE(SameBytes(expected, ReadFile(json_path)));
}

}  // namespace
}  // namespace twinbane
