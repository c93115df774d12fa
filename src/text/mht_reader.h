#pragma once

// Unpacks a saved web page in one file (MHT/MHTML: a MIME multipart/related message)
// into its main HTML text and the parts it refers to, so the viewer can show the page
// with its pictures from the file itself and load nothing from outside.

#include <QByteArray>
#include <QHash>
#include <QString>

namespace twinbane {

// Files are read up to this many bytes; the rest is left as if the file ended there.
inline constexpr int kMhtMaxInput = 64 * 1024 * 1024;
// Parts beyond this many (nested ones included) are not read.
inline constexpr int kMhtMaxParts = 10000;

struct TMhtResource {
  QByteArray type;   // the part's MIME type, lower-case ("image/png")
  QByteArray bytes;  // its content, transfer encoding undone
};

struct TMhtDocument {
  bool has_html = false;  // a root HTML part was found
  QString html;           // the root HTML, decoded by its character set
  QString root_location;  // the root part's Content-Location (empty without one)
  // Each part under its Content-Location and under "cid:" and its Content-ID (without
  // the angle brackets), as HTML refers to them.
  QHash<QString, TMhtResource> resources;
  int part_count = 0;  // parts read (nested ones included)
  bool cut = false;    // the input ended before its last closing boundary, was over the
                       // size limit or held more parts than are read
};

// Reads an MHT file's bytes. A file that is a single HTML part (with or without MIME
// headers) gives that HTML. Damage never fails the reading: whatever could be read is
// returned.
TMhtDocument ReadMht(const QByteArray& bytes);

}  // namespace twinbane
