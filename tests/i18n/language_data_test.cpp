// Checks the language files that ship with the program: each loads as the
// language it claims to be, fills every text itself, and every template holds
// exactly the placeholders its callers fill.

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextCodec>
#include <ostream>
#include <string>
#include <vector>

#include "i18n/language_files.h"
#include "i18n/string_table.h"

namespace twinbane {
namespace {

QString DataDir() { return QStringLiteral(TWINBANE_SOURCE_DATA_DIR); }

QByteArray ReadBytes(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

QStringList Lines(const QString& text) {
  QString t = text;
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return t.split('\n');
}

struct LanguageFile {
  const char* file;
  const char* section;
  const char* display_name;
  const char* help_folder;
  const char* tips;
};

const LanguageFile kLanguages[] = {
    {"English.lng", "English", "English", "English", "English"},
    {"Russian.lng", "Russian", "\xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9",
     "Russian", "Russian"},
};

void PrintTo(const LanguageFile& lang, std::ostream* os) { *os << lang.file; }

// Each language is loaded on its own, from a folder that holds only its language
// and tips files, so that no text of another language can fill a gap.
class LanguageData : public ::testing::TestWithParam<LanguageFile> {
 protected:
  void SetUp() override {
    const LanguageFile& lang = GetParam();
    bytes_ = ReadBytes(DataDir() + "/" + lang.file);
    ASSERT_FALSE(bytes_.isEmpty()) << lang.file;
    ASSERT_TRUE(folder_.isValid());
    for (const QString& name :
         {QString::fromUtf8(lang.file), QString::fromUtf8(lang.tips) + ".tip"}) {
      ASSERT_TRUE(QFile::copy(DataDir() + "/" + name, folder_.filePath(name)))
          << name.toStdString();
    }
    LoadLanguages(table_, {folder_.path()});
    ASSERT_EQ(table_.LanguageCount, 1) << "a line with brackets adds a language";
  }

  QString TextOf(int id) const { return table_.Slot(1, id); }

  QByteArray bytes_;
  QTemporaryDir folder_;
  TStringTable table_;
};

TEST_P(LanguageData, LoadsAsTheLanguageItNames) {
  const LanguageFile& lang = GetParam();
  EXPECT_EQ(table_.LanguageName(1), QString::fromUtf8(lang.section));
  EXPECT_EQ(table_.Slot(1, kSlotName), QString::fromUtf8(lang.display_name));
  EXPECT_EQ(table_.Slot(1, kSlotHelpSubDir), QString::fromUtf8(lang.help_folder));
  // The loader falls back to "English" when the named tips file does not exist.
  EXPECT_EQ(table_.Slot(1, kSlotTip), QString::fromUtf8(lang.tips));
  EXPECT_FALSE(table_.Slot(1, kSlotAuthor).isEmpty());
  EXPECT_FALSE(table_.Slot(1, kSlotVersion).isEmpty());
}

TEST_P(LanguageData, IsUtf8WithCrLfLineEnds) {
  QTextCodec::ConverterState state;
  QTextCodec::codecForName("UTF-8")->toUnicode(bytes_.constData(), bytes_.size(), &state);
  EXPECT_EQ(state.invalidChars, 0);
  ASSERT_TRUE(bytes_.endsWith("\r\n"));
  const QList<QByteArray> pieces = bytes_.split('\n');
  for (int i = 0; i + 1 < pieces.size(); ++i)
    EXPECT_TRUE(pieces[i].endsWith('\r')) << "line " << i + 1;
}

// Text 115 is the ending that callers append to plural counts; a language
// without such endings leaves it empty.
constexpr int kPluralEnding = 115;

TEST_P(LanguageData, EveryTextIsPresentAndFilled) {
  for (int id = 1; id <= kLastUsedText; ++id) {
    SCOPED_TRACE(id);
    const QString text = TextOf(id);
    EXPECT_NE(text, kNotFound);
    if (id != kPluralEnding) {
      EXPECT_FALSE(text.isEmpty());
      EXPECT_FALSE(text.trimmed().isEmpty());
    }
  }
}

// The counted texts as their callers fill them, for one and for several: the
// plural ending must leave no double blank and no blank before punctuation.
TEST_P(LanguageData, CountedTextsReadRightInSingularAndPlural) {
  const struct {
    int id;
    QStringList rest;  // the values after the count and its ending
    const char* appended;
  } kCounted[] = {
      {180, {}, ""},
      {181, {}, "."},
      {185, {}, ""},
      {283, {QStringLiteral("2 048"), QStringLiteral("2 KB")}, ""},
      {579, {QStringLiteral("2 048"), QStringLiteral("2 KB")}, ""},
      {583, {}, ""},
  };
  for (const auto& counted : kCounted) {
    for (const QString& count : {QStringLiteral("1"), QStringLiteral("5")}) {
      QStringList values{count, count == QLatin1String("1") ? QString() : TextOf(kPluralEnding)};
      values += counted.rest;
      const QString shown =
          FormatText(TextOf(counted.id) + QLatin1String(counted.appended), values);
      SCOPED_TRACE(std::to_string(counted.id) + ": \"" + shown.toStdString() + "\"");
      EXPECT_FALSE(shown.contains(QStringLiteral("  ")));
      EXPECT_EQ(shown, shown.trimmed());
      for (const char* punctuation : {" .", " ,", " :", " )"}) {
        EXPECT_FALSE(shown.contains(QLatin1String(punctuation)));
      }
      const int at = shown.indexOf(count);
      ASSERT_GE(at, 0);
      EXPECT_FALSE(at + 1 < shown.size() && shown[at + 1].isLetter())
          << "a word glued to the count";
    }
  }
}

// Texts that callers format, with the number of values they substitute.
// Every other text is shown as it stands and must hold no placeholder.
const QHash<int, int> kPlaceholders = {
    {114, 1}, {116, 1}, {117, 1}, {118, 1}, {119, 1}, {131, 1}, {133, 1}, {134, 1},
    {157, 1}, {180, 2}, {181, 2}, {182, 3}, {184, 1}, {185, 2}, {204, 1}, {283, 4},
    {300, 1}, {301, 1}, {303, 1}, {320, 1}, {321, 1}, {322, 1}, {324, 1}, {325, 1},
    {407, 1}, {421, 1}, {433, 1}, {436, 1}, {455, 3}, {457, 1}, {459, 1}, {460, 1},
    {463, 1}, {502, 1}, {509, 1}, {537, 1}, {539, 1}, {540, 1}, {541, 1}, {545, 1},
    {555, 1}, {573, 5}, {579, 4}, {580, 2}, {583, 2}, {584, 1},
};

TEST_P(LanguageData, TemplatesHoldExactlyTheCallersPlaceholders) {
  for (int id = 1; id <= kLastUsedText; ++id) {
    SCOPED_TRACE(id);
    QString text = TextOf(id);
    EXPECT_EQ(text.count(QStringLiteral("%s")), kPlaceholders.value(id, 0)) << text.toStdString();
    if (kPlaceholders.contains(id)) {
      // Any other "%" sequence would be left in the message as it stands.
      text.remove(QStringLiteral("%s")).remove(QStringLiteral("%%"));
      EXPECT_FALSE(text.contains('%')) << TextOf(id).toStdString();
    }
  }
}

// Texts whose callers append punctuation; the text itself must not end in it.
struct Appended {
  const char* suffix;
  std::vector<int> ids;
};

const Appended kAppended[] = {
    {"...", {5,   6,   7,   9,   12,  13,  26,  29,  32,  53,  54,  60,  74,  82,  87,  89,
             92,  129, 135, 155, 161, 163, 164, 165, 168, 169, 170, 171, 172, 191, 192, 193,
             237, 244, 245, 250, 256, 258, 260, 270, 271, 278, 285, 293, 311, 353, 361, 362,
             363, 364, 365, 366, 368, 369, 370, 376, 380, 385, 407, 408, 410, 414, 415, 421,
             439, 440, 445, 449, 462, 474, 476, 478, 479, 480, 500, 518}},
    {":", {17, 42, 97, 196, 197, 198, 199, 200, 201, 279, 280, 294, 323, 350, 506, 507, 516, 517}},
    {".", {128, 130, 166, 181, 182, 451, 455, 456, 457, 459, 513}},
    {"!", {255, 322, 450, 460, 463}},
};

TEST_P(LanguageData, TextsDoNotRepeatWhatTheirCallersAppend) {
  for (const Appended& rule : kAppended) {
    for (int id : rule.ids) {
      const QString text = TextOf(id);
      EXPECT_FALSE(text.endsWith('.') || text.endsWith(':') || text.endsWith('!'))
          << id << " + \"" << rule.suffix << "\": " << text.toStdString();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(ShippedLanguages, LanguageData, ::testing::ValuesIn(kLanguages),
                         [](const auto& info) { return std::string(info.param.section); });

// Together the shipped files make the Language menu: English first, then the
// Russian display name, which sorts after every Latin one.
TEST(ShippedLanguageFolder, LoadsInMenuOrder) {
  TStringTable table;
  LoadLanguages(table, {DataDir()});
  ASSERT_EQ(table.LanguageCount, 2);
  EXPECT_EQ(table.LanguageName(1), "English");
  EXPECT_EQ(table.LanguageName(2), "Russian");
  EXPECT_EQ(SelectStartupLanguage(table, "Russian"), 2);
}

// Tips: one tip per non-empty line; the translation offers the same tips.
QStringList Tips(const QString& name) {
  QStringList tips;
  for (const QString& line : Lines(QString::fromUtf8(ReadBytes(DataDir() + "/" + name)))) {
    if (!line.trimmed().isEmpty()) tips << line.trimmed();
  }
  return tips;
}

TEST(LanguageTips, BothLanguagesOfferTheSameNumberOfTips) {
  const QStringList english = Tips("English.tip");
  const QStringList russian = Tips("Russian.tip");
  EXPECT_GE(english.size(), 20);
  EXPECT_EQ(russian.size(), english.size());
}

}  // namespace
}  // namespace twinbane

namespace twinbane {
namespace {

// The Help command opens these names: a page shipped under another name would leave
// the command with nothing but the contents page, or nothing at all.
TEST(ShippedHelp, EveryLanguageHasTheContentsAndEveryPageTheHelpCommandOpens) {
  for (const char* language : {"English", "Russian"}) {
    const QString folder = DataDir() + QStringLiteral("/Help/") + QLatin1String(language);
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/help.html"))) << language;
    for (int page = 0; page < 8; ++page) {
      EXPECT_TRUE(QFileInfo::exists(folder + QLatin1Char('/') + HelpPageFile(page)))
          << language << ": " << HelpPageFile(page).toStdString();
    }
  }
}

}  // namespace
}  // namespace twinbane
