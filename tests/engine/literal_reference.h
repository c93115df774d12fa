/*
 * Works on a list of records and a parallel list of group ids, both held in TState. RunPasses
 * starts with all records in one group; each enabled pass goes through RunPass, which sorts every
 * run of equal ids by a key and hands it to a split that gives fresh ids to records that do not
 * belong. Passes only divide groups, never join them, so each one works on what the passes before
 * it left. BuildResult then turns the runs of two or more records into marked groups. The split
 * functions need the records of a group to lie side by side, and they keep it so.
 */
#pragma once

// The grouping passes and the content comparison exactly as the reference algorithm
// states them: a recursive quicksort on the records, the sorted and cluster splits with
// their record-by-record steps, and a 4096-byte reader comparing byte by byte. The
// engine's fast forms must give the same order, groups and match values.

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QVector>
#include <cmath>

#include "engine/dup_file.h"
#include "engine/dup_files_settings.h"

namespace twinbane::literal {

// The name tests, written out on their own from the rules (no use of the engine's
// name matching), so that a fault there shows up as a difference in the groups.

inline QString Lower(const std::string& name) { return QString::fromStdString(name).toLower(); }

// The text from the last dot after the last "/", dot included; empty without a dot.
inline QString Extension(const QString& name) {
  const int dot = name.lastIndexOf(QLatin1Char('.'));
  if (dot < 0 || dot < name.lastIndexOf(QLatin1Char('/'))) return QString();
  return name.mid(dot);
}

// A name whose only dot comes first, such as ".htaccess", is all extension and leaves an empty
// text.
inline QString WithoutExtension(const QString& name) {
  return name.left(name.size() - Extension(name).size());
}

// With ignore_extension only the last extension goes: "a.b.txt" and "A.B.doc" both become "a.b"
// and are equal.
inline bool NamesEqual(const std::string& a, const std::string& b, bool ignore_extension) {
  QString x = Lower(a), y = Lower(b);
  if (ignore_extension) {
    x = WithoutExtension(x);
    y = WithoutExtension(y);
  }
  return x == y;
}

// Rounds halves to the even neighbour.
inline int64_t RoundHalfEven(double x) {
  const double floor = std::floor(x);
  // Gives 2 for 2.5 and 4 for 3.5, since only an odd floor is raised on an exact half.
  const double rest = x - floor;
  int64_t r = static_cast<int64_t>(floor);
  if (rest > 0.5 || (rest == 0.5 && r % 2 != 0)) ++r;
  return r;
}

inline bool NamesSimilar(const std::string& leader, const std::string& candidate, int threshold,
                         bool ignore_extension, bool ignore_exact_names) {
  QVector<uint> a = Lower(leader).toUcs4();
  QVector<uint> b = Lower(candidate).toUcs4();
  // The shorter full name becomes a, before any stripping. "abc" and "ab.x" keep that order
  // although stripping leaves "ab" in b, so the ratio below can exceed 100.
  if (a.size() > b.size()) std::swap(a, b);
  // Cuts at the last dot without regard to "/", unlike Extension; a name without a dot stays
  // whole.
  auto strip = [](QVector<uint>& s) {
    for (int i = s.size() - 1; i >= 0; --i) {
      if (s[i] == '.') {
        s.resize(i);
        return;
      }
    }
  };
  if (ignore_extension) {
    strip(a);
    strip(b);
  }
  if (ignore_exact_names && a == b) return false;
  // Also keeps the division below from having a zero divisor.
  if (b.isEmpty()) return false;
  // A cheap test on lengths alone: 4 characters against 10 give 40, which fails a threshold of 80.
  if (threshold > static_cast<double>(a.size()) / static_cast<double>(b.size()) * 100.0) {
    return false;
  }
  // For 10 characters at 80 this is 8.5, rounded to 8; for 9 at 50 it is 5. For 3 at 100 it is
  // 3.5, rounded to 4, hence the cap to the length of b.
  int64_t need = RoundHalfEven(static_cast<double>(b.size()) * threshold / 100.0 + 0.5);
  if (need > b.size()) need = b.size();
  QVector<uint> pool = b;
  int64_t matched = 0;
  for (const uint c : a) {
    if (c == ' ') continue;
    const int at = pool.indexOf(c);
    if (at < 0) continue;
    ++matched;
    // A used character becomes a blank, and blanks in a are skipped, so it cannot be matched
    // twice: "aab" finds only two partners in "abb".
    pool[at] = ' ';
    // Tested only after a match, so even a need of 0 takes one shared character.
    if (matched >= need) return true;
  }
  return false;
}

// One type group as an anchored alternation of its masks: "?" one character other than
// "/", "*" a run of such, everything else literal; an empty mask matches nothing.
inline bool MatchesTypeGroup(const QString& line, const QString& name) {
  QStringList alternatives;
  for (const QString& mask : line.split(QLatin1Char(' '))) {
    // Two blanks in a row yield an empty mask, which as an alternative would match an empty name.
    if (mask.isEmpty()) continue;
    QString pattern;
    for (const QChar c : mask) {
      if (c == QLatin1Char('?')) {
        pattern += QStringLiteral("[^/]");
      } else if (c == QLatin1Char('*')) {
        pattern += QStringLiteral("[^/]*");
      } else {
        pattern += QRegularExpression::escape(QString(c));
      }
    }
    alternatives << pattern;
  }
  if (alternatives.isEmpty()) return false;
  // The anchors enclose the whole alternation, so each mask must cover the full name.
  const QRegularExpression re(QRegularExpression::anchoredPattern(alternatives.join('|')));
  return re.isValid() && re.match(name).hasMatch();
}

inline bool TypesMatch(const std::vector<std::string>& same_type_list, const std::string& leader,
                       const std::string& candidate) {
  const QString a = Lower(leader), b = Lower(candidate);
  // Two names without any extension also count as the same type.
  if (Extension(a) == Extension(b)) return true;
  for (const std::string& line : same_type_list) {
    const QString group = QString::fromStdString(line).toLower();
    // Both names must match within one and the same line; matches in two different lines do not
    // relate them.
    if (MatchesTypeGroup(group, a) && MatchesTypeGroup(group, b)) return true;
  }
  return false;
}

// Owns the descriptor and closes it, so an object must not be copied. Seek moves the descriptor
// but does not drop buffered bytes, so it has to come before the first ReadByte.
class TFileReader {
 public:
  TFileReader(const TDupFile& record, int buffer_size, bool& ok) : buffer_size_(buffer_size) {
    handle_ = ::open(record.Path.c_str(), O_RDONLY | O_CLOEXEC);
    buffer_.assign(static_cast<size_t>(buffer_size) + 1, 0);
    ok = handle_ >= 0 && ::lseek(handle_, 0, SEEK_SET) == 0;
    // Marks the buffer as used up, so that the first ReadByte fills it.
    position_ = buffer_size_;
  }
  ~TFileReader() {
    if (handle_ >= 0) ::close(handle_);
  }
  void Seek(int64_t offset) { ::lseek(handle_, offset, SEEK_SET); }
  unsigned char ReadByte() {
    if (position_ >= buffer_size_) {
      const ssize_t n = ::read(handle_, buffer_.data(), static_cast<size_t>(buffer_size_));
      available_ = n;
      position_ = 0;
    }
    // After a short, empty or failed read position_ stays where it is, so every later call returns
    // 0 without reading again.
    if (available_ <= 0 || position_ >= available_) return 0;
    return buffer_[static_cast<size_t>(position_++)];
  }

 private:
  int handle_ = -1;
  std::vector<unsigned char> buffer_;
  int buffer_size_;
  int64_t position_ = 0;
  int64_t available_ = 0;
};

// Returns the percentage of equal bytes measured on the larger file, or 0 as soon as it drops
// below the threshold. With 100 and 90 bytes the count starts at 10 mismatches, so 5 differing
// bytes give 85; at a threshold of 90 the first one ends it with 0.
inline double CompareContent(const TDupFile& leader, const TDupFile& candidate, double threshold,
                             int compare_from) {
  const TDupFile* x = &leader;
  const TDupFile* y = &candidate;
  if (leader.Size > candidate.Size) std::swap(x, y);
  const int64_t v = x->Size;
  const int64_t u = y->Size;
  int64_t mismatches = u - v;
  // Settles empty files before anything is opened and keeps u above zero for the division in pct.
  if (u == 0 && v == 0) return 100;
  if (u == 0 || v == 0) return 0;
  bool ok_x = false, ok_y = false;
  TFileReader rx(*x, 4096, ok_x);
  TFileReader ry(*y, 4096, ok_y);
  auto pct = [&] { return (1.0 - static_cast<double>(mismatches) / static_cast<double>(u)) * 100.0; };
  if (!ok_x || !ok_y) {
    // Setting mismatches to u makes the final pct return 0; the later branches end the same way.
    mismatches = u;
  } else if (pct() < threshold) {
    mismatches = u;
  } else {
    // Lines up the ends of the files by skipping the surplus at the start of the larger one;
    // otherwise the surplus lies at its end.
    if (compare_from == 1) ry.Seek(u - v);
    for (int64_t n = 1; n <= v; ++n) {
      if (rx.ReadByte() != ry.ReadByte()) ++mismatches;
      if (pct() < threshold) {
        mismatches = u;
        break;
      }
    }
  }
  return pct();
}

struct TState {
  std::vector<TDupFile> files;
  std::vector<int64_t> ids;
  int64_t next_id = 1;
  // The first id handed out is 2, as 1 is the group all records start in. Ids may have gaps.
  int64_t NewId() { return ++next_id; }
};

using TLess = std::function<bool(const TDupFile&, const TDupFile&)>;

// The pivot is read from index lo at each comparison, and the first swap can replace it: keys 3 1
// 2 become 2 1 3 and the partition goes on with 2. Equal keys are swapped too, so the sort is not
// stable; working with a saved pivot could change the order of equal records and thereby the group
// leaders.
inline void SortRange(TState& s, int64_t lo, int64_t hi, const TLess& less) {
  if (lo >= hi) return;
  int64_t i = lo - 1, j = hi + 1;
  do {
    ++i;
    while (less(s.files[i], s.files[lo])) ++i;
    --j;
    while (less(s.files[lo], s.files[j])) --j;
    if (i < j) std::swap(s.files[i], s.files[j]);
  } while (i < j);
  SortRange(s, lo, j, less);
  SortRange(s, j + 1, hi, less);
}

using TRelation = std::function<bool(TState&, int64_t, int64_t)>;

// Compares each record with the current leader l only, which is enough when equal records are
// neighbours. Sizes 5 5 7 7 under id 1 end with ids 1 1 2 2.
inline void SortedSplit(TState& s, int64_t first, int64_t last, const TRelation& equal) {
  int64_t l = first;
  for (int64_t k = l + 1; k <= last; ++k) {
    if (s.ids[k] != s.ids[l]) {
      l = k;
      continue;
    }
    if (equal(s, l, k)) continue;
    const int64_t fresh = s.NewId();
    const int64_t old = s.ids[k];
    // The whole rest of the group moves to the fresh id, so the following records still share an
    // id with their new leader k.
    for (int64_t m = k; m <= last; ++m) {
      if (s.ids[m] == old) s.ids[m] = fresh;
    }
    l = k;
  }
}

// Compares the leader j with every unmarked record of its group, so related records need not be
// neighbours. Marked records are settled in a cluster; the unrelated ones share the fresh id and
// supply the next leader.
inline void ClusterSplit(TState& s, int64_t first, int64_t last, const TRelation& related) {
  std::vector<bool> marks(static_cast<size_t>(last - first + 1), false);
  auto mark = [&](int64_t p) { return marks[static_cast<size_t>(p - first)]; };
  for (int64_t j = first; j <= last - 1; ++j) {
    if (mark(j)) continue;
    marks[j - first] = true;
    const int64_t fresh = s.NewId();
    for (int64_t k = j + 1; k <= last; ++k) {
      if (mark(k)) continue;
      if (s.ids[k] != s.ids[j]) continue;
      if (related(s, j, k)) {
        marks[k - first] = true;
      } else {
        s.ids[k] = fresh;
      }
    }
    // Brings the marked records to the front so that the cluster is one run. The swaps can reorder
    // the rest: a1 b1 c1 a2 becomes a1 a2 c1 b1, and c1 leads next.
    for (int64_t l = j + 1; l <= last - 1; ++l) {
      if (mark(l)) continue;
      for (int64_t m = l + 1; m <= last; ++m) {
        if (mark(m)) {
          std::swap(s.files[l], s.files[m]);
          const bool ml = marks[l - first];
          marks[l - first] = marks[m - first];
          marks[m - first] = ml;
          std::swap(s.ids[l], s.ids[m]);
          break;
        }
      }
    }
  }
}

inline void RunPass(TState& s, const TLess& less,
                    const std::function<void(TState&, int64_t, int64_t)>& split) {
  // Signed, so that count - 2 is negative for an empty list and the loop does not start.
  const int64_t count = static_cast<int64_t>(s.files.size());
  int64_t i = 0;
  while (i <= count - 2) {
    int64_t e = count - 1;
    for (int64_t k = i + 1; k < count; ++k) {
      if (s.ids[k] != s.ids[i]) {
        e = k - 1;
        break;
      }
    }
    // Only the files are swapped, not the ids, which is correct because the whole range has one
    // id.
    SortRange(s, i, e, less);
    split(s, i, e);
    // Continues from the end found before the split, so groups just created are not visited again
    // in this pass.
    i = e + 1;
  }
}

// All passes in their order over collected files (comparer passes left out).
inline TState RunPasses(std::vector<TDupFile> files, const TDupFilesSettings& st) {
  TState s;
  s.files = std::move(files);
  s.ids.assign(s.files.size(), 1);
  // Byte order of the lower-cased names, as the name sort compares them.
  const TLess by_name = [](const TDupFile& a, const TDupFile& b) {
    return Lower(a.Name).toUtf8() < Lower(b.Name).toUtf8();
  };
  const TLess by_time = [](const TDupFile& a, const TDupFile& b) { return a.Time < b.Time; };
  const TLess by_size = [](const TDupFile& a, const TDupFile& b) { return a.Size < b.Size; };
  if (st.SameName) {
    RunPass(s, by_name, [&](TState& t, int64_t f, int64_t l) {
      SortedSplit(t, f, l, [&](TState& u, int64_t a, int64_t b) {
        return NamesEqual(u.files[a].Name, u.files[b].Name, st.IgnoreExt);
      });
    });
  }
  if (st.SameTime) {
    RunPass(s, by_time, [&](TState& t, int64_t f, int64_t l) {
      SortedSplit(t, f, l, [](TState& u, int64_t a, int64_t b) {
        return u.files[a].Time == u.files[b].Time;
      });
    });
  }
  if (st.SameSize) {
    RunPass(s, by_size, [&](TState& t, int64_t f, int64_t l) {
      SortedSplit(t, f, l, [](TState& u, int64_t a, int64_t b) {
        return u.files[a].Size == u.files[b].Size;
      });
    });
  }
  if (st.SameType) {
    // The relation need not be transitive, so the leader decides the groups; the size sort puts a
    // smallest file first.
    RunPass(s, by_size, [&](TState& t, int64_t f, int64_t l) {
      ClusterSplit(t, f, l, [&](TState& u, int64_t a, int64_t b) {
        return TypesMatch(st.SameTypeList, u.files[a].Name, u.files[b].Name);
      });
    });
  }
  if (st.SimilarName) {
    RunPass(s, by_size, [&](TState& t, int64_t f, int64_t l) {
      ClusterSplit(t, f, l, [&](TState& u, int64_t a, int64_t b) {
        return NamesSimilar(u.files[a].Name, u.files[b].Name, st.SimilarNameValue,
                            st.SimilarNameIgnoreExt, st.IgnoreExactNames);
      });
    });
  }
  if (st.SameContent) {
    const TRelation content = [&](TState& u, int64_t l, int64_t k) {
      // The comparison also records its score: leaders hold 100, candidates the result of their
      // latest comparison.
      u.files[l].Match = 100;
      u.files[k].Match = 0;
      // Spares reading files whose sizes are too far apart: with DifferBytes 100, sizes 1000 and
      // 1100 are still compared, 1000 and 1101 are not.
      if (st.DifferChecked && std::llabs(u.files[l].Size - u.files[k].Size) > st.DifferBytes) {
        u.files[k].Match = -1;
        return false;
      }
      u.files[k].Match = CompareContent(u.files[l], u.files[k], st.Match, st.Compare);
      return u.files[k].Match >= st.Match;
    };
    RunPass(s, by_size, [&](TState& t, int64_t f, int64_t l) {
      // Contents A B A of equal size end as three groups in the sorted split, while the cluster
      // split joins both A.
      if (st.QuickCompare) {
        SortedSplit(t, f, l, content);
      } else {
        ClusterSplit(t, f, l, content);
      }
    });
  }
  return s;
}

// The result records of final groups.
inline std::vector<TDupFile> BuildResult(const TState& s) {
  // Ids 1 1 4 5 5 give an end mark, group 1 with two records, group 2 with two records, and a
  // closing end mark; the single record is dropped. Without groups just the two outer end marks
  // remain.
  std::vector<TDupFile> result{TDupFile::GroupEnd()};
  const int64_t count = static_cast<int64_t>(s.files.size());
  int64_t n = 0, i = 0;
  while (i <= count - 2) {
    int64_t e = count - 1;
    bool appended = false;
    for (int64_t k = i + 1; k < count; ++k) {
      if (s.ids[k] == s.ids[i]) {
        // The group is opened only when a second member turns up, so numbers run from 1 without
        // gaps, whatever the ids are.
        if (!appended) {
          result.push_back(TDupFile::GroupBegin(++n));
          result.push_back(s.files[i]);
          appended = true;
        }
        result.push_back(s.files[k]);
      } else {
        e = k - 1;
        break;
      }
    }
    if (appended) result.push_back(TDupFile::GroupEnd());
    i = e + 1;
  }
  result.push_back(TDupFile::GroupEnd());
  return result;
}

}  // namespace twinbane::literal
