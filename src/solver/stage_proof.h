#pragma once
// The optimum of a board from outside the catalogue (a stage a player made or was sent),
// proven within a bounded search, or the reason it cannot be played as a stage.
#include <cstdint>
#include <memory>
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

// The same proof in slices, for the game's frames: Step takes at most `expansions` turns of
// the search and says whether the proof has ended; the verdict is the same however sliced.
class StageProofRun {
 public:
  explicit StageProofRun(const SharedStage& stage, uint64_t maxNodes = kStageProofNodes);
  ~StageProofRun();

  bool Step(uint64_t expansions);
  // How far the search has gone into its budget, 0 to 1: a bar to show, not a promise.
  float Progress() const;
  const StageProof& proof() const { return proof_; }  // once ended

 private:
  struct Search;
  std::unique_ptr<Search> search_;
  uint64_t maxNodes_;
  StageProof proof_;
  bool ended_ = false;
};

// One line of English for an outcome that refuses the board (the level tool's).
const char* Describe(StageProofOutcome outcome);

}  // namespace tolvar::solver
