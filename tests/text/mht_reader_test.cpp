/*
 * Feeds hand-built MIME messages to ReadMht and checks the document it returns: the decoded HTML,
 * the resources, the part count and the cut flag. SamplePage is the main input; it packs kHtml and
 * kPng with QuotedPrintable and Base64Lines, so the same constants serve as source and as expected
 * result. One test reads that page whole and another reads every shorter prefix of it. The others
 * write their own messages, from single-part files to damaged input and nesting beyond the limits.
 */
#include <gtest/gtest.h>

#include <QTextCodec>

#include "text/mht_reader.h"

namespace twinbane {
namespace {

// A 2 by 2 RGB picture.
const QByteArray kPng(
    "\x89\x50\x4E\x47\x0D\x0A\x1A\x0A\x00\x00\x00\x0D\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00"
    "\x00\x02\x08\x02\x00\x00\x00\xFD\xD4\x9A\x73\x00\x00\x00\x13\x49\x44\x41\x54\x78\x9C\x63"
    "\xF8\xCF\xC0\xC0\x00\xC2\x40\xE2\xFF\xFF\xFF\x00\x22\xEC\x05\xFB\x66\x0A\x11\x7E\x00\x00"
    "\x00\x00\x49\x45\x4E\x44\xAE\x42\x60\x82",
    76);

// The text holds a "=" that must survive quoted-printable, and its two image links name the same
// picture, once by id and once by location.
const QString kHtml = QString::fromUtf8(
    "<html><head><title>Отчёт о поездке</title></head>\r\n"
    "<body><p>Съешь же ещё этих мягких французских булок, да выпей чаю = 100%.</p>\r\n"
    "<img src=\"cid:img1@twinbane.test\"><img src=\"page_files/image001.png\"></body></html>");

// Quoted-printable as mail programs write it: lines of at most 76 characters with soft
// breaks, every byte outside printable ASCII (and "=") as =XX.
QByteArray QuotedPrintable(const QByteArray& bytes) {
  QByteArray out;
  int line = 0;
  for (const char c : bytes) {
    const auto u = static_cast<unsigned char>(c);
    QByteArray piece;
    // Line breaks of the text pass through unescaped and start a new count, so the CRLF pairs in
    // kHtml come back as they were.
    if (c == '\r' || c == '\n') {
      out.append(c);
      line = 0;
      continue;
    }
    if (u >= 0x80 || c == '=') {
      // For example, byte 0xCF becomes "=CF" and "=" itself becomes "=3D".
      piece = "=" + QByteArray::number(u, 16).toUpper().rightJustified(2, '0');
    } else {
      piece = QByteArray(1, c);
    }
    // The limit is 75 to leave room for the "=" of the soft break. With 73 characters on the line,
    // a three-character escape would make 76, so the break comes first and an escape is never
    // split.
    if (line + piece.size() > 75) {
      out.append("=\r\n");
      line = 0;
    }
    out.append(piece);
    line += piece.size();
  }
  return out;
}

QByteArray Base64Lines(const QByteArray& bytes) {
  const QByteArray base64 = bytes.toBase64();
  QByteArray out;
  // 20 characters are five whole base64 groups. The 76 bytes of kPng make 104 characters, so five
  // full lines and a last one of four; mid() simply returns the shorter rest.
  for (int i = 0; i < base64.size(); i += 20) out.append(base64.mid(i, 20)).append("\r\n");
  return out;
}

// A saved page: the HTML (Windows-1251, quoted-printable) inside a multipart/alternative
// next to a plain-text version, then the picture (base64) under both a location and an id.
QByteArray SamplePage() {
  const QByteArray html = QTextCodec::codecForName("windows-1251")->fromUnicode(kHtml);
  QByteArray mht;
  mht += "From: <Saved by a browser>\r\n";
  mht += "Subject: =?windows-1251?Q?test?=\r\n";
  mht += "MIME-Version: 1.0\r\n";
  mht += "Content-Type: multipart/related;\r\n";
  mht += "\ttype=\"multipart/alternative\";\r\n";
  // The header is folded over three lines, so the reader has to join them to find the boundary.
  // Delimiter lines put two more dashes in front of this value, which is why they start with six.
  mht += "\tboundary=\"----=_NextPart_000_0000_01D0\"\r\n";
  mht += "\r\n";
  mht += "This is a multi-part message in MIME format.\r\n";
  mht += "\r\n";
  mht += "------=_NextPart_000_0000_01D0\r\n";
  mht += "Content-Type: multipart/alternative; boundary=inner-boundary\r\n";
  mht += "\r\n";
  mht += "--inner-boundary\r\n";
  mht += "Content-Type: text/plain; charset=us-ascii\r\n";
  mht += "\r\n";
  mht += "Plain version\r\n";
  mht += "--inner-boundary\r\n";
  mht += "Content-Type: text/html;\r\n";
  mht += "\tcharset=\"windows-1251\"\r\n";
  mht += "Content-Transfer-Encoding: quoted-printable\r\n";
  mht += "Content-Location: file:///C:/Documents/page.htm\r\n";
  mht += "\r\n";
  // The CRLF added here belongs to the delimiter that follows, not to the part, so the decoded
  // HTML must equal kHtml without a trailing line break.
  mht += QuotedPrintable(html) + "\r\n";
  mht += "--inner-boundary--\r\n";
  mht += "\r\n";
  mht += "------=_NextPart_000_0000_01D0\r\n";
  mht += "Content-Type: image/png\r\n";
  mht += "Content-Transfer-Encoding: base64\r\n";
  mht += "Content-Location: page_files/image001.png\r\n";
  mht += "Content-ID: <img1@twinbane.test>\r\n";
  mht += "\r\n";
  mht += Base64Lines(kPng);
  mht += "\r\n";
  mht += "------=_NextPart_000_0000_01D0--\r\n";
  return mht;
}

TEST(MhtReader, UnpacksHtmlAndPicture) {
  const TMhtDocument document = ReadMht(SamplePage());
  ASSERT_TRUE(document.has_html);
  EXPECT_FALSE(document.cut);
  EXPECT_EQ(document.html, kHtml);
  EXPECT_EQ(document.root_location, QStringLiteral("file:///C:/Documents/page.htm"));
  // The plain text, the HTML and the picture count; the two multipart containers do not.
  EXPECT_EQ(document.part_count, 3);

  // A Content-ID is stored without its angle brackets and with "cid:" in front, the form a link in
  // the HTML uses. A Content-Location is stored as written.
  for (const char* key : {"cid:img1@twinbane.test", "page_files/image001.png"}) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(document.resources.contains(QString::fromLatin1(key)));
    const TMhtResource& picture = document.resources.value(QString::fromLatin1(key));
    EXPECT_EQ(picture.type, QByteArray("image/png"));
    EXPECT_EQ(picture.bytes, kPng);
  }
  // The root page is also listed among the resources, under its own location.
  ASSERT_TRUE(document.resources.contains(QStringLiteral("file:///C:/Documents/page.htm")));
  EXPECT_EQ(document.resources.value(QStringLiteral("file:///C:/Documents/page.htm")).type,
            QByteArray("text/html"));
}

// Without the start parameter the first HTML part would be the natural root, so the named one is
// put second. The two parts have different charsets, which shows that the root is decoded with its
// own. The lines end in a bare newline here, and the reader must accept that as well.
TEST(MhtReader, StartParameterNamesTheRoot) {
  QByteArray mht =
      "Content-Type: multipart/related; boundary=b1; start=\"<main@x>\"\n"
      "\n"
      "--b1\n"
      "Content-Type: text/html; charset=utf-8\n"
      "Content-ID: <frame@x>\n"
      "\n"
      "<p>frame</p>\n"
      "--b1\n"
      "Content-Type: text/html; charset=koi8-r\n"
      "Content-Transfer-Encoding: 8bit\n"
      "Content-ID: <main@x>\n"
      "\n";
  mht += QTextCodec::codecForName("KOI8-R")->fromUnicode(QString::fromUtf8("<p>главная</p>"));
  mht += "\n--b1--\n";
  const TMhtDocument document = ReadMht(mht);
  ASSERT_TRUE(document.has_html);
  EXPECT_EQ(document.html, QString::fromUtf8("<p>главная</p>"));
  // The HTML part that was not chosen stays reachable as a resource, with its bytes undecoded.
  EXPECT_EQ(document.resources.value(QStringLiteral("cid:frame@x")).bytes,
            QByteArray("<p>frame</p>"));
  EXPECT_FALSE(document.cut);
}

// The first two cases have no MIME headers: one takes its charset from the meta tag, the other
// declares none and must be recognized as UTF-8. The third is a message with one part and no
// boundary.
TEST(MhtReader, SinglePartFiles) {
  const QString text = QString::fromUtf8("<html><body>Привет, мир</body></html>");
  struct Case {
    const char* what;
    QByteArray bytes;
  } cases[] = {
      {"plain HTML with a meta tag",
       "<!DOCTYPE html>\n<html><head><meta charset=\"koi8-r\"></head>" +
           QTextCodec::codecForName("KOI8-R")->fromUnicode(text)},
      {"plain HTML in UTF-8", "<!DOCTYPE html>\n" + text.toUtf8()},
      {"one MIME part",
       "MIME-Version: 1.0\r\nContent-Type: text/html; charset=windows-1251\r\n"
       "Content-Transfer-Encoding: quoted-printable\r\n\r\n" +
           QuotedPrintable(QTextCodec::codecForName("windows-1251")->fromUnicode(text))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TMhtDocument document = ReadMht(c.bytes);
    ASSERT_TRUE(document.has_html);
    // Only the end is compared, because the first two cases have a doctype or head in front of the
    // text.
    EXPECT_TRUE(document.html.endsWith(text)) << document.html.toStdString();
    EXPECT_FALSE(document.cut);
  }
}

TEST(MhtReader, CutFileGivesWhatCouldBeRead) {
  const QByteArray whole = SamplePage();
  const QByteArray outer = "------=_NextPart_000_0000_01D0";
  // The search includes the CRLF before the delimiter, and adding 2 steps over it to the delimiter
  // itself.
  const int first_part = whole.indexOf("\r\n" + outer + "\r\n") + 2;
  // This is the offset just after the closing delimiter; from there on the message is complete,
  // and a missing final CRLF need not count as a cut.
  const int closed = whole.lastIndexOf(outer + "--") + outer.size() + 2;
  // Adding 16 covers "--inner-boundary" without its last two dashes. The delimiter line is
  // recognizable by then, so the HTML before it must be whole.
  const int html_done = whole.indexOf("--inner-boundary--") + 16;
  const int picture_body = whole.indexOf("\r\n\r\n", whole.indexOf("Content-ID:")) + 4;
  // A failed search returns -1, which would make this offset 1; the two checks stop the test
  // before the loop runs with useless ranges.
  ASSERT_GT(first_part, 2);
  ASSERT_GT(picture_body, html_done);
  for (int size = 0; size < whole.size(); ++size) {
    SCOPED_TRACE(size);
    const TMhtDocument document = ReadMht(whole.left(size));
    if (size > first_part && size < closed) {
      EXPECT_TRUE(document.cut);
    }
    if (size >= html_done) {
      ASSERT_TRUE(document.has_html);
      EXPECT_EQ(document.html, kHtml);
    }
    if (size >= picture_body) {
      const QByteArray bytes =
          document.resources.value(QStringLiteral("cid:img1@twinbane.test")).bytes;
      // A picture cut in the middle may give fewer bytes but never wrong ones. An absent resource
      // yields empty bytes, which pass as well.
      EXPECT_TRUE(kPng.startsWith(bytes));
    }
  }
}

TEST(MhtReader, DamageNeverFails) {
  // The check after the loop picks the quoted-printable case by its index 5, so new cases belong
  // at the end of the table.
  const QByteArray cases[] = {
      "",
      "Content-Type: multipart/related\r\n\r\n--x\r\n",  // no boundary
      "Content-Type: multipart/related; boundary=\"\"\r\n\r\n--\r\n--\r\n",
      "Content-Type: multipart/related; boundary=\"unterminated\r\n\r\n--unterminated\r\n",
      "Content-Type: multipart/related; boundary=x\r\n\r\n--x\r\n"
      "Content-Type: text/html\r\nContent-Transfer-Encoding: base64\r\n\r\n!!!=\r\n--x--",
      "Content-Type: multipart/related; boundary=x\r\n\r\n--x\r\n"
      "Content-Type: text/html\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n=\r\n=Z=4",
      "Content-Type: text/html; charset=no-such-charset\r\n\r\n\xFF\xFE\x00",
      QByteArray("\0\0\0\n\n\r\r--", 10),
  };
  for (const QByteArray& bytes : cases) {
    SCOPED_TRACE(bytes.toStdString());
    const TMhtDocument document = ReadMht(bytes);
    EXPECT_LE(document.part_count, kMhtMaxParts);
  }
  // The stray "=" and the bad escapes are kept as they stand.
  const TMhtDocument qp = ReadMht(cases[5]);
  ASSERT_TRUE(qp.has_html);
  // The "=" before the line break is a soft break and vanishes with it; "=Z" and "=4" are not
  // followed by two hex digits and stay.
  EXPECT_EQ(qp.html, QStringLiteral("=Z=4"));
}

TEST(MhtReader, NestingAndPartCountAreBounded) {
  // Multipart inside multipart, far deeper than any saved page: read without running
  // out of stack, the innermost parts left unread.
  QByteArray deep;
  for (int i = 0; i < 2000; ++i) {
    // "x" at the end, so no boundary begins with another (b1 would begin b10).
    const QByteArray boundary = "b" + QByteArray::number(i) + "x";
    // The opening delimiter is followed directly by the headers of the next level, so each message
    // is the first part of the one around it. No level is ever closed.
    deep += "Content-Type: multipart/related; boundary=" + boundary + "\n\n--" + boundary + "\n";
  }
  deep += "Content-Type: text/html\n\n<p>deep</p>\n";
  const TMhtDocument nested = ReadMht(deep);
  // The only HTML sits below all 2000 levels, so finding it would mean that the depth limit did
  // not hold.
  EXPECT_FALSE(nested.has_html);

  QByteArray many = "Content-Type: multipart/related; boundary=p\n\n";
  for (int i = 0; i < kMhtMaxParts + 50; ++i) {
    many += "--p\nContent-Type: text/plain\nContent-ID: <" + QByteArray::number(i) + ">\n\nx\n";
  }
  many += "--p--\n";
  const TMhtDocument document = ReadMht(many);
  // The message itself is complete, so the flag here reports parts dropped at the limit.
  EXPECT_TRUE(document.cut);
  EXPECT_LE(document.part_count, kMhtMaxParts);
  // The lower bound keeps the reader from giving up early, yet leaves a few parts of slack in how
  // the limit is counted.
  EXPECT_GT(document.part_count, kMhtMaxParts - 10);
  EXPECT_TRUE(document.resources.contains(QStringLiteral("cid:0")));
  // Ten past the limit is far enough to be left out however the exact border is counted.
  EXPECT_FALSE(document.resources.contains(QString("cid:%1").arg(kMhtMaxParts + 10)));
}

}  // namespace
}  // namespace twinbane
