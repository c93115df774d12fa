/*
 * Checks the mapping between the raw bytes of Linux file names and QString. Bytes that form valid
 * UTF-8 decode as usual, and each other byte becomes the lone low surrogate 0xDC00 plus its value,
 * so that converting back gives the same bytes. Table cases and a sweep over byte pairs cover both
 * directions, followed by the display form, the paths that are refused, and names read from a real
 * folder.
 */
#include "platform/file_names.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>

#include "support/temp_home.h"

namespace twinbane {
namespace {

struct TNameCase {
  const char* what;
  QByteArray bytes;
  QString expected;  // the QString the bytes become
};

QString Units(std::initializer_list<char16_t> units) {
  QString s;
  for (char16_t u : units) s.append(QChar(u));
  return s;
}

TEST(FileNamesTest, EveryByteSequenceSurvivesTheRoundTrip) {
  // A malformed sequence is escaped byte by byte, not as a whole. The encoded escape case matters
  // most: ED B3 A9 is the three-byte form of U+DCE9, which already stands for the single byte E9.
  // If it were decoded, converting back would give one byte instead of three, and two different
  // names would share one QString.
  const TNameCase cases[] = {
      {"ascii", "plain.txt", QStringLiteral("plain.txt")},
      {"utf-8 two bytes", "caf\xC3\xA9.txt", QStringLiteral(u"caf\u00E9.txt")},
      {"utf-8 three bytes", "\xE2\x82\xAC", QStringLiteral(u"\u20AC")},
      {"utf-8 four bytes", "\xF0\x9F\x98\x80", QStringLiteral(u"\U0001F600")},
      {"latin-1", "caf\xE9.txt", Units({'c', 'a', 'f', 0xDCE9, '.', 't', 'x', 't'})},
      {"lone continuation bytes", "\x80\xBF", Units({0xDC80, 0xDCBF})},
      {"overlong slash", "\xC0\xAF", Units({0xDCC0, 0xDCAF})},
      {"overlong three bytes", "\xE0\x80\xAF", Units({0xDCE0, 0xDC80, 0xDCAF})},
      {"encoded surrogate", "\xED\xA0\x80", Units({0xDCED, 0xDCA0, 0xDC80})},
      {"encoded escape", "\xED\xB3\xA9", Units({0xDCED, 0xDCB3, 0xDCA9})},
      {"above U+10FFFF", "\xF4\x90\x80\x80", Units({0xDCF4, 0xDC90, 0xDC80, 0xDC80})},
      {"cut short at the end", "a\xE2\x82", Units({'a', 0xDCE2, 0xDC82})},
      {"cut short before ascii",
       "\xF0\x9F"
       "b",
       Units({0xDCF0, 0xDC9F, 'b'})},
      {"bytes F5..FF", "\xF5\xFF", Units({0xDCF5, 0xDCFF})},
      {"mixed", "\xC3\xA9\xE9", Units({0xE9, 0xDCE9})},
      {"empty", QByteArray(), QString()},
  };
  for (const TNameCase& c : cases) {
    SCOPED_TRACE(c.what);
    const QString path = PathFromBytes(c.bytes);
    EXPECT_EQ(path, c.expected);
    EXPECT_EQ(PathToBytes(path), c.bytes);
    EXPECT_EQ(PathFromBytes(PathToStdString(path)), path);
    // The expected value comes from Qt alone: its decoder replaces invalid bytes with U+FFFD, so
    // encoding again differs from the input exactly when something had to be escaped.
    EXPECT_EQ(HasEscapedBytes(path), QString::fromUtf8(c.bytes).toUtf8() != c.bytes);
  }
}

TEST(FileNamesTest, EveryPairOfBytesSurvivesTheRoundTrip) {
  // Zero is left out because a file name cannot contain it.
  for (int a = 1; a < 256; ++a) {
    for (int b = 1; b < 256; ++b) {
      QByteArray bytes;
      bytes.append(static_cast<char>(a));
      bytes.append(static_cast<char>(b));
      // The two continuation bytes let either byte of the pair start a longer sequence. E2 82
      // takes in A9 and leaves 80 to be escaped, while F0 9F uses both.
      bytes.append("\xA9\x80");
      ASSERT_EQ(PathToBytes(PathFromBytes(bytes)), bytes) << a << " " << b;
    }
  }
}

TEST(FileNamesTest, UnpairedSurrogatesNoDecodingMakesBecomeTheReplacementCharacter) {
  // Only 0xDC80 to 0xDCFF stand for bytes. A high surrogate such as 0xD800, or 0xDC7F just below
  // that range, has no byte to return to and is written as EF BF BD, the UTF-8 form of U+FFFD.
  EXPECT_EQ(PathToBytes(Units({'a', 0xD800, 'b'})), QByteArray("a\xEF\xBF\xBD"
                                                               "b"));
  EXPECT_EQ(PathToBytes(Units({0xDC7F})), QByteArray("\xEF\xBF\xBD"));
}

TEST(FileNamesTest, DisplayFormShowsEscapedBytesAsHex) {
  EXPECT_EQ(DisplayPath(PathFromBytes(QByteArray("/x/caf\xE9\x80.txt"))),
            QStringLiteral("/x/caf\\xE9\\x80.txt"));
  EXPECT_EQ(DisplayPath(QStringLiteral(u"/x/caf\u00E9 \U0001F600")),
            QStringLiteral(u"/x/caf\u00E9 \U0001F600"));
  EXPECT_EQ(DisplayPath(Units({'a', 0xD800})), QStringLiteral(u"a\uFFFD"));
}

TEST(FileNamesTest, PathsWithNulOrEmptyNameNoFile) {
  // An empty result marks a path that must not reach the system. Passed on as a C string, the
  // second path would end at the NUL and name /x/keep instead.
  EXPECT_TRUE(NativePath(QString()).isEmpty());
  EXPECT_TRUE(
      NativePath(QStringLiteral("/x/keep") + QChar(u'\0') + QStringLiteral("-no")).isEmpty());
  EXPECT_FALSE(IsUsablePath(QStringLiteral("a") + QChar(u'\0')));
  EXPECT_EQ(NativePath(PathFromBytes(QByteArray("/x/\xE9"))), QByteArray("/x/\xE9"));
}

TEST(FileNamesTest, NamesReadFromAFolderNameTheSameFiles) {
  testing::TempHome home;
  const QByteArray folder = PathToBytes(home.Path()) + "/names";
  ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
  // The first two names both look like an accented e, once as a Latin-1 byte and once as UTF-8,
  // yet they are separate files. The test needs a file system that accepts arbitrary bytes in
  // names.
  const QByteArray names[] = {"caf\xE9.txt", "caf\xC3\xA9.txt", "\x80\xFF", "\xED\xA0\x80"};
  for (const QByteArray& name : names) {
    // The files are made with plain system calls on the raw bytes, so the setup does not depend on
    // the conversion under test.
    const int fd = ::open((folder + "/" + name).constData(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
  }
  DIR* dir = ::opendir(folder.constData());
  ASSERT_NE(dir, nullptr);
  int found = 0;
  while (dirent* e = ::readdir(dir)) {
    // This drops the "." and ".." entries; none of the test names starts with a dot.
    if (e->d_name[0] == '.') continue;
    const QString path = PathFromBytes(folder) + QLatin1Char('/') + PathFromBytes(e->d_name);
    EXPECT_EQ(::access(NativePath(path).constData(), F_OK), 0) << e->d_name;
    ++found;
  }
  ::closedir(dir);
  // The count also fails the test if the loop never ran.
  EXPECT_EQ(found, 4);
}

}  // namespace
}  // namespace twinbane
