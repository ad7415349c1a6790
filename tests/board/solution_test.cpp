// The stored optimal solutions, played on the live board with real drags: each wins exactly
// at its last drag. The rules and the solver agree on paper elsewhere; this is the board.
#include <gtest/gtest.h>

#include <string>

#include "board/stage_optima.h"
#include "board_scene.h"
#include "solver/solver.h"

namespace tolvar {
namespace {

using testing::BoardScene;

class SolutionTest : public BoardScene {
 protected:
  // Empty when the stage is won at its last drag and not before; else what went wrong.
  std::string PlayStoredSolution(int index) {
    const LevelSettings& ls = AllLevels::_levels[static_cast<size_t>(index)];
    const StageOptimum& optimum = StageOptima()[static_cast<size_t>(index)];
    const auto puzzle = solver::MakePuzzle(ls.board, ls.word, solver::CatalogueOptions(index));
    if (!puzzle) return "the solver cannot represent the board";
    const auto moves = solver::DecodeMoves(*puzzle, optimum.solution);
    if (!moves || moves->empty()) return "the stored solution does not decode";
    wins = 0;
    Level& level = Play(index, index / GameManager::STAGE_NUM_PER_PAGE);
    std::string problem;
    for (size_t m = 0; m < moves->size() && problem.empty(); ++m) {
      const Cell from = puzzle->CellOf((*moves)[m].from);
      Block* block = BlockAt(level, from.row, from.col);
      if (!block) {
        problem = "no block on " + std::to_string(from.row) + "," + std::to_string(from.col) + " at drag " + std::to_string(m + 1);
        break;
      }
      Drag(block->gameObject(), (*moves)[m].dir);
      const bool last = m + 1 == moves->size();
      if (wins != (last ? 1 : 0))
        problem = "after drag " + std::to_string(m + 1) + " of " + std::to_string(moves->size()) + ": " +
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
