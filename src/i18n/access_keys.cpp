/*
 * Marks menu captions with "&" access keys that differ within one level. AssignAccessKeys shares
 * one key set across the level: it first reserves the keys already present, then gives each
 * remaining caption its first free character.
 */
#include "i18n/access_keys.h"

namespace twinbane {

TAccessKeySet::TAccessKeySet() : used_(QStringLiteral(" -")) {}

// Add and Contains both fold to lower case, so "S" and "s" count as the same key.
bool TAccessKeySet::Contains(QChar c) const { return used_.contains(c.toLower()); }

void TAccessKeySet::Add(QChar c) { used_.append(c.toLower()); }

void TAccessKeySet::Reserve(const QString& caption) {
  // Stops one short of the end, so a trailing "&" with nothing after it reserves nothing.
  for (int i = 0; i + 1 < caption.size(); ++i) {
    if (caption.at(i) != QLatin1Char('&')) continue;
    if (caption.at(i + 1) != QLatin1Char('&')) {
      Add(caption.at(i + 1));
      return;
    }
    ++i;  // "&&" shows one "&"
  }
}

QString AssignAccessKey(const QString& caption, TAccessKeySet& used) {
  if (caption.contains(QLatin1Char('&')) || caption.trimmed().startsWith(QLatin1String("::"))) {
    return caption;
  }
  for (int i = 0; i < caption.size(); ++i) {
    const QChar c = caption.at(i);
    // Half of a character outside the basic plane cannot carry the mark: an "&"
    // between the two halves would break the character.
    if (c.isSurrogate()) continue;
    if (used.Contains(c)) continue;
    used.Add(c);
    QString marked = caption;
    marked.insert(i, QLatin1Char('&'));
    return marked;
  }
  return caption;
}

QStringList AssignAccessKeys(const QStringList& captions) {
  TAccessKeySet used;
  // For "Open" and "&Options" this takes "o" first, so the earlier item becomes "O&pen".
  for (const QString& caption : captions) used.Reserve(caption);
  QStringList marked;
  marked.reserve(captions.size());
  for (const QString& caption : captions) marked.append(AssignAccessKey(caption, used));
  return marked;
}

}  // namespace twinbane
