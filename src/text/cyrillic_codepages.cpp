#include "text/cyrillic_codepages.h"

#include <QTextCodec>
#include <cstring>

#include "platform/text_decoding.h"

namespace twinbane {

namespace {

using TLetters = std::array<uint8_t, kCyrillicLetterCount>;
using TTable = std::array<uint8_t, 256>;
using THistogram = std::array<uint64_t, 256>;

// Capitals at `capitals` + k, small letters at `small` + k for the k-th letter of the
// alphabet (without Ё).
constexpr TLetters LinearLetters(int capitals, int small) {
  TLetters letters{};
  for (int k = 0; k < 32; ++k) {
    letters[2 * k] = static_cast<uint8_t>(capitals + k);
    letters[2 * k + 1] = static_cast<uint8_t>(small + k);
  }
  return letters;
}

// Code page 866: the small letters р to я do not follow п, they start again at 0xE0.
constexpr TLetters DosLetters() {
  TLetters letters{};
  for (int k = 0; k < 32; ++k) {
    letters[2 * k] = static_cast<uint8_t>(0x80 + k);
    letters[2 * k + 1] = static_cast<uint8_t>(k < 16 ? 0xA0 + k : 0xE0 + k - 16);
  }
  return letters;
}

// KOI8-R orders its letters by the Latin letters they sound like: small letters at
// 0xC0 + offset, capitals at 0xE0 + offset, with these offsets for а to я.
constexpr TLetters KoiLetters() {
  constexpr uint8_t kOffsets[32] = {1,  2,  23, 7,  4, 5, 22, 26, 9,  10, 11, 12, 13, 14, 15, 16,
                                    18, 19, 20, 21, 6, 8, 3,  30, 27, 29, 31, 25, 24, 28, 0,  17};
  TLetters letters{};
  for (int k = 0; k < 32; ++k) {
    letters[2 * k] = static_cast<uint8_t>(0xE0 + kOffsets[k]);
    letters[2 * k + 1] = static_cast<uint8_t>(0xC0 + kOffsets[k]);
  }
  return letters;
}

constexpr std::array<TLetters, kCodePageCount> kLetters = {
    LinearLetters(0xC0, 0xE0),  // WIN
    KoiLetters(),               // KOI
    LinearLetters(0xB0, 0xD0),  // ISO
    DosLetters(),               // DOS
};

constexpr std::array<float, kCyrillicLetterCount> kFrequencies = {
    // А to П
    0.001f, 0.0f, 0.002f, 0.0f, 0.001f, 0.001f, 0.0f, 0.0f, 0.001f, 0.0f, 0.001f, 0.0f, 0.001f,
    0.001f, 0.001f, 0.002f,
    // Р to Я
    0.002f, 0.001f, 0.001f, 0.0f, 0.0f, 0.0f, 0.0f, 0.001f, 0.001f, 0.0f, 0.0f, 0.0f, 0.0f, 0.001f,
    0.0f, 0.0f,
    // а to п
    0.057f, 0.01f, 0.031f, 0.011f, 0.021f, 0.067f, 0.007f, 0.013f, 0.052f, 0.011f, 0.023f, 0.03f,
    0.024f, 0.043f, 0.075f, 0.026f,
    // р to я
    0.038f, 0.034f, 0.046f, 0.016f, 0.001f, 0.006f, 0.002f, 0.011f, 0.004f, 0.004f, 0.0f, 0.012f,
    0.012f, 0.003f, 0.005f, 0.015f};

constexpr TCodePage kOrder[kCodePageCount] = {TCodePage::kWin, TCodePage::kKoi, TCodePage::kIso,
                                              TCodePage::kDos};

TTable TranslationTable(TCodePage from, TCodePage to) {
  TTable table;
  for (int b = 0; b < 256; ++b) table[b] = static_cast<uint8_t>(b);
  const TLetters& source = kLetters[static_cast<int>(from)];
  const TLetters& target = kLetters[static_cast<int>(to)];
  for (int k = 0; k < kCyrillicLetterCount; ++k) table[source[k]] = target[k];
  return table;
}

THistogram Histogram(const QByteArray& bytes) {
  THistogram counts{};
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
  for (int i = 0; i < bytes.size(); ++i) ++counts[p[i]];
  return counts;
}

// A translated text holds exactly the bytes of the original sent through the table, so
// its counts follow from the original's counts without building the text.
THistogram Translated(const THistogram& counts, const TTable& table) {
  THistogram out{};
  for (int b = 0; b < 256; ++b) out[table[b]] += counts[b];
  return out;
}

float Score(const THistogram& counts, uint64_t length) {
  const TLetters& win = kLetters[static_cast<int>(TCodePage::kWin)];
  const float total = static_cast<float>(length);
  float score = 0.0f;
  for (int k = 0; k < kCyrillicLetterCount; ++k) {
    const uint8_t code = win[k];
    // An empty text has no letters at all: every share is zero.
    const float share = length == 0 ? 0.0f : static_cast<float>(counts[code]) / total;
    const float difference = share - kFrequencies[code - 0xC0];
    score += difference * difference;
  }
  return score;
}

QByteArray Apply(const QByteArray& bytes, const TTable& table) {
  QByteArray out(bytes.size(), Qt::Uninitialized);
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.constData());
  auto* dst = reinterpret_cast<unsigned char*>(out.data());
  for (int i = 0; i < bytes.size(); ++i) dst[i] = table[in[i]];
  return out;
}

bool StartsWith(const QByteArray& bytes, const char* prefix, int length) {
  return bytes.size() >= length && memcmp(bytes.constData(), prefix, length) == 0;
}

bool HasHighByte(const QByteArray& bytes) {
  for (const char c : bytes) {
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return false;
}

}  // namespace

QString CodePageName(TCodePage page) {
  switch (page) {
    case TCodePage::kWin:
      return QStringLiteral("WIN");
    case TCodePage::kKoi:
      return QStringLiteral("KOI");
    case TCodePage::kIso:
      return QStringLiteral("ISO");
    case TCodePage::kDos:
      return QStringLiteral("DOS");
  }
  return QStringLiteral("WIN");
}

const std::array<uint8_t, kCyrillicLetterCount>& CodePageLetters(TCodePage page) {
  return kLetters[static_cast<int>(page)];
}

const std::array<float, kCyrillicLetterCount>& CyrillicLetterFrequencies() { return kFrequencies; }

QByteArray ConvertCodePage(const QByteArray& bytes, TCodePage from, TCodePage to) {
  if (from == to) return bytes;
  return Apply(bytes, TranslationTable(from, to));
}

float CyrillicScore(const QByteArray& bytes) {
  return Score(Histogram(bytes), static_cast<uint64_t>(bytes.size()));
}

TCodePageGuess DetectCyrillicCodePage(const QByteArray& bytes) {
  // Only translations into Windows-1251 compete: the viewer shows the result through
  // Windows-1251, and a translation into another code page scores well exactly when it
  // moves letters out of the Windows-1251 letter range. Capitals are rare in the
  // frequency table, so such a translation "wins" on ordinary Windows-1251 prose by
  // hiding its capitals, and the text would be shown with garbled capitals under the
  // name of a code page it was never in.
  const THistogram counts = Histogram(bytes);
  const auto length = static_cast<uint64_t>(bytes.size());
  float best_score = Score(counts, length);
  TCodePageGuess guess;
  TTable best_table{};
  for (const TCodePage source : kOrder) {
    if (source == TCodePage::kWin) continue;
    const TTable table = TranslationTable(source, TCodePage::kWin);
    const float score = Score(Translated(counts, table), length);
    if (score < best_score) {
      best_score = score;
      guess.source = source;
      guess.translated = true;
      best_table = table;
    }
  }
  guess.bytes = guess.translated ? Apply(bytes, best_table) : bytes;
  return guess;
}

QString DecodeWindows1251(const QByteArray& bytes) {
  static QTextCodec* const codec = QTextCodec::codecForName("windows-1251");
  return codec->toUnicode(bytes);
}

TShownText ShowPlainText(const QByteArray& raw, bool auto_detect, TCodePage chosen) {
  TShownText shown;
  if (StartsWith(raw, "\xFF\xFE", 2) || StartsWith(raw, "\xFE\xFF", 2)) {
    const bool little_endian = raw.at(0) == '\xFF';
    QTextCodec* codec = QTextCodec::codecForName(little_endian ? "UTF-16LE" : "UTF-16BE");
    shown.text = codec->toUnicode(raw.constData() + 2, raw.size() - 2);
    shown.code_page_name = QStringLiteral("UTF-16");
    shown.unicode = true;
    return shown;
  }
  const bool utf8_mark = StartsWith(raw, "\xEF\xBB\xBF", 3);
  // Plain ASCII is valid UTF-8 too, but it is just as much valid single-byte text and
  // is shown as WIN, as a text without Cyrillic letters always was.
  if (utf8_mark || (HasHighByte(raw) && IsValidUtf8(raw))) {
    const int skip = utf8_mark ? 3 : 0;
    shown.text = QString::fromUtf8(raw.constData() + skip, raw.size() - skip);
    shown.code_page_name = QStringLiteral("UTF-8");
    shown.unicode = true;
    return shown;
  }
  if (auto_detect) {
    const TCodePageGuess guess = DetectCyrillicCodePage(raw);
    shown.source = guess.source;
    shown.text = DecodeWindows1251(guess.bytes);
  } else {
    shown.source = chosen;
    shown.text = DecodeWindows1251(ConvertCodePage(raw, chosen));
  }
  shown.code_page_name = CodePageName(shown.source);
  return shown;
}

}  // namespace twinbane
