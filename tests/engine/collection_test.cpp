/*
 * Runs the engine's collection step over real trees in temporary folders and checks which files it
 * records, with which fields and in which order. Fixtures lay out files, symbolic links, hard
 * links and bind mounts; small helpers put settings into a new engine state, call Collect and turn
 * the found files into relative paths or tuples. Those are compared with lists written by hand or,
 * for the parallel walk, with what a single thread gives on the same tree. Two tests change the TZ
 * variable, which belongs to the whole process, so they call tzset after each change and unset it
 * again.
 */
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <random>
#include <tuple>

#include "engine_test_support.h"
#include "platform/file_attrs.h"

namespace twinbane {
namespace {

using testing::PutFile;
using testing::Std;

// A tree in which the entries are chosen to be told apart by a filter: by size, mask, attribute,
// folder or link. The tests spell out the expected names, so a file added here must also be added
// to their lists.
class CollectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = dir_.path() + "/root";
    const QString r = root_;
    // The content lengths matter: the two "hello" files have 5 bytes and readme.txt has 7, exactly
    // the limits used by the size case, while no other file lies between 5 and 7.
    PutFile(r + "/a.txt", "hello");
    PutFile(r + "/b.TXT", "hello");
    PutFile(r + "/readme.txt", "read me");
    PutFile(r + "/empty.txt", "");
    PutFile(r + "/noext", "x");
    PutFile(r + "/.hidden", "h");
    // The 9 bytes written here are the size the record test expects, and mode 0444 is what makes
    // the file count as read-only there.
    PutFile(r + "/ro.txt", "read only");
    ::chmod((r + "/ro.txt").toUtf8().constData(), 0444);
    PutFile(r + "/big.bin", QByteArray(5000, 'b'));
    PutFile(r + "/sub/x.txt", "xx");
    PutFile(r + "/sub/deeper/y.txt", "yy");
    PutFile(r + "/skipfiles/own.txt", "own");
    PutFile(r + "/skipfiles/inner/kept.txt", "kept");
    PutFile(r + "/skipall/z.txt", "z");
    PutFile(r + "/skipall/inner/w.txt", "w");
    PutFile(r + "/.hiddendir/h.txt", "h");
    // The file has to be written before the folder loses its write permission in the next step;
    // mode 0555 still lets the walk list the folder.
    PutFile(r + "/rodir/in.txt", "in");
    ::chmod((r + "/rodir").toUtf8().constData(), 0555);
    // Lies beside the root, so a scan can reach it only through link_to_dir.
    PutFile(dir_.path() + "/outside/o.txt", "o");
    // Both links lead to a file that the walk also meets directly, so following them must not add
    // a second or third entry for it.
    QFile::link(r + "/sub/x.txt", r + "/link_to_file");
    QFile::link(r + "/sub/x.txt", r + "/second_link_to_file");
    QFile::link(dir_.path() + "/outside", r + "/link_to_dir");
    // The target is never created, which makes this a dangling link.
    QFile::link(dir_.path() + "/nowhere", r + "/broken");
  }
  // Without write permission on the folder an ordinary user cannot delete the file in it. The
  // permission is given back here because TearDown runs before the temporary folder is destroyed
  // and its tree removed.
  void TearDown() override { ::chmod((root_ + "/rodir").toUtf8().constData(), 0755); }

  // Relative paths of the collected files, sorted.
  std::vector<std::string> Collected(const TDupFilesSettings& s) {
    // State, reporter and control are new for each call, so nothing found in one case is carried
    // into the next.
    TEngineState state;
    state.ScanSettings = s;
    TSilentReporter reporter;
    TScanControl control;
    TScanEngine engine(state, reporter, control);
    engine.Collect();
    std::vector<std::string> out;
    // The base is the temporary folder and not root_, so that names come out as "root/a.txt" and a
    // file reached through a link can show up as "outside/o.txt".
    const std::string base = Std(dir_.path()) + "/";
    for (const TDupFile& f : state.FoundFiles.ToDupFiles()) {
      // A path that does not start with the base is kept whole, so it appears in the failure
      // message instead of being cut wrongly.
      out.push_back(f.Path.rfind(base, 0) == 0 ? f.Path.substr(base.size()) : f.Path);
    }
    // Sorting drops the collection order on purpose of the comparison, but duplicates stay: a file
    // collected twice appears twice and fails the case.
    std::sort(out.begin(), out.end());
    return out;
  }

  QTemporaryDir dir_;
  QString root_;
};

using Names = std::vector<std::string>;

TEST_F(CollectionTest, FiltersDecideWhatIsCollected) {
  // Has to be in byte order, because it is compared with a sorted list: "b.TXT" comes before
  // "big.bin" since a dot sorts before letters. The links of the fixture are absent, as they are
  // not followed unless a case asks for it.
  const Names everything = {"root/.hidden",          "root/.hiddendir/h.txt",
                            "root/a.txt",            "root/b.TXT",
                            "root/big.bin",          "root/empty.txt",
                            "root/noext",            "root/readme.txt",
                            "root/ro.txt",           "root/rodir/in.txt",
                            "root/skipall/inner/w.txt", "root/skipall/z.txt",
                            "root/skipfiles/inner/kept.txt", "root/skipfiles/own.txt",
                            "root/sub/deeper/y.txt", "root/sub/x.txt"};
  // One row gives a change to the basic settings and the sorted names that must remain. The
  // changes are functions so that each can start from settings of its own.
  struct Case {
    const char* what;
    std::function<void(TDupFilesSettings&)> change;
    Names expected;
  } cases[] = {
      {"no filter", [](TDupFilesSettings&) {}, everything},
      {"zero length skipped",
       [](TDupFilesSettings& s) { s.SkipZeroLens = true; },
       [&] {
         // The expected list is computed on the spot by a lambda that is called at once. The name
         // searched for must be in the list, since erasing the end iterator is undefined.
         Names n = everything;
         n.erase(std::find(n.begin(), n.end(), "root/empty.txt"));
         return n;
       }()},
      {"*.* needs a dot",
       [](TDupFilesSettings& s) { s.IncludedFiles = {"*.*"}; },
       [&] {
         Names n = everything;
         n.erase(std::find(n.begin(), n.end(), "root/noext"));
         return n;
       }()},
      {"excluded masks win over included ones",
       [](TDupFilesSettings& s) {
         s.IncludedFiles = {"*.txt"};
         // The first mask takes out readme.txt and the second a.txt, although both match the
         // included "*.txt". The file big.bin is already missing because it does not match the
         // included mask.
         s.ExcludedFiles = {"read*.txt", "[a-b].*"};
       },
       {"root/.hiddendir/h.txt", "root/empty.txt", "root/ro.txt", "root/rodir/in.txt",
        "root/skipall/inner/w.txt", "root/skipall/z.txt", "root/skipfiles/inner/kept.txt",
        "root/skipfiles/own.txt", "root/sub/deeper/y.txt", "root/sub/x.txt"}},
      {"excluded folders with and without subfolders",
       [&](TDupFilesSettings& s) {
         // With the suffix only the folder's own files go: own.txt is dropped and inner/kept.txt
         // stays. Without it the whole branch goes, z.txt as well as inner/w.txt, and the closing
         // slash makes no difference.
         s.ExcludedFolders = {Std(root_) + "/skipfiles|NoSubfolders", Std(root_) + "/skipall/"};
       },
       [&] {
         Names n;
         for (const auto& p : everything) {
           if (p.rfind("root/skipall", 0) != 0 && p != "root/skipfiles/own.txt") n.push_back(p);
         }
         return n;
       }()},
      {"an excluded folder that is only a name part elsewhere does not match",
       [&](TDupFilesSettings& s) { s.ExcludedFolders = {"/sub"}; }, everything},
      {"relative excluded folder entries match anywhere",
       [&](TDupFilesSettings& s) { s.ExcludedFolders = {"sub"}; },
       [&] {
         // Without a leading slash the entry "sub" matches the folder root/sub, which drops x.txt
         // and deeper/y.txt. The entry "/sub" of the case before is an absolute path and matches
         // nothing in this tree.
         Names n;
         for (const auto& p : everything) {
           if (p.rfind("root/sub/", 0) != 0) n.push_back(p);
         }
         return n;
       }()},
      {"size limits are inclusive",
       [](TDupFilesSettings& s) {
         s.MoreChecked = s.LessChecked = true;
         // Both edges are hit exactly: the 5-byte files and the 7-byte readme.txt stay, while
         // kept.txt with 4 bytes and ro.txt with 9 fall outside.
         s.MoreBytes = 5;
         s.LessBytes = 7;
       },
       {"root/a.txt", "root/b.TXT", "root/readme.txt"}},
      {"hidden files and folders filtered",
       [](TDupFilesSettings& s) {
         // The value 1 asks for files that have the attribute, and 0 on the folder side leaves out
         // folders that have it. So .hidden stays and the walk does not enter .hiddendir.
         s.AttrHidden = 1;
         s.FolderHidden = 0;
       },
       {"root/.hidden"}},
      {"read-only files only, read-only folders left out",
       [](TDupFilesSettings& s) {
         s.AttrReadOnly = 1;
         s.FolderReadOnly = 0;
       },
       {"root/ro.txt"}},
      {"archive bit never set here",
       [](TDupFilesSettings& s) { s.AttrArchive = 1; }, {}},
      {"links followed: a file once, a folder walked, a broken one nothing",
       [](TDupFilesSettings& s) { s.ResolveShortcutsScan = true; },
       [&] {
         // Compared with the plain scan only outside/o.txt is new. Both links to sub/x.txt lead to
         // a file already listed, and the broken link gives nothing.
         Names n = everything;
         n.push_back("outside/o.txt");
         // The new name was added at the end but belongs in front of the names under root.
         std::sort(n.begin(), n.end());
         return n;
       }()},
      {"root without subfolders",
       [&](TDupFilesSettings& s) { s.Roots = {Std(root_) + " | nosubfolders"}; },
       {"root/.hidden", "root/a.txt", "root/b.TXT", "root/big.bin", "root/empty.txt",
        "root/noext", "root/readme.txt", "root/ro.txt"}},
      {"a root given twice and a nested root are walked once",
       [&](TDupFilesSettings& s) {
         // The nested folder is named before the root that contains it, and the root comes in two
         // spellings. Whichever root reaches a file first, the file may be recorded once only.
         s.Roots = {Std(root_) + "/sub", Std(root_), Std(root_) + "/", Std(root_) + "/sub/deeper"};
       },
       everything},
      {"a missing root and an empty one add nothing",
       [&](TDupFilesSettings& s) { s.Roots = {"", Std(root_) + "/missing", "|NoSubfolders"}; },
       {}},
  };
  for (const Case& c : cases) {
    // Each case starts from the basic settings with root_ as the only root; the cases about roots
    // replace that list.
    TDupFilesSettings s = testing::BareSettings({Std(root_)});
    c.change(s);
    EXPECT_EQ(Collected(s), c.expected) << c.what;
  }
}

TEST_F(CollectionTest, RecordsCarryNameSizeTimeAndAttributes) {
  // Record times are packed in local time, so the zone is fixed to make the expected hour hold on
  // any machine. The C library takes over a changed TZ reliably only after tzset.
  setenv("TZ", "UTC", 1);
  tzset();
  struct utimbuf times {};
  times.modtime = 1589723131;  // 2020-05-17 13:45:31 UTC
  times.actime = times.modtime;
  ::utime((root_ + "/ro.txt").toUtf8().constData(), &times);
  TEngineState state;
  // Both files looked at below lie directly in the root, so the subfolders can be left out.
  state.ScanSettings = testing::BareSettings({Std(root_) + "|NoSubfolders"});
  TSilentReporter reporter;
  TScanControl control;
  TScanEngine engine(state, reporter, control);
  engine.Collect();
  // Done before the checks, since a failing ASSERT leaves the test at once and would skip any
  // clean-up placed after it.
  unsetenv("TZ");
  tzset();
  const TDupFile* ro = nullptr;
  const TDupFile* hidden = nullptr;
  // Kept in a variable of its own because ro and hidden point into it; a temporary would be gone
  // after the loop.
  const std::vector<TDupFile> found = state.FoundFiles.ToDupFiles();
  for (const TDupFile& f : found) {
    if (f.Name == "ro.txt") ro = &f;
    if (f.Name == ".hidden") hidden = &f;
  }
  ASSERT_TRUE(ro && hidden);
  EXPECT_EQ(ro->Path, Std(root_) + "/ro.txt");
  EXPECT_EQ(ro->Size, 9);
  // The comparison is for equality, so no other attribute bit may be set next to the read-only
  // one.
  EXPECT_EQ(ro->Attr, kAttrReadOnly);
  // No comparison pass has run, so the match is still zero.
  EXPECT_EQ(ro->Match, 0);
  // The packed time counts seconds in steps of two, so 13:45:31 comes back as 13:45:30.
  EXPECT_EQ(ro->Time, PackDosFields(2020, 5, 17, 13, 45, 30));
  EXPECT_EQ(hidden->Attr, kAttrHidden);
  // The running counter and the stored list have to agree once the collection is over.
  EXPECT_EQ(state.FilesFoundCounter, state.FoundCount());
}

TEST_F(CollectionTest, RescanTakesTheListedFilesOnly) {
  // There are no roots: in rescan mode the files come from the list set below.
  TDupFilesSettings s = testing::BareSettings({});
  s.RescanMode = true;
  s.ResolveShortcutsScan = true;  // links are still neither followed nor collected
  // The list mixes cases: a.txt is named twice and recorded once, the folder, the link and the
  // missing file give nothing. The two files below sub are recorded because they are named
  // themselves, not because their folder is.
  s.RescanFiles = {Std(root_) + "/a.txt",           Std(root_) + "/sub",
                   Std(root_) + "/link_to_file",    Std(root_) + "/a.txt",
                   Std(root_) + "/sub/x.txt",       Std(root_) + "/gone.txt",
                   Std(root_) + "/sub/deeper/y.txt"};
  EXPECT_EQ(Collected(s), (Names{"root/a.txt", "root/sub/deeper/y.txt", "root/sub/x.txt"}));
}

// Paths of the collected files relative to base, in collection order, and the links
// the scan skipped.
struct TCollection {
  Names paths;
  Names skipped_links;
};
// Collects with the settings, walking on that many threads (0: one per processor).
void CollectInto(TEngineState& state, const TDupFilesSettings& s, unsigned threads) {
  state.ScanSettings = s;
  TSilentReporter reporter;
  TScanControl control;
  TScanEngine engine(state, reporter, control);
  // Has to come before Collect, which does the walking with this number of threads.
  engine.SetWalkThreads(threads);
  engine.Collect();
}

// Runs one collection in a new state and gives its paths as seen from base. The collection order
// is kept, so callers that care only about which files were found pass the paths through Sorted.
TCollection CollectUnder(const QString& base, const TDupFilesSettings& s, unsigned threads = 0) {
  TEngineState state;
  CollectInto(state, s, threads);
  const std::string prefix = Std(base) + "/";
  auto relative = [&](const std::string& p) {
    return p.rfind(prefix, 0) == 0 ? p.substr(prefix.size()) : p;
  };
  TCollection c;
  for (const TDupFile& f : state.FoundFiles.ToDupFiles()) c.paths.push_back(relative(f.Path));
  for (const std::string& l : state.SkippedLinks) c.skipped_links.push_back(relative(l));
  return c;
}

// Works on its own copy and leaves the caller's list in its order.
Names Sorted(Names n) {
  std::sort(n.begin(), n.end());
  return n;
}

TEST(ExactPaths, NamedFilesAndLinkTargetsAreNeverMasks) {
  QTemporaryDir dir;
  const QString d = dir.path();
  // Each odd name has neighbours that a wrong reading would hit. Taken as a mask, "a[1].txt"
  // matches a1.txt and not itself, and "q?.txt" also matches qX.txt and q1.txt. Trimmed, "
  // blank.txt " becomes blank.txt, and cut at the bar, "x|y.txt" becomes x.
  for (const char* name : {"a[1].txt", "a1.txt", "q?.txt", "qX.txt", "q1.txt", " blank.txt ",
                           "blank.txt", "x|y.txt", "x", "[!a]*"}) {
    PutFile(d + "/files/" + QString::fromUtf8(name), "same");
  }
  // The folder must exist first, because creating a link does not create the folders above it.
  QDir(d).mkpath("links");
  for (const char* name : {"a[1].txt", "q?.txt", " blank.txt ", "x|y.txt"}) {
    // The link's own name starts with "to ", so it cannot be confused with the name of its target
    // in the results.
    QFile::link(d + "/files/" + QString::fromUtf8(name),
                d + "/links/to " + QString::fromUtf8(name));
  }
  const std::string f = Std(d) + "/files/";
  struct Case {
    const char* what;
    TDupFilesSettings settings;
    Names expected;
  } cases[] = {
      {"rescanned names with wildcard characters",
       [&] {
         TDupFilesSettings s = testing::BareSettings({});
         s.RescanMode = true;
         // Read as a mask, the last entry would match many of the other names, such as blank.txt
         // and x; as an exact name it gives one file.
         s.RescanFiles = {f + "a[1].txt", f + "q?.txt", f + "[!a]*"};
         return s;
       }(),
       {"files/[!a]*", "files/a[1].txt", "files/q?.txt"}},
      {"rescanned names with blanks and a bar",
       [&] {
         TDupFilesSettings s = testing::BareSettings({});
         s.RescanMode = true;
         s.RescanFiles = {f + " blank.txt ", f + "x|y.txt"};
         return s;
       }(),
       {"files/ blank.txt ", "files/x|y.txt"}},
      {"followed links to such names",
       [&] {
         // Only the folder of links is a root, so the expected paths under files/ show that a
         // followed link is recorded under its target's path.
         TDupFilesSettings s = testing::BareSettings({Std(d) + "/links"});
         s.ResolveShortcutsScan = true;
         return s;
       }(),
       {"files/ blank.txt ", "files/a[1].txt", "files/q?.txt", "files/x|y.txt"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Sorted(CollectUnder(d, c.settings).paths), c.expected) << c.what;
  }
}

// One folder reached under two spellings (a link to it), a link to one of its files,
// and a pair of hard links.
class SameEntryTest : public ::testing::Test {
 protected:
  // Since real/sub/up leads back to real, a walk that follows links runs into a cycle and ends
  // only if it recognises folders it has already visited.
  void SetUp() override {
    const QString d = dir_.path();
    PutFile(d + "/real/a.txt", "same");
    PutFile(d + "/real/b.txt", "same");
    PutFile(d + "/real/sub/c.txt", "same");
    // An ASSERT, because the tests below expect hard.txt and mean nothing without it.
    ASSERT_EQ(::link(QFile::encodeName(d + "/real/b.txt").constData(),
                     QFile::encodeName(d + "/real/hard.txt").constData()),
              0);
    QFile::link(d + "/real", d + "/alias");
    QFile::link(d + "/real/a.txt", d + "/real/link_to_a");
    QFile::link(d + "/real/sub", d + "/real/link_to_sub");
    QFile::link(d + "/real", d + "/real/sub/up");
  }
  std::string P(const char* rel) const { return Std(dir_.path()) + "/" + rel; }
  QTemporaryDir dir_;
};

TEST_F(SameEntryTest, AnEntryReachedTwiceIsCollectedOnceHardLinksStayTwo) {
  // Every file of real/, each once; both names of the hard-linked file.
  const Names each_once = {"real/a.txt", "real/b.txt", "real/hard.txt", "real/sub/c.txt"};
  // Settings for a walk from the given roots with links followed.
  auto followed = [&](std::vector<std::string> roots) {
    TDupFilesSettings s = testing::BareSettings(roots);
    s.ResolveShortcutsScan = true;
    return s;
  };
  // Settings for a rescan, where the given files are taken by name and no root is walked.
  auto rescan = [&](std::vector<std::string> files) {
    TDupFilesSettings s = testing::BareSettings({});
    s.RescanMode = true;
    s.RescanFiles = files;
    return s;
  };
  struct Case {
    const char* what;
    TDupFilesSettings settings;
    Names expected;  // paths with the folder resolved, sorted
  } cases[] = {
      {"a linked root with a link inside to one of its files", followed({P("alias")}), each_once},
      {"a root and a link to it", followed({P("real"), P("alias")}), each_once},
      {"a linked root and the folder itself", followed({P("alias"), P("real")}), each_once},
      {"a file named under three spellings",
       rescan({P("real/a.txt"), P("alias/a.txt"), P("real/sub/../a.txt")}),
       {"real/a.txt"}},
      {"hard links named: two entries",
       rescan({P("real/b.txt"), P("alias/hard.txt")}),
       {"real/b.txt", "real/hard.txt"}},
      {"hard links walked without links followed",
       testing::BareSettings({P("real")}),
       {"real/a.txt", "real/b.txt", "real/hard.txt", "real/sub/c.txt"}},
  };
  const std::string base = Std(dir_.path()) + "/";
  for (const Case& c : cases) {
    // The same file may be recorded below alias or below real, depending on which was met first.
    // The paths are brought to one spelling so that a single expected list fits either order.
    Names resolved;
    for (const std::string& p : CollectUnder(dir_.path(), c.settings).paths) {
      // The folder's real path, the name as collected.
      const size_t slash = p.rfind('/');
      // Only the folder part is resolved: "alias/sub/c.txt" is cut at position 9, "alias/sub"
      // becomes real/sub, and the result is "real/sub/c.txt". Resolving the whole path would turn
      // a recorded link_to_a into a.txt and hide that the link itself was collected.
      const QString folder =
          QFileInfo(QString::fromStdString(base + p.substr(0, slash))).canonicalFilePath();
      std::string r = Std(folder) + p.substr(slash);
      resolved.push_back(r.rfind(base, 0) == 0 ? r.substr(base.size()) : r);
    }
    EXPECT_EQ(Sorted(resolved), c.expected) << c.what;
  }
}

TEST_F(SameEntryTest, ALinkNamedAsARootIsFollowedOrReported) {
  // The paths are compared after sorting, the skipped links in the order the scan reported them.
  struct Case {
    const char* what;
    TDupFilesSettings settings;
    Names paths;
    Names skipped;
  } cases[] = {
      {"a linked folder, links not followed", testing::BareSettings({P("alias/")}), {}, {"alias"}},
      {"a linked folder, links followed",
       [&] {
         TDupFilesSettings s = testing::BareSettings({P("alias")});
         s.ResolveShortcutsScan = true;
         return s;
       }(),
       {"real/a.txt", "real/b.txt", "real/hard.txt", "real/sub/c.txt"},
       {}},
      {"a linked file named, never followed in a rescan",
       [&] {
         TDupFilesSettings s = testing::BareSettings({});
         s.RescanMode = true;
         // Makes no difference for a file named in a rescan: link_to_a is reported as skipped even
         // though following links is switched on.
         s.ResolveShortcutsScan = true;
         s.RescanFiles = {P("real/link_to_a"), P("real/b.txt")};
         return s;
       }(),
       {"real/b.txt"},
       {"real/link_to_a"}},
  };
  for (const Case& c : cases) {
    // Following and reporting links must not depend on how many threads share the walk.
    for (unsigned threads : {1u, 3u}) {
      const TCollection got = CollectUnder(dir_.path(), c.settings, threads);
      EXPECT_EQ(Sorted(got.paths), c.paths) << c.what << ", " << threads << " threads";
      EXPECT_EQ(got.skipped_links, c.skipped) << c.what << ", " << threads << " threads";
    }
  }
}

TEST(DosTime, PackedLocalTimeClampedToItsYears) {
  setenv("TZ", "UTC", 1);
  tzset();
  EXPECT_EQ(PackDosTime(1589723131), PackDosFields(2020, 5, 17, 13, 45, 30));
  // Time zero lies in 1970, before the first year the packed form can hold, so it becomes the
  // start of 1980.
  EXPECT_EQ(PackDosTime(0), PackDosFields(1980, 1, 1, 0, 0, 0));
  // A time past the last year becomes the last moment that can be stored; its seconds are 58
  // because they are kept in steps of two.
  EXPECT_EQ(PackDosTime(7258118400), PackDosFields(2107, 12, 31, 23, 59, 58));  // 2200
  // Spells out the bit layout: the date fills the upper 16 bits with the years since 1980 (2020
  // gives 40), the month and the day, and the time fills the lower 16 with hour, minute and half
  // the seconds (30 gives 15).
  EXPECT_EQ(PackDosFields(2020, 5, 17, 13, 45, 30),
            static_cast<int32_t>((((40u << 9) | (5u << 5) | 17u) << 16) |
                                 ((13u << 11) | (45u << 5) | 15u)));
  // The cached packer agrees with the plain one across daylight-saving changes,
  // including a zone that shifts by half an hour.
  for (const char* zone : {"Europe/Berlin", "Australia/Lord_Howe"}) {
    setenv("TZ", zone, 1);
    tzset();
    // Created anew after the zone has been switched, so that nothing cached for one zone is used
    // for the next.
    TDosTimePacker packer;
    // Four hours in steps of 61 seconds, so that the seconds move on with each sample as well as
    // the minutes.
    for (time_t t = 1711846800 - 7200; t < 1711846800 + 7200; t += 61) {
      ASSERT_EQ(packer.Pack(t), PackDosTime(t)) << zone << " " << t;
    }
    // Steps of a day and 13 seconds cover about three years, moving the time of day a little with
    // each sample.
    for (time_t t = 1600000000; t < 1700000000; t += 86413) {
      ASSERT_EQ(packer.Pack(t), PackDosTime(t)) << zone << " " << t;
    }
  }
  unsetenv("TZ");
  tzset();
}

}  // namespace
}  // namespace twinbane

namespace twinbane {
namespace {

// The records of a collection, with their walk order, as one walk gives them.
using TRecords =
    std::vector<std::tuple<std::string, std::string, int64_t, int32_t, int32_t, uint32_t>>;
// Gives the records in stored order, together with the sequence number of each. Comparing two such
// lists therefore checks the order as well as the fields.
TRecords CollectRecords(const TDupFilesSettings& settings, unsigned threads) {
  TEngineState state;
  CollectInto(state, settings, threads);
  TRecords records;
  for (size_t i = 0; i < state.FoundFiles.size(); ++i) {
    const TDupFile f = state.FoundFiles.ToDupFile(i);
    records.emplace_back(f.Path, f.Name, f.Size, f.Time, f.Attr, state.FoundFiles[i].Seq);
  }
  return records;
}

TEST(ParallelWalk, CollectsTheSameRecordsInTheSameOrderAsOneThread) {
  QTemporaryDir dir;
  // A fixed seed gives the same tree in each run, so a failure can be repeated.
  std::mt19937 rng(3);
  for (int i = 0; i < 600; ++i) {
    QString folder = dir.path() + "/t";
    const int depth = static_cast<int>(rng() % 5);
    for (int d = 0; d < depth; ++d) {
      // A level is named 0, 1 or 2, with a dot in front in about one case of four. With so few
      // names the 600 files share many folders, some of them hidden.
      folder += QStringLiteral("/%1%2").arg(rng() % 4 == 0 ? "." : "").arg(rng() % 3);
    }
    testing::PutFile(folder + QStringLiteral("/f%1").arg(i), QByteArray(1 + static_cast<int>(i % 7), 'x'));
  }
  const std::string t = Std(dir.path()) + "/t";
  struct Case {
    const char* what;
    std::function<void(TDupFilesSettings&)> set;
  } cases[] = {
      {"plain", [](TDupFilesSettings&) {}},
      {"hidden folders left out", [](TDupFilesSettings& s) { s.FolderHidden = 0; }},
      {"hidden files left out, a mask",
       [](TDupFilesSettings& s) {
         s.AttrHidden = 0;
         // The masks match 222 of the 600 names: f1, f10 to f19 and f100 to f199, and the same
         // again for 2.
         s.IncludedFiles = {"f1*", "f2*"};
       }},
      {"excluded folders",
       [&](TDupFilesSettings& s) {
         // The first entry removes a whole branch, the second only the files directly in 0/2, so
         // the walk must still go on below it.
         s.ExcludedFolders = {t + "/1", t + "/0/2|NoSubfolders"};
       }},
      {"roots twice, nested and without subfolders",
       [&](TDupFilesSettings& s) {
         // The roots overlap: the nested one comes first, and t is given without subfolders before
         // it is given with them. Which root claims a file affects the order, and that must be the
         // same for any number of threads.
         s.Roots = {t + "/2", t + "|NoSubfolders", t, t + "/", t + "/missing", ""};
       }},
      {"the walk's status kept for the hash cache",
       [](TDupFilesSettings& s) {
         // Only Collect runs here, so no contents are compared. The settings bear on what the walk
         // keeps beside the records, and the records must come out alike.
         s.SameSize = s.SameContent = true;
         s.UseHashCache = true;
       }},
  };
  for (const Case& c : cases) {
    TDupFilesSettings settings = testing::BareSettings({t});
    c.set(settings);
    const TRecords one = CollectRecords(settings, 1);
    // Guards against a case whose filters leave next to nothing, where equal lists would prove
    // little.
    EXPECT_GT(one.size(), 50u) << c.what;
    for (unsigned threads : {2u, 3u, 8u}) {
      EXPECT_EQ(CollectRecords(settings, threads), one) << c.what << ", " << threads << " threads";
    }
  }
}

TEST(ParallelWalk, ManyFoldersWithFewFilesComeInTheWalksOrder) {
  // Far more folders than files, in a tree both wide and deep, so that the threads
  // take folders from each other's branches all the time.
  QTemporaryDir dir;
  const QString t = dir.path() + "/t";
  for (int i = 0; i < 1500; ++i) {
    // Since 7 and 90 have no common factor, 630 different pairs of the two upper levels occur, and
    // each i adds a folder of its own below them.
    const QString folder = t + QStringLiteral("/d%1/e%2/f%3").arg(i % 7).arg(i % 90).arg(i);
    if (i % 10 == 0) {
      testing::PutFile(folder + QStringLiteral("/x%1").arg(i), QByteArray(1 + i % 3, 'x'));
    } else {
      ASSERT_TRUE(QDir().mkpath(folder));
    }
  }
  QString deep = t;
  // Builds one chain of 200 nested folders, with its single file at the very end.
  for (int d = 0; d < 200; ++d) deep += QStringLiteral("/%1").arg(d % 10);
  testing::PutFile(deep + "/bottom", "x");
  const TDupFilesSettings settings = testing::BareSettings({Std(t)});
  const TRecords one = CollectRecords(settings, 1);
  // Every tenth of the 1500 folders holds a file, which makes 150, and the file at the end of the
  // deep chain is the last one.
  EXPECT_EQ(one.size(), 151u);
  for (unsigned threads : {2u, 4u}) EXPECT_EQ(CollectRecords(settings, threads), one);
}

// A folder bound below itself or beside itself: the walk meets the same folder at
// two places of one tree.
class BoundFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    t_ = dir_.path() + "/t";
    for (const char* f : {"/a/one", "/a/two", "/b/inner/three", "/b/four", "/c/five"}) {
      PutFile(t_ + f, "x");
    }
    // A bind mount needs an existing folder to be mounted on.
    ASSERT_TRUE(QDir().mkpath(t_ + "/a/bound_b"));
    ASSERT_TRUE(QDir().mkpath(t_ + "/c/bound_top"));
    // The first mount finds out whether mounting is permitted at all. The skip leaves SetUp and
    // the test body is not run, while TearDown still is.
    if (!Bind(t_ + "/b", t_ + "/a/bound_b")) GTEST_SKIP() << "bind mounts need root";
    ASSERT_TRUE(Bind(t_, t_ + "/c/bound_top"));
  }
  void TearDown() override {
    // Takes the mounts off in reverse order, and before the temporary folder is deleted, so that
    // the deletion does not go through a mount into the folders behind it. Detaching works even if
    // a mount is still in use.
    for (auto it = bound_.rbegin(); it != bound_.rend(); ++it) ::umount2(it->c_str(), MNT_DETACH);
  }
  bool Bind(const QString& from, const QString& to) {
    const std::string target = Std(to);
    // Without the recursive flag the bind does not bring along mounts below the source, so b's
    // files do not appear once more under c/bound_top/a/bound_b.
    if (::mount(Std(from).c_str(), target.c_str(), nullptr, MS_BIND, nullptr) != 0) return false;
    // Only mounts that succeeded are noted, so TearDown has nothing to undo after a skip.
    bound_.push_back(target);
    return true;
  }
  QTemporaryDir dir_;
  QString t_;
  std::vector<std::string> bound_;
};

TEST_F(BoundFolderTest, AFolderMetTwiceIsWalkedWhereOneThreadMeetsItFirst) {
  const TDupFilesSettings settings = testing::BareSettings({Std(t_)});
  const TRecords one = CollectRecords(settings, 1);
  // Each file once: b's files under the place met first, the root never again below
  // itself.
  Names paths;
  for (const auto& r : one) paths.push_back(std::get<0>(r).substr(Std(t_).size() + 1));
  // SetUp writes five files. More paths than that would mean that a folder was walked again
  // through one of its mounts.
  EXPECT_EQ(Sorted(paths).size(), 5u);
  for (unsigned threads : {2u, 3u, 8u}) {
    // Which thread gets to a folder first changes from run to run, so each thread count is tried
    // several times.
    for (int round = 0; round < 5; ++round) {
      EXPECT_EQ(CollectRecords(settings, threads), one) << threads << " threads";
    }
  }
}

}  // namespace
}  // namespace twinbane
