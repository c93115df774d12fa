/*
 * Checks searching a duplicate list and taking rows out of it by mask, folder, check mark, missing
 * file or whole group. The tests fill the fixture's list, run one command and compare the row
 * shapes, where "H" stands for a group header and a file row shows its path. Answers for questions
 * and notices are queued in a scripted message box before the command runs. A rule that runs
 * through the removals is that a group left with a single file disappears together with its
 * header.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "i18n/text_ids.h"
#include "list/dup_list.h"
#include "list/list_find.h"
#include "list_fixture.h"
#include "support/scripted_message_box.h"
#include "support/temp_home.h"
#include "text/message_box.h"
#include "text/path_items.h"

namespace twinbane {
namespace {

using testing::File;
using testing::ListTest;
using testing::RowShapes;
using testing::ScriptedMessageBox;

TEST(MatchesSearch, OptionsDecideWhatCounts) {
  // Whole-word matching looks at the characters on both sides of the first occurrence and does not
  // go on to a later one, so "atxt txt" fails. With ignore_spaces, commas and blanks in the wanted
  // text do not count, so 1,234 finds 1234.
  struct Case {
    const char* wanted;
    const char* cell;
    bool case_sensitive;
    bool ignore_spaces;
    bool whole_words;
    bool expected;
  } cases[] = {
      {"txt", "a.txt", false, false, true, true},  // dot and end separate words
      {"txt", "atxt", false, false, true, false},
      {"txt", "txt_a", false, false, true, true},      // "_" is no word character
      {"txt", "txté", false, false, true, false},      // characters from 128 are
      {"txt", "atxt txt", false, false, true, false},  // only the first occurrence
      {"txt", "atxt", false, false, false, true},
      {"TXT", "a.txt", false, false, false, true},
      {"TXT", "a.txt", true, false, false, false},
      {"Émile", "émile.doc", false, false, false, true},  // Unicode lower case
      {"1,234", "1234", false, false, false, false},
      {"1,234", "1234", false, true, false, true},
      {"12 34", "1234", false, true, false, true},
      {"1234", "1234", false, false, false, true},
      {"+", "+", false, false, true, true},
      {"a b", "xa bx", false, false, false, true},
  };
  for (const auto& c : cases) {
    TSearchState search;
    search.text = QString::fromUtf8(c.wanted);
    search.case_sensitive = c.case_sensitive;
    search.ignore_spaces = c.ignore_spaces;
    search.whole_words = c.whole_words;
    EXPECT_EQ(MatchesSearch(search, QString::fromUtf8(c.cell)), c.expected)
        << c.wanted << " in " << c.cell;
  }
}

class ListFindTest : public ListTest {
 protected:
  ListFindTest() {
    // The tests compare complete messages, with the search text or the number of files in place of
    // %s.
    SetText(tid::kTextNotFound, "Not found: %s");
    SetText(tid::kNothingExcluded, "Nothing removed");
    SetText(tid::kFilesExcluded, "%s removed");
  }
  ScriptedMessageBox boxes;
};

TEST_F(ListFindTest, FindNextWalksTheListInBothDirections) {
  Fill({{File("/f/one.txt", 1234), File("/f/two.doc", 99)},
        {File("/g/three.txt", 5), File("/g/four", 5)}});
  list.SetChecked(9, true);  // /g/four
  // A reference to the list's own search state, so each change below takes effect in the next
  // FindNext without being passed on.
  TSearchState& search = list.Search();

  // The check mark is the text "+" in its cell, so searching for it leads to the next checked
  // file.
  search.text = "+";
  list.SelectRow(4);
  EXPECT_TRUE(FindNext(list, boxes));
  EXPECT_EQ(list.CurrentRow(), 9);

  // Sizes are searched as plain digits.
  search.text = "1,234";
  list.SelectRow(1);
  boxes.Answer(mr::kOk);
  EXPECT_FALSE(FindNext(list, boxes));
  // The comma now drops out and 1,234 matches the size 1234 on row 4.
  search.ignore_spaces = true;
  EXPECT_TRUE(FindNext(list, boxes));
  EXPECT_EQ(list.CurrentRow(), 4);
  search.ignore_spaces = false;

  search.text = "txt";
  search.whole_words = true;
  // The search starts on row 4, whose own name has the word txt. Row 5 is a .doc file and rows 6
  // and 7 are the blank row and the next header, so the hit is row 8.
  EXPECT_TRUE(FindNext(list, boxes));  // the current row itself is not examined
  EXPECT_EQ(list.CurrentRow(), 8);

  // Backward from the first file row: nothing, and the user is told.
  search.backward = true;
  list.SelectRow(4);
  boxes.Answer(mr::kOk);
  EXPECT_FALSE(FindNext(list, boxes));
  EXPECT_EQ(list.CurrentRow(), 4);
  // Only the two failed searches showed a message; the successful ones are silent.
  ASSERT_EQ(boxes.Calls().size(), 2u);
  EXPECT_EQ(boxes.Calls().back().text, QStringLiteral("Not found: txt"));
  EXPECT_FALSE(list.InListOperation());
}

TEST_F(ListFindTest, FindNextSkipsMissingFilesWhenAsked) {
  QTemporaryDir dir;
  const std::string root = dir.path().toStdString();
  // Only the copy in /b exists on disk. Both rows match the name, so the search has to pass over
  // the first one.
  testing::WriteFile(dir.path() + "/b/x.dat", "1");
  Fill({{File(root + "/a/x.dat", 1), File(root + "/b/x.dat", 1)}});
  list.Search().text = "x.dat";
  list.Search().ignore_missing_files = true;
  list.SelectRow(1);
  EXPECT_TRUE(FindNext(list, boxes));
  EXPECT_EQ(list.FullPath(list.CurrentRow()), dir.path() + "/b/x.dat");
}

TEST_F(ListFindTest, MaskExclusionKeepsTheStructure) {
  struct Case {
    const char* mask;
    // "*.TXT" ignores case and takes the whole first group. "b*" takes only b.jpg, but its group
    // then has one file left and goes too.
    QStringList expected;
  } cases[] = {
      {"*.TXT", {"", "", "H", "/k/a.jpg", "/k/b.jpg", "", ""}},
      {"b*", {"", "", "H", "/k/a.txt", "/l/a.txt", "/m/a.txt", "", ""}},
      // "*" also fits a header's text and an empty name; only files go.
      {"*", {"", "", ""}},
  };
  for (const auto& c : cases) {
    list.ClearList();
    Fill({{File("/k/a.txt", 1), File("/l/a.txt", 1), File("/m/a.txt", 1)},
          {File("/k/a.jpg", 2), File("/k/b.jpg", 2)}});
    ExcludeMaskFromList(list, QString::fromUtf8(c.mask));
    EXPECT_EQ(RowShapes(list), c.expected) << c.mask;
  }
}

TEST_F(ListFindTest, FolderExclusionCanJoinTheExclusionList) {
  Fill({{File("/k/a", 1), File("/l/a", 1)}, {File("/k/sub/b", 1), File("/l/b", 1)}});
  TPathItemList excluded;
  // Without subfolders only /k/a is taken, while /k/sub/b stays. The first group is left with /l/a
  // alone and is removed. The entry added to the exclusion list carries the same restriction in
  // its text.
  ExcludeFolderCommand(list, "/k", false, true, &excluded);
  EXPECT_EQ(RowShapes(list), (QStringList{"", "", "H", "/k/sub/b", "/l/b", "", ""}));
  ASSERT_EQ(excluded.entries.size(), 1u);
  EXPECT_EQ(excluded.entries[0].text, QStringLiteral("/k|NoSubfolders"));
  EXPECT_TRUE(excluded.entries[0].checked);

  TPathItemList files;
  bool exclude_files = false;
  // The bracket is never closed, so the mask is refused, and neither the exclusion list nor the
  // flag may change.
  EXPECT_FALSE(ExcludeFileTypeCommand(list, "*.[b", true, &files, &exclude_files));
  EXPECT_TRUE(files.entries.empty());
  EXPECT_FALSE(exclude_files);
}

TEST_F(ListFindTest, AbortedFilterEmptiesTheList) {
  Fill({{File("/k/a", 1), File("/l/a", 1)}, {File("/k/b", 1), File("/l/b", 1)}});
  // The break comes at the third pump from now, while the rows are being filtered; the list must
  // end up empty rather than half filtered.
  host.abort_at = host.pumps + 3;
  FilterFolders(list, {"/k", "/l"});
  EXPECT_EQ(list.RowCount(), 2);
  EXPECT_EQ(list.CountList().files, 0);
}

TEST_F(ListFindTest, ExcludeSelectedAsksAndReports) {
  Fill({{File("/a/1", 1), File("/b/1", 1), File("/c/1", 1)}, {File("/a/2", 1), File("/b/2", 1)}});
  list.SetChecked(4, true);
  list.SetChecked(9, true);
  // The current row 5 is not checked, and /b/1 is still there afterwards: the command goes by
  // check marks, here /a/1 and /a/2.
  list.SelectRow(5);

  boxes.Answer(mr::kNo);
  ExcludeSelected(list, boxes);
  EXPECT_EQ(list.CountList().files, 5);

  boxes.Answers({mr::kYes, mr::kOk});
  ExcludeSelected(list, boxes);
  EXPECT_EQ(RowShapes(list), (QStringList{"", "", "H", "/b/1", "/c/1", "", ""}));
  ASSERT_EQ(boxes.Calls().size(), 3u);
  EXPECT_EQ(boxes.Calls()[1].flags, 352);
  EXPECT_EQ(boxes.Calls()[1].focus_button, 64);
  // The message counts the two checked files. /b/2 also left the list, because its group fell to
  // one file, but it is not counted.
  EXPECT_EQ(boxes.Calls()[2].text, QStringLiteral("2 removed"));
}

TEST_F(ListFindTest, RemoveMissingTakesRowsOfDeletedFiles) {
  QTemporaryDir dir;
  const QString d = dir.path();
  const std::string r = d.toStdString();
  for (const char* name : {"/a/1", "/b/1", "/a/2", "/b/2", "/c/2", "/a/3", "/b/3"}) {
    testing::WriteFile(d + name, "x");
  }
  // The three groups cover a group that falls to one file, a group that still has two and stays,
  // and a last group that goes, where the end of the list has to be closed again.
  Fill({{File(r + "/a/1", 1), File(r + "/b/1", 1)},
        {File(r + "/a/2", 1), File(r + "/b/2", 1), File(r + "/c/2", 1)},
        {File(r + "/a/3", 1), File(r + "/b/3", 1)}});
  QFile::remove(d + "/b/1");  // its group falls to one file
  QFile::remove(d + "/c/2");
  QFile::remove(d + "/a/3");  // the last group too
  RemoveMissing(list);
  EXPECT_EQ(RowShapes(list), (QStringList{"", "", "H", d + "/a/2", d + "/b/2", "", ""}));
  EXPECT_FALSE(list.InListOperation());
}

TEST_F(ListFindTest, RemoveCurrentGroupAndClearList) {
  Fill({{File("/a/1", 1), File("/b/1", 1)}, {File("/a/2", 1), File("/b/2", 1)}});
  // Row 9 is /b/2, the second file of the second group, so the command has to find the group's
  // start above the current row.
  list.SelectRow(9);
  RemoveCurrentGroup(list);
  EXPECT_EQ(RowShapes(list), (QStringList{"", "", "H", "/a/1", "/b/1", "", ""}));

  boxes.Answer(mr::kNo);
  EXPECT_FALSE(ClearListCommand(list, boxes));
  EXPECT_EQ(list.CountList().groups, 1);
  boxes.Answer(mr::kYes);
  EXPECT_TRUE(ClearListCommand(list, boxes));
  EXPECT_EQ(list.RowCount(), 2);
  // The first recorded call is already the question about clearing, so removing a group asked
  // nothing.
  EXPECT_EQ(boxes.Calls()[0].flags, 608);
}

}  // namespace
}  // namespace twinbane
