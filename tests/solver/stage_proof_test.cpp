// A stranger's board gets one verdict within its budget, the same whether the proof runs at
// once or over many frames.
#include "solver/stage_proof.h"

#include <gtest/gtest.h>

#include "board/all_levels.h"
#include "board/level_format.h"
#include "solver/puzzle.h"

namespace tolvar::solver {
namespace {

SharedStage Stage(const char* word, const char* rows) { return {word, SplitRows(rows)}; }

TEST(StageProof, EachBoardGetsItsVerdict) {
  AllLevels::BuildCatalogue();
  const LevelSettings& level200 = AllLevels::_levels[199];
  const struct {
    const char* name;
    SharedStage stage;
    uint64_t budget;
    StageProofOutcome outcome;
    int drags;
  } cases[] = {
      {"level 1", Stage("123", "xxxxxx/x1...x/xx2..x/xxx3.x/xxxxxx"), kStageProofNodes, StageProofOutcome::kProven, 2},
      {"already read", Stage("123", "xxxxx/x123x/x...x/x...x/xxxxx"), kStageProofNodes, StageProofOutcome::kAlreadySolved, 0},
      {"walled in", Stage("123", "xxxxxxx/x1x...x/xxx...x/x..2..x/x...3.x/x.....x/xxxxxxx"), kStageProofNodes,
       StageProofOutcome::kUnsolvable, 0},
      {"level 200", {level200.word, level200.board}, kStageProofNodes, StageProofOutcome::kProven, -1},
      {"level 200, no budget", {level200.word, level200.board}, 50, StageProofOutcome::kPastBudget, 0},
  };
  for (const auto& c : cases) {
    const StageProof whole = ProveStage(c.stage, c.budget);
    EXPECT_EQ(whole.outcome, c.outcome) << c.name;
    if (c.drags >= 0) {
      EXPECT_EQ(whole.drags, c.drags) << c.name;
    }
    if (whole.outcome == StageProofOutcome::kProven) {
      EXPECT_FALSE(CheckSolution(*MakePuzzle(c.stage.board, c.stage.word), whole.solution)) << c.name;
    }

    StageProofRun sliced(c.stage, c.budget);
    float progress = 0;
    int slices = 0;
    while (!sliced.Step(37)) {
      EXPECT_GE(sliced.Progress(), progress) << c.name;
      progress = sliced.Progress();
      ++slices;
    }
    EXPECT_EQ(sliced.Progress(), 1.0f) << c.name;
    EXPECT_EQ(sliced.proof().outcome, whole.outcome) << c.name;
    EXPECT_EQ(sliced.proof().drags, whole.drags) << c.name;
    EXPECT_EQ(sliced.proof().solution, whole.solution) << c.name;
    if (c.outcome == StageProofOutcome::kProven && c.drags < 0) {
      EXPECT_GT(slices, 10) << c.name;
    }
  }
}

}  // namespace
}  // namespace tolvar::solver
