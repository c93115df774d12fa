/*
 * Matches file names and paths against wildcard masks. A TFileMask is compiled once into tokens
 * over case-folded code points, and common shapes are noted so that matching can skip the token
 * walk. Names are folded the same way before MatchFolded compares them. Masks whose stars stop at
 * "/", and the separate PathMaskMatches, step a set of token positions over the text instead. The
 * path matcher compares UTF-16 units and does no folding.
 */
#include "text/file_mask.h"

#include <QChar>
#include <QVector>

namespace twinbane {

namespace {

// Decodes one UTF-8 sequence; invalid bytes stand for themselves (as U+DC80.. would in
// other systems) so that every name still matches something deterministic.
char32_t DecodeUtf8(std::string_view s, size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  int extra = 0;
  char32_t cp = 0;
  if ((b0 & 0xE0) == 0xC0) {
    extra = 1;
    cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2;
    cp = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3;
    cp = b0 & 0x07;
  } else {
    ++i;
    return 0xDC00 + b0;
  }
  // A sequence cut off by the end of the name gives up only its lead byte, and the bytes left are
  // decoded on their own. Every path through this function advances i by at least one, which the
  // loop in FoldedCodePoints relies on to finish.
  if (i + extra >= s.size()) {
    ++i;
    return 0xDC00 + b0;
  }
  for (int k = 1; k <= extra; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) {
      ++i;
      return 0xDC00 + b0;
    }
    // Each continuation byte adds six bits: C3 A9 starts as 0x03, then 0x03 << 6 | 0x29 gives
    // 0xE9.
    cp = (cp << 6) | (b & 0x3F);
  }
  i += extra + 1;
  return cp;
}

bool IsAscii(std::string_view s) {
  for (char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

inline char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

}  // namespace

char32_t FoldCase(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  return QChar::toCaseFolded(static_cast<uint>(c));
}

std::u32string FoldedCodePoints(std::string_view utf8) {
  std::u32string out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) out.push_back(FoldCase(DecodeUtf8(utf8, i)));
  return out;
}

std::u32string FoldedCodePoints(const QString& text) {
  std::u32string out;
  const QVector<uint> ucs4 = text.toUcs4();
  out.reserve(ucs4.size());
  for (uint c : ucs4) out.push_back(FoldCase(c));
  return out;
}

TFileMask::TFileMask(const QString& mask, TSyntax syntax) : syntax_(syntax) {
  const std::u32string m = FoldedCodePoints(mask);
  // Also keeps kTypeGroup masks out of the shortcuts below, which don't look for "/".
  stars_stop_at_separator_ = syntax == TSyntax::kTypeGroup;
  for (size_t i = 0; i < m.size(); ++i) {
    const char32_t c = m[i];
    if (c == U'*') {
      // Runs of stars are one star.
      if (tokens_.empty() || tokens_.back().kind != TKind::kAnyRun) {
        tokens_.push_back({TKind::kAnyRun});
      }
    } else if (c == U'?') {
      tokens_.push_back({TKind::kAnyOne});
    } else if (c == U'[' && syntax == TSyntax::kFileName) {
      TSet set;
      size_t k = i + 1;
      if (k < m.size() && m[k] == U'!') {
        set.negated = true;
        ++k;
      }
      bool closed = false;
      while (k < m.size()) {
        // The first "]" ends the set, even directly after "[" or "[!": "[]" matches no character
        // and "[!]" matches each one.
        if (m[k] == U']') {
          closed = true;
          break;
        }
        char32_t lo = m[k];
        char32_t hi = lo;
        // A "-" makes a range only between two characters: "[a-z]" stores a to z and moves k onto
        // the z, while "[a-]" stores a and "-" as two ranges of one character.
        if (k + 2 < m.size() && m[k + 1] == U'-' && m[k + 2] != U']') {
          hi = m[k + 2];
          k += 2;
        }
        set.ranges.emplace_back(lo, hi);
        ++k;
      }
      if (!closed) {
        // The tokens read so far stay behind, so a matcher has to test valid_ before it uses them.
        valid_ = false;
        return;
      }
      sets_.push_back(std::move(set));
      tokens_.push_back({TKind::kSet, 0, static_cast<int>(sets_.size()) - 1});
      i = k;
    } else {
      tokens_.push_back({TKind::kLiteral, c});
    }
  }
  // Shapes that cover nearly every mask users type, matched without the general loop.
  if (tokens_.size() == 1 && tokens_[0].kind == TKind::kAnyRun && !stars_stop_at_separator_) {
    shape_ = TShape::kEverything;
  } else if (tokens_.size() == 3 && tokens_[0].kind == TKind::kAnyRun &&
             tokens_[1].kind == TKind::kLiteral && tokens_[1].ch == U'.' &&
             tokens_[2].kind == TKind::kAnyRun && !stars_stop_at_separator_) {
    shape_ = TShape::kHasDot;
  } else if (tokens_.size() >= 2 && tokens_[0].kind == TKind::kAnyRun &&
             !stars_stop_at_separator_) {
    bool literal_rest = true;
    for (size_t t = 1; t < tokens_.size(); ++t) {
      if (tokens_[t].kind != TKind::kLiteral) literal_rest = false;
    }
    if (literal_rest) {
      shape_ = TShape::kSuffix;
      for (size_t t = 1; t < tokens_.size(); ++t) suffix_.push_back(tokens_[t].ch);
      bool ascii = true;
      for (char32_t c : suffix_) {
        if (c >= 0x80) ascii = false;
      }
      if (ascii) {
        // Left empty for a suffix with other characters; MatchesUtf8 takes that as the sign to
        // decode the name.
        for (char32_t c : suffix_) ascii_suffix_.push_back(static_cast<char>(c));
      }
    }
  }
}

bool TFileMask::TokenMatches(const TToken& token, char32_t c) const {
  switch (token.kind) {
    case TKind::kLiteral:
      return token.ch == c;
    case TKind::kAnyOne:
      return !(stars_stop_at_separator_ && c == U'/');
    case TKind::kSet: {
      const TSet& set = sets_[token.set];
      bool in = false;
      for (const auto& [lo, hi] : set.ranges) {
        if (c >= lo && c <= hi) {
          in = true;
          break;
        }
      }
      return in != set.negated;
    }
    case TKind::kAnyRun:
      return true;
  }
  return false;
}

bool TFileMask::MatchFolded(const std::u32string& name) const {
  if (!valid_) return false;
  switch (shape_) {
    case TShape::kEverything:
      return true;
    case TShape::kHasDot:
      return name.find(U'.') != std::u32string::npos;
    case TShape::kSuffix:
      return name.size() >= suffix_.size() &&
             name.compare(name.size() - suffix_.size(), suffix_.size(), suffix_) == 0;
    case TShape::kGeneral:
      break;
  }
  const size_t n = name.size();
  const size_t m = tokens_.size();
  if (!stars_stop_at_separator_) {
    // Greedy match with one backtrack point: every star matches any run, so the last
    // star seen is the only one that needs to grow.
    size_t s = 0, t = 0;
    // star_t is the token index of the last star, star_s the place where its run ends so far. For
    // "a*bc" on "abbc" the star first takes nothing, b matches, and c fails against the second b;
    // star_s then grows from 1 to 2, and b and c match the rest.
    size_t star_t = SIZE_MAX, star_s = 0;
    while (s < n) {
      if (t < m && tokens_[t].kind == TKind::kAnyRun) {
        star_t = t++;
        star_s = s;
      } else if (t < m && TokenMatches(tokens_[t], name[s])) {
        ++t;
        ++s;
      } else if (star_t != SIZE_MAX) {
        t = star_t + 1;
        s = ++star_s;
      } else {
        return false;
      }
    }
    while (t < m && tokens_[t].kind == TKind::kAnyRun) ++t;
    return t == m;
  }
  // Stars that stop at "/": step a set of token positions over the name.
  std::vector<char> states(m + 1, 0), next(m + 1, 0);
  auto close = [&](std::vector<char>& st) {
    for (size_t t = 0; t < m; ++t) {
      if (st[t] && tokens_[t].kind == TKind::kAnyRun) st[t + 1] = 1;
    }
  };
  // states[t] says that the name read so far can leave the match waiting at token t; index m means
  // the whole mask is used up.
  states[0] = 1;
  close(states);
  for (size_t s = 0; s < n; ++s) {
    std::fill(next.begin(), next.end(), 0);
    bool any = false;
    for (size_t t = 0; t < m; ++t) {
      if (!states[t]) continue;
      const TToken& tok = tokens_[t];
      if (tok.kind == TKind::kAnyRun) {
        // The star stays active for further characters, and close then opens the position behind
        // it. A "/" ends it: "*.c" rejects "a/b.c" at the separator, where no position survives.
        if (name[s] != U'/') next[t] = any = true;
      } else if (TokenMatches(tok, name[s])) {
        next[t + 1] = any = true;
      }
    }
    if (!any) return false;
    close(next);
    states.swap(next);
  }
  return states[m] != 0;
}

bool TFileMask::Matches(const QString& name) const {
  if (!valid_) return false;
  if (shape_ == TShape::kEverything) return true;
  return MatchFolded(FoldedCodePoints(name));
}

bool TFileMask::MatchesUtf8(std::string_view name) const {
  if (!valid_) return false;
  switch (shape_) {
    case TShape::kEverything:
      return true;
    case TShape::kHasDot:
      // A dot is a plain byte in UTF-8 and never part of another character.
      return name.find('.') != std::string_view::npos;
    case TShape::kSuffix:
      // The byte comparison needs an ASCII name: some characters beyond ASCII fold to ASCII
      // letters, such as the Kelvin sign to k, so other names take the decoding path.
      if (!ascii_suffix_.empty() && IsAscii(name)) {
        if (name.size() < ascii_suffix_.size()) return false;
        const size_t off = name.size() - ascii_suffix_.size();
        for (size_t i = 0; i < ascii_suffix_.size(); ++i) {
          if (AsciiLower(name[off + i]) != ascii_suffix_[i]) return false;
        }
        return true;
      }
      break;
    case TShape::kGeneral:
      break;
  }
  return MatchFolded(FoldedCodePoints(name));
}

bool MatchesMask(const QString& name, const QString& mask) { return TFileMask(mask).Matches(name); }

QString ExtractFileExt(const QString& name) {
  const int dot = name.lastIndexOf(QLatin1Char('.'));
  const int sep = name.lastIndexOf(QLatin1Char('/'));
  // A dot before the last "/" belongs to a folder: "a.b/c" has its dot at 1 and the separator at
  // 3, so there is no extension. ".profile" counts as extension from its first character.
  if (dot < 0 || dot < sep) return QString();
  return name.mid(dot);
}

std::string_view ExtractFileExtUtf8(std::string_view name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return {};
  const size_t sep = name.rfind('/');
  // npos is the largest size_t, so without this test a name with no "/" would look as if its dot
  // came before the separator.
  if (sep != std::string_view::npos && dot < sep) return {};
  return name.substr(dot);
}

bool PathMaskMatches(const QString& mask, const QString& path) {
  QString subject = path;
  if (ExtractFileExt(subject).isEmpty()) subject += QLatin1Char('.');
  // Tokens: literal characters, "?" one non-separator, "**" anything, "*" a run
  // without separators. Matched by stepping a set of token positions over the path.
  enum Kind { kLit, kOne, kAll, kRun };
  struct Tok {
    Kind kind;
    QChar ch;
  };
  std::vector<Tok> toks;
  for (int i = 0; i < mask.size(); ++i) {
    const QChar c = mask[i];
    if (c == QLatin1Char('?')) {
      toks.push_back({kOne, c});
    } else if (c == QLatin1Char('*')) {
      if (i + 1 < mask.size() && mask[i + 1] == QLatin1Char('*')) {
        toks.push_back({kAll, c});
        ++i;
      } else {
        toks.push_back({kRun, c});
      }
    } else {
      toks.push_back({kLit, c});
    }
  }
  const size_t m = toks.size();
  std::vector<char> st(m + 1, 0), nx(m + 1, 0);
  auto close = [&](std::vector<char>& s) {
    // A star may match nothing, so a position on it also reaches the next one. Ascending order
    // carries this through neighbouring stars in one pass, as for "***", which is kAll followed by
    // kRun.
    for (size_t t = 0; t < m; ++t) {
      if (s[t] && (toks[t].kind == kAll || toks[t].kind == kRun)) s[t + 1] = 1;
    }
  };
  st[0] = 1;
  close(st);
  const QChar sep = QLatin1Char('/');
  for (const QChar c : subject) {
    std::fill(nx.begin(), nx.end(), 0);
    bool any = false;
    for (size_t t = 0; t < m; ++t) {
      if (!st[t]) continue;
      switch (toks[t].kind) {
        case kLit:
          if (toks[t].ch == c) nx[t + 1] = any = true;
          break;
        case kOne:
          if (c != sep) nx[t + 1] = any = true;
          break;
        case kAll:
          nx[t] = any = true;
          break;
        case kRun:
          if (c != sep) nx[t] = any = true;
          break;
      }
    }
    if (!any) return false;
    close(nx);
    st.swap(nx);
  }
  // The subject has at least one character, since an empty path becomes ".", so an empty mask
  // matches no path.
  return st[m] != 0;
}

}  // namespace twinbane
