#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "engine/scan_engine.h"
#include "engine_test_support.h"
#include "literal_reference.h"

namespace twinbane::testing {

// Runs the passes of the settings over the records and expects them in the order of
// the literal reference, then the result the reference builds from them. Returns the
// number of result records.
inline size_t ExpectTheReferenceOrder(const std::vector<TDupFile>& files,
                                      const TDupFilesSettings& settings, const std::string& what) {
  TEngineState state;
  state.ScanSettings = settings;
  state.FoundFiles.Assign(files);
  TSilentReporter reporter;
  TScanControl control;
  TScanEngine engine(state, reporter, control);
  engine.InitGroups();
  engine.RunPasses();
  const literal::TState reference = literal::RunPasses(files, state.ScanSettings);
  for (size_t i = 0; i < files.size(); ++i) {
    EXPECT_EQ(state.FoundFiles.Path(i), reference.files[i].Path) << what << " at " << i;
    if (state.FoundFiles.Path(i) != reference.files[i].Path) return 0;
  }
  engine.FinishResult();
  const std::vector<TDupFile> expected = literal::BuildResult(reference);
  EXPECT_EQ(state.ResultFiles.size(), expected.size()) << what;
  for (size_t i = 0; i < expected.size() && i < state.ResultFiles.size(); ++i) {
    EXPECT_EQ(state.ResultFiles[i].Path, expected[i].Path) << what << " at " << i;
    if (state.ResultFiles[i].Path != expected[i].Path) break;
  }
  return expected.size();
}

}  // namespace twinbane::testing
