#include "solver/stage_proof.h"

#include <algorithm>
#include <optional>

#include "board/rules.h"
#include "solver/solver.h"

namespace tolvar::solver {

struct StageProofRun::Search {
  explicit Search(Puzzle p, uint64_t maxNodes) : puzzle(std::move(p)), run(puzzle, maxNodes) {}
  const Puzzle puzzle;
  SolveBestRun run;
};

StageProofRun::StageProofRun(const SharedStage& stage, uint64_t maxNodes) : maxNodes_(maxNodes) {
  std::optional<Puzzle> puzzle = MakePuzzle(stage.board, stage.word);
  ended_ = true;
  if (!puzzle) proof_.outcome = StageProofOutcome::kUnsolvable;
  else if (IsSolved(puzzle->grid0, stage.word)) proof_.outcome = StageProofOutcome::kAlreadySolved;
  else {
    search_ = std::make_unique<Search>(std::move(*puzzle), maxNodes);
    ended_ = false;
  }
}

StageProofRun::~StageProofRun() = default;

float StageProofRun::Progress() const {
  if (ended_) return 1.0f;
  return std::min(1.0f, static_cast<float>(search_->run.Stored()) / static_cast<float>(maxNodes_));
}

bool StageProofRun::Step(uint64_t expansions) {
  if (ended_) return true;
  if (!search_->run.Step(expansions)) return false;
  const Result& result = search_->run.result();
  if (result.solved && result.optimal) {
    proof_ = {StageProofOutcome::kProven, result.cost, EncodeMoves(search_->puzzle, result.moves)};
  } else {
    proof_.outcome = result.exhausted && !result.solved ? StageProofOutcome::kUnsolvable : StageProofOutcome::kPastBudget;
  }
  search_.reset();
  ended_ = true;
  return true;
}

StageProof ProveStage(const SharedStage& stage, uint64_t maxNodes) {
  StageProofRun run(stage, maxNodes);
  run.Step(UINT64_MAX);
  return run.proof();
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
