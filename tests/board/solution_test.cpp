// The stored optimal solutions, as each board carries its own and as the solution's replay
// reads it, played on the live board with real drags: each wins exactly at its last drag.
#include <gtest/gtest.h>

#include <string>

#include "board/solution_text.h"
#include "board/stage_optima.h"
#include "board_scene.h"

namespace tolvar {
namespace {

using testing::BoardScene;

class SolutionTest : public BoardScene {
 protected:
  // Empty when the stage is won at its last drag and not before; else what went wrong.
  std::string PlayStoredSolution(int index) {
    wins = 0;
    Level& level = Play(index, index / GameManager::STAGE_NUM_PER_PAGE);
    const auto drags = ReadSolution(Grid::FromSettings(level.entry()), level.solution);
    std::string problem;
    if (!drags || drags->empty()) problem = "the board's solution does not read";
    if (drags && static_cast<int>(drags->size()) != StageOptima()[static_cast<size_t>(index)].moves)
      problem = "the solution's length is not the stage's optimum";
    for (size_t m = 0; drags && m < drags->size() && problem.empty(); ++m) {
      const Cell from = (*drags)[m].from;
      Block* block = level.BlockAt(from);
      if (!block) {
        problem = "no block on " + std::to_string(from.row) + "," + std::to_string(from.col) + " at drag " + std::to_string(m + 1);
        break;
      }
      Drag(block->gameObject(), (*drags)[m].dir);
      const bool last = m + 1 == drags->size();
      if (wins != (last ? 1 : 0))
        problem = "after drag " + std::to_string(m + 1) + " of " + std::to_string(drags->size()) + ": " +
                  std::to_string(wins) + " wins";
    }
    level.DestroyBoard();
    Frames(31);
    return problem;
  }
};

TEST_F(SolutionTest, IntroductoryAndFirstGroupStages) {
  for (int level : {1, 11, 17, 20}) EXPECT_EQ(PlayStoredSolution(level - 1), "") << "level " << level;
}

TEST_F(SolutionTest, EveryCatalogueStage) {
  ASSERT_EQ(StageOptima().size(), AllLevels::_levels.size());
  for (int index = 0; index < static_cast<int>(AllLevels::_levels.size()); ++index)
    EXPECT_EQ(PlayStoredSolution(index), "") << "level " << index + 1;
}

}  // namespace
}  // namespace tolvar
