/*
 * Checks how the user's choices in a TScanInput become the TDupFilesSettings of a scan, and how
 * roots that lie inside other roots are dropped. The plain test works on values alone, while the
 * RootsTest fixture builds a folder tree with a symbolic link for each of its tests, since there
 * the answer depends on what exists on disk. Each case fills an input, calls PrepareScanSettings
 * or PruneNestedRoots, and compares whole lists, so order and leftovers count too.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "engine/scan_preparation.h"
#include "engine_test_support.h"

namespace twinbane {
namespace {

using testing::Std;

TEST(PrepareScanSettings, ValueMappings) {
  // Index and priority run in opposite directions, 0 giving 6 and 6 giving 0. Anything outside
  // that range, here 7 and -1, falls back to 3.
  const int indices[] = {0, 1, 2, 3, 4, 5, 6, 7, -1};
  const uint8_t priorities[] = {6, 5, 4, 3, 2, 1, 0, 3, 3};
  for (size_t i = 0; i < std::size(indices); ++i) {
    EXPECT_EQ(PriorityFromIndex(indices[i]), priorities[i]) << indices[i];
  }
  EXPECT_EQ(AttrFilterFromState(TCheckState::kUnchecked), 0);
  EXPECT_EQ(AttrFilterFromState(TCheckState::kChecked), 1);
  EXPECT_EQ(AttrFilterFromState(TCheckState::kGrayed), -1);
  EXPECT_EQ(ReadNumberEdit(""), 0);
  EXPECT_EQ(ReadNumberEdit("abc"), 0);
  // The minus sign is dropped rather than making the text invalid, so this reads as 5 and not as
  // 0.
  EXPECT_EQ(ReadNumberEdit("-5"), 5);
  EXPECT_EQ(ReadNumberEdit("2000"), 2000);

  TScanInput in;
  // Blank and empty entries must go: of these four only the first and the last reach the settings.
  in.criteria.SameTypeList = {"*.a *.b", "  ", "", "*.c"};
  in.criteria.UseScanPlugins = false;
  in.priority_index = 6;
  in.attr_read_only = TCheckState::kChecked;
  in.folder_hidden = TCheckState::kUnchecked;
  // The check mark alone is not enough: with exclude_files off, even config.sys stays out of the
  // settings. The second half of the test turns the switch on.
  in.excluded_files = {{"config.sys", true}, {"skip.me", false}};
  in.exclude_files = false;
  in.excluded_folders = {{"/usr", true}, {"/etc", false}};
  in.included_files_mode = TIncludedFilesMode::kFilesNamed;
  in.included_files = {{"*.jpg", true}, {"*.png", false}};
  in.drives = {{"/", true}};
  TDupFilesSettings s;
  // Set beforehand so that the check below proves the preparation clears it.
  s.ScanInterrupted = true;
  ASSERT_TRUE(PrepareScanSettings(in, s));
  EXPECT_EQ(s.SameTypeList, (std::vector<std::string>{"*.a *.b", "*.c"}));
  EXPECT_EQ(s.Priority, 0);
  EXPECT_EQ(s.AttrReadOnly, 1);
  // Nothing above sets this attribute, so the expected -1, the value of a grayed box, comes from
  // the input's default.
  EXPECT_EQ(s.AttrHidden, -1);
  EXPECT_EQ(s.FolderHidden, 0);
  EXPECT_TRUE(s.ExcludedFiles.empty());
  EXPECT_EQ(s.ExcludedFolders, (std::vector<std::string>{"/usr"}));
  EXPECT_EQ(s.IncludedFiles, (std::vector<std::string>{"*.jpg"}));
  EXPECT_EQ(s.BufferSize, 4096);
  EXPECT_FALSE(s.ScanInterrupted);
  EXPECT_FALSE(s.RescanMode);
  EXPECT_EQ(s.Roots, (std::vector<std::string>{"/"}));

  in.included_files_mode = TIncludedFilesMode::kAllFiles;
  in.exclude_files = true;
  // The same settings are filled a second time, so lists must be replaced and not appended to:
  // "*.jpg" from the first call may not survive.
  ASSERT_TRUE(PrepareScanSettings(in, s));
  EXPECT_EQ(s.IncludedFiles, (std::vector<std::string>{"*.*", "*"}));
  EXPECT_EQ(s.ExcludedFiles, (std::vector<std::string>{"config.sys"}));
}

// Dat and Data share the beginning of their names without being nested, and alias is a second way
// to reach Data.
class RootsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QDir(dir_.path()).mkpath("drive/Data/Photos");
    QDir(dir_.path()).mkpath("drive/Dat");
    QDir(dir_.path()).mkpath("other/Data");
    // QFile::link takes the existing target first and the name of the new link second.
    QFile::link(dir_.path() + "/drive/Data", dir_.path() + "/alias");
  }
  // Plain joining keeps a trailing slash or a suffix such as "|NoSubfolders" exactly as a case
  // wrote it.
  std::string P(const char* rel) { return Std(dir_.path()) + "/" + rel; }
  QTemporaryDir dir_;
};

TEST_F(RootsTest, IncludedFoldersFollowTheFolderChoiceAndTheDrives) {
  TScanInput in;
  // Only the first drive is checked, so drive/Data is covered by a walked drive and other/Data is
  // not.
  in.drives = {{P("drive"), true}, {P("other"), false}};
  in.included_folders = {{P("drive/Data"), true}, {P("other/Data"), true},
                         {P("other/unchecked"), false}};
  struct Case {
    TIncludedFoldersMode mode;
    bool unchecked_too;
    std::vector<std::string> included;
    std::vector<std::string> roots;
  } cases[] = {
      {TIncludedFoldersMode::kAllFolders, false, {}, {P("drive")}},
      // The drive is walked whole: only the folder that is not on it is added.
      {TIncludedFoldersMode::kAlsoFoldersNamed, false, {P("other/Data")},
       {P("drive"), P("other/Data")}},
      {TIncludedFoldersMode::kOnlyFoldersNamed, false, {P("drive/Data")}, {P("drive/Data")}},
      {TIncludedFoldersMode::kOnlyFoldersNamed, true, {P("drive/Data"), P("other/Data")},
       {P("drive/Data"), P("other/Data")}},
  };
  for (const Case& c : cases) {
    in.included_folders_mode = c.mode;
    in.included_folders_unchecked = c.unchecked_too;
    TDupFilesSettings s;
    ASSERT_TRUE(PrepareScanSettings(in, s));
    EXPECT_EQ(s.IncludedFolders, c.included) << static_cast<int>(c.mode);
    EXPECT_EQ(s.Roots, c.roots) << static_cast<int>(c.mode);
  }
}

// A pruned root becomes an empty string instead of being erased, so the other roots keep their
// positions. The order of the two does not matter: the inner one goes whether it comes first or
// second.
TEST_F(RootsTest, NestedRootsArePrunedByTheirCanonicalForms) {
  struct Case {
    std::vector<std::string> roots;
    std::vector<std::string> pruned;
  } cases[] = {
      {{P("drive/Data"), P("drive/Data/Photos")}, {P("drive/Data"), ""}},
      {{P("drive/Data/Photos"), P("drive/Data")}, {"", P("drive/Data")}},
      {{P("drive/Dat"), P("drive/Data")}, {P("drive/Dat"), P("drive/Data")}},
      // Another spelling of the same folder, and the same root twice.
      {{P("alias/Photos"), P("drive/Data/")}, {"", P("drive/Data/")}},
      {{P("drive"), P("drive")}, {P("drive"), ""}},
      // Roots that do not exist or lack subfolders neither prune nor are pruned.
      {{P("drive/Data|NoSubfolders"), P("drive/Data/Photos")},
       {P("drive/Data|NoSubfolders"), P("drive/Data/Photos")}},
      {{P("drive/Data"), P("drive/Data/missing")}, {P("drive/Data"), P("drive/Data/missing")}},
  };
  for (const Case& c : cases) {
    // Pruning rewrites the vector in place, so it works on a copy and c.roots stays whole for the
    // message.
    std::vector<std::string> roots = c.roots;
    ASSERT_TRUE(PruneNestedRoots(roots));
    EXPECT_EQ(roots, c.pruned) << c.roots[0] << " " << c.roots[1];
  }
}

TEST_F(RootsTest, ALinkedRootPrunesOnlyWhenLinksAreFollowed) {
  // Not followed, the link is skipped by the scan: it must not stand in for the folder.
  struct Case {
    bool followed;
    std::vector<std::string> roots;
    std::vector<std::string> pruned;
  } cases[] = {
      {false, {P("alias"), P("drive/Data")}, {P("alias"), P("drive/Data")}},
      {false, {P("alias/"), P("drive/Data/Photos")}, {P("alias/"), P("drive/Data/Photos")}},
      {false, {P("drive"), P("alias")}, {P("drive"), P("alias")}},
      {true, {P("alias"), P("drive/Data")}, {P("alias"), ""}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> roots = c.roots;
    ASSERT_TRUE(PruneNestedRoots(roots, {}, c.followed));
    EXPECT_EQ(roots, c.pruned) << c.roots[0] << " " << c.roots[1] << " " << c.followed;
  }
}

TEST_F(RootsTest, ABreakDuringPruningOrRescanStopsThePreparation) {
  TScanInput in;
  in.drives = {{P("drive"), true}, {P("other"), true}};
  int begun = 0, ended = 0;
  TPrepareHooks hooks;
  hooks.begin = [&](int) { ++begun; };
  hooks.end = [&] { ++ended; };
  // Reports a break from the first time it is asked, so neither preparation may succeed.
  hooks.aborted = [] { return true; };
  TDupFilesSettings s;
  EXPECT_FALSE(PrepareScanSettings(in, s, hooks));
  // The end hook has to run on a broken-off preparation too, or whatever begin opened would stay
  // open.
  EXPECT_GE(ended, 1);
  in.rescan = true;
  in.rescan_rows = {P("drive")};
  EXPECT_FALSE(PrepareScanSettings(in, s, hooks));
  // The count covers both calls above, the ordinary preparation and the rescan.
  EXPECT_EQ(begun, 2);
}

TEST_F(RootsTest, RescanKeepsExistingListedPathsOnly) {
  testing::PutFile(dir_.path() + "/drive/file.txt", "x");
  TScanInput in;
  in.rescan = true;
  in.excluded_folders = {{"/usr", true}};
  in.included_files_mode = TIncludedFilesMode::kFilesNamed;
  in.included_files = {{"*.jpg", true}};
  // Of these rows the separator, the empty one and the missing file are dropped. The folder stays,
  // because a path only has to exist.
  in.rescan_rows = {P("drive/file.txt"), kGroupSeparatorText, "", P("drive/gone.txt"),
                    P("drive/Data")};
  TDupFilesSettings s;
  ASSERT_TRUE(PrepareScanSettings(in, s));
  EXPECT_TRUE(s.RescanMode);
  EXPECT_EQ(s.RescanFiles, (std::vector<std::string>{P("drive/file.txt"), P("drive/Data")}));
  // The listed paths were chosen already, so the exclusions and masks of the input do not narrow a
  // rescan.
  EXPECT_TRUE(s.ExcludedFolders.empty());
  EXPECT_EQ(s.IncludedFiles, (std::vector<std::string>{"*.*", "*"}));
}

}  // namespace
}  // namespace twinbane
