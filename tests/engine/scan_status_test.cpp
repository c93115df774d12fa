#include <gtest/gtest.h>

#include "engine/scan_status.h"
#include "engine_test_support.h"
#include "i18n/string_table.h"
#include "i18n/text_ids.h"

namespace twinbane {
namespace {

using testing::TRecordingReporter;

class ScanStatusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Strings().Reset();
    Strings().LanguageCount = 1;
    Strings().Slot(1, tid::kLessThanAMinuteLeft) = "less than a minute left";
    Strings().Slot(1, tid::kMinutesLeft) = "about %s minute%s left";
    Strings().Slot(1, tid::kPluralEnding) = "s";
  }
  void TearDown() override { Strings().Reset(); }

  double now_ = 1000;
  TRecordingReporter reporter_;
  TScanStatus status_{reporter_, [this] { return now_; }};
};

TEST_F(ScanStatusTest, ThrottledTextsAreDroppedAndRepeatsSkipped) {
  now_ += 1;
  status_.SetStatus(1, "first", true);
  now_ += 0.010;
  status_.SetStatus(1, "second", true);  // within 40 ms: dropped
  status_.SetStatus(2, "other panel", true);  // its own interval
  now_ += 0.035;
  status_.SetStatus(1, "third", true);
  status_.SetStatus(1, "third", false);  // already shown: nothing
  status_.SetStatus(1, "phase", false);  // unthrottled: always
  ASSERT_EQ(reporter_.panels.size(), 4u);
  EXPECT_EQ(reporter_.panels[0], std::make_pair(1, QString("first")));
  EXPECT_EQ(reporter_.panels[1], std::make_pair(2, QString("other panel")));
  EXPECT_EQ(reporter_.panels[2], std::make_pair(1, QString("third")));
  EXPECT_EQ(reporter_.panels[3], std::make_pair(1, QString("phase")));
  EXPECT_EQ(status_.LastText(1), "phase");

  // A repeated text does not renew the update time: a new text 41 ms after the last
  // real update goes through although a repeat came in between.
  now_ += 0.030;
  status_.SetStatus(1, "phase", true);
  now_ += 0.011;
  status_.SetStatus(1, "later", true);
  EXPECT_EQ(reporter_.panels.back(), std::make_pair(1, QString("later")));
}

TEST_F(ScanStatusTest, ProgressShowsTheEstimateOnlyBetweenOneAndHundredPercent) {
  status_.StartTiming();
  struct Step {
    double advance;
    int64_t position;
    const char* text;
  } steps[] = {
      {1, 5, "0.5%"},                                 // below 1 %: no estimate
      {1, 100, "10.0% (less than a minute left)"},    // 2 s for 10 %: 18 s left
      {300, 500, "50.0% (about 5 minutes left)"},      // 302 s for 50 %
      {40, 510, "51.0% (about 5 minutes left)"},  // 329 s
      {1, 1000, "100.0%"},
  };
  for (const Step& s : steps) {
    now_ += s.advance;
    status_.ShowProgress(s.position, 1000);
    EXPECT_EQ(status_.LastText(2), QString::fromUtf8(s.text)) << s.position;
  }
  status_.StopTiming();
  now_ += 1;
  status_.ShowProgress(400, 1000);
  EXPECT_EQ(status_.LastText(2), "40.0%");
}

TEST_F(ScanStatusTest, ProgressNumberFollowsTheShownPercentageAndEndsWithAnEmptyPanel) {
  now_ += 1;
  status_.ShowProgress(250, 1000);
  status_.ShowProgress(260, 1000);  // within 40 ms: neither text nor number
  now_ += 1;
  status_.SetStatus(2, "/some/folder", true);  // a text without a percentage
  now_ += 1;
  status_.ShowProgress(500, 1000);
  now_ += 1;
  status_.SetStatus(2, QString(), false);
  status_.SetStatus(1, QString("counts"), false);  // other panels leave it alone
  EXPECT_EQ(reporter_.progress, (std::vector<double>{25.0, 50.0, -1}));
}

TEST_F(ScanStatusTest, EstimateUsesASlidingWindowOnlyWhenAsked) {
  // 10 minutes to 25 %, then 25 % more in one minute.
  status_.StartTiming();
  now_ += 600;
  status_.EstimateRemaining(25.0);
  now_ += 60;
  // Whole pass: 660 s for 50 % -> 660 s left = 11 minutes.
  EXPECT_EQ(status_.EstimateRemaining(50.0), "about 11 minutes left");
  status_.SetSlidingEstimate(true);
  // From 25 % on: 60 s for 25 % -> 120 s left = 2 minutes.
  EXPECT_EQ(status_.EstimateRemaining(50.0), "about 2 minutes left");
  now_ += 30;
  // At 59.9 % the window starts at 25 % (the last mark at least 5 % behind).
  EXPECT_EQ(status_.EstimateRemaining(59.9), "about 2 minutes left");
}

TEST_F(ScanStatusTest, OneMinuteHasNoPluralAndStepLabelsCountUp) {
  status_.StartTiming();
  now_ += 60;
  EXPECT_EQ(status_.EstimateRemaining(50.0), "about 1 minute left");
  EXPECT_EQ(TScanStatus::StepLabel(4, 4), "[1/4]");
  EXPECT_EQ(TScanStatus::StepLabel(1, 4), "[4/4]");
  EXPECT_EQ(TScanStatus::StepLabel(2, 12), "[11/12]");
}

}  // namespace
}  // namespace twinbane
