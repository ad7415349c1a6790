#include <gtest/gtest.h>

#include "board/level_format.h"
#include "board/rules.h"
#include "board/solution_text.h"
#include "records/daily.h"
#include "solver/daily_stage.h"

namespace tolvar::solver {
namespace {

// A week of dates, Monday to Sunday: each a well-formed board within its weekday's band,
// whose stored solution clears it in exactly its optimum, the same on every run.
TEST(DailyStageTest, AWeekOfStagesRisesInBandAndReplays) {
  const std::int64_t monday = *DayOfDate("2027-10-04");  // a week quick to make
  int previousBandTop = 0;
  for (int weekday = 0; weekday < 7; ++weekday) {
    const std::string date = DateOfDay(monday + weekday);
    const auto stage = MakeDailyStage(date);
    ASSERT_TRUE(stage) << date;
    EXPECT_EQ(stage->date, date);
    EXPECT_EQ(FormatViolations(stage->word, stage->rows), std::vector<std::string>{}) << date;
    const Band band = DailyPlanOf(weekday).band;
    EXPECT_GE(stage->drags, band.lo) << date;
    EXPECT_LE(stage->drags, band.hi) << date;
    EXPECT_GT(band.hi, previousBandTop) << "the band rises through the week";
    previousBandTop = band.hi;

    Grid g = Grid::FromRows(stage->rows);
    const auto drags = ReadSolution(g, stage->solution);
    ASSERT_TRUE(drags) << date << ": " << stage->solution;
    EXPECT_EQ(static_cast<int>(drags->size()), stage->drags) << date;
    for (const SolutionDrag& drag : *drags) Slide(g, drag.from, drag.dir);
    EXPECT_TRUE(IsSolved(g, stage->word)) << date;
    if (weekday == 6) {
      EXPECT_EQ(MakeDailyStage(date), stage) << date << " is made the same again";
    }
  }
  EXPECT_EQ(MakeDailyStage("2027-02-30"), std::nullopt);
}

}  // namespace
}  // namespace tolvar::solver
