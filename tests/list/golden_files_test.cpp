// The list file, the CSV export and the HTML page compared byte for byte with
// files written out by hand, so that a writer that drops, reorders or misquotes a
// row fails here even when its own reader would accept the result.

#include <QDateTime>
#include <QLocale>

#include "i18n/text_ids.h"
#include "list/html_export.h"
#include "list/list_cells.h"
#include "list/list_file.h"
#include "list_fixture.h"
#include "support/golden_file.h"
#include "support/temp_home.h"

namespace twinbane {
namespace {

using testing::File;
using testing::ReadFile;
using testing::ReadGoldenFile;
using testing::SameBytes;
using testing::TempHome;

// A packed DOS date and time.
constexpr int32_t DosTime(int year, int month, int day, int hour, int minute, int second) {
  return static_cast<int32_t>((static_cast<uint32_t>((year - 1980) << 9 | month << 5 | day) << 16) |
                              static_cast<uint32_t>(hour << 11 | minute << 5 | second / 2));
}

class GoldenFilesTest : public testing::ListTest {
 protected:
  GoldenFilesTest() : saved_locale_(QLocale()) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const char* const captions[] = {"Folder", "Name",  "Size",      "Type",
                                    "Date",   "Match", "Attributes"};
    for (int id = tid::kColumnFolder; id <= tid::kColumnAttributes; ++id)
      SetText(id, QString::fromUtf8(captions[id - tid::kColumnFolder]));
    SetText(tid::kFileNotWritten, QStringLiteral("Cannot write %s"));
    list.SetTypeNameSource([](const QString& path) {
      const QString ext = LowerExtension(path);
      if (ext == QLatin1String(".txt")) return QStringLiteral("Plain text");
      if (ext == QLatin1String(".jpg")) return QStringLiteral("JPEG image");
      return QString();  // the shell knows no type for a name without extension
    });
    list.ApplyCaptions();
    list.ClearList();
  }
  ~GoldenFilesTest() override { QLocale::setDefault(saved_locale_); }

  // Two groups as a content scan gives them: a checked file, a name with a double
  // quote and a semicolon, a non-ASCII name with markup characters, a match below
  // 100 (97.5, and 99.999 which is cut, not rounded), a file of unknown time, names
  // without a type, and sizes that need digit grouping.
  void FillGoldenList() {
    const int32_t christmas = DosTime(2006, 12, 24, 13, 37, 42);
    const int32_t new_year = DosTime(2000, 1, 1, 0, 0, 0);
    Fill({{File("/golden/a/say \"hi\"; bye.txt", 1234567, 100, kAttrReadOnly),
           File("/golden/b/Grüße & <ünïcode>.txt", 1234567, 97.5, kAttrReadOnly | kAttrHidden,
                christmas)},
          {File("/golden/noext", 12345678901, 100, 0, 0),
           File("/golden/c/noext", 12345678901, 99.999, kAttrHidden, new_year),
           File("/golden/c/PIC.JPG", 12345678901, 100)}},
         true);
    for (int row = 1; row < list.RowCount(); ++row) {
      if (list.Cell(kColName, row).startsWith(QLatin1String("say"))) list.SetChecked(row, true);
    }
  }

  // The expected file with the version line this build writes put in.
  static QByteArray Expected(const QString& name) {
    QByteArray bytes = ReadGoldenFile(name);
    bytes.replace("@VERSION@", TWINBANE_VERSION);
    return bytes;
  }

  QString Path(const char* name) const { return home.Path() + QStringLiteral("/") + name; }

  TempHome home;

 private:
  QLocale saved_locale_;
};

TEST_F(GoldenFilesTest, ListFilesMatchTheExpectedBytes) {
  FillGoldenList();
  TListFile file(list);
  for (const char* name : {"list.twl", "list.csv"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(file.SaveListFile(Path(name), false));
    const QByteArray expected = Expected(QString::fromUtf8(name));
    EXPECT_TRUE(SameBytes(expected, ReadFile(Path(name))));
  }
}

TEST_F(GoldenFilesTest, HtmlPageMatchesTheExpectedBytes) {
  FillGoldenList();
  THtmlColors colors;
  colors.background = 0xFFFFF0;
  colors.text = 0x102030;
  colors.caption = 0xD4D0C8;
  colors.low_match = 0x0000FF;
  const QDateTime now(QDate(2025, 7, 1), QTime(9, 5, 7));
  ASSERT_TRUE(ExportHtml(list, Path("list.html"), QStringLiteral("Saving"), colors, now));
  const QByteArray expected = Expected(QStringLiteral("list.html"));
  EXPECT_TRUE(SameBytes(expected, ReadFile(Path("list.html"))));
}

// A list file read back and written again gives the very same bytes: the reader
// keeps every row, check mark, date and quoted name the writer put there.
TEST_F(GoldenFilesTest, ExpectedListFilesReadBackToTheSameBytes) {
  TListFile file(list);
  for (const char* name : {"list.twl", "list.csv"}) {
    SCOPED_TRACE(name);
    const QByteArray expected = Expected(QString::fromUtf8(name));
    const QString source = testing::WriteFile(Path("in/") + name, expected);
    ASSERT_TRUE(file.LoadListFile(source, false, false));
    ASSERT_TRUE(file.SaveListFile(Path(name), false));
    EXPECT_TRUE(SameBytes(expected, ReadFile(Path(name))));
  }
}

}  // namespace
}  // namespace twinbane
