// The scanner's own pieces without a scan: argument parsing and the result writers.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <functional>

#include "cli/cli_options.h"
#include "cli/cli_output.h"

namespace twinbane {
namespace {

// Units are powers of 1024 in either case, with or without "iB": 1.5M is 1.5 * 1048576 = 1572864.
// Blanks and underscores between digits are dropped.
TEST(ParseByteSize, AcceptsUnitsAndGroupingRejectsNonsense) {
  const struct {
    const char* text;
    // nullopt means refused, which keeps bad text apart from a valid 0. 9000000T is refused for
    // its product: 9000000 * 2^40 is about 9.9e18, above the 64-bit limit of about 9.22e18.
    std::optional<int64_t> bytes;
  } kCases[] = {
      {"0", 0},
      {"12", 12},
      {"3 000", 3000},
      {"1_000_000", 1000000},
      {"4K", 4096},
      {"4kib", 4096},
      {"1.5M", 1572864},
      {"2GiB", 2147483648LL},
      {"1T", 1099511627776LL},
      {"7B", 7},
      {"9223372036854775807", std::nullopt},  // larger than any file: refused, not wrapped
      {"", std::nullopt},
      {"-5", std::nullopt},
      {"K", std::nullopt},
      {"12Q", std::nullopt},
      {"1.2.3", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"9000000T", std::nullopt},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(ParseByteSize(c.text), c.bytes) << c.text;
  }
}

// The working folder is passed in, so the cases need no real folders. It is put in front of
// relative paths only; ".." removes the part before it and stops at the root, so "/.." gives "/",
// and "/tmp/./a/../b" loses both "." and "a/..".
TEST(AbsoluteCleanPath, ResolvesDotsAndSlashesAgainstTheWorkingFolder) {
  const struct {
    const char* path;
    const char* cwd;
    const char* expected;
  } kCases[] = {
      {"a/b", "/home/u", "/home/u/a/b"}, {"./a//b/", "/home/u", "/home/u/a/b"},
      {"../x", "/home/u", "/home/x"},    {"/", "/home/u", "/"},
      {"/..", "/home/u", "/"},           {".", "/", "/"},
      {"/tmp/./a/../b", "/x", "/tmp/b"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(AbsoluteCleanPath(c.path, c.cwd), c.expected) << c.path;
  }
}

// One long command line covers both spellings of a value, "--name value" and "--name=value", an
// option shortened to an unambiguous beginning (--similar-thr), and "--", after which "--odd name"
// is taken as a folder.
TEST(ParseCommandLine, MapsOptionsOntoTheScanSettings) {
  auto r = ParseCommandLine({"--criteria",
                             "size,content",
                             "--no-quick",
                             "--match=90.5",
                             "--from-end",
                             "--max-diff",
                             "1K",
                             "--min-size=10",
                             "--max-size",
                             "2M",
                             "--include",
                             "*.jpg",
                             "--include=*.png",
                             "--exclude",
                             "tmp*",
                             "--exclude-dir",
                             "cache|nosubfolders",
                             "--keep-empty",
                             "--follow-links",
                             "--attr",
                             "readonly=no,hidden=yes",
                             "--folder-attr=hidden=no",
                             "--type-groups",
                             " *.a *.b | *.c ||*.d",
                             "--similar-thr",
                             "55",
                             "--format",
                             "json",
                             "-q",
                             "photos",
                             "--",
                             "--odd name"},
                            "/home/u");
  ASSERT_TRUE(r.ok()) << r.error;
  const TDupFilesSettings& s = r.options.settings;
  // Naming criteria replaces the default set instead of adding to it: name and time are on by
  // default and go off here because only size and content were given.
  EXPECT_FALSE(s.SameName);
  EXPECT_FALSE(s.SameTime);
  EXPECT_TRUE(s.SameSize);
  EXPECT_TRUE(s.SameContent);
  EXPECT_FALSE(s.QuickCompare);
  EXPECT_DOUBLE_EQ(s.Match, 90.5);
  // 1 is the result of --from-end.
  EXPECT_EQ(s.Compare, 1);
  EXPECT_TRUE(s.DifferChecked);
  // 1K is 1024 bytes. Giving a limit also turns on its switch, here DifferChecked, and the same
  // holds for the two size limits below.
  EXPECT_EQ(s.DifferBytes, 1024);
  EXPECT_TRUE(s.MoreChecked);
  // The lower limit, --min-size, lands in MoreBytes, and the upper one, --max-size, in LessBytes.
  EXPECT_EQ(s.MoreBytes, 10);
  EXPECT_TRUE(s.LessChecked);
  EXPECT_EQ(s.LessBytes, 2 << 20);
  // A repeated --include adds to the patterns and keeps their order.
  EXPECT_EQ(s.IncludedFiles, (std::vector<std::string>{"*.jpg", "*.png"}));
  EXPECT_EQ(s.ExcludedFiles, (std::vector<std::string>{"tmp*"}));
  // The folder is made absolute against the working folder, and the flag after '|' is accepted in
  // lower case but stored in its fixed spelling. File patterns such as "tmp*" stay as given.
  EXPECT_EQ(s.ExcludedFolders, (std::vector<std::string>{"/home/u/cache|NoSubfolders"}));
  EXPECT_FALSE(s.SkipZeroLens);
  EXPECT_TRUE(s.ResolveShortcutsScan);
  // Attributes have three states: 0 for no, 1 for yes and -1 for one the command line did not
  // mention, as with AttrSystem.
  EXPECT_EQ(s.AttrReadOnly, 0);
  EXPECT_EQ(s.AttrHidden, 1);
  EXPECT_EQ(s.AttrSystem, -1);
  EXPECT_EQ(s.FolderHidden, 0);
  // Groups are split at '|' and trimmed. The empty group between the two bars ends the list, so
  // "*.d" after it is not taken.
  EXPECT_EQ(s.SameTypeList, (std::vector<std::string>{"*.a *.b", "*.c"}));
  EXPECT_EQ(s.SimilarNameValue, 55);
  EXPECT_EQ(r.options.format, TOutputFormat::kJson);
  EXPECT_TRUE(r.options.quiet);
  // Both paths are joined to the working folder; the blank and the leading dashes of the second
  // survive.
  EXPECT_EQ(r.options.paths, (std::vector<std::string>{"/home/u/photos", "/home/u/--odd name"}));
}

// Compares with a default-constructed TDupFilesSettings where the value is long, so a change of
// the default patterns needs no change here.
TEST(ParseCommandLine, DefaultsAreTheProgramDefaults) {
  auto r = ParseCommandLine({"/data"}, "/");
  ASSERT_TRUE(r.ok()) << r.error;
  const TDupFilesSettings defaults;
  const TDupFilesSettings& s = r.options.settings;
  EXPECT_TRUE(s.SameName && s.SameTime && s.SameSize);
  EXPECT_FALSE(s.SameType || s.SimilarName || s.SameContent);
  EXPECT_TRUE(s.SkipZeroLens);
  EXPECT_FALSE(s.ResolveShortcutsScan);
  EXPECT_EQ(s.IncludedFiles, defaults.IncludedFiles);
  EXPECT_TRUE(s.ExcludedFiles.empty());
  EXPECT_EQ(r.options.format, TOutputFormat::kText);
}

// Each case must fail with a message that contains the given fragment, so the wording around it
// may change but the offending option or value must stay in it.
TEST(ParseCommandLine, RefusesBadUsageWithAMessageNamingTheProblem) {
  const struct {
    std::vector<std::string> args;
    // A few cases depend on more than one token: "--s" fits several options, and a minimum of 10
    // with a maximum of 5 is wrong only as a pair. --similar-threshold takes whole numbers, so
    // 50.5 is refused, while --match accepts fractions up to 100.
    const char* says;
  } kCases[] = {
      {{}, "no folder"},
      {{"--criteria", "size,colour", "/d"}, "colour"},
      {{"--bogus", "/d"}, "--bogus"},
      {{"--s", "/d"}, "ambiguous"},
      {{"--match", "101", "/d"}, "--match"},
      {{"--match", "abc", "/d"}, "--match"},
      {{"--similar-threshold", "50.5", "/d"}, "--similar-threshold"},
      {{"--min-size", "big", "/d"}, "--min-size"},
      {{"--min-size", "10", "--max-size", "5", "/d"}, "larger"},
      {{"--format", "xml", "/d"}, "--format"},
      {{"--attr", "colour=yes", "/d"}, "colour"},
      {{"--attr", "hidden=maybe", "/d"}, "hidden=maybe"},
      {{"/d", "--match"}, "needs a value"},
      {{"--quiet=yes", "/d"}, "takes no value"},
      {{"-x", "/d"}, "-x"},
      {{"/a|b"}, "'|'"},
      {{"--type-groups", "|*.a", "/d"}, "--type-groups"},
  };
  for (const auto& c : kCases) {
    auto r = ParseCommandLine(c.args, "/");
    // The first argument labels the failure; the case without arguments has none to index.
    ASSERT_FALSE(r.ok()) << (c.args.empty() ? "" : c.args[0]);
    EXPECT_NE(r.error.find(c.says), std::string::npos) << r.error;
  }
  // Help and version are accepted without a folder, although an empty command line is not.
  EXPECT_TRUE(ParseCommandLine({"--help"}, "/").ok());
  EXPECT_TRUE(ParseCommandLine({"-V"}, "/").ok());
}

// Valid UTF-8 passes through unescaped, control characters become escapes, and bad bytes are
// replaced by U+FFFD one at a time: the three bytes of an encoded surrogate give three
// replacements, not one.
TEST(JsonString, EscapesControlsAndReplacesBadUtf8) {
  const struct {
    // Both sides are std::string and compared byte by byte; the expected text includes the
    // surrounding quotes.
    std::string in;
    std::string out;
  } kCases[] = {
      {"plain", "\"plain\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"tab\tnl\ncr\r", "\"tab\\tnl\\ncr\\r\""},
      {std::string("\x01\x1f", 2), "\"\\u0001\\u001f\""},
      {"Привет 日本語 😀", "\"Привет 日本語 😀\""},
      {"caf\xe9", "\"caf\xEF\xBF\xBD\""},                            // Latin-1 byte
      {"\xc0\xaf", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},                  // overlong "/"
      {"\xed\xa0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},  // surrogate
      {"\xe6\x97", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},                  // cut short
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(JsonString(c.in), c.out) << c.in;
    // Uses the expected output as a second oracle: the input is valid exactly when no replacement
    // character was put in. This holds while no case has a genuine U+FFFD in its input.
    EXPECT_EQ(IsValidUtf8(c.in), c.out.find("\xEF\xBF\xBD") == std::string::npos) << c.in;
  }
}

// Three bytes become four characters. A tail of one byte is padded with "==", a tail of two with
// "=". In the last case 0xE9 is the lone tail byte: its top six bits are 58, "6", and the
// remaining two, filled with zeros, are 16, "Q".
TEST(Base64, EncodesEveryTailLength) {
  EXPECT_EQ(Base64(""), "");
  EXPECT_EQ(Base64("f"), "Zg==");
  EXPECT_EQ(Base64("fo"), "Zm8=");
  EXPECT_EQ(Base64("foo"), "Zm9v");
  EXPECT_EQ(Base64("caf\xe9"), "Y2Fm6Q==");
}

// Builds records in the shape the writers take: an end marker first, each group between its begin
// and end markers, and one more end marker last. The first file is therefore at index 2, which the
// time test below relies on. The second group has the awkward names: a byte that is not UTF-8, a
// line break, a quote, a backslash and a tab.
std::vector<TDupFile> TwoGroups() {
  // The time is packed the DOS way, date in the high half and time in the low half: year 2021 is
  // stored as 41, counted from 1980, and second 8 as 4, in steps of two.
  auto file = [](const std::string& path, int64_t size, double match) {
    TDupFile f;
    f.Path = path;
    // The name is what follows the last slash. Without a slash, npos + 1 wraps to 0 and the whole
    // path is taken.
    f.Name = path.substr(path.rfind('/') + 1);
    f.Size = size;
    f.Match = match;
    // 2021-03-04 05:06:08
    f.Time = static_cast<int32_t>(((41u << 9 | 3u << 5 | 4u) << 16) | (5u << 11 | 6u << 5 | 4u));
    return f;
  };
  return {TDupFile::GroupEnd(),
          TDupFile::GroupBegin(1),
          file("/d/a.txt", 5, 100),
          file("/d/x/a.txt", 5, 100),
          TDupFile::GroupEnd(),
          TDupFile::GroupBegin(2),
          file("/d/caf\xe9\n\".bin", 7, 100),
          file("/d/b \\ \t.bin", 7, 99.5),
          file("/d/c.bin", 7, 100),
          TDupFile::GroupEnd(),
          TDupFile::GroupEnd()};
}

// Runs a writer on a stream in memory and returns what it wrote. The writer must leave the stream
// open, since it is closed here.
std::string Capture(const std::function<void(std::FILE*)>& write) {
  char* buffer = nullptr;
  size_t size = 0;
  std::FILE* f = open_memstream(&buffer, &size);
  write(f);
  // Buffer and size are up to date only after a flush or close, so the stream is closed before
  // they are read.
  std::fclose(f);
  // The explicit size keeps zero bytes in the text, which a plain C string would end at.
  std::string text(buffer, size);
  // open_memstream allocates the buffer and leaves it to the caller to free.
  std::free(buffer);
  return text;
}

// Paths are written as raw bytes with no escaping, so the name with a line break covers two lines
// of output.
TEST(WriteTextResult, OnePathPerLineAndOneEmptyLineBetweenGroups) {
  TResultCounts counts;
  const std::string text = Capture([&](std::FILE* f) { counts = WriteTextResult(TwoGroups(), f); });
  EXPECT_EQ(text, "/d/a.txt\n/d/x/a.txt\n\n/d/caf\xe9\n\".bin\n/d/b \\ \t.bin\n/d/c.bin\n");
  EXPECT_EQ(counts.groups, 2);
  // Markers are not counted: 2 files in the first group and 3 in the second.
  EXPECT_EQ(counts.files, 5);
  // A result of end markers alone gives no output at all, not even an empty line.
  EXPECT_EQ(Capture([](std::FILE* f) {
              WriteTextResult({TDupFile::GroupEnd(), TDupFile::GroupEnd()}, f);
            }),
            "");
}

// JSON text must be valid UTF-8, so a path with bad bytes appears twice: readable with
// replacements in "path" and exact in "path_base64".
TEST(WriteJsonResult, IsValidJsonAndKeepsBadPathsExact) {
  const std::string text = Capture([&](std::FILE* f) { WriteJsonResult(TwoGroups(), true, f); });
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
  ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << text;
  const QJsonObject root = doc.object();
  EXPECT_TRUE(root["interrupted"].toBool());
  EXPECT_EQ(root["group_count"].toInt(), 2);
  EXPECT_EQ(root["file_count"].toInt(), 5);
  const QJsonArray groups = root["groups"].toArray();
  ASSERT_EQ(groups.size(), 2);
  const QJsonArray second = groups[1].toObject()["files"].toArray();
  ASSERT_EQ(second.size(), 3);
  const QJsonObject bad = second[0].toObject();
  EXPECT_EQ(bad["path"].toString(), QString::fromUtf8("/d/caf\xEF\xBF\xBD\n\".bin"));
  // Decoding gives back the original 0xE9, which "path" has lost.
  EXPECT_EQ(QByteArray::fromBase64(bad["path_base64"].toString().toLatin1()).toStdString(),
            "/d/caf\xe9\n\".bin");
  const QJsonObject good = second[1].toObject();
  EXPECT_EQ(good["path"].toString(), QStringLiteral("/d/b \\ \t.bin"));
  // The extra field appears only when needed; a backslash and a tab are covered by ordinary
  // escapes.
  EXPECT_FALSE(good.contains("path_base64"));
  EXPECT_DOUBLE_EQ(good["match"].toDouble(), 99.5);
  EXPECT_EQ(good["size"].toInt(), 7);
  EXPECT_EQ(good["time"].toString(), QStringLiteral("2021-03-04T05:06:08"));

  // Without groups the output must still parse as a document, unlike the text form, which is
  // empty.
  const std::string empty = Capture([&](std::FILE* f) {
    WriteJsonResult({TDupFile::GroupEnd(), TDupFile::GroupEnd()}, false, f);
  });
  const QJsonDocument none = QJsonDocument::fromJson(QByteArray::fromStdString(empty), &error);
  ASSERT_EQ(error.error, QJsonParseError::NoError) << empty;
  EXPECT_TRUE(none.object()["groups"].toArray().isEmpty());
}

// A packed time has room for values that are no date, and these must come out as null rather than
// as an invented date.
TEST(WriteJsonResult, ATimeThatNamesNoRealDateIsNull) {
  // The last argument counts steps of two seconds: 29 means second 58, and 30 means 60, which no
  // minute has.
  auto dos = [](unsigned year, unsigned month, unsigned day, unsigned hour, unsigned minute,
                unsigned two_seconds) {
    // Nothing is range-checked here, so that impossible values can be built: month 13 fits in 4
    // bits, hour 24 in 5 and minute 60 in 6. Years from 2044 on set the top bit, so the packed
    // number is negative but still a valid time.
    return static_cast<int32_t>((((year - 1980) << 9 | month << 5 | day) << 16) |
                                (hour << 11 | minute << 5 | two_seconds));
  };
  const struct {
    int32_t packed;
    const char* expected;  // nullptr: null
  } cases[] = {
      {0, nullptr},  // never known
      {dos(1980, 1, 1, 0, 0, 0), "1980-01-01T00:00:00"},
      {dos(2107, 12, 31, 23, 59, 29), "2107-12-31T23:59:58"},
      {dos(2024, 2, 29, 12, 0, 0), "2024-02-29T12:00:00"},
      {dos(2023, 2, 29, 12, 0, 0), nullptr},
      {dos(2021, 0, 4, 5, 6, 4), nullptr},
      {dos(2021, 13, 4, 5, 6, 4), nullptr},
      {dos(2021, 3, 0, 5, 6, 4), nullptr},
      {dos(2021, 3, 4, 24, 0, 0), nullptr},
      {dos(2021, 3, 4, 5, 60, 0), nullptr},
      {dos(2021, 3, 4, 5, 6, 30), nullptr},  // 60 seconds
  };
  for (const auto& c : cases) {
    std::vector<TDupFile> records = TwoGroups();
    // Index 2 is the first file of the first group, the one read back below as groups[0].files[0].
    records[2].Time = c.packed;
    const std::string text = Capture([&](std::FILE* f) { WriteJsonResult(records, false, f); });
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << text;
    const QJsonValue time =
        doc.object()["groups"].toArray()[0].toObject()["files"].toArray()[0].toObject()["time"];
    // A missing "time" key would be undefined, not null, in Qt, so this also demands that the key
    // is present.
    if (c.expected == nullptr) {
      EXPECT_TRUE(time.isNull()) << c.packed << " " << text;
    } else {
      EXPECT_EQ(time.toString(), QString::fromLatin1(c.expected)) << c.packed;
    }
  }
}

}  // namespace
}  // namespace twinbane
