#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "text/path_items.h"

namespace twinbane {
namespace {

TEST(PathItems, FieldsOptionsAndSubfolders) {
  struct Case {
    const char* item;
    const char* path;
    const char* option;
    bool subfolders;
  } cases[] = {
      {"/home/me/Data", "/home/me/Data", "", true},
      {" /home/me/Data | NoSubfolders ", "/home/me/Data", "|NoSubfolders", false},
      {"/data|nosubfolders", "/data", "|nosubfolders", false},
      {"/data|Other", "/data", "|Other", true},
      {"/data|", "/data", "", true},
      {"*.mp3", "*.mp3", "", true},
      {"|NoSubfolders", "", "|NoSubfolders", false},
      {"", "", "", true},
  };
  for (const auto& c : cases) {
    const QString item = QString::fromUtf8(c.item);
    EXPECT_EQ(ItemPath(item), QString::fromUtf8(c.path)) << c.item;
    EXPECT_EQ(ItemOption(item), QString::fromUtf8(c.option)) << c.item;
    EXPECT_EQ(HasSubfolders(item), c.subfolders) << c.item;
  }
  EXPECT_EQ(ItemOption("/data", true, true), "|");
  EXPECT_EQ(ItemOption("/data|NoSubfolders", false, false), "NoSubfolders");
  EXPECT_EQ(WithoutSubfolders(" /data |x"), "/data|NoSubfolders");
  EXPECT_EQ(FieldOf("a|b|c", '|', 2), "c");
  EXPECT_EQ(FieldOf("a|b|c", '|', 3), "");
  EXPECT_EQ(FieldOf("abc", '|', 0), "abc");
  EXPECT_EQ(FieldOf("abc", '|', 1), "");
}

TEST(PathItems, TrailingSeparatorKeepsTheRoot) {
  EXPECT_EQ(StripTrailingSeparator("/home/"), "/home");
  EXPECT_EQ(StripTrailingSeparator("/home//"), "/home/");
  EXPECT_EQ(StripTrailingSeparator("/"), "/");
  EXPECT_EQ(StripTrailingSeparator("/home"), "/home");
  EXPECT_EQ(WithTrailingSeparator("/"), "/");
  EXPECT_EQ(WithTrailingSeparator("/a"), "/a/");
}

TEST(AddPathItem, UpdatesTheEqualEntryOrAppends) {
  TPathItemList list;
  EXPECT_EQ(AddPathItem(list, "/tmp/Temp", false, true, false), 0);
  EXPECT_FALSE(list.entries[0].checked);
  EXPECT_TRUE(list.entries[0].selected);

  // The same path with a trailing separator and an option: one entry, checked, the new
  // option wins.
  EXPECT_EQ(AddPathItem(list, " /tmp/Temp/ |NoSubfolders", false, true, true), 0);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.entries[0].text, "/tmp/Temp|NoSubfolders");
  EXPECT_TRUE(list.entries[0].checked);

  // And back without the option.
  EXPECT_EQ(AddPathItem(list, "/tmp/Temp", false, false, true), 0);
  EXPECT_EQ(list.entries[0].text, "/tmp/Temp");

  // Paths differ by case on this platform.
  EXPECT_EQ(AddPathItem(list, "/tmp/temp", false, true, true), 1);
  EXPECT_TRUE(list.entries[1].checked);
  EXPECT_TRUE(list.entries[1].selected);
  EXPECT_FALSE(list.entries[0].selected);

  EXPECT_EQ(AddPathItem(list, "  |NoSubfolders", false, true, true), -1);
  EXPECT_EQ(AddPathItem(list, "/", false, true, true), 2);
  EXPECT_EQ(list.entries[2].text, "/");
  EXPECT_EQ(list.Count(), 3);
}

TEST(AddPathItem, CanonicalFormsNameTheSameFolder) {
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkpath("real/sub"));
  ASSERT_TRUE(QFile::link(dir.path() + "/real", dir.path() + "/alias"));

  TPathItemList list;
  AddPathItem(list, dir.path() + "/real", true, true, true);
  // Another spelling of the same folder replaces the entry.
  EXPECT_EQ(AddPathItem(list, dir.path() + "/alias/|NoSubfolders", true, true, true), 0);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.entries[0].text, dir.path() + "/alias|NoSubfolders");
  EXPECT_EQ(AddPathItem(list, dir.path() + "/real/sub/..", true, true, true), 0);
  // Without the short-name comparison they are different entries.
  EXPECT_EQ(AddPathItem(list, dir.path() + "/real", false, true, true), 1);
  // A missing path has no canonical form and is compared as written.
  EXPECT_EQ(AddPathItem(list, dir.path() + "/missing", true, true, true), 2);
  EXPECT_EQ(CanonicalPath(dir.path() + "/missing"), "");
}

}  // namespace
}  // namespace twinbane
