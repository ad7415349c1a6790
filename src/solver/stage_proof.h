#pragma once
// The optimum of a board from outside the catalogue (a stage a player made or was sent),
// proven within a bounded search, or the reason it cannot be played as a stage.
#include <cstdint>
#include <string>

#include "board/stage_code.h"

namespace tolvar::solver {

// Stored states the search of one stranger's board may take: a few seconds and some tens of
// megabytes at most, whatever the board (it proves 218 of the catalogue's 220).
constexpr uint64_t kStageProofNodes = 1'000'000;

enum class StageProofOutcome { kProven, kAlreadySolved, kUnsolvable, kPastBudget };

struct StageProof {
  StageProofOutcome outcome = StageProofOutcome::kPastBudget;
  int drags = 0;         // the proven optimum, when kProven
  std::string solution;  // an optimal solution in the solution text, when kProven
};

// `stage` follows the level format (a code read back, or a board the editor checked).
StageProof ProveStage(const SharedStage& stage, uint64_t maxNodes = kStageProofNodes);

// One line of English for an outcome that refuses the board (the level tool's).
const char* Describe(StageProofOutcome outcome);

}  // namespace tolvar::solver
