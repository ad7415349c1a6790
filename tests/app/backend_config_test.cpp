// The backend the game wires up grades a lone player from the catalogue's proven optima.
#include "app/backend_config.h"

#include <gtest/gtest.h>

#include "backend/grade_thresholds.h"
#include "board/stage_optima.h"
#include "records/stages.h"

namespace tolvar {
namespace {

TEST(GameBackendConfig, TheLonePlayersThresholdsFollowTheTableOfOptima) {
  const BackendConfig config = GameBackendConfig("1", [] { return std::int64_t{0}; });
  ASSERT_EQ(config.optimalMoves.size(), size_t{STAGE_COUNT});
  for (int k = 0; k < STAGE_COUNT; ++k) EXPECT_EQ(config.optimalMoves[static_cast<size_t>(k)], StageOptima()[static_cast<size_t>(k)].moves);
  // Level 80's proven 20 drags: an expert's 4 + 2 x 20 seconds, twice and 3.5 times that.
  const auto level80 = GradeThresholds(config.optimalMoves[79], 0, [](std::int64_t) { return 0.0f; });
  EXPECT_EQ(level80, (std::vector<float>{44.0f, 88.0f, 154.0f}));
}

}  // namespace
}  // namespace tolvar
