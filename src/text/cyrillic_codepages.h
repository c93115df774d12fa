#pragma once

// The viewer's plain text: the four Cyrillic code pages it converts between, the
// automatic detection of the code page a Russian text was written in (by comparing the
// letter counts with the expected letter frequencies), and the text as the viewer shows
// it. The viewer shows single-byte text through Windows-1251, so every conversion ends
// in Windows-1251 bytes.

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

namespace twinbane {

// In the order of the viewer's code page list.
enum class TCodePage : int { kWin = 0, kKoi = 1, kIso = 2, kDos = 3 };

inline constexpr int kCodePageCount = 4;
// The Russian letters without Ё and ё: capital А, small а, capital Б, small б, ... я.
inline constexpr int kCyrillicLetterCount = 64;

// "WIN", "KOI", "ISO", "DOS".
QString CodePageName(TCodePage page);

// The byte of each Russian letter in the code page, in the letter order above.
const std::array<uint8_t, kCyrillicLetterCount>& CodePageLetters(TCodePage page);

// The expected share of each letter in a Russian text, indexed by its Windows-1251
// byte minus 0xC0 (0 to 31 the capitals А to Я, 32 to 63 the small letters а to я).
const std::array<float, kCyrillicLetterCount>& CyrillicLetterFrequencies();

// Translates the bytes of a text written in code page `from` into code page `to`: the
// bytes of the 64 letters in `from` become their bytes in `to`, every other byte stays.
QByteArray ConvertCodePage(const QByteArray& bytes, TCodePage from, TCodePage to = TCodePage::kWin);

// How far the text's letter shares (read as Windows-1251) are from the expected ones:
// the sum over the letters of (count / length - expected)², in single precision.
// Smaller is more Russian-like.
float CyrillicScore(const QByteArray& bytes);

struct TCodePageGuess {
  // The code page the text was found to be written in; kWin when no translation scored
  // better than the text as it stands.
  TCodePage source = TCodePage::kWin;
  bool translated = false;
  QByteArray bytes;  // the text after the best translation (unchanged without one)
};

// Tries the translations of the text from KOI, ISO and DOS into WIN, in that order,
// and keeps the one with the smallest score; it must be strictly smaller than the score
// of the text as loaded, and an earlier translation wins a tie.
TCodePageGuess DetectCyrillicCodePage(const QByteArray& bytes);

// Windows-1251 bytes as text.
QString DecodeWindows1251(const QByteArray& bytes);

// A plain-text file as the viewer shows it.
struct TShownText {
  QString text;
  // "WIN", "KOI", "ISO", "DOS" for single-byte text, "UTF-8" or "UTF-16" for Unicode.
  QString code_page_name;
  bool unicode = false;
  // For single-byte text: the code page the text was taken to be in (the one the
  // code page list selects).
  TCodePage source = TCodePage::kWin;
};

// Unicode text (valid UTF-8 holding at least one byte above 0x7F, or text starting with
// a UTF-8 or UTF-16 byte-order mark) is shown as it is, without looking for a Cyrillic
// code page. Other text is converted from `chosen` into Windows-1251, or, with
// `auto_detect`, from the code page the detection finds.
TShownText ShowPlainText(const QByteArray& raw, bool auto_detect,
                         TCodePage chosen = TCodePage::kWin);

}  // namespace twinbane
