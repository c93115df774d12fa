#include "text/mht_reader.h"

#include <QHash>
#include <QTextCodec>
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/text_decoding.h"

namespace twinbane {

namespace {

// Multipart parts inside multipart parts are read this deep; deeper ones are skipped.
constexpr int kMaxDepth = 8;

struct THeaders {
  bool found = false;                    // the entity starts with a header block
  QByteArray type;                       // lower-case MIME type without parameters
  QHash<QByteArray, QByteArray> params;  // Content-Type parameters, lower-case names
  QByteArray encoding;                   // lower-case Content-Transfer-Encoding
  QByteArray location;
  QByteArray id;
};

struct TLeaf {
  QByteArray type;
  QByteArray charset;
  QByteArray location;
  QByteArray id;  // without angle brackets
  QByteArray bytes;
};

struct TState {
  const QByteArray& data;
  std::vector<TLeaf> leaves;
  int entities = 0;
  bool cut = false;
  QByteArray start;  // the first start parameter of a multipart (its root part)
};

bool IsFieldNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_';
}

// The line starting at `pos` (before `end`): its end without the line break, and where
// the next line starts.
void LineAt(const QByteArray& data, int pos, int end, int* line_end, int* next) {
  const void* found = memchr(data.constData() + pos, '\n', static_cast<size_t>(end - pos));
  const int newline =
      found == nullptr ? -1 : static_cast<int>(static_cast<const char*>(found) - data.constData());
  if (newline < 0) {
    *line_end = end;
    *next = end;
  } else {
    *next = newline + 1;
    *line_end = newline > pos && data.at(newline - 1) == '\r' ? newline - 1 : newline;
  }
}

QByteArray StripAngles(QByteArray id) {
  id = id.trimmed();
  if (id.startsWith('<')) id.remove(0, 1);
  if (id.endsWith('>')) id.chop(1);
  return id.trimmed();
}

// "type/subtype; name=value; name="quoted \"value\"""
void ParseContentType(const QByteArray& value, THeaders* headers) {
  const int length = value.size();
  int pos = value.indexOf(';');
  if (pos < 0) pos = length;
  headers->type = value.left(pos).trimmed().toLower();
  while (pos < length) {
    while (pos < length && (value.at(pos) == ';' || value.at(pos) == ' ' || value.at(pos) == '\t' ||
                            value.at(pos) == '\r' || value.at(pos) == '\n')) {
      ++pos;
    }
    const int name_begin = pos;
    while (pos < length && value.at(pos) != '=' && value.at(pos) != ';') ++pos;
    const QByteArray name = value.mid(name_begin, pos - name_begin).trimmed().toLower();
    if (pos >= length || value.at(pos) == ';') continue;
    ++pos;  // '='
    while (pos < length && (value.at(pos) == ' ' || value.at(pos) == '\t')) ++pos;
    QByteArray parameter;
    if (pos < length && value.at(pos) == '"') {
      ++pos;
      while (pos < length && value.at(pos) != '"') {
        if (value.at(pos) == '\\' && pos + 1 < length) ++pos;
        parameter.append(value.at(pos));
        ++pos;
      }
      if (pos < length) ++pos;  // closing quote
    } else {
      const int value_begin = pos;
      while (pos < length && value.at(pos) != ';') ++pos;
      parameter = value.mid(value_begin, pos - value_begin).trimmed();
    }
    if (!name.isEmpty() && !headers->params.contains(name)) headers->params.insert(name, parameter);
  }
}

void TakeHeader(const QByteArray& name, const QByteArray& value, THeaders* headers) {
  const QByteArray key = name.toLower();
  if (key == "content-type") {
    ParseContentType(value, headers);
  } else if (key == "content-transfer-encoding") {
    headers->encoding = value.trimmed().toLower();
  } else if (key == "content-location") {
    headers->location = value.trimmed();
  } else if (key == "content-id") {
    headers->id = StripAngles(value);
  }
}

// Reads the header block at the start of [begin, end) and answers where the body starts.
// A block ends at an empty line. Without a header line at the start there is no block,
// and a line that is neither a header nor its continuation ends the block leniently.
int ReadHeaders(const QByteArray& data, int begin, int end, THeaders* headers) {
  QByteArray name;
  QByteArray value;
  bool any = false;
  int pos = begin;
  while (pos < end) {
    int line_end;
    int next;
    LineAt(data, pos, end, &line_end, &next);
    const QByteArray line = QByteArray::fromRawData(data.constData() + pos, line_end - pos);
    if (line.isEmpty()) {
      if (!name.isEmpty()) TakeHeader(name, value, headers);
      headers->found = any;
      return next;
    }
    if ((line.at(0) == ' ' || line.at(0) == '\t') && !name.isEmpty()) {
      value.append(line);
      pos = next;
      continue;
    }
    int colon = 0;
    while (colon < line.size() && IsFieldNameChar(line.at(colon))) ++colon;
    if (colon == 0 || colon >= line.size() || line.at(colon) != ':') {
      // Not a header: the body starts here.
      if (!name.isEmpty()) TakeHeader(name, value, headers);
      headers->found = any;
      return pos;
    }
    if (!name.isEmpty()) TakeHeader(name, value, headers);
    name = line.left(colon);
    value = line.mid(colon + 1);
    any = true;
    pos = next;
  }
  // The input ended inside the header block: no body.
  if (!name.isEmpty()) TakeHeader(name, value, headers);
  headers->found = any;
  return end;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

QByteArray DecodeQuotedPrintable(const char* p, int size) {
  QByteArray out;
  out.reserve(size);
  int i = 0;
  while (i < size) {
    const char c = p[i];
    if (c != '=') {
      out.append(c);
      ++i;
      continue;
    }
    // A soft line break: "=" at the end of a line, perhaps with blanks before the break.
    int j = i + 1;
    while (j < size && (p[j] == ' ' || p[j] == '\t')) ++j;
    if (j >= size) {
      i = j;
      continue;
    }
    if (p[j] == '\n' || (p[j] == '\r' && j + 1 < size && p[j + 1] == '\n')) {
      i = p[j] == '\n' ? j + 1 : j + 2;
      continue;
    }
    if (i + 2 < size && HexValue(p[i + 1]) >= 0 && HexValue(p[i + 2]) >= 0) {
      out.append(static_cast<char>(HexValue(p[i + 1]) * 16 + HexValue(p[i + 2])));
      i += 3;
      continue;
    }
    // A stray "=" is kept as it stands.
    out.append(c);
    ++i;
  }
  return out;
}

QByteArray DecodeBase64(const char* p, int size) {
  QByteArray clean;
  clean.reserve(size);
  for (int i = 0; i < size; ++i) {
    const char c = p[i];
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
        c == '/') {
      clean.append(c);
    } else if (c == '=') {
      break;  // padding ends the data
    }
  }
  // A cut input leaves a last group of 1 to 3 characters; one character holds no whole
  // byte, two or three hold one or two.
  if (clean.size() % 4 == 1) clean.chop(1);
  return QByteArray::fromBase64(clean);
}

void ReadEntity(TState& state, int begin, int end, int depth);

// The parts of a multipart body between the delimiter lines "--boundary", up to the
// closing "--boundary--". The line break before a delimiter belongs to the delimiter;
// what comes before the first delimiter and after the closing one is no part.
void ReadMultipart(TState& state, const QByteArray& boundary, int begin, int end, int depth) {
  const QByteArray& data = state.data;
  const QByteArray delimiter = "--" + boundary;
  int part_begin = -1;
  int pos = begin;
  while (pos < end) {
    int line_end;
    int next;
    LineAt(data, pos, end, &line_end, &next);
    const int line_size = line_end - pos;
    // A line that starts with the delimiter is one, whatever follows it (mail readers
    // compare only the start of a line): a boundary never occurs inside the parts, and a
    // file cut inside a closing delimiter still ends its last part there.
    const bool is_delimiter =
        line_size >= delimiter.size() &&
        memcmp(data.constData() + pos, delimiter.constData(), delimiter.size()) == 0;
    const int rest = pos + delimiter.size();
    const bool closing =
        is_delimiter && line_end - rest >= 2 && data.at(rest) == '-' && data.at(rest + 1) == '-';
    if (is_delimiter) {
      if (part_begin >= 0) {
        int part_end = pos;
        if (part_end > part_begin && data.at(part_end - 1) == '\n') --part_end;
        if (part_end > part_begin && data.at(part_end - 1) == '\r') --part_end;
        ReadEntity(state, part_begin, part_end, depth + 1);
      }
      if (closing) return;
      part_begin = next;
    }
    pos = next;
  }
  // No closing delimiter: the input was cut; the last part runs to its end.
  state.cut = true;
  if (part_begin >= 0 && part_begin < end) ReadEntity(state, part_begin, end, depth + 1);
}

void ReadEntity(TState& state, int begin, int end, int depth) {
  if (state.entities >= kMhtMaxParts) {
    state.cut = true;
    return;
  }
  ++state.entities;
  THeaders headers;
  const int body = ReadHeaders(state.data, begin, end, &headers);
  if (!headers.found && depth == 0) {
    // A page saved as plain HTML under the MHT name.
    headers.type = "text/html";
  } else if (headers.type.isEmpty()) {
    headers.type = "text/plain";
  }
  if (headers.type.startsWith("multipart/")) {
    const QByteArray boundary = headers.params.value("boundary");
    if (boundary.isEmpty() || depth >= kMaxDepth) return;
    if (state.start.isNull() && headers.params.contains("start")) {
      state.start = StripAngles(headers.params.value("start"));
    }
    ReadMultipart(state, boundary, body, end, depth);
    return;
  }
  const char* p = state.data.constData() + body;
  const int size = end - body;
  TLeaf leaf;
  leaf.type = headers.type;
  leaf.charset = headers.params.value("charset").trimmed();
  leaf.location = headers.location;
  leaf.id = headers.id;
  if (headers.encoding == "base64") {
    leaf.bytes = DecodeBase64(p, size);
  } else if (headers.encoding == "quoted-printable") {
    leaf.bytes = DecodeQuotedPrintable(p, size);
  } else {
    leaf.bytes = QByteArray(p, size);
  }
  state.leaves.push_back(std::move(leaf));
}

QString HeaderText(const QByteArray& value) {
  return IsValidUtf8(value) ? QString::fromUtf8(value) : QString::fromLatin1(value);
}

QString DecodeHtml(const TLeaf& leaf) {
  QTextCodec* codec = nullptr;
  if (!leaf.charset.isEmpty()) codec = QTextCodec::codecForName(leaf.charset);
  if (codec == nullptr) {
    // No usable character set in the headers: the page's own byte-order mark or meta
    // tag, else UTF-8 when the bytes are valid UTF-8, else Windows-1252.
    QTextCodec* fallback =
        QTextCodec::codecForName(IsValidUtf8(leaf.bytes) ? "UTF-8" : "windows-1252");
    codec = QTextCodec::codecForHtml(leaf.bytes, fallback);
  }
  return codec->toUnicode(leaf.bytes);
}

}  // namespace

TMhtDocument ReadMht(const QByteArray& bytes) {
  TMhtDocument document;
  TState state{bytes, {}, 0, false, QByteArray()};
  const int end = std::min(bytes.size(), kMhtMaxInput);
  ReadEntity(state, 0, end, 0);
  document.cut = state.cut || bytes.size() > kMhtMaxInput;
  document.part_count = static_cast<int>(state.leaves.size());

  const TLeaf* root = nullptr;
  if (!state.start.isEmpty()) {
    for (const TLeaf& leaf : state.leaves) {
      if ((leaf.id == state.start || leaf.location == state.start) &&
          leaf.type.startsWith("text/")) {
        root = &leaf;
        break;
      }
    }
  }
  if (root == nullptr) {
    for (const TLeaf& leaf : state.leaves) {
      if (leaf.type == "text/html") {
        root = &leaf;
        break;
      }
    }
  }
  if (root != nullptr) {
    document.has_html = true;
    document.html = DecodeHtml(*root);
    document.root_location = HeaderText(root->location);
  }

  // The first part under a name keeps it.
  for (const TLeaf& leaf : state.leaves) {
    const TMhtResource resource{leaf.type, leaf.bytes};
    if (!leaf.location.isEmpty()) {
      const QString key = HeaderText(leaf.location);
      if (!document.resources.contains(key)) document.resources.insert(key, resource);
    }
    if (!leaf.id.isEmpty()) {
      const QString key = QStringLiteral("cid:") + HeaderText(leaf.id);
      if (!document.resources.contains(key)) document.resources.insert(key, resource);
    }
  }
  return document;
}

}  // namespace twinbane
