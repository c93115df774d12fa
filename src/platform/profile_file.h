#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

namespace twinbane {

// An INI ("profile") file read with the rules of the Windows profile-string reader:
// - a section header is a line whose first non-blank character is "[", up to the
//   last "]" of the line; a "[" line without "]" is ignored;
// - a key line is "key=value" (lines without "=" and lines before the first
//   section hold no keys);
// - section and key names match without regard to case and to surrounding blanks;
//   the first section of a name, and the first key of a name within it, win;
// - a value loses its leading and trailing blanks and then one pair of enclosing
//   quotes (double or single), and at most 2047 characters of it are returned.
class TProfileFile {
 public:
  static constexpr int kMaxValueLength = 2047;

  TProfileFile() = default;
  explicit TProfileFile(const QStringList& lines);

  // The value of the key, or default_value when the section or the key is
  // missing; either is cut to 2047 characters.
  QString ReadString(const QString& section, const QString& key,
                     const QString& default_value) const;

  bool HasSection(const QString& section) const;

 private:
  struct Section {
    QHash<QString, QString> values;  // folded key name -> value
  };
  static QString Fold(const QString& name);

  std::vector<Section> sections_;
  QHash<QString, int> section_index_;  // folded section name -> first section
};

}  // namespace twinbane
