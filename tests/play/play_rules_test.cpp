// The arithmetic of a play: grades and final records across the grade limits, badge places,
// bonus seconds, clear rewards, best-grade stars and the refill restart of a lost life.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "play/play_rules.h"

namespace tolvar::play {
namespace {

struct FinalRecordCase {
  Thresholds thresholds;
  float finalRecord;
};

TEST(FinalRecord, IsTheLastThresholdPlusAFifthButAtLeastFiveSeconds) {
  const FinalRecordCase cases[] = {
      {{}, 0},                    // no thresholds: the gauge never drains
      {{2}, 7},                   // the five-second margin
      {{25}, 30},                 // a fifth is exactly five
      {{12, 20}, 25},             // 20 + max(4, 5)
      {{30, 45, 60}, 72},         // 60 + 12
      {{30, 45, 60, 80}, 96},     // 80 + 16
      {{0, 0, 0}, 5},             // thresholds at 0 still leave the margin
  };
  for (const FinalRecordCase& c : cases)
    EXPECT_FLOAT_EQ(FinalRecordFor(c.thresholds), c.finalRecord) << ::testing::PrintToString(c.thresholds);
}

struct GradeCase {
  Thresholds thresholds;
  float gameTime;
  int grade;
};

TEST(Grade, CountsTheThresholdsReachedUpToThree) {
  const Thresholds four{30, 45, 60, 80};
  const GradeCase cases[] = {
      {four, 0, 0},     {four, 29.9f, 0}, {four, 30, 1},    {four, 44.99f, 1}, {four, 45, 2},
      {four, 59.9f, 2}, {four, 60, 3},    {four, 80, 3},    {four, 96.1f, 3},  {four, 1000, 3},
      {{12, 20}, 11.9f, 0}, {{12, 20}, 12, 1}, {{12, 20}, 20, 2}, {{12, 20}, 30, 2},
      {{30, 45, 60}, 61, 3},
      {{0, 10}, 0, 1},  // a threshold of 0 is reached at once
      {{}, 0, 0},       {{}, 500, 0},  // no thresholds: always the best grade
  };
  for (const GradeCase& c : cases)
    EXPECT_EQ(GradeAt(c.thresholds, c.gameTime), c.grade)
        << ::testing::PrintToString(c.thresholds) << " at " << c.gameTime;
}

struct BadgeCase {
  Thresholds thresholds;
  int badge;
  std::optional<float> percentile;
};

TEST(Badge, SitsWhereTheDrainingGaugeStandsAtItsThreshold) {
  const Thresholds four{30, 45, 60, 80};
  const BadgeCase cases[] = {
      {four, 0, 30.f / 96}, {four, 1, 45.f / 96}, {four, 2, 60.f / 96},
      {four, 3, 1.f},  // the time-out point, at the far end whatever threshold 3 is
      {{12, 20}, 0, 12.f / 25}, {{12, 20}, 1, 20.f / 25},
      {{12, 20}, 2, std::nullopt}, {{12, 20}, 3, std::nullopt},  // no such limit: hidden
      {{0, 10}, 0, 0.f},                                          // at the start of the gauge
      {{}, 0, std::nullopt},
  };
  for (const BadgeCase& c : cases) {
    const auto got = BadgePercentile(c.thresholds, c.badge, FinalRecordFor(c.thresholds));
    ASSERT_EQ(got.has_value(), c.percentile.has_value()) << ::testing::PrintToString(c.thresholds) << " badge " << c.badge;
    if (got) {
      EXPECT_FLOAT_EQ(*got, *c.percentile) << ::testing::PrintToString(c.thresholds) << " badge " << c.badge;
    }
  }
}

TEST(Badge, CloseBadgesSpreadAlongTheGaugeInTheirOrder) {
  struct Case {
    std::vector<float> centres, spread;
  };
  const Case cases[] = {
      {{300, 100, -100, -360}, {300, 100, -100, -360}},  // far apart: where they are
      {{300, 100, 60, -360}, {300, 116, 44, -360}},      // 2 and 3 close: a width apart about their middle
      {{300, 280, 260, -360}, {352, 280, 208, -360}},    // three close
      {{100, 100}, {136, 64}},                           // equal thresholds keep the grades' order
      {{-390, -380, 300}, {-400, -328, 300}},            // a run at the end stays on the gauge
      {{100}, {100}},
      {{}, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SpreadBadges(c.centres, 72, -400, 400), c.spread) << ::testing::PrintToString(c.centres);
}

TEST(Bonus, LengthAndOfferFollowTheLongAxis) {
  struct Case {
    int longAxis;
    bool offered;
    float seconds;
  };
  const Case cases[] = {{5, false, 10}, {7, false, 10}, {8, true, 10}, {9, true, 10}, {10, true, 20}, {11, true, 20}};
  for (const Case& c : cases) {
    EXPECT_EQ(OffersBonus(c.longAxis), c.offered) << c.longAxis;
    EXPECT_FLOAT_EQ(TimeBonusSeconds(c.longAxis), c.seconds) << c.longAxis;
  }
}

TEST(ClearReward, OnlyTheFirstResultPaysAndSmallBoardsPayHalf) {
  struct Case {
    bool firstResult;
    int longCount;
    int coins;
  };
  const Case cases[] = {{true, 6, 40}, {true, 9, 40}, {true, 5, 20}, {true, 3, 20}, {false, 6, 0}, {false, 5, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(ClearRewardCoin(c.firstResult, c.longCount), c.coins) << c.firstResult << " " << c.longCount;
}

TEST(BestGradeStars, ComeFromTheStoredGradeOfThatStage) {
  struct Case {
    std::vector<int> grades;
    int levelNum;
    int stars;
  };
  const Case cases[] = {
      {{}, 1, 0},         // never cleared
      {{1, 2}, 3, 0},     // the list stops before this stage
      {{1, 2}, 1, 2},     {{1, 2}, 2, 1},
      {{0, 3, 0}, 2, 0},  // grade 3: no star
      {{0, 3, 0}, 3, 3},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BestGradeStars(c.grades, c.levelNum), c.stars) << ::testing::PrintToString(c.grades) << " stage " << c.levelNum;
}

TEST(LostLife, RestartsTheRefillOnlyWhenItBreaksAFullSet) {
  EXPECT_TRUE(LossRestartsRefill(5));
  EXPECT_TRUE(LossRestartsRefill(6));  // more than full (a refill and an extension)
  EXPECT_FALSE(LossRestartsRefill(4));
  EXPECT_FALSE(LossRestartsRefill(1));
  EXPECT_FALSE(LossRestartsRefill(0));
}

TEST(BonusCaption, JoinsWordPlusSecondsAndUnitWithoutBlanks) {
  EXPECT_EQ(BonusCaption("", 10, "sec"), "+10sec");
  EXPECT_EQ(BonusCaption("Next", 20, "sec"), "Next+20sec");
  EXPECT_EQ(BonusCaption("Berikutnya", 10, "detik"), "Berikutnya+10detik");
}

}  // namespace
}  // namespace tolvar::play
