#pragma once

#include <QString>
#include <string>

namespace twinbane {

// A comparer taking part in a scan as a pass of its own (the comparer plug-ins). The
// pass asks it about pairs of files of one group: the group leader's full path first,
// the candidate's second. Called on the scanning thread. An exception thrown by
// PluginCompare stops the scan with the pass error message.
class TComparer {
 public:
  virtual ~TComparer() = default;
  // Shown in the pass's status text.
  virtual QString Name() const = 0;
  virtual bool PluginCompare(const std::string& file_name1, const std::string& file_name2) = 0;
};

}  // namespace twinbane
