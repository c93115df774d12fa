#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/dup_file.h"
#include "engine/scan_control.h"

namespace twinbane {

// Content comparison of two files as a match percentage: the share of equal byte
// positions relative to the larger file (the size difference counts as mismatching
// bytes), aligned at the beginnings or at the ends. A result below the threshold is
// reported as exactly 0; a file that cannot be opened makes every comparison 0.
//
// The files are read in large blocks. For thresholds at which a single differing byte
// already fails a pair, the files of one size are sorted into classes of identical
// content once per group, reading every file at most once, and the pairs are answered
// from the classes.
class TContentComparer {
 public:
  struct TOptions {
    double threshold = 100;
    bool from_end = false;
    bool differ_checked = false;
    int64_t differ_bytes = 0;
  };
  // Called about once a second during long comparisons: leader name and size, the
  // share of the leader done (0..1) and the bytes compared since the last call.
  using TProgress =
      std::function<void(const std::string& name, int64_t size, double done, int64_t bytes)>;

  TContentComparer(const TOptions& options, TScanControl& control, TProgress progress,
                   std::function<double()> clock);

  // Prepares a group (records first..last, sorted by size ascending): classes of
  // identical content for every size that occurs more than once. class_ids gets one
  // entry per record of the group (index 0 = record first); -1 where no class was
  // formed.
  void PrepareGroup(const std::vector<TDupFile>& files, int64_t first, int64_t last,
                    std::vector<int64_t>& class_ids);

  // The percentage of a pair (leader first), given their classes from PrepareGroup.
  double CompareContent(const TDupFile& leader, const TDupFile& candidate, int64_t leader_class,
                        int64_t candidate_class);

  // Byte pairs compared so far (for the speed figure).
  int64_t BytesCompared() const { return bytes_compared_; }

  // The largest number of mismatching bytes out of u that still reaches the threshold,
  // -1 when none does.
  static int64_t AllowedMismatches(int64_t u, double threshold);
  // (1 - mismatches / u) * 100.
  static double Percent(int64_t mismatches, int64_t u) {
    return (1.0 - static_cast<double>(mismatches) / static_cast<double>(u)) * 100.0;
  }

 private:
  void ClassifySameSize(const std::vector<TDupFile>& files, const std::vector<int64_t>& positions,
                        int64_t size, int64_t first, std::vector<int64_t>& class_ids);
  double ComparePair(const TDupFile& x, const TDupFile& y, int64_t u, int64_t v, int64_t allowed,
                     const TDupFile& leader);
  void MaybeReport(const TDupFile& leader, double done, int64_t bytes);

  TOptions options_;
  TScanControl& control_;
  TProgress progress_;
  std::function<double()> clock_;
  int64_t bytes_compared_ = 0;
  int64_t next_class_ = 0;
  double last_report_ = 0;
  int64_t bytes_since_report_ = 0;
  std::vector<unsigned char> buf_a_, buf_b_;
};

// Number of positions where two byte ranges differ.
int64_t CountMismatches(const unsigned char* a, const unsigned char* b, size_t n);

}  // namespace twinbane
