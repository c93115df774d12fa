#include "platform/plain_io.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_home.h"

namespace twinbane {
namespace {

struct TIds {
  uid_t uid[3] = {};
  gid_t gid[3] = {};
  std::vector<gid_t> groups;
  int keep_caps = -1;
  bool operator==(const TIds& o) const {
    return std::equal(uid, uid + 3, o.uid) && std::equal(gid, gid + 3, o.gid) &&
           groups == o.groups && keep_caps == o.keep_caps;
  }
};

TIds IdsOfThisThread() {
  TIds ids;
  getresuid(&ids.uid[0], &ids.uid[1], &ids.uid[2]);
  getresgid(&ids.gid[0], &ids.gid[1], &ids.gid[2]);
  ids.groups.resize(static_cast<size_t>(getgroups(0, nullptr)));
  getgroups(static_cast<int>(ids.groups.size()), ids.groups.data());
  ids.keep_caps = prctl(PR_GET_KEEPCAPS, 0, 0, 0, 0);
  return ids;
}

// A thread with credentials of its own is the same user as before, in the same groups,
// with the same flags, and opens, reads and closes files as before; the other threads
// keep theirs.
TEST(PlainIo, PrivateCredentialsAreTheSameCredentials) {
  QTemporaryDir dir;
  const std::string file = dir.path().toStdString() + "/f";
  testing::WriteFile(QString::fromStdString(file), QByteArray("twelve bytes"));
  const TIds before = IdsOfThisThread();
  TIds in_thread;
  bool changed = false;
  ssize_t read = -1;
  std::thread([&] {
    changed = UsePrivateCredentials();
    in_thread = IdsOfThisThread();
    const int fd = PlainOpenAt(AT_FDCWD, file.c_str(), O_RDONLY | O_CLOEXEC);
    char buffer[32];
    read = PlainPread(fd, buffer, sizeof buffer, 0);
    PlainClose(fd);
  }).join();
  EXPECT_TRUE(changed);
  EXPECT_TRUE(in_thread == before);
  EXPECT_EQ(read, 12);
  EXPECT_TRUE(IdsOfThisThread() == before);
}

}  // namespace
}  // namespace twinbane
