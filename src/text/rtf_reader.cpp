/*
 * Parses RTF in one forward pass, with a tokenizer, a stack of group states and a document that is
 * built along the way. NextToken hands a token to a handler, which changes the state on top of the
 * stack, adds text, or closes a paragraph, cell or row. Text bytes wait in a buffer until their
 * code page, format or group may change, then are decoded into runs of the current paragraph. A
 * run copies the state at the moment of flushing, so a handler has to flush before it changes the
 * state. Input without the RTF signature takes a separate path through ReadPlainText.
 */
#include "text/rtf_reader.h"

#include <QHash>
#include <QStringList>
#include <QTextCodec>
#include <algorithm>
#include <climits>
#include <iterator>
#include <string_view>
#include <unordered_map>

#include "platform/file_ops.h"
#include "platform/text_decoding.h"

namespace twinbane {

namespace {

// Used until the document names a code page, and again when Qt has no codec for the one it names.
constexpr int kDefaultCodePage = 1252;
constexpr int kMaxUnicodeSkip = 255;
constexpr char16_t kReplacement = 0xFFFD;
constexpr char16_t kLineSeparator = 0x2028;

// Where the text of a group goes.
enum class TDestination { kBody, kSkip, kFontTable, kColorTable };

// The state a group inherits from the group around it and loses at its end.
struct TGroupState {
  TDestination destination = TDestination::kBody;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  int font_size = kRtfDefaultFontSize;
  // Index into the colour table. It is resolved when text is appended, and an index past the
  // table's end gives the automatic colour.
  int color = 0;
  // Key into the font code pages; -1 until \f or \deff gives a number.
  int font = -1;
  int unicode_skip = 1;
  TRtfAlignment alignment = TRtfAlignment::kLeft;
  bool in_table = false;
  bool in_unicode_group = false;  // inside "\upr", whose "\ud" group is shown
};

// Names what a control word does, not which word it is: words with the same effect share a value,
// so \sect and \page end a paragraph just as \par does.
enum class TWord {
  kAnsi,
  kAnsiCodePage,
  kMac,
  kPc,
  kPca,
  kDefaultFont,
  kFontTable,
  kColorTable,
  kSkipDestination,
  kUnicodeGroup,
  kUnicodeDestination,
  kFont,
  kFontCharset,
  kFontCodePage,
  kRed,
  kGreen,
  kBlue,
  kParagraph,
  kLine,
  kTab,
  kCell,
  kRow,
  kNestedCellOrRow,
  kInTable,
  kParagraphDefaults,
  kLeft,
  kCenter,
  kRight,
  kJustify,
  kPlain,
  kBold,
  kItalic,
  kUnderline,
  kUnderlineNone,
  kFontSize,
  kForeground,
  kUnicode,
  kUnicodeSkip,
  kCharacter,  // a named character: dashes, quotes, spaces, bullet
};

// The character is read only for kCharacter and stays 0 for the other words.
struct TWordInfo {
  TWord word;
  char16_t character = 0;
};

// Built once, at the first call. The keys are views and own no text, so a name added here has to
// be a string literal or something else that lives as long as the program. Lookup is
// case-sensitive.
const std::unordered_map<std::string_view, TWordInfo>& Words() {
  static const std::unordered_map<std::string_view, TWordInfo> words = [] {
    std::unordered_map<std::string_view, TWordInfo> map = {
        {"ansi", {TWord::kAnsi}},
        {"ansicpg", {TWord::kAnsiCodePage}},
        {"mac", {TWord::kMac}},
        {"pc", {TWord::kPc}},
        {"pca", {TWord::kPca}},
        {"deff", {TWord::kDefaultFont}},
        {"fonttbl", {TWord::kFontTable}},
        {"colortbl", {TWord::kColorTable}},
        {"upr", {TWord::kUnicodeGroup}},
        {"ud", {TWord::kUnicodeDestination}},
        {"f", {TWord::kFont}},
        {"fcharset", {TWord::kFontCharset}},
        {"cpg", {TWord::kFontCodePage}},
        {"red", {TWord::kRed}},
        {"green", {TWord::kGreen}},
        {"blue", {TWord::kBlue}},
        {"par", {TWord::kParagraph}},
        {"sect", {TWord::kParagraph}},
        {"page", {TWord::kParagraph}},
        {"line", {TWord::kLine}},
        {"tab", {TWord::kTab}},
        {"cell", {TWord::kCell}},
        {"row", {TWord::kRow}},
        {"nestcell", {TWord::kNestedCellOrRow}},
        {"nestrow", {TWord::kNestedCellOrRow}},
        {"intbl", {TWord::kInTable}},
        {"pard", {TWord::kParagraphDefaults}},
        {"ql", {TWord::kLeft}},
        {"qc", {TWord::kCenter}},
        {"qr", {TWord::kRight}},
        {"qj", {TWord::kJustify}},
        {"qd", {TWord::kJustify}},
        {"plain", {TWord::kPlain}},
        {"b", {TWord::kBold}},
        {"i", {TWord::kItalic}},
        {"ul", {TWord::kUnderline}},
        {"uld", {TWord::kUnderline}},
        {"uldash", {TWord::kUnderline}},
        {"uldashd", {TWord::kUnderline}},
        {"uldashdd", {TWord::kUnderline}},
        {"uldb", {TWord::kUnderline}},
        {"ulth", {TWord::kUnderline}},
        {"ulw", {TWord::kUnderline}},
        {"ulwave", {TWord::kUnderline}},
        {"ulnone", {TWord::kUnderlineNone}},
        {"fs", {TWord::kFontSize}},
        {"cf", {TWord::kForeground}},
        {"u", {TWord::kUnicode}},
        {"uc", {TWord::kUnicodeSkip}},
        {"emdash", {TWord::kCharacter, 0x2014}},
        {"endash", {TWord::kCharacter, 0x2013}},
        {"emspace", {TWord::kCharacter, 0x2003}},
        {"enspace", {TWord::kCharacter, 0x2002}},
        {"qmspace", {TWord::kCharacter, 0x2005}},
        {"bullet", {TWord::kCharacter, 0x2022}},
        {"lquote", {TWord::kCharacter, 0x2018}},
        {"rquote", {TWord::kCharacter, 0x2019}},
        {"ldblquote", {TWord::kCharacter, 0x201C}},
        {"rdblquote", {TWord::kCharacter, 0x201D}},
    };
    // Destinations whose content is not part of the text shown.
    for (std::string_view name : {"stylesheet",
                                  "info",
                                  "pict",
                                  "object",
                                  "header",
                                  "headerl",
                                  "headerr",
                                  "headerf",
                                  "footer",
                                  "footerl",
                                  "footerr",
                                  "footerf",
                                  "fldinst",
                                  "footnote",
                                  "annotation",
                                  "listtable",
                                  "listoverridetable",
                                  "revtbl",
                                  "rsidtbl",
                                  "xmlnstbl",
                                  "themedata",
                                  "colorschememapping",
                                  "datastore",
                                  "latentstyles",
                                  "generator",
                                  "filetbl",
                                  "bkmkstart",
                                  "bkmkend",
                                  "nonshppict",
                                  "shppict",
                                  "shpinst",
                                  "private",
                                  "userprops",
                                  "pn",
                                  "pgdsctbl",
                                  "tc",
                                  "xe",
                                  "txe",
                                  "template",
                                  "docvar",
                                  "ftnsep",
                                  "ftnsepc",
                                  "ftncn",
                                  "aftnsep",
                                  "aftnsepc",
                                  "aftncn",
                                  "comment",
                                  "fchars",
                                  "lchars",
                                  "mmathPr",
                                  "blipuid",
                                  "nonesttables"}) {
      // emplace leaves an existing entry alone, so a name listed in both places would keep its
      // meaning from the table above.
      map.emplace(name, TWordInfo{TWord::kSkipDestination});
    }
    return map;
  }();
  return words;
}

// The code page a font's character set stands for; 0 when the font takes the
// document's own code page.
int CharsetCodePage(int charset) {
  // Charset 204 gives 1251, so a font defined with \fcharset204 turns \'cf into U+041F. For a
  // number not listed, the caller stores nothing and the font falls back to code_page_.
  switch (charset) {
    case 0:
      return 1252;
    case 2:
      return 1252;
    case 77:
      return 10000;
    case 128:
      return 932;
    case 129:
      return 949;
    case 134:
      return 936;
    case 136:
      return 950;
    case 161:
      return 1253;
    case 162:
      return 1254;
    case 163:
      return 1258;
    case 177:
      return 1255;
    case 178:
      return 1256;
    case 186:
      return 1257;
    case 204:
      return 1251;
    case 222:
      return 874;
    case 238:
      return 1250;
    case 254:
      return 437;
    case 255:
      return 850;
    default:
      return 0;
  }
}

// Tries the names Qt may know a code page by, one after the other: for 850 that is "windows-850",
// "CP850", then "IBM850". Null means that none matched; Codec() then picks the default. Qt owns
// the codecs, so they must not be deleted here.
QTextCodec* CodecForCodePage(int code_page) {
  if (code_page == 65001) return QTextCodec::codecForName("UTF-8");
  if (code_page == 10000) return QTextCodec::codecForName("macintosh");
  // \ansicpg passes its parameter on unchecked, so zero, negative and huge numbers do arrive here.
  if (code_page <= 0 || code_page > 99999) return nullptr;
  const QByteArray number = QByteArray::number(code_page);
  if (QTextCodec* codec = QTextCodec::codecForName("windows-" + number)) return codec;
  if (QTextCodec* codec = QTextCodec::codecForName("CP" + number)) return codec;
  return QTextCodec::codecForName("IBM" + number);
}

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Needs a character that IsHexDigit accepts; others give a meaningless number.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// One token object is reused for the whole parse, so a field holds a current value only for the
// kinds named beside it.
struct TToken {
  enum TKind { kOpen, kClose, kWord, kSymbol, kHex, kText } kind = kText;
  // Points into the input buffer, not a copy, so it is valid only as long as that buffer.
  std::string_view name;  // kWord
  bool has_parameter = false;
  int parameter = 0;       // kWord, clamped to the range of int
  unsigned char byte = 0;  // kSymbol, kHex, kText
};

class TRtfParser {
 public:
  // Keeps a pointer to the bytes without copying them, so the array must outlive the parser. The
  // bottom state stands for the space outside the document's group: it skips text and is not
  // popped, which keeps State() valid throughout.
  explicit TRtfParser(const QByteArray& bytes) : data_(bytes.constData()), size_(bytes.size()) {
    stack_.emplace_back().destination = TDestination::kSkip;
  }

  TRtfDocument Parse() {
    TToken token;
    while (!done_ && NextToken(token)) {
      // Inside a group that is too deep, only braces matter: they are counted until the brace that
      // closes that group brings the count back to 0. Tokens still come from NextToken, so escaped
      // braces and \bin data do not upset the count.
      if (overflow_ > 0) {
        if (token.kind == TToken::kOpen) ++overflow_;
        if (token.kind == TToken::kClose) --overflow_;
        continue;
      }
      switch (token.kind) {
        case TToken::kOpen:
          OpenGroup();
          break;
        case TToken::kClose:
          CloseGroup();
          break;
        case TToken::kWord:
          HandleWord(token);
          break;
        case TToken::kSymbol:
          HandleSymbol(token.byte);
          break;
        case TToken::kHex:
          HandleByte(token.byte);
          break;
        case TToken::kText:
          HandleText(token.byte);
          break;
      }
    }
    Finish();
    // The result is moved out, so a parser serves for one Parse call.
    return std::move(document_);
  }

 private:
  // Reads the next token; false at the end of the input.
  bool NextToken(TToken& token) {
    while (pos_ < size_) {
      const char c = data_[pos_++];
      if (c == '{' || c == '}') {
        token.kind = c == '{' ? TToken::kOpen : TToken::kClose;
        return true;
      }
      if (c != '\\') {
        token.kind = TToken::kText;
        token.byte = static_cast<unsigned char>(c);
        return true;
      }
      // A lone backslash at the very end has nothing to escape and ends the input.
      if (pos_ >= size_) return false;
      const char next = data_[pos_];
      if (IsLetter(next)) {
        const int start = pos_;
        while (pos_ < size_ && IsLetter(data_[pos_])) ++pos_;
        token.kind = TToken::kWord;
        token.name = std::string_view(data_ + start, static_cast<size_t>(pos_ - start));
        ReadParameter(token);
        // A single space after a control word is its delimiter, not text; a second one would be
        // shown.
        if (pos_ < size_ && data_[pos_] == ' ') ++pos_;
        // The check for a positive count keeps a negative one from moving the position backwards,
        // and the minimum below stops a count larger than the rest of the input at its end.
        if (token.name == "bin" && token.parameter > 0) {
          // Raw bytes follow; they may hold anything, braces too.
          pos_ += std::min(token.parameter, size_ - pos_);
        }
        return true;
      }
      ++pos_;
      if (next == '\'') {
        // Both digits have to be present: \'e9 gives 14 * 16 + 9 = 233.
        if (pos_ + 1 < size_ && IsHexDigit(data_[pos_]) && IsHexDigit(data_[pos_ + 1])) {
          token.kind = TToken::kHex;
          token.byte =
              static_cast<unsigned char>(HexValue(data_[pos_]) * 16 + HexValue(data_[pos_ + 1]));
          pos_ += 2;
          return true;
        }
        // A damaged escape gives nothing, not even the one digit it may have.
        if (pos_ < size_ && IsHexDigit(data_[pos_])) ++pos_;
        continue;
      }
      // A backslash before a line end acts as \par. With "\r\n" the "\n" is left over, comes back
      // as a text byte and is dropped by HandleText.
      if (next == '\r' || next == '\n') {
        token.kind = TToken::kWord;
        token.name = "par";
        token.has_parameter = false;
        token.parameter = 0;
        return true;
      }
      token.kind = TToken::kSymbol;
      token.byte = static_cast<unsigned char>(next);
      return true;
    }
    return false;
  }

  // Reads an optional minus sign and digits. The position moves only once a digit is found, so in
  // "\b-x" the minus sign stays in the input as text.
  void ReadParameter(TToken& token) {
    token.has_parameter = false;
    token.parameter = 0;
    bool negative = false;
    int at = pos_;
    if (at < size_ && data_[at] == '-') {
      negative = true;
      ++at;
    }
    if (at >= size_ || !IsDigit(data_[at])) return;
    qint64 value = 0;
    // Holding the value at 2^31 at each digit keeps the multiplication within 64 bits however long
    // the number is. That limit is also exactly what a negative number needs to reach INT_MIN; a
    // positive one is clamped to INT_MAX below.
    constexpr qint64 kLimit = qint64{1} << 31;
    while (at < size_ && IsDigit(data_[at])) {
      value = std::min(kLimit, value * 10 + (data_[at] - '0'));
      ++at;
    }
    pos_ = at;
    token.has_parameter = true;
    value = negative ? -value : value;
    token.parameter = static_cast<int>(std::clamp<qint64>(value, INT_MIN, INT_MAX));
  }

  TGroupState& State() { return stack_.back(); }

  // The text so far is flushed while its own group is still on top, and a brace ends any fallback
  // still being skipped.
  void OpenGroup() {
    FlushText();
    unicode_skip_left_ = 0;
    // The stack also holds the bottom state, so its size passes the limit once kRtfMaxDepth groups
    // are open. The group beyond them is counted, not pushed, and CloseGroup must not see its
    // closing brace.
    if (static_cast<int>(stack_.size()) > kRtfMaxDepth) {
      overflow_ = 1;
      return;
    }
    // Text outside the document's outermost group is not shown; the group itself starts
    // from the defaults.
    if (stack_.size() == 1) {
      stack_.emplace_back();
      return;
    }
    // Copying the whole state is what makes inheritance work: changes go to the copy and vanish
    // when CloseGroup pops it.
    stack_.push_back(stack_.back());
  }

  // Flushes before popping, since the pending text must take the format of the group that ends
  // here.
  void CloseGroup() {
    FlushText();
    unicode_skip_left_ = 0;
    // The outermost state stays on the stack because Finish still reads its alignment and table
    // flag.
    if (stack_.size() <= 2) {
      // The end of the document's outermost group: whatever follows is not part of it.
      done_ = true;
      return;
    }
    stack_.pop_back();
  }

  // A character of the fallback text after \uN, which stands for the same character.
  bool SkipsFallback() {
    if (unicode_skip_left_ <= 0) return false;
    --unicode_skip_left_;
    return true;
  }

  void HandleWord(const TToken& token) {
    if (SkipsFallback()) return;
    const auto found = Words().find(token.name);
    if (found == Words().end()) return;
    const TWord word = found->second.word;
    const int parameter = token.parameter;
    // A switch such as \b is on when bare or with a nonzero number, and off as \b0.
    const bool on = !token.has_parameter || parameter != 0;
    TGroupState& state = State();

    if (word == TWord::kUnicode) {
      FlushBytes();
      if (state.destination == TDestination::kBody) AddUnicode(parameter);
      // Set in skipped groups as well, so that the fallback items are used up in the same way
      // there.
      unicode_skip_left_ = state.unicode_skip;
      return;
    }
    FlushText();
    switch (word) {
      case TWord::kSkipDestination:
        state.destination = TDestination::kSkip;
        return;
      case TWord::kUnicodeGroup:
        // Its first group holds the text for readers without Unicode, its "\*\ud" group
        // the same text in Unicode.
        state.destination = TDestination::kSkip;
        state.in_unicode_group = true;
        return;
      case TWord::kUnicodeDestination:
        if (state.in_unicode_group) state.destination = TDestination::kBody;
        return;
      case TWord::kUnicodeSkip:
        state.unicode_skip = std::clamp(parameter, 0, kMaxUnicodeSkip);
        return;
      default:
        break;
    }
    switch (state.destination) {
      case TDestination::kSkip:
        return;
      case TDestination::kFontTable:
        HandleFontTableWord(word, parameter);
        return;
      case TDestination::kColorTable:
        HandleColorTableWord(word, parameter);
        return;
      case TDestination::kBody:
        break;
    }
    switch (word) {
      case TWord::kAnsi:
        code_page_ = kDefaultCodePage;
        break;
      case TWord::kAnsiCodePage:
        code_page_ = parameter;
        break;
      case TWord::kMac:
        code_page_ = 10000;
        break;
      case TWord::kPc:
        code_page_ = 437;
        break;
      case TWord::kPca:
        code_page_ = 850;
        break;
      case TWord::kDefaultFont:
        default_font_ = parameter;
        // \deff fills in the font only where none is chosen yet; \plain comes back to it later.
        if (state.font < 0) state.font = parameter;
        break;
      case TWord::kFontTable:
        state.destination = TDestination::kFontTable;
        break;
      case TWord::kColorTable:
        state.destination = TDestination::kColorTable;
        // A further colour table replaces the earlier one. Runs already made keep their colours,
        // since they hold copies and not indexes.
        colors_.clear();
        color_ = {};
        color_given_ = false;
        break;
      case TWord::kFont:
        state.font = parameter;
        break;
      case TWord::kParagraph:
        EndParagraph(false);
        break;
      case TWord::kLine:
        AddCharacter(kLineSeparator);
        break;
      case TWord::kTab:
        AddCharacter(u'\t');
        break;
      case TWord::kCharacter:
        AddCharacter(found->second.character);
        break;
      case TWord::kCell:
        EndCell();
        break;
      case TWord::kRow:
        EndRow();
        break;
      case TWord::kNestedCellOrRow:
        // Nested tables are flattened: the end of a nested cell or row just ends a paragraph
        // inside the outer cell.
        EndParagraph(true);
        break;
      case TWord::kInTable:
        state.in_table = on;
        break;
      case TWord::kParagraphDefaults:
        // Resets paragraph properties only, just as \plain below resets character format only.
        // Clearing the table flag is what lets the next \par close a pending row.
        state.alignment = TRtfAlignment::kLeft;
        state.in_table = false;
        break;
      case TWord::kLeft:
        state.alignment = TRtfAlignment::kLeft;
        break;
      case TWord::kCenter:
        state.alignment = TRtfAlignment::kCenter;
        break;
      case TWord::kRight:
        state.alignment = TRtfAlignment::kRight;
        break;
      case TWord::kJustify:
        state.alignment = TRtfAlignment::kJustify;
        break;
      case TWord::kPlain:
        state.bold = false;
        state.italic = false;
        state.underline = false;
        state.font_size = kRtfDefaultFontSize;
        state.color = 0;
        state.font = default_font_;
        break;
      case TWord::kBold:
        state.bold = on;
        break;
      case TWord::kItalic:
        state.italic = on;
        break;
      case TWord::kUnderline:
        state.underline = on;
        break;
      case TWord::kUnderlineNone:
        state.underline = false;
        break;
      case TWord::kFontSize:
        // In half-points, so \fs28 is 14 pt. A missing, zero or negative size means the default,
        // not the minimum.
        state.font_size = parameter <= 0 ? kRtfDefaultFontSize
                                         : std::clamp(parameter, kRtfMinFontSize, kRtfMaxFontSize);
        break;
      case TWord::kForeground:
        state.color = std::max(0, parameter);
        break;
      default:
        break;
    }
  }

  // \f names the font that the words after it describe. If both \fcharset and \cpg give a code
  // page, the later one wins. Font names reach HandleLiteral as text and are dropped there.
  void HandleFontTableWord(TWord word, int parameter) {
    switch (word) {
      case TWord::kFont:
        font_being_defined_ = parameter;
        break;
      case TWord::kFontCharset:
        if (const int code_page = CharsetCodePage(parameter); code_page != 0) {
          font_code_pages_.insert(font_being_defined_, code_page);
        }
        break;
      case TWord::kFontCodePage:
        if (parameter > 0) font_code_pages_.insert(font_being_defined_, parameter);
        break;
      default:
        break;
    }
  }

  void HandleColorTableWord(TWord word, int parameter) {
    const int value = std::clamp(parameter, 0, 255);
    switch (word) {
      case TWord::kRed:
        color_.red = value;
        break;
      case TWord::kGreen:
        color_.green = value;
        break;
      case TWord::kBlue:
        color_.blue = value;
        break;
      default:
        return;
    }
    // Marks the entry as a real colour even when the value is 0, so that \red0\green0\blue0 is
    // black and not the automatic colour.
    color_given_ = true;
  }

  void HandleSymbol(unsigned char symbol) {
    if (SkipsFallback()) return;
    switch (symbol) {
      case '*':
        FlushText();
        State().destination = TDestination::kSkip;
        return;
      case '\\':
      case '{':
      case '}':
        // Goes through the byte buffer because an escaped character may be the second half of a
        // double-byte one: in code page 932, "\'83\\" is the bytes 83 5C, a single character.
        HandleLiteral(symbol);
        return;
      case '~':
        AddBodyCharacter(0x00A0);
        return;  // no-break space
      case '-':
        AddBodyCharacter(0x00AD);
        return;  // soft hyphen
      case '_':
        AddBodyCharacter(0x2011);
        return;  // no-break hyphen
      default:
        return;
    }
  }

  void HandleByte(unsigned char byte) {
    if (SkipsFallback()) return;
    HandleLiteral(byte);
  }

  void HandleText(unsigned char byte) {
    // Comes before the fallback check, so line breaks in the file's source do not use up fallback
    // items.
    if (byte == '\r' || byte == '\n') return;
    if (SkipsFallback()) return;
    if (byte == '\t') {
      AddBodyCharacter(u'\t');
      return;
    }
    if (byte < 0x20) return;
    HandleLiteral(byte);
  }

  // A byte of text, in the code page of its font.
  void HandleLiteral(unsigned char byte) {
    switch (State().destination) {
      case TDestination::kBody:
        break;
      case TDestination::kColorTable:
        // A semicolon ends a colour entry. In "{\colortbl;\red255;}" the first one closes an entry
        // without components, so index 0 is the automatic colour and \cf1 is red.
        if (byte == ';') {
          colors_.push_back(color_given_ ? std::optional<TRtfColor>(color_) : std::nullopt);
          color_ = {};
          color_given_ = false;
        }
        return;
      default:
        return;
    }
    const int code_page = CurrentCodePage();
    // Bytes wait so that a multi-byte character is decoded whole: in code page 932, \'82\'a0 has
    // to reach the codec together to give U+3042. Bytes of different code pages must not share one
    // buffer.
    if (!pending_bytes_.isEmpty() && code_page != pending_code_page_) FlushBytes();
    pending_code_page_ = code_page;
    pending_bytes_.append(static_cast<char>(byte));
  }

  int CurrentCodePage() const {
    const auto found = font_code_pages_.constFind(stack_.back().font);
    return found != font_code_pages_.constEnd() ? found.value() : code_page_;
  }

  // Caches the codec by number, the default one for unknown numbers included, so that the lookup
  // by name is not repeated at each flush.
  QTextCodec* Codec(int code_page) {
    const auto found = codecs_.constFind(code_page);
    if (found != codecs_.constEnd()) return found.value();
    QTextCodec* codec = CodecForCodePage(code_page);
    if (codec == nullptr) codec = CodecForCodePage(kDefaultCodePage);
    codecs_.insert(code_page, codec);
    return codec;
  }

  // For callers that have not checked the destination; HandleWord has done so by the time it calls
  // AddCharacter.
  void AddBodyCharacter(char16_t character) {
    if (State().destination == TDestination::kBody) AddCharacter(character);
  }

  // Flushes first, so that earlier bytes come before this character in the text.
  void AddCharacter(char16_t character) {
    FlushText();
    AppendText(QString(QChar(character)));
  }

  // Takes one UTF-16 unit. A negative parameter is that unit read as a signed 16-bit number:
  // -10179 becomes 55357, or 0xD83D, a high surrogate that is held back. -8704 then becomes
  // 0xDE00, and the two are appended together as U+1F600. A half without its partner becomes
  // U+FFFD.
  void AddUnicode(int value) {
    if (value < 0) value += 65536;
    if (value < 0 || value > 0xFFFF) {
      AddCharacter(kReplacement);
      return;
    }
    // Control characters would break lines and paragraphs behind the reader's back.
    if (value < 0x20 && value != '\t') return;
    const auto unit = static_cast<char16_t>(value);
    if (QChar::isHighSurrogate(unit)) {
      // A second high surrogate in a row: the first gets no partner and is replaced, and the new
      // one waits instead.
      if (high_surrogate_ != 0) AppendText(QString(QChar(kReplacement)));
      high_surrogate_ = unit;
      return;
    }
    if (QChar::isLowSurrogate(unit)) {
      if (high_surrogate_ == 0) {
        AppendText(QString(QChar(kReplacement)));
        return;
      }
      const QChar pair[2] = {QChar(high_surrogate_), QChar(unit)};
      high_surrogate_ = 0;
      AppendText(QString(pair, 2));
      return;
    }
    FlushHighSurrogate();
    AppendText(QString(QChar(unit)));
  }

  // Decodes the waiting bytes as one piece and appends them in the current format. Nothing is
  // carried over to the next flush.
  void FlushBytes() {
    if (pending_bytes_.isEmpty()) return;
    FlushHighSurrogate();
    QString text = Codec(pending_code_page_)->toUnicode(pending_bytes_);
    pending_bytes_.clear();
    text.remove(QChar(0));
    AppendText(text);
  }

  void FlushHighSurrogate() {
    if (high_surrogate_ == 0) return;
    high_surrogate_ = 0;
    AppendText(QString(QChar(kReplacement)));
  }

  void FlushText() {
    FlushBytes();
    FlushHighSurrogate();
  }

  // Adds text to the current paragraph without looking at the destination, which callers must have
  // checked. Returning on empty text keeps empty runs out of the document.
  void AppendText(const QString& text) {
    if (text.isEmpty()) return;
    const TGroupState& state = State();
    TRtfRun format;
    format.bold = state.bold;
    format.italic = state.italic;
    format.underline = state.underline;
    format.font_size = state.font_size;
    if (state.color >= 0 && state.color < static_cast<int>(colors_.size())) {
      format.color = colors_[static_cast<size_t>(state.color)];
    }
    std::vector<TRtfRun>& runs = paragraph_.runs;
    // Starts a run when there is none, or when the format differs and there is still room. At the
    // limit, text joins the last run whatever its format.
    if (runs.empty() || (!runs.back().SameFormat(format) &&
                         runs.size() < static_cast<size_t>(kRtfMaxRunsPerParagraph))) {
      runs.push_back(std::move(format));
    }
    runs.back().text += text;
  }

  // In a table, the paragraph is kept for the cell being read; elsewhere it becomes a block of its
  // own.
  void EndParagraph(bool in_cell) {
    FlushText();
    paragraph_.alignment = State().alignment;
    if (in_cell || State().in_table) {
      cell_paragraphs_.push_back(std::move(paragraph_));
    } else {
      // The pending row has to go in before this paragraph to keep the document's order. Closing
      // the table afterwards makes a later row start a new one.
      FinishPendingRow();
      document_.blocks.emplace_back(std::move(paragraph_));
      table_open_ = false;
    }
    paragraph_ = {};
  }

  // Keeps the paragraph even if it is empty, so an empty cell still holds one paragraph and the
  // columns after it stay in place.
  void EndCell() {
    FlushText();
    paragraph_.alignment = State().alignment;
    cell_paragraphs_.push_back(std::move(paragraph_));
    paragraph_ = {};
    PushCell();
  }

  // The paragraphs read since the last cell become a cell of the row being read.
  void PushCell() {
    if (row_.cells.size() < static_cast<size_t>(kRtfMaxCellsPerRow)) {
      row_.cells.push_back(TRtfCell{std::move(cell_paragraphs_)});
    } else {
      // The row is full: the paragraphs of a 65th cell are added to the 64th, so no text is lost.
      std::vector<TRtfParagraph>& last = row_.cells.back().paragraphs;
      std::move(cell_paragraphs_.begin(), cell_paragraphs_.end(), std::back_inserter(last));
    }
    cell_paragraphs_.clear();
  }

  void EndRow() {
    FlushText();
    // Text after the last cell mark still belongs to the row, as one more cell.
    if (!paragraph_.runs.empty()) {
      EndCell();
    } else if (!cell_paragraphs_.empty()) {
      PushCell();
    }
    PushRow();
  }

  void PushRow() {
    // A row mark without cells leaves no trace, so a table is not created without a row.
    if (row_.cells.empty()) return;
    // Consecutive rows go into one table until a paragraph outside it clears the flag. After this
    // check the last block is a table, which the std::get below relies on.
    if (!table_open_ || document_.blocks.empty() ||
        !std::holds_alternative<TRtfTable>(document_.blocks.back())) {
      document_.blocks.emplace_back(TRtfTable{});
      table_open_ = true;
    }
    std::get<TRtfTable>(document_.blocks.back()).rows.push_back(std::move(row_));
    row_ = {};
  }

  // A row whose end mark is missing ends where the text outside the table goes on.
  void FinishPendingRow() {
    if (!cell_paragraphs_.empty()) PushCell();
    PushRow();
  }

  // Stores what the input left open, for instance when it breaks off inside a group. Text in a
  // table joins the pending row; other text follows that row as the last paragraph. An empty
  // paragraph is dropped, so a final \par adds no blank one.
  void Finish() {
    FlushText();
    const bool in_table = State().in_table;
    if (in_table && !paragraph_.runs.empty()) EndParagraph(true);
    FinishPendingRow();
    if (!paragraph_.runs.empty()) {
      paragraph_.alignment = State().alignment;
      document_.blocks.emplace_back(std::move(paragraph_));
    }
  }

  const char* data_;
  int size_;
  int pos_ = 0;
  bool done_ = false;
  // 1 or more while skipping, 0 otherwise.
  int overflow_ = 0;  // nesting inside a group skipped for being too deep
  std::vector<TGroupState> stack_;
  int unicode_skip_left_ = 0;

  int code_page_ = kDefaultCodePage;
  int default_font_ = -1;
  int font_being_defined_ = -1;
  QHash<int, int> font_code_pages_;
  QHash<int, QTextCodec*> codecs_;
  std::vector<std::optional<TRtfColor>> colors_;
  TRtfColor color_;
  bool color_given_ = false;

  QByteArray pending_bytes_;
  int pending_code_page_ = kDefaultCodePage;
  // The first half of a surrogate pair, waiting for the second; 0 when there is none.
  char16_t high_surrogate_ = 0;

  TRtfDocument document_;
  TRtfParagraph paragraph_;
  // Paragraphs finished since the last cell mark; PushCell moves them into the row.
  std::vector<TRtfParagraph> cell_paragraphs_;
  TRtfRow row_;
  // Whether the next row may still join the table at the end of the document.
  bool table_open_ = false;
};

bool LooksLikeRtf(const QByteArray& bytes) {
  int at = 0;
  while (at < bytes.size() &&
         (bytes[at] == ' ' || bytes[at] == '\t' || bytes[at] == '\r' || bytes[at] == '\n')) {
    ++at;
  }
  // mid() gives fewer bytes, or none, near the end, so short and empty input simply fails the
  // comparison.
  return bytes.mid(at, 5) == "{\\rtf";
}

TRtfDocument ReadPlainText(const QByteArray& bytes) {
  TRtfDocument document;
  for (const QString& line : SplitTextLines(DecodeUtf8OrWindows1252(bytes))) {
    TRtfParagraph paragraph;
    QString text = line;
    text.remove(QChar(0));
    // A blank line becomes a paragraph without runs, since a run must not have empty text.
    if (!text.isEmpty()) {
      TRtfRun run;
      run.text = text;
      paragraph.runs.push_back(std::move(run));
    }
    document.blocks.emplace_back(std::move(paragraph));
  }
  return document;
}

}  // namespace

QString TRtfParagraph::Text() const {
  QString text;
  for (const TRtfRun& run : runs) text += run.text;
  return text;
}

// The width of the widest row, since rows may differ; 0 for a table without rows.
int TRtfTable::ColumnCount() const {
  size_t columns = 0;
  for (const TRtfRow& row : rows) columns = std::max(columns, row.cells.size());
  return static_cast<int>(columns);
}

// A row whose second cell holds the paragraphs "b" and "c" after a first cell "a" gives "a\tb
// c\n". Line breaks from \line stay U+2028.
QString TRtfDocument::PlainText() const {
  QString text;
  for (const TRtfBlock& block : blocks) {
    if (const auto* paragraph = std::get_if<TRtfParagraph>(&block)) {
      text += paragraph->Text() + QLatin1Char('\n');
      continue;
    }
    for (const TRtfRow& row : std::get<TRtfTable>(block).rows) {
      QStringList cells;
      for (const TRtfCell& cell : row.cells) {
        QStringList paragraphs;
        for (const TRtfParagraph& paragraph : cell.paragraphs) paragraphs << paragraph.Text();
        cells << paragraphs.join(QLatin1Char(' '));
      }
      text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
  }
  return text;
}

TRtfDocument ReadRtf(const QByteArray& bytes) {
  if (!LooksLikeRtf(bytes)) return ReadPlainText(bytes);
  return TRtfParser(bytes).Parse();
}

std::optional<TRtfDocument> LoadRtfFile(const QString& path) {
  // A file cut off at the limit may end inside a group or a word; the parser then stops there and
  // Finish stores what was read.
  const std::optional<QByteArray> bytes = ReadFileBytes(path, kRtfMaxInputBytes);
  if (!bytes) return std::nullopt;
  return ReadRtf(*bytes);
}

}  // namespace twinbane
