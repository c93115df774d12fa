/*
 * Finds and parses the texts shown to the user: tips, one per line, and documents split into an
 * English and a Russian page. File reading is kept apart from parsing, so the parsers work on
 * bytes alone. A caller looks up a tips file, reads its list, then steps an index through it with
 * wrap-around. No state is kept here; the caller holds the current number.
 */
#include "settings/tips.h"

#include "platform/file_ops.h"
#include "platform/text_decoding.h"

namespace twinbane {

namespace {

QString FindInFolders(const QStringList& folders, const QString& name) {
  for (const QString& folder : folders) {
    const QString path = folder + QLatin1Char('/') + name;
    if (IsRegularFile(path)) return path;
  }
  return QString();
}

}  // namespace

QString TipsFile(const QStringList& folders, const QString& base_name) {
  const bool plain = !base_name.isEmpty() && !base_name.contains(QLatin1Char('/')) &&
                     base_name != QLatin1String(".") && base_name != QLatin1String("..");
  if (plain) {
    // The own name is tried in every folder before English, so "X.tip" in the last folder beats
    // "English.tip" in the first.
    const QString own = FindInFolders(folders, base_name + QStringLiteral(".tip"));
    if (!own.isEmpty()) return own;
  }
  return FindInFolders(folders, QStringLiteral("English.tip"));
}

std::optional<QStringList> ReadTips(const QString& file) {
  const std::optional<QByteArray> bytes = ReadFileBytes(file);
  if (!bytes) return std::nullopt;
  return ParseTips(*bytes);
}

QStringList ParseTips(const QByteArray& bytes) {
  QStringList tips;
  for (const QString& line : SplitTextLines(DecodeUtf8OrWindows1252(bytes))) {
    const QString tip = line.trimmed();
    if (!tip.isEmpty()) tips << tip;
  }
  return tips;
}

int NextTipNumber(int number, int count) {
  if (count <= 0) return -1;
  ++number;
  // With 5 tips, 4 becomes 5 and wraps to 0.
  if (number >= count || number < 0) number = 0;
  return number;
}

int PreviousTipNumber(int number, int count) {
  if (count <= 0) return -1;
  --number;
  // With 5 tips, 0 becomes -1 and wraps to 4; a leftover 9 becomes 8 and also lands on 4.
  if (number < 0 || number >= count) number = count - 1;
  return number;
}

QString TipDisplayText(const QString& tip) {
  QString text = tip;
  text.replace(QStringLiteral("<br>"), QStringLiteral("\n\n"));
  return text;
}

std::optional<TDocumentPages> ReadDocumentPages(const QString& file) {
  const std::optional<QByteArray> bytes = ReadFileBytes(file);
  if (!bytes) return std::nullopt;
  return ParseDocumentPages(*bytes);
}

std::optional<TDocumentPages> ParseDocumentPages(const QByteArray& bytes) {
  TDocumentPages pages;
  // Null until the first heading, so lines before it are dropped.
  QStringList* section = nullptr;
  QStringList english;
  QStringList russian;
  bool found = false;
  for (const QString& line : SplitTextLines(DecodeUtf8OrWindows1252(bytes))) {
    const QString trimmed = line.trimmed();
    if (trimmed == QLatin1String("[English]") || trimmed == QLatin1String("[Russian]")) {
      section = trimmed == QLatin1String("[English]") ? &english : &russian;
      found = true;
      continue;
    }
    // The untrimmed line is stored, which keeps indentation; a repeated heading appends to its
    // earlier lines.
    if (section != nullptr) *section << line;
  }
  // A heading without text still counts and gives an empty page.
  if (!found) return std::nullopt;
  // Blank lines around a section are the file's layout, not the text.
  auto join = [](QStringList lines) {
    while (!lines.isEmpty() && lines.first().trimmed().isEmpty()) lines.removeFirst();
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty()) lines.removeLast();
    return lines.join(QLatin1Char('\n'));
  };
  pages.english = join(english);
  pages.russian = join(russian);
  return pages;
}

}  // namespace twinbane
