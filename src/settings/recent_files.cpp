/*
 * Keeps the numbered list of recently used files, turns it into menu item states, and mirrors a
 * pushed file into the desktop's XBEL list. PushRecentFile changes the caller's TRecentFiles in
 * memory and then calls AddToRecentDocuments, whose result it drops, so a failure there leaves the
 * list as pushed. AddToRecentDocuments rebuilds the whole XBEL document in a byte array and writes
 * it only at the very end; a return before that leaves the file as it was.
 */
#include "settings/recent_files.h"

#include <QDateTime>
#include <QDir>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>

#include "platform/atomic_file.h"
#include "platform/dirs.h"
#include "platform/file_ops.h"

namespace twinbane {

namespace {

const QString kBookmarkNs =
    QStringLiteral("http://www.freedesktop.org/standards/desktop-bookmarks");
const QString kMimeNs = QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info");
const QString kAppName = QStringLiteral("Twinbane");

// An unset or relative XDG_DATA_HOME falls back to ~/.local/share, since the XDG rules tell
// programs to ignore relative paths there.
QString DataHome() {
  const QString v = PathFromEnvironment("XDG_DATA_HOME");
  if (QDir::isAbsolutePath(v)) return v;
  return HomeDir() + QStringLiteral("/.local/share");
}

// Qt formats only milliseconds here, so three literal zeros pad them to the six digits of a
// microsecond stamp: 678 ms becomes .678000Z.
QString Stamp() {
  return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz000Z"));
}

// What an earlier entry for the same file says about us.
struct TOldEntry {
  QString added;
  int count = 0;
};

// Reads a <bookmark> element (the reader stands on its start) to its end,
// remembering its "added" stamp and our application's count.
TOldEntry ReadOldEntry(QXmlStreamReader& reader) {
  TOldEntry old;
  old.added = reader.attributes().value(QStringLiteral("added")).toString();
  // The start tag is already consumed, so depth begins at 1 and the loop ends right after the
  // matching end tag. A truncated document ends it through atEnd().
  int depth = 1;
  while (depth > 0 && !reader.atEnd()) {
    const auto token = reader.readNext();
    if (token == QXmlStreamReader::StartElement) {
      ++depth;
      if (reader.name() == QLatin1String("application") &&
          reader.attributes().value(QStringLiteral("name")) == kAppName) {
        old.count = reader.attributes().value(QStringLiteral("count")).toInt();
      }
    } else if (token == QXmlStreamReader::EndElement) {
      --depth;
    }
  }
  return old;
}

void WriteEntry(QXmlStreamWriter& w, const QString& href, const QString& path,
                const TOldEntry& old) {
  const QString now = Stamp();
  w.writeStartElement(QStringLiteral("bookmark"));
  w.writeAttribute(QStringLiteral("href"), href);
  w.writeAttribute(QStringLiteral("added"), old.added.isEmpty() ? now : old.added);
  w.writeAttribute(QStringLiteral("modified"), now);
  w.writeAttribute(QStringLiteral("visited"), now);
  w.writeStartElement(QStringLiteral("info"));
  w.writeStartElement(QStringLiteral("metadata"));
  w.writeAttribute(QStringLiteral("owner"), QStringLiteral("http://freedesktop.org"));
  w.writeEmptyElement(kMimeNs, QStringLiteral("mime-type"));
  w.writeAttribute(QStringLiteral("type"), MimeTypeOfFile(path).name());
  w.writeStartElement(kBookmarkNs, QStringLiteral("applications"));
  w.writeEmptyElement(kBookmarkNs, QStringLiteral("application"));
  w.writeAttribute(QStringLiteral("name"), kAppName);
  w.writeAttribute(QStringLiteral("exec"), QStringLiteral("'twinbane %u'"));
  w.writeAttribute(QStringLiteral("modified"), now);
  // A file without an old entry has count 0 and is written as 1; an old count of 4 becomes 5.
  w.writeAttribute(QStringLiteral("count"), QString::number(old.count + 1));
  w.writeEndElement();  // applications
  w.writeEndElement();  // metadata
  w.writeEndElement();  // info
  w.writeEndElement();  // bookmark
}

}  // namespace

void PushRecentFile(TRecentFiles& recent, const QString& file_name) {
  const QString name = file_name.trimmed();
  int count = std::clamp(recent.count, 0, TRecentFiles::kMaxCount);
  // Copying from the end keeps entries from overwriting each other; with nine entries, entry 9
  // moves to slot 10, which the array has room for.
  for (int n = count; n >= 1; --n) recent[n + 1] = recent[n];
  recent[1] = name;
  count = std::min(count + 1, TRecentFiles::kMaxCount);
  // The count is limited before duplicates go: pushing a file that a full list
  // already holds drops the oldest entry as well.
  for (int i = 2; i <= count;) {
    if (recent[i] == recent[1]) {
      // i stays put after a removal, because the next entry has moved into its place and still has
      // to be compared.
      for (int j = i; j < count; ++j) recent[j] = recent[j + 1];
      --count;
    } else {
      ++i;
    }
  }
  recent.count = count;
  AddToRecentDocuments(name);
}

TRecentMenu RecentMenuState(const TRecentFiles& recent, bool check_files) {
  TRecentMenu menu;
  const int count = std::clamp(recent.count, 0, TRecentFiles::kMaxCount);
  menu.separator_visible = count > 0;
  for (int tag = 1; tag <= TRecentFiles::kMaxCount; ++tag) {
    TRecentMenu::Item& item = menu.items[tag];
    if (tag > count) continue;
    item.visible = true;
    item.enabled = !check_files || IsRegularFile(recent[tag]);
    QString path = recent[tag];
    path.replace(QLatin1Char('&'), QStringLiteral("&&"));
    // arg() runs before the path is appended, so a %1 inside a path is not taken for a
    // placeholder.
    item.caption = QStringLiteral("&%1 ").arg(tag) + path;
  }
  return menu;
}

bool AddToRecentDocuments(const QString& file_name) {
  if (file_name.isEmpty()) return false;
  const QString path = AbsolutePath(file_name);
  const QString href = FileUri(path);
  const QString xbel = DataHome() + QStringLiteral("/recently-used.xbel");

  QByteArray old_bytes;
  if (ExistsFollowingLinks(xbel)) {
    const std::optional<QByteArray> bytes = ReadFileBytes(xbel);
    // An existing file that cannot be read must not be treated as empty, or the write below would
    // replace other programs' entries.
    if (!bytes) return false;
    old_bytes = *bytes;
  }

  QByteArray out;
  QXmlStreamWriter w(&out);
  TOldEntry old;
  if (old_bytes.trimmed().isEmpty()) {
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartDocument();
    w.writeNamespace(kBookmarkNs, QStringLiteral("bookmark"));
    w.writeNamespace(kMimeNs, QStringLiteral("mime"));
    w.writeStartElement(QStringLiteral("xbel"));
    w.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    WriteEntry(w, href, path, old);
    w.writeEndElement();
    w.writeEndDocument();
  } else {
    // Copy the file token by token, leaving out our old entry for this file and
    // adding the fresh one at the end of the list.
    QXmlStreamReader reader(old_bytes);
    int depth = 0;
    bool root_seen = false;
    while (!reader.atEnd()) {
      const auto token = reader.readNext();
      if (token == QXmlStreamReader::Invalid) break;
      if (token == QXmlStreamReader::StartElement) {
        if (depth == 0) {
          if (reader.name() != QLatin1String("xbel")) return false;
          root_seen = true;
        }
        // Only direct children of the root are candidates. ReadOldEntry consumes the element
        // through its end tag, so continue skips both the copying and the depth change. If the
        // file is listed twice, the counts add up and the first non-empty added stamp wins: counts
        // 2 and 3 are written back as 6.
        if (depth == 1 && reader.name() == QLatin1String("bookmark") &&
            reader.attributes().value(QStringLiteral("href")) == href) {
          const TOldEntry found = ReadOldEntry(reader);
          old.count += found.count;
          if (old.added.isEmpty()) old.added = found.added;
          continue;
        }
        ++depth;
      } else if (token == QXmlStreamReader::EndElement) {
        --depth;
        // Depth 0 means the closing xbel tag, which is not copied yet, so the new entry lands as
        // the last child of the root.
        if (depth == 0) WriteEntry(w, href, path, old);
      }
      w.writeCurrentToken(reader);
    }
    // A file that is not a complete bookmark list belongs to someone else's
    // tooling or is damaged: leave it as it is.
    if (reader.hasError() || !root_seen) return false;
  }
  return WriteFileAtomically(xbel, out);
}

}  // namespace twinbane
