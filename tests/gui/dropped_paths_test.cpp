/*
 * Checks that a URI list turns into decoded local paths, and that such a path converts back to the
 * file name's exact bytes.
 */
#include <gtest/gtest.h>

#include "app/ui/dropped_paths.h"
#include "platform/file_names.h"

namespace twinbane {
namespace {

TEST(DroppedPaths, LocalFilesOfAUriList) {
  struct Case {
    const char* uri_list;
    // In list order; empty when no line gives a path, as with another host, another scheme or a
    // %00 in the name.
    QStringList paths;
  } cases[] = {
      {"file:///tmp/a%20b.twl\r\n", {QStringLiteral("/tmp/a b.twl")}},
      {"file:///one\r\nfile:///two\r\n", {QStringLiteral("/one"), QStringLiteral("/two")}},
      {"file://localhost/x", {QStringLiteral("/x")}},
      {"FILE:/short/form", {QStringLiteral("/short/form")}},
      {"# a comment\r\nfile:///kept", {QStringLiteral("/kept")}},
      {"file://otherhost/x\r\nhttps://example.org/a.twl\r\nsmb://server/share", {}},
      {"file:///with%23hash", {QStringLiteral("/with#hash")}},
      {"file:///nul%00name", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LocalPathsFromUriList(c.uri_list), c.paths) << c.uri_list;
  }
}

TEST(DroppedPaths, NameThatIsNotUtf8KeepsItsBytes) {
  const QStringList paths = LocalPathsFromUriList("file:///data/caf%E9.txt\r\n");
  // Stops here on an empty result, since paths[0] below needs an element.
  ASSERT_EQ(paths.size(), 1);
  // %E9 is the lone byte 0xE9, invalid as UTF-8, so a plain UTF-8 decode would lose it.
  EXPECT_EQ(PathToBytes(paths[0]), QByteArray("/data/caf\xE9.txt"));
}

}  // namespace
}  // namespace twinbane
