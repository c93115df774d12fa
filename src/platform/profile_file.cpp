/*
 * Parses INI lines once, in the constructor, into sections that each hold a hash of values, and
 * answers lookups from those tables. Names are folded both when stored and when looked up, so the
 * two sides meet on the same key. Values are unquoted while parsing but cut to length only when
 * read.
 */
#include "platform/profile_file.h"

namespace twinbane {

namespace {

QString CutValue(const QString& value) {
  if (value.size() <= TProfileFile::kMaxValueLength) return value;
  int length = TProfileFile::kMaxValueLength;
  // Never leave half of a surrogate pair behind.
  if (value[length - 1].isHighSurrogate()) --length;
  return value.left(length);
}

// The caller trims first, so only blanks outside the quotes are lost; those inside survive. A lone
// quote character is kept, hence the size check.
QString Unquoted(const QString& value) {
  if (value.size() >= 2) {
    const QChar first = value.front();
    if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && value.back() == first) {
      return value.mid(1, value.size() - 2);
    }
  }
  return value;
}

}  // namespace

QString TProfileFile::Fold(const QString& name) { return name.trimmed().toCaseFolded(); }

TProfileFile::TProfileFile(const QStringList& lines) {
  Section* current = nullptr;
  for (const QString& raw : lines) {
    const QString line = raw.trimmed();
    if (line.isEmpty()) continue;
    if (line.front() == QLatin1Char('[')) {
      const int close = line.lastIndexOf(QLatin1Char(']'));
      if (close < 0) continue;
      const QString name = Fold(line.mid(1, close - 1));
      // A repeated section still gets an entry, so its keys land there and not in the first one.
      // Growing the vector may move the entries, so current is taken anew here.
      sections_.emplace_back();
      current = &sections_.back();
      // Only the first section of a name is ever read; later ones still end the
      // previous section.
      if (!section_index_.contains(name)) section_index_.insert(name, int(sections_.size()) - 1);
      continue;
    }
    if (!current) continue;
    const int equals = line.indexOf(QLatin1Char('='));
    if (equals < 0) continue;
    const QString key = Fold(line.left(equals));
    if (current->values.contains(key)) continue;
    current->values.insert(key, Unquoted(line.mid(equals + 1).trimmed()));
  }
}

QString TProfileFile::ReadString(const QString& section, const QString& key,
                                 const QString& default_value) const {
  const auto found = section_index_.constFind(Fold(section));
  if (found != section_index_.constEnd()) {
    const auto& values = sections_[*found].values;
    const auto value = values.constFind(Fold(key));
    if (value != values.constEnd()) return CutValue(*value);
  }
  return CutValue(default_value);
}

bool TProfileFile::HasSection(const QString& section) const {
  return section_index_.contains(Fold(section));
}

}  // namespace twinbane
