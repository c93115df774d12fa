/*
 * Tests the rules that check files of a duplicate list by folder mask, by size or by date, and the
 * list's own commands for setting and clearing marks. Most rule tests fill the list, select a row
 * and call Prepare, which takes masks and starting bounds from that row's group and file; Run or a
 * SelectBy call then sets the marks. Row numbers follow the filled layout: the first header is row
 * 3, its files start at row 4, and an empty row and a header stand between two groups.
 */
#include "list/autoselect.h"

#include <gtest/gtest.h>

#include "i18n/text_ids.h"
#include "list/dup_list.h"
#include "list_fixture.h"
#include "support/scripted_message_box.h"
#include "text/message_box.h"

namespace twinbane {
namespace {

using testing::File;
using testing::ListTest;
using testing::ScriptedMessageBox;

QStringList Entries(const TPathItemList& list) {
  QStringList texts;
  for (const auto& e : list.entries) texts << (e.checked ? "+" : "-") + e.text;
  return texts;
}

QStringList CheckedPaths(const TDupList& list) {
  QStringList paths;
  for (int row = 1; row < list.RowCount(); ++row) {
    if (list.IsFileRow(row) && list.IsChecked(row)) paths << list.FullPath(row);
  }
  return paths;
}

// Cancels by count: each SetPercent call is one step, and Cancelled turns true once cancel_at
// steps are reached. The default is so high that Prepare runs to its end unless a test lowers it.
class CancellingProgress : public TProgressWindow {
 public:
  void SetPercent(double) override { ++steps; }
  bool Cancelled() const override { return steps >= cancel_at; }
  int steps = 0;
  int cancel_at = 1 << 30;
};

class AutoselectTest : public ListTest {
 protected:
  AutoselectTest() {
    SetText(tid::kAutoselectChecked, "%s files checked");
    SetText(tid::kAutoselectCheckedNone, "no file checked");
    SetText(tid::kGroupTooLarge, "large group");
    SetText(tid::kCheckAFolder, "choose a folder");
    SetText(tid::kCheckACondition, "choose a bound");
  }
  ScriptedMessageBox boxes;
  TAutoselect autoselect;
  CancellingProgress progress;
};

TEST_F(AutoselectTest, NameRuleChecksCopiesOnlyWhereEveryKeptFolderHasOne) {
  Fill({{File("/c/A/1", 1), File("/d/B/1", 1)},
        {File("/d/B/2", 2), File("/d/B/x/2", 2)},
        {File("/d/B/3", 3), File("/c/A/3", 3), File("/e/3", 3)}});
  list.SelectRow(4);
  ASSERT_EQ(autoselect.Prepare(list, progress, boxes), TAutoselect::TPrepareResult::kReady);
  // Both lists get the folders of the current group, /c/A/ and /d/B/. They start checked as
  // folders that must hold a copy and unchecked as folders to select from.
  EXPECT_EQ(Entries(autoselect.paths_to_exist), (QStringList{"+/c/A/*.*", "+/d/B/*.*"}));
  EXPECT_EQ(Entries(autoselect.paths_to_select), (QStringList{"-/c/A/*.*", "-/d/B/*.*"}));
  EXPECT_EQ(autoselect.greater_than, 1);

  // This answer is for the refusal, as no folder to select from is checked yet. Once /d/B/ is
  // checked the page is accepted without a box, so the test ends with two calls, not three.
  boxes.Answer(mr::kOk);
  EXPECT_FALSE(autoselect.CanConfirm(TAutoselect::TPage::kByName, boxes));
  autoselect.paths_to_select.entries[1].checked = true;
  EXPECT_TRUE(autoselect.CanConfirm(TAutoselect::TPage::kByName, boxes));

  boxes.Answer(mr::kOk);
  // Groups 1 and 3 have a file directly in both kept folders, so their /d/B/ copies are checked,
  // which makes 2. /e/3 stays unchecked because neither list names its folder.
  EXPECT_EQ(autoselect.Run(list, TAutoselect::TPage::kByName, boxes), 2);
  // "*" does not cross a folder: /d/B/x/2 is not in /d/B/; group 2 has no copy in
  // /c/A/ and stays as it is.
  EXPECT_EQ(CheckedPaths(list), (QStringList{"/d/B/1", "/d/B/3"}));
  ASSERT_EQ(boxes.Calls().size(), 2u);
  EXPECT_EQ(boxes.Calls()[0].text, QStringLiteral("choose a folder"));
  EXPECT_EQ(boxes.Calls()[1].text, QStringLiteral("2 files checked"));
  EXPECT_EQ(boxes.Calls()[1].flags, 513);
}

TEST_F(AutoselectTest, SelectListFollowsTheCheckedFolders) {
  Fill({{File("/c/A/1", 1), File("/d/B/1", 1)}});
  list.SelectRow(4);
  autoselect.Prepare(list, progress, boxes);
  autoselect.paths_to_select.entries[1].checked = true;

  // Unchecking a folder here takes its mask out of the select list, while /d/B/ keeps its mark.
  // Checked again, /c/A/ comes back at the end and unchecked, so the two lists can differ in
  // order.
  autoselect.paths_to_exist.entries[0].checked = false;
  autoselect.BringInLine();
  EXPECT_EQ(Entries(autoselect.paths_to_select), (QStringList{"+/d/B/*.*"}));
  autoselect.paths_to_exist.entries[0].checked = true;
  autoselect.BringInLine();
  EXPECT_EQ(Entries(autoselect.paths_to_select), (QStringList{"+/d/B/*.*", "-/c/A/*.*"}));

  autoselect.AddMask("/e/**");
  EXPECT_EQ(Entries(autoselect.paths_to_select).last(), QStringLiteral("-/e/**"));
  // The blanks around the mask are trimmed, and the change reaches both lists.
  autoselect.EditMask(2, "  /f/*.txt ");
  EXPECT_EQ(Entries(autoselect.paths_to_exist).last(), QStringLiteral("+/f/*.txt"));
  EXPECT_EQ(Entries(autoselect.paths_to_select).last(), QStringLiteral("-/f/*.txt"));
  // Index 1 is /d/B/ in paths_to_exist but /c/A/ in paths_to_select. It is /d/B/ that disappears,
  // so the index counts in the first list.
  autoselect.RemoveMask(1);
  EXPECT_EQ(Entries(autoselect.paths_to_select), (QStringList{"-/c/A/*.*", "-/f/*.txt"}));
}

TEST_F(AutoselectTest, SizeBoundsAreInclusive) {
  Fill({{File("/a/1", 10), File("/b/1", 10)},
        {File("/a/2", 20), File("/b/2", 20), File("/c/2", 30)}});
  list.SetChecked(4, true);
  struct Case {
    bool greater;
    int64_t greater_than;
    bool less;
    int64_t less_than;
    int64_t expected;
  } cases[] = {
      {true, 20, true, 20, 2},
      {true, 0, false, 0, 5},  // already checked files count too
      {false, 0, true, 19, 2},
      {true, 21, false, 0, 1},
  };
  // Marks pile up from case to case, but the result counts the files within the bounds: with 20 to
  // 20 it is 2, and /a/1 with its 10 bytes is left out although it is checked.
  for (const auto& c : cases) {
    autoselect.greater_checked = c.greater;
    autoselect.greater_than = c.greater_than;
    autoselect.less_checked = c.less;
    autoselect.less_than = c.less_than;
    EXPECT_EQ(autoselect.SelectBySize(list), c.expected) << c.greater_than << " " << c.less_than;
  }
  autoselect.greater_checked = autoselect.less_checked = false;
  boxes.Answer(mr::kOk);
  EXPECT_FALSE(autoselect.CanConfirm(TAutoselect::TPage::kBySize, boxes));
  EXPECT_EQ(boxes.Calls()[0].text, QStringLiteral("choose a bound"));
}

TEST_F(AutoselectTest, DateBoundsTakeTheCurrentFilesDateInclusively) {
  // The hour starts at bit 11 of a packed DOS time, so 10:30 becomes 9:30.
  const int32_t earlier = testing::kJune15 - (1 << 11);  // one hour earlier
  Fill({{File("/a/1", 1, 100, 0, earlier), File("/b/1", 1)}});
  list.SelectRow(5);
  autoselect.Prepare(list, progress, boxes);
  EXPECT_EQ(autoselect.date_after, QDate(2025, 6, 15));
  EXPECT_EQ(autoselect.time_after, QTime(10, 30));
  autoselect.after_checked = true;
  EXPECT_EQ(autoselect.SelectByDate(list), 1);
  EXPECT_EQ(CheckedPaths(list), (QStringList{"/b/1"}));
  autoselect.after_checked = false;
  autoselect.before_checked = true;
  // Only the time is changed; the day stays as Prepare left it. /a/1 lies exactly on the bound and
  // is taken, and /b/1 keeps its earlier mark without being counted.
  autoselect.time_before = QTime(9, 30);
  EXPECT_EQ(autoselect.SelectByDate(list), 1);
  EXPECT_EQ(CheckedPaths(list), (QStringList{"/a/1", "/b/1"}));
}

TEST_F(AutoselectTest, LargeGroupUsesFiveHundredRowsAroundTheCurrentOne) {
  std::vector<TDupFile> group;
  for (int i = 0; i < 600; ++i) group.push_back(File("/f" + std::to_string(i) + "/x", 1));
  Fill({group});
  const int first = 4;
  struct Case {
    int current;
    int expected_first;  // folder number of the first listed item
    int expected_count;
  } cases[] = {{first + 300, 50, 500}, {first + 10, 0, 500}, {first + 590, 340, 260}};
  // The window starts 250 files before the current one, but not before the first, and holds up to
  // 500. File 300 gives 50 to 549, file 10 gives 0 to 499, and file 590 gives 340 to 599, just
  // 260, as the start is not moved back to fill it.
  for (const auto& c : cases) {
    list.SelectRow(c.current);
    boxes.Answer(mr::kOk);
    ASSERT_EQ(autoselect.Prepare(list, progress, boxes), TAutoselect::TPrepareResult::kReady);
    ASSERT_EQ(autoselect.paths_to_exist.Count(), c.expected_count) << c.current;
    EXPECT_EQ(autoselect.paths_to_exist.entries[0].text,
              QStringLiteral("/f%1/*.*").arg(c.expected_first));
    EXPECT_EQ(boxes.Calls().back().text, QStringLiteral("large group"));
  }
  EXPECT_EQ(boxes.Remaining(), 0);
}

TEST_F(AutoselectTest, CancelledPreparationLeavesNothing) {
  Fill({{File("/a/1", 1), File("/b/1", 1), File("/c/1", 1)}});
  list.SelectRow(4);
  // Stops within the three-file group, so masks gathered up to then would show if they were not
  // cleared.
  progress.cancel_at = 2;
  EXPECT_EQ(autoselect.Prepare(list, progress, boxes), TAutoselect::TPrepareResult::kCancelled);
  EXPECT_TRUE(autoselect.paths_to_exist.entries.empty());
  EXPECT_TRUE(autoselect.paths_to_select.entries.empty());
}

TEST_F(AutoselectTest, UncheckFirstFilesOnlyWhereAllAreChecked) {
  SetText(tid::kNoFirstFilesUnchecked, "none");
  SetText(tid::kFirstFilesUnchecked, "%s groups");
  Fill({{File("/a/1", 1), File("/b/1", 1)},
        {File("/a/2", 1), File("/b/2", 1)},
        {File("/a/3", 1), File("/b/3", 1)}});
  list.CheckAllRows(TDupList::TCheckCommand::kCheck);
  list.SetChecked(9, false);   // /b/2
  list.SetChecked(12, false);  // /a/3
  boxes.Answer(mr::kOk);
  // With true, a group counts only if all its files are checked. That holds for group 1 alone,
  // which loses the mark on /a/1; /a/2 stays checked because /b/2 is not.
  EXPECT_EQ(list.UncheckFirstFiles(true, boxes), 1);
  EXPECT_EQ(CheckedPaths(list), (QStringList{"/b/1", "/a/2", "/b/3"}));
  EXPECT_EQ(boxes.Calls().back().text, QStringLiteral("1 groups"));

  boxes.Answer(mr::kOk);
  EXPECT_EQ(list.UncheckFirstFiles(false, boxes), 1);  // only /a/2 was still checked first
  EXPECT_EQ(CheckedPaths(list), (QStringList{"/b/1", "/b/3"}));

  list.CheckAllRows(TDupList::TCheckCommand::kToggle);
  EXPECT_EQ(CheckedPaths(list), (QStringList{"/a/1", "/a/2", "/b/2", "/a/3"}));
  boxes.Answer(mr::kOk);
  list.CheckAllRows(TDupList::TCheckCommand::kUncheck);
  EXPECT_EQ(list.UncheckFirstFiles(false, boxes), 0);
  EXPECT_EQ(boxes.Calls().back().text, QStringLiteral("none"));
  EXPECT_TRUE(list.ToggleCheck(4));
  EXPECT_FALSE(list.ToggleCheck(3));  // a header row has no mark
  EXPECT_EQ(CheckedPaths(list), (QStringList{"/a/1"}));
  // Marks never land on headers or empty rows.
  list.CheckAllRows(TDupList::TCheckCommand::kCheck);
  for (int row = 1; row < list.RowCount(); ++row) {
    EXPECT_EQ(list.IsChecked(row), list.IsFileRow(row)) << row;
  }
}

}  // namespace
}  // namespace twinbane
