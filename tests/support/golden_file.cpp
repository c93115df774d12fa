/*
 * Compares written output byte by byte with expected files and explains a difference.
 * ReadGoldenFile loads the expected bytes and SameBytes compares them, cutting both sides into
 * lines only when they differ. An unreadable expected file records a failure and gives empty
 * bytes, so the calling test carries on.
 */
#include "support/golden_file.h"

#include <QFile>
#include <QList>
#include <algorithm>
#include <cstdio>
#include <string>

namespace twinbane::testing {

namespace {

// Lines with their line ends kept, so that a missing CR shows as a difference.
QList<QByteArray> SplitKeepingEnds(const QByteArray& bytes) {
  QList<QByteArray> lines;
  int start = 0;
  while (start < bytes.size()) {
    // Without a further LF the rest of the bytes is the last line: "a\r\nb" gives "a\r\n" and "b".
    // Empty input gives no lines.
    const int lf = bytes.indexOf('\n', start);
    const int end = lf < 0 ? static_cast<int>(bytes.size()) : lf + 1;
    lines << bytes.mid(start, end - start);
    start = end;
  }
  return lines;
}

// A line as printable text: line ends and other control bytes as escapes, every
// other byte as it stands (UTF-8 names stay readable).
std::string Visible(const QByteArray& line) {
  std::string out;
  for (const char c : line) {
    // Where char is signed, a UTF-8 byte such as D0 is negative and would count as a control byte
    // below 0x20.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (byte < 0x20 || byte == 0x7F) {
      char buffer[8];
      std::snprintf(buffer, sizeof(buffer), "\\x%02X", byte);
      out += buffer;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

QByteArray ReadGoldenFile(const QString& name) {
  QFile file(QStringLiteral(TWINBANE_TEST_DATA_DIR "/golden/") + name);
  if (!file.open(QIODevice::ReadOnly)) {
    ADD_FAILURE() << "cannot read the expected file " << file.fileName().toStdString();
    return {};
  }
  return file.readAll();
}

::testing::AssertionResult SameBytes(const QByteArray& expected, const QByteArray& actual) {
  if (expected == actual) return ::testing::AssertionSuccess();
  const QList<QByteArray> want = SplitKeepingEnds(expected);
  const QList<QByteArray> got = SplitKeepingEnds(actual);
  // Stops at the shorter side when one file is the beginning of the other, so first can equal the
  // size of one list.
  int first = 0;
  while (first < want.size() && first < got.size() && want[first] == got[first]) ++first;
  auto result = ::testing::AssertionFailure();
  result << "written file differs from the expected one at line " << first + 1 << " (expected "
         << want.size() << " lines, written " << got.size() << ")\n";
  constexpr int kContext = 3;
  // Lines before the difference are equal on both sides, so the expected side serves for both.
  // With first at 5 this prints indexes 2 to 4.
  for (int i = std::max(0, first - kContext); i < first; ++i) {
    result << "    " << Visible(want[i]) << "\n";
  }
  for (int i = first; i < first + kContext; ++i) {
    if (i < want.size()) result << "  - " << Visible(want[i]) << "\n";
  }
  for (int i = first; i < first + kContext; ++i) {
    if (i < got.size()) result << "  + " << Visible(got[i]) << "\n";
  }
  return result;
}

}  // namespace twinbane::testing
