// The settings file and the output file named on twinbane-scan's command line are
// the very bytes given there, also when they are not UTF-8: a look-alike holding "?"
// in place of the byte (what a lossy conversion would make of the name) is never
// read, written or followed.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>
#include <algorithm>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/file_names.h"
#include "platform/registry_store.h"
#include "scanner_process.h"
#include "settings/plain_settings.h"
#include "settings/settings_store.h"
#include "support/temp_home.h"

namespace twinbane {
namespace {

using S = TSetting;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::RunScannerProgramWithBytes;
using testing::ScannerRun;
using testing::TempHome;

void PutBytes(const QByteArray& path, const QByteArray& content) {
  const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
  ASSERT_GE(fd, 0) << path.toHex().constData();
  ASSERT_EQ(::write(fd, content.constData(), content.size()), content.size());
  ::close(fd);
}

QByteArray BytesOf(const QByteArray& path) {
  QByteArray content;
  const int fd = ::open(path.constData(), O_RDONLY);
  if (fd < 0) return content;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof(buffer))) > 0;) content.append(buffer, n);
  ::close(fd);
  return content;
}

bool IsLink(const QByteArray& path) {
  struct stat st;
  return ::lstat(path.constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool IsPlainFile(const QByteArray& path) {
  struct stat st;
  return ::lstat(path.constData(), &st) == 0 && S_ISREG(st.st_mode);
}

std::vector<QByteArray> Entries(const QByteArray& folder) {
  std::vector<QByteArray> names;
  DIR* dir = ::opendir(folder.constData());
  if (dir == nullptr) return names;
  while (dirent* e = ::readdir(dir)) {
    const QByteArray name(e->d_name);
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

class NamedFilesTest : public ::testing::Test {
 protected:
  NamedFilesTest() : folder_(PathToBytes(home_.Path()) + "/work") {
    EXPECT_EQ(::mkdir(folder_.constData(), 0700), 0);
  }

  // A settings file at the given name whose match value tells it apart.
  void SaveSettings(const QByteArray& name, double match) {
    TPlainSettings saved;
    ApplyProgramDefaults(saved);
    saved.Float(S::Match) = match;
    const QString plain = home_.Path() + QStringLiteral("/plain.tws");
    TRegistryStore store;
    SaveAllSettings(store, saved, plain, false);
    ASSERT_EQ(::rename(PathToBytes(plain).constData(), (folder_ + "/" + name).constData()), 0);
  }

  TempHome home_;
  const QByteArray folder_;
};

TEST_F(NamedFilesTest, TheSettingsFileNamedIsTheOneRead) {
  const QByteArray named = "s\xE9.tws";
  for (const bool look_alike : {true, false}) {
    SCOPED_TRACE(look_alike ? "beside a look-alike" : "alone");
    SaveSettings(named, 97.5);
    if (look_alike) SaveSettings("s?.tws", 42);
    const ScannerRun r =
        RunScannerProgramWithBytes({"--settings", folder_ + "/" + named, "--print-settings"});
    ASSERT_FALSE(r.crashed);
    ASSERT_EQ(r.exit_code, 0) << r.err.constData();
    EXPECT_THAT(r.out.toStdString(), HasSubstr("Match=97.5\n"));
    EXPECT_THAT(r.out.toStdString(), Not(HasSubstr("Match=42")));
    ::unlink((folder_ + "/s?.tws").constData());
  }
}

TEST_F(NamedFilesTest, TheOutputFileNamedIsTheOneWritten) {
  const QByteArray tree = folder_ + "/tree";
  ASSERT_EQ(::mkdir(tree.constData(), 0700), 0);
  PutBytes(tree + "/twin-a.txt", "the same bytes");
  PutBytes(tree + "/twin-b.txt", "the same bytes");
  const QByteArray named = "out\xE9.twl";
  const QByteArray victim = "victim.txt";
  const QByteArray kept = "not a list; must stay";

  struct Case {
    const char* what;
    QByteArray link;      // a link to the victim under this name, if any
    bool victim_written;  // whether the list must land in the victim
  };
  const Case cases[] = {
      {"a link named with \"?\" for the byte", "out?.twl", false},
      {"nothing else there", {}, false},
      // A link of exactly that name is kept, and its target gets the list.
      {"the named file is itself a link", named, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PutBytes(folder_ + "/" + victim, kept);
    if (!c.link.isEmpty()) {
      ASSERT_EQ(::symlink(victim.constData(), (folder_ + "/" + c.link).constData()), 0);
    }
    const ScannerRun r = RunScannerProgramWithBytes(
        {"--no-settings", "-q", "-c", "size,content", "-o", folder_ + "/" + named, tree});
    ASSERT_FALSE(r.crashed);
    ASSERT_EQ(r.exit_code, 0) << r.err.constData();

    const QByteArray list = BytesOf(folder_ + "/" + named);
    EXPECT_THAT(list.toStdString(), HasSubstr("twin-a.txt"));
    EXPECT_THAT(list.toStdString(), HasSubstr("twin-b.txt"));
    if (c.victim_written) {
      EXPECT_TRUE(IsLink(folder_ + "/" + named));
      EXPECT_EQ(BytesOf(folder_ + "/" + victim), list);
    } else {
      EXPECT_TRUE(IsPlainFile(folder_ + "/" + named));
      EXPECT_EQ(BytesOf(folder_ + "/" + victim), kept);
    }
    if (!c.link.isEmpty()) {
      EXPECT_TRUE(IsLink(folder_ + "/" + c.link));
    }
    // Nothing else was left behind: no temporary file, no file at the look-alike name.
    std::vector<QByteArray> expected{"tree", victim, named};
    if (!c.link.isEmpty() && c.link != named) expected.push_back(c.link);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Entries(folder_), expected);

    for (const QByteArray& name : Entries(folder_)) {
      if (name != "tree") ::unlink((folder_ + "/" + name).constData());
    }
  }
}

}  // namespace
}  // namespace twinbane
