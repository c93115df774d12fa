/*
 * Checks the helpers that split an item of the form "path|option" and the list operations that
 * add, replace, delete, sort, mark and prune such items. The list tests compare entry texts, marks
 * and returned indexes; several build their list with ListOf and print it with Show, so text,
 * check mark, selection and order are compared in one string. Tests that need real files or links
 * make them in a temporary folder of their own.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/file_ops.h"
#include "text/path_items.h"

namespace twinbane {
namespace {

// Blanks around the path and the option are dropped. The option comes back with its bar, but a bar
// with nothing after it counts as no option. Only "NoSubfolders", in either case, turns subfolders
// off; "Other" leaves them on.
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
  // With both flags true even an item without an option gives the bare bar; with both false the
  // option comes without its bar.
  EXPECT_EQ(ItemOption("/data", true, true), "|");
  EXPECT_EQ(ItemOption("/data|NoSubfolders", false, false), "NoSubfolders");
  // An option already there is replaced, not added to: " /data |x" loses "x" and the blanks.
  EXPECT_EQ(WithoutSubfolders(" /data |x"), "/data|NoSubfolders");
  // Fields count from zero. An index past the last field gives an empty text, and a text without
  // the separator is all field 0.
  EXPECT_EQ(FieldOf("a|b|c", '|', 2), "c");
  EXPECT_EQ(FieldOf("a|b|c", '|', 3), "");
  EXPECT_EQ(FieldOf("abc", '|', 0), "abc");
  EXPECT_EQ(FieldOf("abc", '|', 1), "");
}

TEST(PathItems, TrailingSeparatorKeepsTheRoot) {
  EXPECT_EQ(StripTrailingSeparator("/home/"), "/home");
  // One call takes off one separator, so a doubled one leaves the path still ending in "/". The
  // root is left alone, since stripping it would leave an empty path.
  EXPECT_EQ(StripTrailingSeparator("/home//"), "/home/");
  EXPECT_EQ(StripTrailingSeparator("/"), "/");
  EXPECT_EQ(StripTrailingSeparator("/home"), "/home");
  EXPECT_EQ(WithTrailingSeparator("/"), "/");
  EXPECT_EQ(WithTrailingSeparator("/a"), "/a/");
}

TEST(AddPathItem, UpdatesTheEqualEntryOrAppends) {
  TPathItemList list;
  // The result is the index of the entry that was added or updated. The last two flags set the
  // selection and the check mark: true and false here give an entry that is selected but
  // unchecked.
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
  // Selecting the new entry takes the selection away from the old one.
  EXPECT_FALSE(list.entries[0].selected);

  // An option without a path names nothing: the result is -1 and the list stays as it was, which
  // the count of 3 below confirms.
  EXPECT_EQ(AddPathItem(list, "  |NoSubfolders", false, true, true), -1);
  EXPECT_EQ(AddPathItem(list, "/", false, true, true), 2);
  EXPECT_EQ(list.entries[2].text, "/");
  EXPECT_EQ(list.Count(), 3);
}

TEST(AddPathItem, CanonicalFormsNameTheSameFolder) {
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkpath("real/sub"));
  // "alias" leads to "real", so both spellings resolve to one canonical path.
  ASSERT_TRUE(QFile::link(dir.path() + "/real", dir.path() + "/alias"));

  TPathItemList list;
  AddPathItem(list, dir.path() + "/real", true, true, true);
  // Another spelling of the same folder replaces the entry.
  EXPECT_EQ(AddPathItem(list, dir.path() + "/alias/|NoSubfolders", true, true, true), 0);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.entries[0].text, dir.path() + "/alias|NoSubfolders");
  // "sub" exists, so ".." resolves to "real" and entry 0 is found again. The entry takes over this
  // longer spelling, which is why the plain comparison below no longer matches it.
  EXPECT_EQ(AddPathItem(list, dir.path() + "/real/sub/..", true, true, true), 0);
  // Without the short-name comparison they are different entries.
  EXPECT_EQ(AddPathItem(list, dir.path() + "/real", false, true, true), 1);
  // A missing path has no canonical form and is compared as written.
  EXPECT_EQ(AddPathItem(list, dir.path() + "/missing", true, true, true), 2);
  // If empty canonical forms were compared with each other, all missing paths would count as the
  // same folder.
  EXPECT_EQ(CanonicalPath(dir.path() + "/missing"), "");
}

// A list from "text" (unchecked), "+text" (checked); "*" after the mark selects.
TPathItemList ListOf(std::initializer_list<const char*> texts) {
  TPathItemList list;
  for (const char* t : texts) {
    QString text = QString::fromUtf8(t);
    TPathItemEntry e;
    // The check mark has to come before the selection mark: "+*b" sets both, while "*+b" would
    // select an entry whose text is "+b".
    if (text.startsWith('+')) {
      e.checked = true;
      text.remove(0, 1);
    }
    if (text.startsWith('*')) {
      e.selected = true;
      text.remove(0, 1);
    }
    e.text = text;
    list.entries.push_back(e);
  }
  return list;
}

// Writes a list back in the notation ListOf reads, with the entries joined by ", ".
QString Show(const TPathItemList& list) {
  QStringList parts;
  for (const auto& e : list.entries) {
    // The first operand has to be a QString, because two plain char pointers cannot be added.
    parts << QString(e.checked ? "+" : "") + (e.selected ? "*" : "") + e.text;
  }
  return parts.join(", ");
}

// The new text is tidied like an added one, losing outer blanks and the trailing separator. The
// entry stays selected and becomes checked; an item without a path changes nothing and gives
// false.
TEST(ReplaceSelectedPathItem, RewritesAndChecksTheSelectedEntryOnly) {
  struct Case {
    const char* item;
    const char* after;
    bool replaced;
  } cases[] = {
      {" /data/new/ ", "/a, +*/data/new, +/c", true},
      {"/data/new/|NoSubfolders", "/a, +*/data/new|NoSubfolders, +/c", true},
      // An item naming another entry is taken as it is: two equal entries.
      {"/c", "/a, +*/c, +/c", true},
      {"   |NoSubfolders", "/a, *b, +/c", false},
      {"", "/a, *b, +/c", false},
  };
  for (const auto& c : cases) {
    // Each case needs a fresh list, since a replacement changes it.
    TPathItemList list = ListOf({"/a", "*b", "+/c"});
    EXPECT_EQ(ReplaceSelectedPathItem(list, QString::fromUtf8(c.item)), c.replaced) << c.item;
    EXPECT_EQ(Show(list), QString::fromUtf8(c.after)) << c.item;
  }
  TPathItemList none = ListOf({"/a"});
  EXPECT_FALSE(ReplaceSelectedPathItem(none, "/b"));
  EXPECT_EQ(Show(none), "/a");
}

TEST(DeleteEntry, SelectsTheEntryThatTakesThePlace) {
  TPathItemList list = ListOf({"+a", "*b", "c"});
  // Removing "b" moves "c" to index 1, and "c" becomes the selected entry.
  DeleteEntry(list, 1);
  EXPECT_EQ(Show(list), "+a, *c");
  DeleteEntry(list, 1);  // the last one: nothing takes its place
  EXPECT_EQ(Show(list), "+a");
  // An index outside the list is ignored.
  DeleteEntry(list, 5);
  DeleteEntry(list, -1);
  EXPECT_EQ(Show(list), "+a");
}

TEST(SortPathItems, SortsByLowerCaseTextWithMarksFollowing) {
  TPathItemList list = ListOf({"b", "+A", "*c"});
  SortPathItems(list);
  EXPECT_EQ(Show(list), "+A, b, *c");

  // Equal keys keep their order; options are part of the text.
  TPathItemList equal = ListOf({"+/X|NoSubfolders", "/x", "+/x", "/a/b", "/a"});
  SortPathItems(equal);
  // "/x" and "+/x" have the same key and keep their order. If case counted, "/X|NoSubfolders"
  // would come first, as "X" sorts before "a"; in lower case it follows "/x", which is its
  // beginning.
  EXPECT_EQ(Show(equal), "/a, /a/b, /x, +/x, +/X|NoSubfolders");
  TPathItemList empty;
  SortPathItems(empty);
  EXPECT_EQ(empty.Count(), 0);
}

TEST(SetCheckMarks, ChecksUnchecksAndToggles) {
  TPathItemList list = ListOf({"+a", "b", "+c"});
  // Toggling comes first because it needs a mix of marks to show both directions; the later calls
  // work on what the one before left.
  SetCheckMarks(list, TCheckMarks::kToggleAll);
  EXPECT_EQ(Show(list), "a, +b, c");
  SetCheckMarks(list, TCheckMarks::kCheckAll);
  EXPECT_EQ(Show(list), "+a, +b, +c");
  SetCheckMarks(list, TCheckMarks::kUncheckAll);
  EXPECT_EQ(Show(list), "a, b, c");
}

TEST(RemoveMissingPaths, KeepsWhatExistsWhateverItsOption) {
  QTemporaryDir dir;
  const QString d = dir.path();
  ASSERT_TRUE(QDir(d).mkpath("kept"));
  // The link's target does not exist, yet the link itself does, so its entry has to stay.
  ASSERT_TRUE(QFile::link(d + "/nowhere", d + "/dangling"));
  QFile file(d + "/file.txt");
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();

  TPathItemList list;
  for (const QString& text : {d + "/gone", d + "/kept|NoSubfolders", d + "/file.txt",
                              d + "/dangling", d + "/gone2", QString("*.tmp"), d + "/kept/ "}) {
    // Append keeps the text as given, so "/kept/ " still has its separator and blank in the
    // expected result.
    list.Append(text, true);
  }
  // Index 4 is "/gone2", so the selected entry is itself one of those removed.
  list.SelectOnly(4);
  RemoveMissingPaths(list);
  QStringList left;
  for (const auto& e : list.entries) left << e.text;
  EXPECT_EQ(left, QStringList(
                      {d + "/kept|NoSubfolders", d + "/file.txt", d + "/dangling", d + "/kept/ "}));
}

// FolderUp drops the last name with all the separators before it, so "/a//b" gives "/a"; the root
// and a single name stay as they are. The mask is joined with one separator, and none is added to
// an empty text or one that already ends in it.
TEST(ExclusionQuestionTexts, UpMaskAndHistory) {
  struct Case {
    const char* text;
    const char* up;
    const char* mask;
  } cases[] = {
      {"/a/b", "/a", "/a/b/*.*"},
      {"/a/b/", "/a", "/a/b/*.*"},
      {"/a", "/", "/a/*.*"},
      {"/", "/", "/*.*"},
      {"a/b", "a", "a/b/*.*"},
      {"a", "a", "a/*.*"},
      {"", "", "*.*"},
      {"/a//b", "/a", "/a//b/*.*"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FolderUp(QString::fromUtf8(c.text)), QString::fromUtf8(c.up)) << c.text;
    EXPECT_EQ(WithAllFilesMask(QString::fromUtf8(c.text)), QString::fromUtf8(c.mask)) << c.text;
  }

  QStringList history{"*.tmp", "/x/*", "*.TMP", "*.tmp"};
  // Pushing moves a text to the front and removes all its other copies, here those at 0 and 3. The
  // comparison heeds case, so "*.TMP" stays.
  PushHistory(history, "*.tmp");
  EXPECT_EQ(history, QStringList({"*.tmp", "/x/*", "*.TMP"}));
  PushHistory(history, "/x/*");
  EXPECT_EQ(history, QStringList({"/x/*", "*.tmp", "*.TMP"}));
  PushHistory(history, "new");
  EXPECT_EQ(history, QStringList({"new", "/x/*", "*.tmp", "*.TMP"}));
}

}  // namespace
}  // namespace twinbane
