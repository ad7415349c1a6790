#include "backend/grade_thresholds.h"

#include <gtest/gtest.h>

namespace tolvar {
namespace {

TEST(GradeThresholdsTest, ModelScalesWithOptimalMoves) {
  const auto none = [](std::int64_t) { return 0.0f; };
  EXPECT_EQ(GradeThresholds(1, 0, none), std::vector<float>({6.0f, 12.0f, 21.0f}));
  // Both rows keep the ratio 1 : 2 : 3.5, here 28, 56 and 98.
  EXPECT_EQ(GradeThresholds(12, 19, none), std::vector<float>({28.0f, 56.0f, 98.0f}));
  EXPECT_TRUE(GradeThresholds(std::nullopt, 5, none).empty());
  EXPECT_TRUE(GradeThresholds(0, 5, none).empty());
}

// Every one of 30 players cleared in the bonus phase (time 0), or claims to have: three
// stars stay within twice the expert pace, and the time-out, past the last threshold, never
// ends a play at the expert pace (4 + 2 s a drag: 52 s for 24 drags).
TEST(GradeThresholdsTest, InstantClearsCannotPutThreeStarsOrTheEndOutOfReach) {
  const auto zero = [](std::int64_t) { return 0.0f; };
  EXPECT_EQ(GradeThresholds(5, 30, zero), std::vector<float>({7.0f, 7.5f, 8.0f, 14.0f}));
  EXPECT_EQ(GradeThresholds(24, 30, zero), std::vector<float>({26.0f, 26.5f, 27.0f, 52.0f}));
  EXPECT_EQ(GradeThresholds(std::nullopt, 30, zero), std::vector<float>({1.0f, 1.5f, 2.0f, 2.5f}));
}

TEST(GradeOfTest, CountsPassedThresholdsUpToThree) {
  const std::vector<float> four = {30, 45, 60, 80};
  // Reaching a threshold exactly passes it, so 60 earns 3; 200 passes all four but is still capped
  // at 3.
  const std::pair<float, int> cases[] = {{29.9f, 0}, {30.0f, 1}, {44.9f, 1}, {60.0f, 3}, {200.0f, 3}};
  for (const auto& [seconds, grade] : cases) EXPECT_EQ(GradeOf(four, seconds), grade) << seconds;
  EXPECT_EQ(GradeOf({12, 20}, 25.0f), 2);
  EXPECT_EQ(GradeOf({}, 99.0f), 0);
}

}  // namespace
}  // namespace tolvar
