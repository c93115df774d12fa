#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <set>

#include "engine/found_files.h"
#include "engine_test_support.h"
#include "literal_reference.h"
#include "reference_check.h"

namespace twinbane {
namespace {

using testing::Groups;
using testing::Std;
using G = std::vector<std::vector<std::string>>;

// Every byte a Linux file name may hold: all but "/" and the zero byte.
std::string EveryNameByte() {
  std::string name;
  for (int b = 1; b < 256; ++b) {
    if (b != '/') name += static_cast<char>(b);
  }
  return name;
}

TDupFile Record(const std::string& path, int64_t size, uint32_t seq) {
  TDupFile f;
  f.Path = path;
  const size_t slash = path.rfind('/');
  f.Name = slash == std::string::npos ? path : path.substr(slash + 1);
  f.Size = size;
  f.Match = static_cast<double>(seq % 7) * 12.5;
  f.Time = static_cast<int32_t>(0x50A16B2F + seq);
  f.Attr = static_cast<int32_t>(seq % 2 ? kAttrReadOnly | kAttrArchive : kAttrHidden);
  f.Seq = seq;
  return f;
}

TEST(FoundFiles, RecordsComeBackAsTheyWentIn) {
  struct Case {
    const char* what;
    std::vector<TDupFile> files;
    size_t folders;  // distinct folders among them
  };
  std::vector<Case> cases;
  cases.push_back(
      {"every byte a name may hold",
       {Record("/t/" + EveryNameByte(), 1, 0), Record("/t/" + EveryNameByte() + "x", 2, 1)},
       1});
  cases.push_back({"names that are no UTF-8",
                   {Record("/t/\xff\xfe\xfd", 3, 0), Record("/t/caf\xe9.txt", 4, 1),
                    Record("/\xc3/\x80\x80", 5, 2)},
                   2});
  cases.push_back({"names of 255 bytes and of one",
                   {Record("/t/" + std::string(255, 'n'), 6, 0), Record("/t/1", 7, 1)},
                   1});
  cases.push_back({"a name without a folder and a file at the top",
                   {Record("bare", 8, 0), Record("/top", 9, 1)},
                   2});
  {
    // A folder path longer than one piece of the store, between short ones.
    std::string deep;
    for (int i = 0; i < 2000; ++i) deep += "/" + std::string(200, static_cast<char>('a' + i % 26));
    cases.push_back({"a folder longer than a piece",
                     {Record("/short/a", 10, 0), Record(deep + "/deep", 11, 1),
                      Record("/short/b", 12, 2), Record(deep + "/deeper", 13, 3)},
                     2});
  }
  {
    // More records than a block, names and folders over several pieces, folders
    // coming back out of order.
    std::vector<TDupFile> many;
    for (uint32_t i = 0; i < 3 * TFoundFiles::kBlockSize + 17; ++i) {
      many.push_back(Record("/many/folder-" + std::to_string(i * 7919 % 5003) + "/" +
                                std::string(60, 'x') + std::to_string(i),
                            i, i));
    }
    cases.push_back({"more than a block and a piece", many, 5003});
  }
  for (const Case& c : cases) {
    TFoundFiles found;
    found.Assign(c.files);
    ASSERT_EQ(found.size(), c.files.size()) << c.what;
    EXPECT_EQ(found.FolderCount(), c.folders) << c.what;
    const std::vector<TDupFile> back = found.ToDupFiles();
    for (size_t i = 0; i < c.files.size(); ++i) {
      const TDupFile& f = c.files[i];
      ASSERT_EQ(back[i].Path, f.Path) << c.what << " at " << i;
      ASSERT_EQ(back[i].Name, f.Name) << c.what << " at " << i;
      ASSERT_EQ(std::string(found.Name(i)), f.Name) << c.what << " at " << i;
      ASSERT_EQ(std::string(found.Folder(i)) + f.Name, f.Path) << c.what << " at " << i;
      ASSERT_EQ(back[i].Size, f.Size) << c.what;
      ASSERT_EQ(back[i].Match, f.Match) << c.what;
      ASSERT_EQ(back[i].Time, f.Time) << c.what;
      ASSERT_EQ(back[i].Attr, f.Attr) << c.what;
      ASSERT_EQ(back[i].Seq, f.Seq) << c.what;
    }
    found.clear();
    EXPECT_TRUE(found.empty());
    EXPECT_EQ(found.FolderCount(), 0u);
  }
}

TEST(FoundFiles, TheNameSortFollowsTheBytesBeyondItsKeys) {
  // Names of 8 to 45 bytes that agree in their first 8, 12 or more bytes, in either
  // case, prefixes of each other, with letters that lower-casing lengthens or
  // shortens: the sort's own keys hold 24 bytes and the length, the rest must decide
  // as the bytes of the lower-cased names do.
  std::mt19937 rng(11);
  const std::vector<std::string> letters = {"a", "A", "b", "\xc3\xa9", "\xc3\x89", "\xe2\x84\xaa"};
  std::vector<TDupFile> files;
  for (uint32_t i = 0; i < 900; ++i) {
    std::string name = std::string(rng() % 2 ? "backup_1" : "BACKUP_1") + (rng() % 2 ? "0002" : "");
    const size_t tail = rng() % 12;
    for (size_t k = 0; k < tail; ++k) name += letters[rng() % letters.size()];
    files.push_back(Record("/nonexistent/" + std::to_string(i) + "/" + name, i % 3, i));
  }
  for (bool ignore_ext : {false, true}) {
    TDupFilesSettings settings = testing::BareSettings({});
    settings.SameName = true;
    settings.IgnoreExt = ignore_ext;
    EXPECT_GT(testing::ExpectTheReferenceOrder(files, settings, ignore_ext ? "ignoring" : "with"),
              100u);
  }
}

// A tree of twins: every file under a/ has a twin of the same name and bytes under b/,
// with names of every kind of byte and a deep chain of long folder names.
class OddNames : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    char* real = ::realpath(Std(dir_.path()).c_str(), nullptr);
    ASSERT_NE(real, nullptr);
    root_ = std::string(real) + "/tree";
    ::free(real);
    MakeDir(root_);
    std::string deep;
    for (int i = 0; i < 12; ++i) deep += "/" + std::string(250, static_cast<char>('d' + i % 3));
    const std::vector<std::string> names = {EveryNameByte(),
                                            "\xff\xfe\xfd",
                                            "caf\xe9.txt",
                                            std::string(255, 'n'),
                                            "line\nbreak\ttab",
                                            "\xc3\x84\xc3\x96\xc3\x9c.TXT",
                                            deep.substr(1) + "/deep.bin"};
    for (const char* side : {"a", "b"}) {
      MakeDir(root_ + "/" + side);
      std::string folder = root_ + "/" + side;
      for (size_t at = 1; at < deep.size(); at += 251) {
        folder += "/" + deep.substr(at, 250);
        MakeDir(folder);
      }
      for (size_t i = 0; i < names.size(); ++i) {
        const std::string path = root_ + "/" + side + "/" + names[i];
        // The bytes of every pair differ from every other pair's, in size as well.
        Write(path, "content of pair " + std::to_string(i) + std::string(i * 3, '.'));
        paths_.push_back(path);
      }
    }
    for (size_t i = 0; i < names.size(); ++i) {
      std::vector<std::string> group = {root_ + "/a/" + names[i], root_ + "/b/" + names[i]};
      twins_.push_back(group);
    }
    std::sort(twins_.begin(), twins_.end());
  }

  // The names that are no UTF-8 are beyond QDir's clean-up.
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(Std(dir_.path()), ignored);
  }

  static void MakeDir(const std::string& path) {
    ASSERT_EQ(::mkdir(path.c_str(), 0755), 0) << path;
  }
  static void Write(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
  }

  // The groups as sorted lists of sorted paths.
  static G Sorted(G groups) {
    for (auto& g : groups) std::sort(g.begin(), g.end());
    std::sort(groups.begin(), groups.end());
    return groups;
  }

  QTemporaryDir dir_;
  std::string root_;
  std::vector<std::string> paths_;
  G twins_;
};

TEST_F(OddNames, EveryPathIsKeptByteForByteAndTheGroupsAreExact) {
  struct Config {
    const char* what;
    std::function<void(TDupFilesSettings&)> set;
  };
  const std::vector<Config> configs = {
      {"name", [](TDupFilesSettings& s) { s.SameName = true; }},
      {"size", [](TDupFilesSettings& s) { s.SameSize = true; }},
      {"size and full content",
       [](TDupFilesSettings& s) {
         s.SameSize = s.SameContent = true;
         s.QuickCompare = false;
       }},
      {"quick content", [](TDupFilesSettings& s) { s.SameContent = true; }},
      {"type", [](TDupFilesSettings& s) { s.SameType = true; }},
  };
  for (const Config& c : configs) {
    TEngineState state;
    state.ScanSettings = testing::BareSettings({root_});
    c.set(state.ScanSettings);
    TSilentReporter reporter;
    TScanControl control;
    TScanEngine engine(state, reporter, control);
    engine.Collect();
    const std::vector<TDupFile> collected = state.FoundFiles.ToDupFiles();
    std::vector<std::string> got;
    for (const TDupFile& f : collected) {
      got.push_back(f.Path);
      EXPECT_EQ(f.Path.substr(f.Path.rfind('/') + 1), f.Name);
    }
    std::sort(got.begin(), got.end());
    std::vector<std::string> want = paths_;
    std::sort(want.begin(), want.end());
    ASSERT_EQ(got, want) << c.what;
    engine.InitGroups();
    engine.RunPasses();
    engine.FinishResult();
    // The passes' own reference, run on the records as they were collected.
    const std::vector<TDupFile> expected =
        literal::BuildResult(literal::RunPasses(collected, state.ScanSettings));
    ASSERT_EQ(state.ResultFiles.size(), expected.size()) << c.what;
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(state.ResultFiles[i].Path, expected[i].Path) << c.what << " at " << i;
      EXPECT_EQ(state.ResultFiles[i].Name, expected[i].Name) << c.what << " at " << i;
      EXPECT_EQ(state.ResultFiles[i].Size, expected[i].Size) << c.what << " at " << i;
      EXPECT_EQ(state.ResultFiles[i].Match, expected[i].Match) << c.what << " at " << i;
    }
    if (std::string(c.what) != "type") {
      EXPECT_EQ(Sorted(Groups(state, true)), twins_) << c.what;
    }
  }
}

TEST_F(OddNames, ARescanAndFollowedLinksGiveTheGroupsOfTheWalk) {
  // A link to the tree as the root, and inside it links to files the walk meets too.
  const std::string link_root = Std(dir_.path()) + "/link-to-tree";
  ASSERT_EQ(::symlink(root_.c_str(), link_root.c_str()), 0);
  ASSERT_EQ(::symlink((root_ + "/a/caf\xe9.txt").c_str(), (root_ + "/b/link-\xe9").c_str()), 0);
  struct Config {
    const char* what;
    std::function<void(TDupFilesSettings&)> set;
  };
  std::vector<std::string> shuffled = paths_;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
  const std::vector<Config> configs = {
      {"walk", [&](TDupFilesSettings& s) { s.Roots = {root_}; }},
      {"rescan",
       [&](TDupFilesSettings& s) {
         s.RescanMode = true;
         s.RescanFiles = shuffled;
       }},
      {"links followed",
       [&](TDupFilesSettings& s) {
         s.Roots = {link_root};
         s.ResolveShortcutsScan = true;
       }},
  };
  for (const Config& c : configs) {
    for (bool content : {false, true}) {
      TEngineState state;
      state.ScanSettings = testing::BareSettings({});
      c.set(state.ScanSettings);
      state.ScanSettings.SameName = !content;
      state.ScanSettings.SameSize = state.ScanSettings.SameContent = content;
      state.ScanSettings.QuickCompare = false;
      testing::Scan(state);
      EXPECT_EQ(state.FoundCount(), static_cast<int64_t>(paths_.size())) << c.what;
      // Each folder's path is kept once, however the files came in.
      std::set<std::string> folders;
      for (const std::string& p : paths_) folders.insert(p.substr(0, p.rfind('/') + 1));
      EXPECT_EQ(state.FoundFiles.FolderCount(), folders.size()) << c.what;
      EXPECT_EQ(Sorted(Groups(state, true)), twins_) << c.what << " content " << content;
    }
  }
}

TEST_F(OddNames, AStopDuringTheWalkKeepsTheFilesFoundAndNoGroup) {
  // The walk names every folder it enters in the progress panel (the clock moves on by
  // seconds at every look); the stop comes when it enters the second of a/ and b/.
  class TStopAtSecondSide : public TScanReporter {
   public:
    explicit TStopAtSecondSide(TScanControl& control) : control_(control) {}
    void SetPanelText(int panel, const QString& text) override {
      if (panel != kPanelProgress) return;
      for (const char* side : {"/tree/a", "/tree/b"}) {
        if (text.endsWith(QLatin1String(side)) || text.endsWith(QLatin1String(side) + '/')) {
          if (first_.isEmpty()) {
            first_ = QLatin1String(side);
          } else if (first_ != QLatin1String(side)) {
            control_.RequestStop();
          }
        }
      }
    }
    void AddLogLine(const QString&) override {}
    QString first_;

   private:
    TScanControl& control_;
  };
  TEngineState state;
  state.ScanSettings = testing::BareSettings({root_});
  state.ScanSettings.SameSize = state.ScanSettings.SameContent = true;
  TScanControl control;
  TStopAtSecondSide reporter(control);
  double now = 0;
  TScanEngine engine(state, reporter, control, [&now] { return now += 2; });
  engine.SetWalkThreads(1);  // the files found before the stop are the walk's first
  engine.Run();
  ASSERT_FALSE(reporter.first_.isEmpty());
  EXPECT_TRUE(state.ScanSettings.ScanInterrupted);
  // Stopped before its last pass, the scan keeps no group at all.
  ASSERT_EQ(state.ResultFiles.size(), 1u);
  EXPECT_TRUE(state.ResultFiles[0].IsGroupEnd());
  // What the walk found before the stop stays, each record with its exact path: the
  // files of the side walked first.
  const std::vector<TDupFile> found = state.FoundFiles.ToDupFiles();
  EXPECT_EQ(found.size(), paths_.size() / 2);
  const std::string first_side = std::string(root_ + "/") + reporter.first_.back().toLatin1() + "/";
  for (const TDupFile& f : found) {
    EXPECT_NE(std::find(paths_.begin(), paths_.end(), f.Path), paths_.end()) << f.Path;
    EXPECT_EQ(f.Path.rfind(first_side, 0), 0u) << f.Path;
  }
}

}  // namespace
}  // namespace twinbane
