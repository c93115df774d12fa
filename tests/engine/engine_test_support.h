#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "engine/scan_engine.h"
#include "engine/scan_reporter.h"
#include "support/temp_home.h"

#include <ostream>

// Readable QString values in test failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace twinbane::testing {

inline std::string Std(const QString& s) { return s.toStdString(); }

inline void PutFile(const QString& path, const QByteArray& bytes) { WriteFile(path, bytes); }

// Settings with every pass off and nothing filtered, walking the given roots.
inline TDupFilesSettings BareSettings(const std::vector<std::string>& roots) {
  TDupFilesSettings s;
  s.SameTime = s.SameName = s.SameSize = false;
  s.SkipZeroLens = false;
  s.Roots = roots;
  return s;
}

// Runs a whole scan in this thread and returns the state.
inline void Scan(TEngineState& state, TScanReporter* reporter = nullptr) {
  TSilentReporter silent;
  TScanControl control;
  TScanEngine engine(state, reporter ? *reporter : silent, control);
  engine.Run();
}

// The groups of a result as lists of file names (or paths), checking the framing.
inline std::vector<std::vector<std::string>> Groups(const TEngineState& state,
                                                    bool paths = false) {
  std::vector<std::vector<std::string>> groups;
  const auto& r = state.ResultFiles;
  if (r.size() < 2 || !r.front().IsGroupEnd() || !r.back().IsGroupEnd()) {
    return {{"<bad framing>"}};
  }
  for (size_t i = 1; i + 1 < r.size(); ++i) {
    if (r[i].IsGroupBegin()) {
      if (r[i].Size != static_cast<int64_t>(groups.size()) + 1) return {{"<bad group number>"}};
      groups.emplace_back();
    } else if (r[i].IsGroupEnd()) {
      if (groups.empty() || groups.back().size() < 2) return {{"<bad group>"}};
    } else {
      if (groups.empty()) return {{"<member outside a group>"}};
      groups.back().push_back(paths ? r[i].Path : r[i].Name);
    }
  }
  return groups;
}

// A reporter that keeps what it was told.
class TRecordingReporter : public TScanReporter {
 public:
  void SetPanelText(int panel, const QString& text) override {
    panels.push_back({panel, text});
  }
  void AddLogLine(const QString& line) override { log.push_back(line); }
  void SetProgress(double percent) override { progress.push_back(percent); }
  std::vector<std::pair<int, QString>> panels;
  std::vector<QString> log;
  std::vector<double> progress;
};

}  // namespace twinbane::testing
