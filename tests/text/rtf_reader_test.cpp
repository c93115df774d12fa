/*
 * Feeds short RTF texts to ReadRtf and checks the document it builds: a row of blocks, each a
 * paragraph made of runs or a table made of rows, cells and their paragraphs. Tests of format,
 * alignment and tables look into the blocks; the others compare PlainText, where each paragraph
 * and each table row ends with a line end and cells are parted by tabs. The later tests cover
 * limits, damaged or cut input, text that is not RTF and loading from disk. There the reader is
 * expected to return what it could read.
 */
#include "text/rtf_reader.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace twinbane {
namespace {

// The array made from a char pointer ends at the first zero byte, so a test with a zero inside its
// input has to pass the length itself.
TRtfDocument Read(const char* rtf) { return ReadRtf(QByteArray(rtf)); }

QString Text(const char* rtf) { return Read(rtf).PlainText(); }

QString U(const char16_t* text) { return QString::fromUtf16(text); }

// Both steps throw on a mismatch, at() past the last block and std::get on a table, so a wrong
// structure fails the test instead of reading something else.
const TRtfParagraph& ParagraphAt(const TRtfDocument& document, size_t index) {
  return std::get<TRtfParagraph>(document.blocks.at(index));
}

TEST(RtfReader, FormattingFollowsGroupsAndSwitches) {
  const TRtfDocument document = Read(
      "{\\rtf1\\ansi{\\colortbl;\\red255\\green0\\blue0;\\red0\\green128\\blue255;}"
      "plain {\\b bold {\\i both}} \\ul under\\ulnone  \\fs40 big\\fs24  \\cf1 red\\cf0  "
      "\\par}");
  ASSERT_EQ(document.blocks.size(), 1u);
  const std::vector<TRtfRun>& runs = ParagraphAt(document, 0).runs;
  // The loop below indexes the expected table by the number of runs, so a different count has to
  // stop the test here.
  ASSERT_EQ(runs.size(), 10u);
  struct Expected {
    const char* text;
    bool bold, italic, underline;
    int size;
    std::optional<TRtfColor> color;
  };
  const Expected expected[] = {
      {"plain ", false, false, false, 24, std::nullopt},
      {"bold ", true, false, false, 24, std::nullopt},
      {"both", true, true, false, 24, std::nullopt},
      {" ", false, false, false, 24, std::nullopt},
      {"under", false, false, true, 24, std::nullopt},
      {" ", false, false, false, 24, std::nullopt},
      {"big", false, false, false, 40, std::nullopt},
      {" ", false, false, false, 24, std::nullopt},
      {"red", false, false, false, 24, TRtfColor{255, 0, 0}},
      // "\cf0 " gives the space back the automatic colour.
      {" ", false, false, false, 24, std::nullopt},
  };
  for (size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(runs[i].text, QString::fromUtf8(expected[i].text));
    EXPECT_EQ(runs[i].bold, expected[i].bold);
    EXPECT_EQ(runs[i].italic, expected[i].italic);
    EXPECT_EQ(runs[i].underline, expected[i].underline);
    EXPECT_EQ(runs[i].font_size, expected[i].size);
    EXPECT_EQ(runs[i].color, expected[i].color);
  }
  EXPECT_EQ(ParagraphAt(document, 0).Text(), QStringLiteral("plain bold both under big red "));

  // "\plain" ends all of it.
  const TRtfDocument rest = Read(
      "{\\rtf1{\\colortbl;\\red255\\green0\\blue0;\\red0\\green128\\blue255;}"
      "\\cf2\\b\\i blue\\plain  back\\cf7  none}");
  const std::vector<TRtfRun>& tail = ParagraphAt(rest, 0).runs;
  // The colour table has entries 1 and 2 only, so "\cf7" sets the automatic colour that "\plain"
  // had already set. The format does not change, and " back" and " none" stay in one run.
  ASSERT_EQ(tail.size(), 2u);
  EXPECT_EQ(tail[0].text, QStringLiteral("blue"));
  EXPECT_TRUE(tail[0].bold && tail[0].italic);
  // The parentheses keep the commas in the braces from splitting the macro's argument.
  EXPECT_EQ(tail[0].color, (TRtfColor{0, 128, 255}));
  // A colour the table does not have is the automatic one.
  EXPECT_EQ(tail[1].text, QStringLiteral(" back none"));
  EXPECT_FALSE(tail[1].bold || tail[1].italic || tail[1].color.has_value());
}

TEST(RtfReader, SwitchesWithZeroTurnOff) {
  const TRtfDocument document = Read("{\\rtf1 \\b\\i\\ul on\\b0\\i0\\ul0  off}");
  const std::vector<TRtfRun>& runs = ParagraphAt(document, 0).runs;
  // Three switches in a row with no text between them make no empty runs.
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_TRUE(runs[0].bold && runs[0].italic && runs[0].underline);
  EXPECT_FALSE(runs[1].bold || runs[1].italic || runs[1].underline);
  EXPECT_EQ(runs[1].text, QStringLiteral(" off"));
}

TEST(RtfReader, ControlWordsEndAtTheirDelimiter) {
  struct Case {
    const char* rtf;
    const char16_t* text;
  };
  // A backslash before a line end is a paragraph end, with "\r\n" counted once, while a bare line
  // end is dropped. "\line" stays within the paragraph as U+2028. An unknown word vanishes with
  // its number. A broken hex escape loses only its valid part: "\'4xy" drops "\'4" and keeps "xy",
  // and "\'zz" keeps "zz".
  const Case cases[] = {
      {"{\\rtf1 a\\\\b\\{c\\}d}", u"a\\b{c}d\n"},
      {"{\\rtf1 a\\~b\\-c\\_d}", u"a\u00A0b\u00ADc\u2011d\n"},
      // Only one blank after a word is its delimiter; a "-" without digits is text.
      {"{\\rtf1 \\b  two\\b0-x}", u" two-x\n"},
      {"{\\rtf1 \\fs20x\\fs-5y}", u"xy\n"},
      {"{\\rtf1 a\\par b\\line c\\tab d\\page e\\sect f}", u"a\nb\u2028c\td\ne\nf\n"},
      {"{\\rtf1 a\\\nb\\\r\nc}", u"a\nb\nc\n"},
      {"{\\rtf1 line\r\nbreaks\nignored}", u"linebreaksignored\n"},
      {"{\\rtf1 \\emdash\\endash\\lquote\\rquote\\ldblquote\\rdblquote\\bullet}",
       u"\u2014\u2013\u2018\u2019\u201C\u201D\u2022\n"},
      {"{\\rtf1 unknown \\zzqq42 words\\xyz  go}", u"unknown words go\n"},
      {"{\\rtf1 bad \\'4xy\\'zz}", u"bad xyzz\n"},
  };
  for (const Case& c : cases) {
    // Names the input in the failure message, since all the cases share the same check.
    SCOPED_TRACE(c.rtf);
    EXPECT_EQ(Text(c.rtf), U(c.text));
  }
}

TEST(RtfReader, HexBytesAreReadInTheDocumentCodePage) {
  struct Case {
    const char* rtf;
    const char16_t* text;
  };
  // Bytes that follow each other have to be decoded together, not one by one: in code page 65001,
  // which is UTF-8, "\'d0\'9f" is the single letter "П". The same holds where a raw byte stands
  // next to an escaped one.
  const Case cases[] = {
      {"{\\rtf1\\ansi \\'e9\\'80}", u"\u00E9\u20AC\n"},  // 1252 without \ansicpg
      {"{\\rtf1\\ansi\\ansicpg1252 \\'e9}", u"\u00E9\n"},
      {"{\\rtf1\\ansi\\ansicpg1250 \\'9a\\'e8}", u"\u0161\u010D\n"},
      {"{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2}", u"Привет\n"},
      {"{\\rtf1\\ansi\\ansicpg1253 \\'e1\\'e2}", u"αβ\n"},
      {"{\\rtf1\\ansi\\ansicpg1254 \\'f0\\'fe}", u"ğş\n"},
      {"{\\rtf1\\ansi\\ansicpg1257 \\'e0\\'f0}", u"ąš\n"},
      {"{\\rtf1\\ansi\\ansicpg866 \\'8f\\'e0}", u"Пр\n"},
      {"{\\rtf1\\ansi\\ansicpg65001 \\'d0\\'9f\\'d1\\'80}", u"Пр\n"},
      // Bytes written as they are count the same as escaped ones.
      {"{\\rtf1\\ansi\\ansicpg1251 \xcf\\'f0}", u"Пр\n"},
      // A code page the reader does not know reads as Windows-1252.
      {"{\\rtf1\\ansi\\ansicpg99999 \\'e9}", u"\u00E9\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rtf);
    EXPECT_EQ(Text(c.rtf), U(c.text));
  }
}

TEST(RtfReader, FontCharsetChoosesTheCodePageOfItsRuns) {
  // The document's code page is 1252, but a font's charset overrides it for the text in that font.
  // Byte c0 is "À" in "\f0" and the Cyrillic "А" in "\f1". "\f6" has no charset and falls back to
  // the document's code page.
  const char* rtf =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
      "{\\f1\\froman\\fcharset204 Times New Roman Cyr;}{\\f2\\fcharset238 CE;}"
      "{\\f3\\fcharset161 Greek;}{\\f4\\fcharset162 Tur;}{\\f5\\fcharset186 Baltic;}"
      "{\\f6\\fnil Default;}}"
      "\\f0\\'c0\\f1\\'c0\\f2\\'c8\\f3\\'e1\\f4\\'f0\\f5\\'e0\\f6\\'c0{\\f1\\'e0}\\'e0}";
  // The last two letters come from the same byte e0: Cyrillic inside the group that selects "\f1",
  // then "à" once the group ends and "\f6" is current again.
  EXPECT_EQ(Text(rtf), U(u"ÀАČαğąÀаà\n"));

  // Fonts listed without groups, and \plain going back to the default font.
  EXPECT_EQ(Text("{\\rtf1\\ansi\\deff1{\\fonttbl\\f0\\fcharset0 A;\\f1\\fcharset204 B;}"
                 "\\'c0\\f0\\'c0\\plain\\'c0}"),
            U(u"АÀА\n"));
}

TEST(RtfReader, UnicodeCharactersSkipTheirFallback) {
  struct Case {
    const char* rtf;
    const char16_t* text;
  };
  const Case cases[] = {
      {"{\\rtf1 \\u1055?\\u1088?}", u"Пр\n"},
      {"{\\rtf1 \\uc2\\u1055\\'cf\\'e0x}", u"Пx\n"},
      {"{\\rtf1 \\uc2\\u1055 ab\\u1088 cd}", u"Пр\n"},
      {"{\\rtf1 \\uc0\\u1055 ab}", u"Пab\n"},
      // A control word counts as one fallback character.
      {"{\\rtf1 \\u1055\\emdash x}", u"Пx\n"},
      // The fallback ends with the group.
      {"{\\rtf1 {\\uc3\\u1055 a}bc}", u"Пbc\n"},
      // \uc belongs to the group it is in.
      {"{\\rtf1 {\\uc0 \\u1055}\\u1088 ab}", u"Прb\n"},
      {"{\\rtf1 \\u-3913?}", u"\uF0B7\n"},
      {"{\\rtf1 \\u-10179?\\u-8704?}", u"\U0001F600\n"},
      // A surrogate without its partner is not kept as one.
      {"{\\rtf1 \\u-10179?x}", u"\uFFFDx\n"},
      {"{\\rtf1 \\u-8704?x}", u"\uFFFDx\n"},
      {"{\\rtf1 \\u-10179?\\u-10179?\\u-8704?}", u"\uFFFD\U0001F600\n"},
      {"{\\rtf1 \\u0?x}", u"x\n"},
      // Out of range, however large.
      {"{\\rtf1 \\u99999999999999999999999999?x}", u"\uFFFDx\n"},
      {"{\\rtf1 \\u-99999999999999999999999999?x}", u"\uFFFDx\n"},
      {"{\\rtf1 \\u70000?x}", u"\uFFFDx\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rtf);
    EXPECT_EQ(Text(c.rtf), U(c.text));
  }
}

TEST(RtfReader, ParagraphsTakeTheirAlignment) {
  // "\pard" sets the alignment back to left, so "\qr\pard" ends up left. "\qc" inside the braces
  // ends with its group, and "after" is left again. That last text has no "\par" but still counts
  // as a paragraph.
  const TRtfDocument document = Read(
      "{\\rtf1 \\qc centred\\par \\qr right\\par \\qj justified\\par \\ql left\\par "
      "\\qr\\pard reset\\par {\\qc grouped\\par}after}");
  const TRtfAlignment expected[] = {
      TRtfAlignment::kCenter, TRtfAlignment::kRight,  TRtfAlignment::kJustify, TRtfAlignment::kLeft,
      TRtfAlignment::kLeft,   TRtfAlignment::kCenter, TRtfAlignment::kLeft};
  ASSERT_EQ(document.blocks.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ParagraphAt(document, i).alignment, expected[i]);
  }
}

TEST(RtfReader, EmptyParagraphsStayButNotTheLastOne) {
  // The second "\par" closes a paragraph without text, which is kept. The blank after the last
  // "\par" only ends the word, so nothing is left to open a fourth paragraph.
  const TRtfDocument document = Read("{\\rtf1 a\\par\\par b\\par }");
  EXPECT_EQ(document.PlainText(), QStringLiteral("a\n\nb\n"));
  EXPECT_EQ(document.blocks.size(), 3u);
}

TEST(RtfReader, SkipsWhatIsNotText) {
  struct Case {
    const char* rtf;
    const char* text;
  };
  // A group marked "\*" with an unknown word is skipped with all it contains, and of a field only
  // the result is shown. "\bin" counts raw bytes after its delimiter: "\bin5 " swallows "{}}\b",
  // so the next brace is the one that closes the picture, and "\bin3 " swallows "}{x" and leaves
  // "b".
  const Case cases[] = {
      {"{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\stylesheet{\\s0 Normal;}}{\\info{\\title T}"
       "{\\author A}}a}",
       "a\n"},
      {"{\\rtf1 a{\\*\\generator Gen;}{\\*\\unknown {nested} text}b}", "ab\n"},
      {"{\\rtf1 a{\\pict\\pngblip 89504e47{\\*\\blipuid 00}}b}", "ab\n"},
      {"{\\rtf1 a{\\object{\\objdata 0102}{\\result res}}b}", "ab\n"},
      {"{\\rtf1{\\header head}{\\footer foot}{\\headerl l}{\\footerr r}a}", "a\n"},
      {"{\\rtf1 see {\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt link}} now}",
       "see link now\n"},
      {"{\\rtf1 {\\field{\\fldinst PAGE}{\\fldrslt 3}}}", "3\n"},
      // Binary data may hold anything, braces too.
      {"{\\rtf1 a{\\pict\\bin5 {}}\\b}b}", "ab\n"},
      {"{\\rtf1 a\\bin3 }{xb}", "ab\n"},
      // The Unicode form of a text is taken in place of its form for older readers.
      {"{\\rtf1 {\\upr{old}{\\*\\ud{new}}}}", "new\n"},
      // Nothing after the document's outermost group.
      {"{\\rtf1 in}out", "in\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rtf);
    EXPECT_EQ(Text(c.rtf), QString::fromUtf8(c.text));
  }
}

TEST(RtfReader, TablesAreRowsOfCells) {
  // The first row has a cell with two paragraphs, as "\par" inside a cell ends only the paragraph
  // and not the cell. The second row starts with a centred cell.
  const TRtfDocument document = Read(
      "{\\rtf1 before\\par"
      "\\trowd\\cellx1000\\cellx2000\\pard\\intbl {\\b a1}\\cell\\pard\\intbl b1\\par "
      "second\\cell\\row"
      "\\trowd\\cellx1000\\cellx2000\\pard\\intbl\\qc a2\\cell b2\\cell\\row"
      "\\pard after\\par}");
  // Rows that follow each other directly belong to one table, so two rows and the paragraphs
  // around them make three blocks.
  ASSERT_EQ(document.blocks.size(), 3u);
  EXPECT_EQ(ParagraphAt(document, 0).Text(), QStringLiteral("before"));
  EXPECT_EQ(ParagraphAt(document, 2).Text(), QStringLiteral("after"));
  const TRtfTable& table = std::get<TRtfTable>(document.blocks[1]);
  ASSERT_EQ(table.rows.size(), 2u);
  EXPECT_EQ(table.ColumnCount(), 2);
  const TRtfRow& first = table.rows[0];
  ASSERT_EQ(first.cells.size(), 2u);
  ASSERT_EQ(first.cells[0].paragraphs.size(), 1u);
  ASSERT_EQ(first.cells[0].paragraphs[0].runs.size(), 1u);
  EXPECT_TRUE(first.cells[0].paragraphs[0].runs[0].bold);
  ASSERT_EQ(first.cells[1].paragraphs.size(), 2u);
  EXPECT_EQ(first.cells[1].paragraphs[0].Text(), QStringLiteral("b1"));
  EXPECT_EQ(first.cells[1].paragraphs[1].Text(), QStringLiteral("second"));
  EXPECT_EQ(table.rows[1].cells[0].paragraphs[0].alignment, TRtfAlignment::kCenter);
  // PlainText joins the paragraphs of one cell with a blank, so each table row stays on a single
  // line.
  EXPECT_EQ(document.PlainText(), QStringLiteral("before\na1\tb1 second\na2\tb2\nafter\n"));
}

TEST(RtfReader, TwoTablesApartStayApart) {
  // The paragraph "between" ends the first table; without it the two rows would join into one.
  const TRtfDocument document =
      Read("{\\rtf1\\intbl a\\cell\\row\\pard between\\par\\intbl b\\cell\\row}");
  ASSERT_EQ(document.blocks.size(), 3u);
  EXPECT_TRUE(std::holds_alternative<TRtfTable>(document.blocks[0]));
  EXPECT_TRUE(std::holds_alternative<TRtfTable>(document.blocks[2]));
}

TEST(RtfReader, RowsWithoutEndMarksKeepTheirText) {
  struct Case {
    const char* rtf;
    const char* text;
  };
  // Text after the last "\cell" becomes a cell of its own, whether "\row" or the end of the data
  // follows. "\pard" without "\intbl" leaves the table, which closes a row still open. Marks with
  // no text around them give one empty line.
  const Case cases[] = {
      // Cut before the row mark.
      {"{\\rtf1\\intbl a\\cell b\\cell", "a\tb\n"},
      // Cut inside a cell.
      {"{\\rtf1\\intbl a\\cell b", "a\tb\n"},
      // Text after the last cell mark.
      {"{\\rtf1\\intbl a\\cell b\\row}", "a\tb\n"},
      // The text outside the table goes on without the row mark.
      {"{\\rtf1\\intbl a\\cell\\pard out\\par}", "a\nout\n"},
      {"{\\rtf1 \\row\\cell}", "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rtf);
    EXPECT_EQ(Text(c.rtf), QString::fromUtf8(c.text));
  }
}

TEST(RtfReader, NestedTablesGiveTheirTextToTheOuterCell) {
  // "\nestcell" ends a paragraph of the outer cell instead of starting a new cell. The words in
  // the "\nesttableprops" group must not touch the outer row, and the "\nonesttables" text is
  // meant for readers without nested tables, so it is left out. "\itap1" returns to the outer
  // level, where "end" and "\cell" complete the cell.
  const TRtfDocument document = Read(
      "{\\rtf1\\intbl outer\\par\\itap2 in1\\nestcell in2\\nestcell"
      "{\\*\\nesttableprops\\trowd\\nestrow}{\\nonesttables x}\\itap1 end\\cell\\row}");
  ASSERT_EQ(document.blocks.size(), 1u);
  const TRtfTable& table = std::get<TRtfTable>(document.blocks[0]);
  ASSERT_EQ(table.rows.size(), 1u);
  ASSERT_EQ(table.rows[0].cells.size(), 1u);
  QStringList texts;
  for (const TRtfParagraph& paragraph : table.rows[0].cells[0].paragraphs) {
    texts << paragraph.Text();
  }
  EXPECT_EQ(texts, (QStringList{"outer", "in1", "in2", "end"}));
}

TEST(RtfReader, ARowKeepsAtMostItsCellLimit) {
  QByteArray rtf = "{\\rtf1\\intbl ";
  // Six cells more than a row may hold; each text carries its number so the test can tell where it
  // ended up.
  for (int i = 0; i < kRtfMaxCellsPerRow + 6; ++i) rtf += "c" + QByteArray::number(i) + "\\cell ";
  rtf += "\\row}";
  const TRtfDocument document = ReadRtf(rtf);
  const TRtfTable& table = std::get<TRtfTable>(document.blocks.at(0));
  ASSERT_EQ(table.rows.at(0).cells.size(), static_cast<size_t>(kRtfMaxCellsPerRow));
  const TRtfCell& last = table.rows[0].cells.back();
  // The last cell holds its own text and that of the six cells beyond the limit, each as a
  // paragraph: 1 + 6 = 7. The texts run from number limit - 1 to limit + 5, so none is lost.
  ASSERT_EQ(last.paragraphs.size(), 7u);
  EXPECT_EQ(last.paragraphs.front().Text(), QStringLiteral("c%1").arg(kRtfMaxCellsPerRow - 1));
  EXPECT_EQ(last.paragraphs.back().Text(), QStringLiteral("c%1").arg(kRtfMaxCellsPerRow + 5));
}

TEST(RtfReader, AParagraphKeepsAtMostItsRunLimit) {
  QByteArray rtf = "{\\rtf1 ";
  QString expected;
  for (int i = 0; i < kRtfMaxRunsPerParagraph + 10; ++i) {
    // Even letters are bold and odd ones are not, so the format changes at each letter and each
    // would need a run of its own. The blank after "\b0" is its delimiter and adds no text.
    rtf += i % 2 == 0 ? "\\b a\\b0 " : "b";
    expected += i % 2 == 0 ? QLatin1Char('a') : QLatin1Char('b');
  }
  rtf += "\\par \\b x\\b0 y}";
  const TRtfDocument document = ReadRtf(rtf);
  ASSERT_EQ(document.blocks.size(), 2u);
  const TRtfParagraph& first = ParagraphAt(document, 0);
  EXPECT_EQ(first.runs.size(), static_cast<size_t>(kRtfMaxRunsPerParagraph));
  // The limit costs only format; the text of the paragraph has to be complete.
  EXPECT_EQ(first.Text(), expected);
  // The text beyond the limit goes on in the last run, in its format.
  EXPECT_EQ(first.runs.back().text, expected.mid(kRtfMaxRunsPerParagraph - 1));
  // The last run kept starts with a plain "b", so the bold letters beyond it lose their weight.
  EXPECT_FALSE(first.runs.back().bold);
  // The next paragraph starts afresh.
  EXPECT_EQ(ParagraphAt(document, 1).runs.size(), 2u);
}

TEST(RtfReader, DamagedFilesGiveWhatCouldBeRead) {
  struct Case {
    const char* rtf;
    const char16_t* text;
  };
  const Case cases[] = {
      {"{\\rtf1 {{{open", u"open\n"},
      {"{\\rtf1 a}}}b", u"a\n"},
      {"{\\rtf1 a\\", u"a\n"},
      {"{\\rtf1 a\\'", u"a\n"},
      {"{\\rtf1 a\\'4", u"a\n"},
      {"{\\rtf1 a\\u10?b\\u7?c}", u"abc\n"},
      {"{\\rtf1 a\\u", u"a\n"},
      {"{\\rtf1 a\\u1055", u"aП\n"},
      {"{\\rtf1 a\\bin999999 bcd}", u"a\n"},
      {"{\\rtf1 \\uc999999999\\u1055 abc}d", u"П\n"},
      {"{\\rtf1 a\\b", u"a\n"},
      {"{\\rtf1 \\ansicpg65001 a\\'d0", u"a\uFFFD\n"},
      {"{\\rtf1 \\'00a}", u"a\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rtf);
    EXPECT_EQ(Text(c.rtf), U(c.text));
  }
  // The explicit length carries the array past the zero byte, which the reader drops without
  // ending the text there.
  EXPECT_EQ(ReadRtf(QByteArray("{\\rtf1 a\0b}", 10)).PlainText(), QStringLiteral("ab\n"));
  // Sizes beyond every font are held to the largest.
  const TRtfDocument huge = Read("{\\rtf1 \\fs99999999999999 a\\fs1 b\\fs0 c}");
  const std::vector<TRtfRun>& runs = ParagraphAt(huge, 0).runs;
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].font_size, kRtfMaxFontSize);
  EXPECT_EQ(runs[1].font_size, kRtfMinFontSize);
  // Size 0 gives the default size, not the smallest one as "\fs1" does.
  EXPECT_EQ(runs[2].font_size, kRtfDefaultFontSize);
}

TEST(RtfReader, EveryCutOfADocumentReadsItsBeginning) {
  // Covers in one text a font table, a colour table, hex and Unicode letters, a table row and a
  // skipped group, so the cuts fall inside all of these.
  const QByteArray full =
      "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset204 Arial;}}"
      "{\\colortbl;\\red200\\green0\\blue0;}\\f0 first {\\b\\cf1 \\'cf\\'f0\\u1080?}\\par "
      "\\trowd\\cellx100\\intbl cell\\cell\\row\\pard{\\*\\x {y}}last\\par}";
  const QString whole = ReadRtf(full).PlainText();
  EXPECT_EQ(whole, QStringLiteral("first При\ncell\nlast\n"));
  // Fewer bytes than "{\rtf" are not known to be rich text and show as they are.
  for (int cut = 5; cut <= full.size(); ++cut) {
    SCOPED_TRACE(cut);
    // Reading comes before the check on where the cut falls, so each cut is at least read to its
    // end, even if its text is not compared.
    const QString text = ReadRtf(full.left(cut)).PlainText();
    // Cut in front of a control word, group or symbol, a file shows a beginning of the
    // whole, apart from the ends of paragraphs and rows that the cut closes early. (A
    // word cut in its middle is another word, or a smaller number.)
    if (cut < full.size() && !QByteArray("\\{}").contains(full[cut])) continue;
    // The line ends are taken out of both texts, because a cut may close a paragraph or a row
    // earlier than the whole document does.
    QString flat = text;
    flat.remove(QLatin1Char('\n'));
    QString whole_flat = whole;
    whole_flat.remove(QLatin1Char('\n'));
    EXPECT_TRUE(whole_flat.startsWith(flat)) << qPrintable(text);
    // Past this point the first paragraph is complete, so no later cut may change it.
    if (cut > full.indexOf("\\par ")) {
      EXPECT_TRUE(text.startsWith(QStringLiteral("first При")));
    }
  }
}

TEST(RtfReader, GroupsTooDeepAreSkippedWhole) {
  // Puts the inner text inside the given number of groups, with "A" before them and "C" after. As
  // the document's own group is level one, depth N puts the inner text on level N + 1.
  auto nested = [](int depth, const char* inner) {
    return "{\\rtf1 A" + QByteArray(depth, '{') + inner + QByteArray(depth, '}') + "C}";
  };
  // The document's own group counts as the first level.
  EXPECT_EQ(ReadRtf(nested(kRtfMaxDepth - 1, "B")).PlainText(), QStringLiteral("ABC\n"));
  // One level more than allowed: "B" is dropped, but "C" still appears, so the skipping has to end
  // at the matching brace.
  EXPECT_EQ(ReadRtf(nested(kRtfMaxDepth, "B")).PlainText(), QStringLiteral("AC\n"));
  // A depth this large must not cost a nested call for each level, which could exhaust the stack.
  EXPECT_EQ(ReadRtf(nested(200000, "B\\b")).PlainText(), QStringLiteral("AC\n"));
  // Braces inside the skipped group's binary data do not end it.
  EXPECT_EQ(ReadRtf(nested(kRtfMaxDepth, "\\bin1}")).PlainText(), QStringLiteral("AC\n"));
}

TEST(RtfReader, TextThatIsNotRtfShowsAsLines) {
  EXPECT_EQ(ReadRtf("first line\r\nsecond \xc3\xa9\n\nlast").PlainText(),
            QStringLiteral("first line\nsecond \u00e9\n\nlast\n"));
  // A lone e9 byte is not valid UTF-8, so this text is read in a single-byte code page, while the
  // c3 a9 above is read as UTF-8.
  EXPECT_EQ(ReadRtf("caf\xe9").PlainText(), QStringLiteral("caf\u00e9\n"));
  // Empty input gives no block at all, not one empty paragraph.
  EXPECT_TRUE(ReadRtf("").blocks.empty());
  // Blanks and line ends before the first brace do not turn an RTF text into plain lines.
  EXPECT_EQ(ReadRtf(" \r\n{\\rtf1 x\\par}").PlainText(), QStringLiteral("x\n"));
}

TEST(RtfReader, LoadsAtMostTheViewersShareOfAFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  EXPECT_FALSE(LoadRtfFile(dir.filePath(QStringLiteral("missing.rtf"))).has_value());
  // A folder cannot be read as a file and gives no document, just like a missing path.
  EXPECT_FALSE(LoadRtfFile(dir.path()).has_value());

  const QString path = dir.filePath(QStringLiteral("long.rtf"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  const QByteArray head = "{\\rtf1 ";
  file.write(head);
  // Fills the file up to exactly the limit, header included, so that "TAIL}" begins at the first
  // byte beyond it.
  file.write(QByteArray(static_cast<int>(kRtfMaxInputBytes) - head.size(), 'a'));
  file.write("TAIL}");
  // Closing writes out what is still buffered, so the load below sees the whole file.
  file.close();
  const std::optional<TRtfDocument> document = LoadRtfFile(path);
  ASSERT_TRUE(document.has_value());
  const QString text = document->PlainText();
  // What remains is the limit less the header, which gives no text, plus one line end. The group's
  // closing brace lies beyond the limit, so the text is also read from an open group.
  EXPECT_EQ(text.size(), kRtfMaxInputBytes - head.size() + 1);
  EXPECT_FALSE(text.contains(QStringLiteral("TAIL")));
}

}  // namespace
}  // namespace twinbane
