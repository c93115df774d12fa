/*
 * Decides whether a file extension is one of the words of a blank-separated list.
 */
#include "text/extension_list.h"

#include <QStringList>

namespace twinbane {

bool ExtensionInList(const QString& extension, const QString& list) {
  QString ext = extension.toLower();
  if (ext.startsWith(QLatin1Char('.'))) ext.remove(0, 1);
  if (ext.startsWith(QLatin1Char('~'))) ext.remove(0, 1);
  ext = ext.trimmed();
  const QStringList words = list.toLower().trimmed().split(QLatin1Char(' '));
  for (const QString& word : words) {
    // Tested before the comparison, so an empty extension never equals an empty word.
    if (word.isEmpty()) return false;
    if (word == ext) return true;
  }
  return false;
}

}  // namespace twinbane
