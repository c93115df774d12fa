/*
 * Registers this program as the opener of its own file types on a freedesktop.org desktop by
 * rewriting three per-user text files. SetFileAssociation does the work: it reads back the types
 * and action names stored by earlier calls, merges in the one being set, formats all three files
 * in memory and writes those whose bytes differ. The files themselves are the only state kept
 * between calls, so the Read and Format helpers must stay in step with each other.
 * RestoreAssociations calls it once per selected type, and the second call builds on what the
 * first one wrote.
 */
#include "settings/associations.h"

#include <QDir>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <map>
#include <vector>

#include "i18n/string_table.h"
#include "i18n/text_ids.h"
#include "platform/atomic_file.h"
#include "platform/dirs.h"
#include "platform/file_ops.h"
#include "platform/processes.h"

namespace twinbane {

namespace {

const QString kMimeNs = QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info");
const QString kDesktopId = QStringLiteral("twinbane.desktop");

// A relative or unset variable is ignored and the fallback under the home folder is used: with
// XDG_DATA_HOME unset, DataHome() gives the home folder plus "/.local/share".
QString XdgDir(const char* variable, const char* fallback) {
  const QString v = PathFromEnvironment(variable);
  if (QDir::isAbsolutePath(v)) return v;
  return HomeDir() + QLatin1Char('/') + QLatin1String(fallback);
}

QString DataHome() { return XdgDir("XDG_DATA_HOME", ".local/share"); }
QString ConfigHome() { return XdgDir("XDG_CONFIG_HOME", ".config"); }

struct TMimeEntry {
  QString type;
  QString comment;
  QString icon;
  QStringList globs;
};

// A file that cannot be read counts as empty, so on first use the readers below return no types
// and no names, and WithDefaultApplication starts from nothing.
QByteArray ReadAll(const QString& path) { return ReadFileBytes(path).value_or(QByteArray()); }

// The types of our own package file (written by this program only).
std::vector<TMimeEntry> ReadPackage(const QString& path) {
  std::vector<TMimeEntry> out;
  QXmlStreamReader r(ReadAll(path));
  while (!r.atEnd()) {
    // Only start elements matter. Each mime-type opens a new entry, and the child elements after
    // it fill in out.back().
    if (r.readNext() != QXmlStreamReader::StartElement) continue;
    if (r.name() == QLatin1String("mime-type")) {
      out.push_back({r.attributes().value(QStringLiteral("type")).toString(), {}, {}, {}});
    } else if (out.empty()) {
      // There is no entry to fill yet. This skips the root element and keeps out.back() from being
      // called on an empty vector.
      continue;
    } else if (r.name() == QLatin1String("comment") && r.attributes().isEmpty()) {
      out.back().comment = r.readElementText();
    } else if (r.name() == QLatin1String("icon")) {
      out.back().icon = r.attributes().value(QStringLiteral("name")).toString();
    } else if (r.name() == QLatin1String("glob")) {
      out.back().globs.append(r.attributes().value(QStringLiteral("pattern")).toString());
    }
  }
  // Entries collected before a parse error are dropped too, so a damaged, empty or missing file
  // reads as no types at all.
  if (r.hasError()) out.clear();
  return out;
}

// The result must depend on the entries alone, in their given order: SetFileAssociation compares
// these bytes with the file to decide whether anything changed. What is written here has to be
// understood by ReadPackage, or other types would be lost on the next call.
QByteArray FormatPackage(const std::vector<TMimeEntry>& entries) {
  QByteArray out;
  QXmlStreamWriter w(&out);
  w.setAutoFormatting(true);
  w.setAutoFormattingIndent(2);
  w.writeStartDocument();
  // Declared before the root element is started, so it lands on mime-info and the elements are
  // written without a prefix.
  w.writeDefaultNamespace(kMimeNs);
  w.writeStartElement(kMimeNs, QStringLiteral("mime-info"));
  for (const TMimeEntry& e : entries) {
    w.writeStartElement(kMimeNs, QStringLiteral("mime-type"));
    w.writeAttribute(QStringLiteral("type"), e.type);
    w.writeTextElement(kMimeNs, QStringLiteral("comment"), e.comment);
    // An entry read back from a package without an icon element has an empty name, and gets no
    // element here either.
    if (!e.icon.isEmpty()) {
      w.writeEmptyElement(kMimeNs, QStringLiteral("icon"));
      w.writeAttribute(QStringLiteral("name"), e.icon);
    }
    for (const QString& g : e.globs) {
      w.writeEmptyElement(kMimeNs, QStringLiteral("glob"));
      w.writeAttribute(QStringLiteral("pattern"), g);
    }
    w.writeEndElement();
  }
  w.writeEndElement();
  w.writeEndDocument();
  return out;
}

// Desktop entry values: escapes of the string type.
QString EscapeDesktopValue(const QString& s) {
  QString out;
  for (QChar c : s) {
    if (c == QLatin1Char('\\')) {
      out += QStringLiteral("\\\\");
    } else if (c == QLatin1Char('\n')) {
      out += QStringLiteral("\\n");
    } else if (c == QLatin1Char('\t')) {
      out += QStringLiteral("\\t");
    } else if (c == QLatin1Char('\r')) {
      out += QStringLiteral("\\r");
    } else {
      out += c;
    }
  }
  return out;
}

// The part of the type after "/", with each character outside letters, digits and "-" turned into
// "-", since the id becomes part of a group header. "application/x-twinbane-c++" gives
// "x-twinbane-c--". It also keys the name map, so reading and writing must derive it the same way.
QString ActionId(const TMimeEntry& e) {
  QString id = e.type.section(QLatin1Char('/'), 1);
  id.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9-]")), QStringLiteral("-"));
  return id;
}

// The action names of our desktop entry as written last time, by action id.
std::map<QString, QString> ReadActionNames(const QString& path) {
  std::map<QString, QString> out;
  QString section;
  for (const QByteArray& raw : ReadAll(path).split('\n')) {
    const QString line = QString::fromUtf8(raw).trimmed();
    // A group header changes the section for the lines after it. "Name=" in [Desktop Entry] is the
    // program's own name and is passed over, because only action groups count.
    if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
      section = line.mid(1, line.size() - 2);
    } else if (section.startsWith(QLatin1String("Desktop Action ")) &&
               line.startsWith(QLatin1String("Name="))) {
      // 15 is the length of "Desktop Action " and 5 that of "Name=". "[Desktop Action
      // x-twinbane-list]" followed by "Name=Open" stores "Open" under "x-twinbane-list".
      out[section.mid(15)] = line.mid(5);  // kept in its escaped form
    }
  }
  return out;
}

// Builds the whole entry afresh, so nothing but the action names survives from the old file. The
// names must already be escaped, and so must exec; both are inserted as they are.
QByteArray FormatDesktopEntry(const std::vector<TMimeEntry>& entries, const QString& exec,
                              const std::map<QString, QString>& escaped_names) {
  QString out = QStringLiteral(
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Name=Twinbane\n"
      "Comment=Find duplicate files\n"
      "Icon=twinbane\n"
      "Terminal=false\n"
      "Categories=Utility;FileTools;\n");
  out += QStringLiteral("Exec=") + exec + QLatin1Char('\n');
  QString types;
  QString actions;
  for (const TMimeEntry& e : entries) {
    types += e.type + QLatin1Char(';');
    // A type without a known name is still listed under MimeType but gets no action. The group
    // loop below applies the same test, so each id in Actions has its group.
    if (escaped_names.count(ActionId(e))) actions += ActionId(e) + QLatin1Char(';');
  }
  out += QStringLiteral("MimeType=") + types + QLatin1Char('\n');
  if (!actions.isEmpty()) out += QStringLiteral("Actions=") + actions + QLatin1Char('\n');
  // Going over the entries rather than the names leaves out the names of types that are no longer
  // in the package.
  for (const TMimeEntry& e : entries) {
    const auto it = escaped_names.find(ActionId(e));
    if (it == escaped_names.end()) continue;
    out += QStringLiteral("\n[Desktop Action ") + it->first + QStringLiteral("]\nName=") +
           it->second + QStringLiteral("\nExec=") + exec + QLatin1Char('\n');
  }
  return out.toUtf8();
}

// Sets "type=twinbane.desktop;" in the [Default Applications] group, keeping every
// other line of the file.
QByteArray WithDefaultApplication(const QByteArray& old, const QString& type) {
  QStringList lines = QString::fromUtf8(old).split(QLatin1Char('\n'));
  // Text ending in a newline splits into an extra empty piece: "a=b\n" gives "a=b" and "".
  // Dropping it keeps the newline added on return from growing the file by one blank line per
  // call.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  const QString entry = type + QLatin1Char('=') + kDesktopId + QLatin1Char(';');
  int group = -1;
  for (int i = 0; i < lines.size(); ++i) {
    if (lines[i].trimmed() == QLatin1String("[Default Applications]")) {
      group = i;
      break;
    }
  }
  if (group < 0) {
    // An empty line separates the new group from existing content; in an empty file the group
    // comes first.
    if (!lines.isEmpty()) lines.append(QString());
    lines.append(QStringLiteral("[Default Applications]"));
    lines.append(entry);
    return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
  }
  // The group ends before the next line starting with "[", or at the end of the file. The same
  // type may appear as a key in other groups, so the search must not leave this range.
  int end = group + 1;
  while (end < lines.size() && !lines[end].trimmed().startsWith(QLatin1Char('['))) ++end;
  for (int i = group + 1; i < end; ++i) {
    const QString key = lines[i].section(QLatin1Char('='), 0, 0).trimmed();
    if (key == type) {
      // The whole line is replaced, including other applications listed for this type. When it
      // already held this entry the text comes out the same, and the caller sees no change.
      lines[i] = entry;
      return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
    }
  }
  // After the group's last non-empty line.
  int insert = end;
  while (insert > group + 1 && lines[insert - 1].trimmed().isEmpty()) --insert;
  // With the lines "[Default Applications]", "a=b", "" and "[Other]", end is 3 and insert steps
  // back to 2, so the entry goes right after "a=b" and the blank line still precedes "[Other]".
  lines.insert(insert, entry);
  return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

void RunIfInstalled(const QString& tool, const QString& folder) {
  // A tool that is not installed simply does not start.
  RunProgram({tool, folder}, 60000);
}

}  // namespace

// Takes the extension with or without its dot and in any case, so ".TWL" and "twl" give the same
// type. That matters because SetFileAssociation recognises an existing entry by comparing types
// exactly.
QString AssociationMimeType(const QString& extension) {
  const QString ext = extension.startsWith(QLatin1Char('.')) ? extension.mid(1) : extension;
  const QString lower = ext.toLower();
  if (lower == QLatin1String("twl")) return QStringLiteral("application/x-twinbane-list");
  if (lower == QLatin1String("tws")) return QStringLiteral("application/x-twinbane-settings");
  return QStringLiteral("application/x-twinbane-") + lower;
}

// On Linux /proc/self/exe is a link to the binary being run, so the result does not depend on
// argv[0], PATH or the current folder.
QString ProgramExecutable() { return CanonicalPath(QStringLiteral("/proc/self/exe")); }

// Two layers of escaping apply, and their order matters: quoting for the command line first, then
// the value escapes over the result. The path /opt/a$b is quoted as "/opt/a\$b" and ends up as
// "/opt/a\\$b" followed by %f. A backslash in the path therefore becomes four.
QString DesktopExecLine(const QString& program) {
  // Inside the quotes ", `, $ and \ take a backslash; "%" is doubled as a field
  // code escape; then the string as a whole gets the value escapes.
  QString quoted = QStringLiteral("\"");
  for (QChar c : program) {
    // A control character makes the whole path unusable, and SetFileAssociation then returns false
    // before touching a file.
    if (c.unicode() < 0x20 || c.unicode() == 0x7F) return QString();
    if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
        c == QLatin1Char('\\')) {
      quoted += QLatin1Char('\\');
    }
    if (c == QLatin1Char('%')) quoted += QLatin1Char('%');
    quoted += c;
  }
  // The field code is added after the loop, because inside it the "%" would be doubled and lose
  // its meaning.
  quoted += QStringLiteral("\" %f");
  return EscapeDesktopValue(quoted);
}

// Prepares all three contents before the first write, then writes only those that differ. Returns
// false for an empty extension or an unusable program path, and true when nothing needed writing.
bool SetFileAssociation(const QString& extension, const QString& type_name, int icon_index,
                        const QString& verb_caption, const QString& verb) {
  Q_UNUSED(verb);  // desktop entries have one way to open a file
  const QString exec = DesktopExecLine(ProgramExecutable());
  if (exec.isEmpty() || extension.isEmpty()) return false;
  const QString type = AssociationMimeType(extension);
  const QString ext =
      extension.startsWith(QLatin1Char('.')) ? extension : QLatin1Char('.') + extension;
  // Lower case, so ".TWL" and "twl" both give "*.twl" and repeated calls produce identical bytes.
  const QString glob = QLatin1Char('*') + ext.toLower();

  const QString package = DataHome() + QStringLiteral("/mime/packages/twinbane.xml");
  const QString desktop = DataHome() + QStringLiteral("/applications/") + kDesktopId;

  TMimeEntry entry;
  entry.type = type;
  entry.comment = type_name;
  // The program's icon number n becomes the theme icon named after the type, the
  // name desktops look up for a MIME type anyway.
  entry.icon = QString(type).replace(QLatin1Char('/'), QLatin1Char('-'));
  Q_UNUSED(icon_index);
  entry.globs = QStringList{glob};

  // The earlier association of this extension (under any of our types) is
  // replaced in its place; the other types stay as they are.
  std::vector<TMimeEntry> entries;
  bool placed = false;
  for (const TMimeEntry& e : ReadPackage(package)) {
    if (e.type == type) {
      // The new entry takes the position of the first one with its type, which keeps the file
      // order stable; further entries of that type are dropped.
      if (!placed) entries.push_back(entry);
      placed = true;
    } else if (!e.globs.contains(glob, Qt::CaseInsensitive)) {
      entries.push_back(e);
    }
  }
  if (!placed) entries.push_back(entry);

  // The old names are read so that the other types keep their captions; only the name of this
  // type's action is replaced.
  std::map<QString, QString> names = ReadActionNames(desktop);
  names[ActionId(entry)] = EscapeDesktopValue(verb_caption);

  const QString mimeapps = ConfigHome() + QStringLiteral("/mimeapps.list");
  const QByteArray old_mimeapps = ReadAll(mimeapps);
  const std::pair<QString, QByteArray> files[] = {
      {package, FormatPackage(entries)},
      {desktop, FormatDesktopEntry(entries, exec, names)},
      {mimeapps, WithDefaultApplication(old_mimeapps, type)}};
  bool ok = true;
  bool changed = false;
  for (const auto& [path, bytes] : files) {
    // Runs at every start: files that already say the same are left alone.
    if (ExistsFollowingLinks(path) && ReadAll(path) == bytes) continue;
    changed = true;
    // The write stands before "&& ok" so that it is still attempted after an earlier file has
    // failed.
    ok = WriteFileAtomically(path, bytes) && ok;
  }
  if (!changed) return true;

  // Reached when at least one write was tried, even if it failed; the outcome of the tools does
  // not affect the result.
  RunIfInstalled(QStringLiteral("update-mime-database"), DataHome() + QStringLiteral("/mime"));
  RunIfInstalled(QStringLiteral("update-desktop-database"),
                 DataHome() + QStringLiteral("/applications"));
  return ok;
}

// A false flag leaves that type's association as it is; nothing is removed.
void RestoreAssociations(bool list_files, bool settings_files) {
  if (list_files) {
    SetFileAssociation(QStringLiteral(".twl"), QStringLiteral("Twinbane File List"), 1,
                       Text(tid::kOpenWithProgram), QStringLiteral("Open"));
  }
  if (settings_files) {
    SetFileAssociation(QStringLiteral(".tws"), QStringLiteral("Twinbane Settings"), 2,
                       Text(tid::kLoadIntoProgram), QStringLiteral("Open"));
  }
}

}  // namespace twinbane
