#include <gtest/gtest.h>

#include <QTextCodec>

#include "text/cyrillic_codepages.h"

namespace twinbane {
namespace {

// The system's own converters, so the tests check the letter tables against an
// independent source.
QTextCodec* SystemCodec(TCodePage page) {
  switch (page) {
    case TCodePage::kWin:
      return QTextCodec::codecForName("windows-1251");
    case TCodePage::kKoi:
      return QTextCodec::codecForName("KOI8-R");
    case TCodePage::kIso:
      return QTextCodec::codecForName("ISO-8859-5");
    case TCodePage::kDos:
      return QTextCodec::codecForName("IBM866");
  }
  return nullptr;
}

constexpr TCodePage kPages[] = {TCodePage::kWin, TCodePage::kKoi, TCodePage::kIso, TCodePage::kDos};

// Every letter of the alphabet but Ё, capital and small, in ordinary prose.
const QString kSentence = QString::fromUtf8(
    "Съешь же ещё этих мягких французских булок, да выпей чаю. Широкая электрификация "
    "южных губерний даст мощный толчок подъёму сельского хозяйства. В чащах юга жил бы "
    "цитрус? Да, но фальшивый экземпляр! ЭХ, ЧУЖАК, ОБЩИЙ СЪЁМ ЦЕН ШЛЯП (ЮФТЬ) — ВДРЫЗГ!\n"
    "Пока мы строили дом на краю деревни, осень незаметно пришла в наши леса, и первые "
    "холодные дожди смыли с дорог летнюю пыль.\n");

QByteArray Encoded(const QString& text, TCodePage page) {
  QTextCodec* codec = SystemCodec(page);
  EXPECT_NE(codec, nullptr);
  return codec->fromUnicode(text);
}

TEST(CyrillicCodePages, LetterTablesAgreeWithTheSystemConverters) {
  const QString alphabet = QString::fromUtf8("АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ");
  for (const TCodePage page : kPages) {
    SCOPED_TRACE(CodePageName(page).toStdString());
    const auto& letters = CodePageLetters(page);
    for (int k = 0; k < 32; ++k) {
      const QChar capital = alphabet.at(k);
      const QByteArray capital_byte = Encoded(QString(capital), page);
      const QByteArray small_byte = Encoded(QString(capital.toLower()), page);
      ASSERT_EQ(capital_byte.size(), 1);
      ASSERT_EQ(small_byte.size(), 1);
      EXPECT_EQ(letters[2 * k], static_cast<uint8_t>(capital_byte[0])) << k;
      EXPECT_EQ(letters[2 * k + 1], static_cast<uint8_t>(small_byte[0])) << k;
    }
  }
}

TEST(CyrillicCodePages, RoundTripThroughEachCodePage) {
  // Ё is not among the converted letters, so the round trips use text without it.
  QString text = kSentence;
  text.replace(QChar(0x0451), QChar(0x0435)).replace(QChar(0x0401), QChar(0x0415));
  text.replace(QChar(0x2014), QLatin1Char('-'));
  const QByteArray win = Encoded(text, TCodePage::kWin);
  for (const TCodePage page : kPages) {
    SCOPED_TRACE(CodePageName(page).toStdString());
    const QByteArray native = Encoded(text, page);
    const QByteArray to_win = ConvertCodePage(native, page);
    EXPECT_EQ(to_win, win);
    EXPECT_EQ(DecodeWindows1251(to_win), text);
    EXPECT_EQ(ConvertCodePage(to_win, TCodePage::kWin, page), native);
  }
}

TEST(CyrillicCodePages, DetectsTheCodePageOfARussianText) {
  QString text = kSentence;
  text.replace(QChar(0x0451), QChar(0x0435)).replace(QChar(0x0401), QChar(0x0415));
  text.replace(QChar(0x2014), QLatin1Char('-'));
  for (const TCodePage page : kPages) {
    SCOPED_TRACE(CodePageName(page).toStdString());
    const QByteArray native = Encoded(text, page);
    const TCodePageGuess guess = DetectCyrillicCodePage(native);
    EXPECT_EQ(guess.source, page);
    EXPECT_EQ(guess.translated, page != TCodePage::kWin);
    EXPECT_EQ(DecodeWindows1251(guess.bytes), text);

    const TShownText shown = ShowPlainText(native, true);
    EXPECT_FALSE(shown.unicode);
    EXPECT_EQ(shown.source, page);
    EXPECT_EQ(shown.code_page_name, CodePageName(page));
    EXPECT_EQ(shown.text, text);
  }
}

TEST(CyrillicCodePages, TextWithoutCyrillicLettersStaysAsItIs) {
  const QByteArray ascii = "Plain English notes, 42 lines; nothing to convert here.\r\n";
  const TCodePageGuess guess = DetectCyrillicCodePage(ascii);
  EXPECT_FALSE(guess.translated);
  EXPECT_EQ(guess.source, TCodePage::kWin);
  EXPECT_EQ(guess.bytes, ascii);

  // Plain ASCII is valid UTF-8 as well; it is still single-byte text shown as WIN.
  const TShownText shown = ShowPlainText(ascii, true);
  EXPECT_FALSE(shown.unicode);
  EXPECT_EQ(shown.code_page_name, QStringLiteral("WIN"));
  EXPECT_EQ(shown.text, QString::fromLatin1(ascii));

  const QByteArray empty;
  EXPECT_FALSE(DetectCyrillicCodePage(empty).translated);
  EXPECT_EQ(ShowPlainText(empty, true).code_page_name, QStringLiteral("WIN"));
}

TEST(CyrillicCodePages, AnEarlierTranslationWinsATie) {
  // ISO 8859-5 and code page 866 both put р to я at 0xE0 to 0xEF, so a text made only
  // of those letters reads the same from either: the two translations into WIN score
  // alike, and ISO, tried first, wins.
  const QString word = QString::fromUtf8("тсс, тут тсс");
  const QByteArray iso = Encoded(word, TCodePage::kIso);
  ASSERT_EQ(iso, Encoded(word, TCodePage::kDos));
  const float iso_score = CyrillicScore(ConvertCodePage(iso, TCodePage::kIso));
  const float dos_score = CyrillicScore(ConvertCodePage(iso, TCodePage::kDos));
  ASSERT_EQ(iso_score, dos_score);
  ASSERT_LT(iso_score, CyrillicScore(iso));
  ASSERT_LT(iso_score, CyrillicScore(ConvertCodePage(iso, TCodePage::kKoi)));

  const TCodePageGuess guess = DetectCyrillicCodePage(iso);
  EXPECT_EQ(guess.source, TCodePage::kIso);
  EXPECT_EQ(DecodeWindows1251(guess.bytes), word);
  EXPECT_EQ(ShowPlainText(iso, true).code_page_name, QStringLiteral("ISO"));
}

TEST(CyrillicCodePages, WindowsTextWithCapitalsStaysWindowsText) {
  // Capitals are rare in the expected frequencies; moving them out of the letter range
  // (a translation from ISO into DOS does that to Windows-1251 bytes) lowers the score
  // of ordinary prose below that of the text itself. The text is still Windows-1251.
  const QString text = QString::fromUtf8(
      "Пока мы строили дом на краю деревни, осень незаметно пришла в наши леса, и первые "
      "холодные дожди смыли с дорог летнюю пыль.");
  const QByteArray win = Encoded(text, TCodePage::kWin);
  ASSERT_LT(CyrillicScore(ConvertCodePage(win, TCodePage::kIso, TCodePage::kDos)),
            CyrillicScore(win));
  const TShownText shown = ShowPlainText(win, true);
  EXPECT_EQ(shown.code_page_name, QStringLiteral("WIN"));
  EXPECT_EQ(shown.text, text);
}

TEST(CyrillicCodePages, ChosenCodePageIsUsedWithoutDetection) {
  const QString text = QString::fromUtf8("Привет, мир");
  const QByteArray koi = Encoded(text, TCodePage::kKoi);
  const TShownText as_koi = ShowPlainText(koi, false, TCodePage::kKoi);
  EXPECT_EQ(as_koi.text, text);
  EXPECT_EQ(as_koi.code_page_name, QStringLiteral("KOI"));
  EXPECT_EQ(as_koi.source, TCodePage::kKoi);

  // The same bytes read as if they were Windows-1251: shown unchanged, not corrected.
  const TShownText as_win = ShowPlainText(koi, false, TCodePage::kWin);
  EXPECT_EQ(as_win.text, DecodeWindows1251(koi));
  EXPECT_NE(as_win.text, text);
  EXPECT_EQ(as_win.code_page_name, QStringLiteral("WIN"));
}

TEST(CyrillicCodePages, UnicodeTextIsShownAsUnicode) {
  const QString text = QString::fromUtf8("Ёлка и ёж — «в лесу».\nВторая строка.\n");
  struct Case {
    const char* what;
    QByteArray bytes;
    const char* name;
  };
  QByteArray utf16le("\xFF\xFE", 2);
  QByteArray utf16be("\xFE\xFF", 2);
  for (const QChar c : text) {
    utf16le.append(static_cast<char>(c.unicode() & 0xFF))
        .append(static_cast<char>(c.unicode() >> 8));
    utf16be.append(static_cast<char>(c.unicode() >> 8))
        .append(static_cast<char>(c.unicode() & 0xFF));
  }
  const Case cases[] = {
      {"UTF-8", text.toUtf8(), "UTF-8"},
      {"UTF-8 with mark", QByteArray("\xEF\xBB\xBF") + text.toUtf8(), "UTF-8"},
      {"UTF-16LE with mark", utf16le, "UTF-16"},
      {"UTF-16BE with mark", utf16be, "UTF-16"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const bool auto_detect : {true, false}) {
      const TShownText shown = ShowPlainText(c.bytes, auto_detect, TCodePage::kDos);
      EXPECT_TRUE(shown.unicode);
      EXPECT_EQ(shown.code_page_name, QString::fromLatin1(c.name));
      EXPECT_EQ(shown.text, text);
    }
  }
}

TEST(CyrillicCodePages, BrokenUtf8IsSingleByteText) {
  // Windows-1251 text whose bytes are not valid UTF-8 goes through the detection.
  const QString text = kSentence;
  QByteArray bytes = Encoded(text, TCodePage::kWin);
  bytes.append("\xC3");  // a UTF-8 lead byte without its continuation
  const TShownText shown = ShowPlainText(bytes, true);
  EXPECT_FALSE(shown.unicode);
  EXPECT_EQ(shown.code_page_name, QStringLiteral("WIN"));
  EXPECT_TRUE(shown.text.startsWith(text));
}

}  // namespace
}  // namespace twinbane
