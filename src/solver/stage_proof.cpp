#include "solver/stage_proof.h"

#include "board/rules.h"
#include "solver/solver.h"

namespace tolvar::solver {

StageProof ProveStage(const SharedStage& stage, uint64_t maxNodes) {
  const std::optional<Puzzle> puzzle = MakePuzzle(stage.board, stage.word);
  if (!puzzle) return {StageProofOutcome::kUnsolvable, 0, ""};
  if (IsSolved(puzzle->grid0, stage.word)) return {StageProofOutcome::kAlreadySolved, 0, ""};
  const Result result = SolveBest(*puzzle, maxNodes);
  if (result.solved && result.optimal)
    return {StageProofOutcome::kProven, result.cost, EncodeMoves(*puzzle, result.moves)};
  if (result.exhausted && !result.solved) return {StageProofOutcome::kUnsolvable, 0, ""};
  return {StageProofOutcome::kPastBudget, 0, ""};
}

const char* Describe(StageProofOutcome outcome) {
  switch (outcome) {
    case StageProofOutcome::kProven: return "proven";
    case StageProofOutcome::kAlreadySolved: return "the word already reads: nothing to solve";
    case StageProofOutcome::kUnsolvable: return "no drags spell the word";
    case StageProofOutcome::kPastBudget: return "too hard to prove within the solver's budget";
  }
  return "too hard to prove within the solver's budget";
}

}  // namespace tolvar::solver
