#pragma once
// A stage made on this device or opened from a code, played as the daily stage is (the
// clock, grades from its proven optimum, the drags line, Show solution after a clear, no
// life, no coins) on a board of its own: the device's best time and drags for its code.
#include <functional>
#include <string>
#include <string_view>

#include "board/stage_code.h"
#include "game/play_mode.h"
#include "platform/behaviour.h"
#include "solver/stage_proof.h"

namespace tolvar {

class SharedStagePlay : public BehaviourOf<SharedStagePlay>, public PlayMode {
 public:
  static constexpr std::string_view kClassName = "SharedStagePlay";

  // Proves the stage under the proving panel, then shows its ranking screen; `refused` hears
  // why when it cannot be played (its word reads already, no drags spell it, too hard).
  void Open(const SharedStage& stage, bool made, std::function<void(const std::string& why)> refused);
  const std::string& code() const { return code_; }

  std::string Title() const override;
  const Entity::Stage& Board() const override { return board_; }
  void CreateBoard() override;
  void SaveResult(float time, bool newBest, std::function<void()> filed) override;
  bool IsSaving() const override { return false; }
  void GiveUpSaving() override {}

 private:
  void Show();
  void BuildBoard();

  SharedStage stage_;
  std::string code_;
  bool made_ = false;
  solver::StageProof proof_;
  Entity::Stage board_;
};

// Why the proof refused a board, in the player's language.
std::string RefusalText(solver::StageProofOutcome outcome);

}  // namespace tolvar
