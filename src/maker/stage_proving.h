#pragma once
// The proof of a stranger's board, in slices over the frames under its own panel: a bar
// that fills as the search goes and Stop, which gives the proof up. A page has no threads,
// so every platform proves this way, and the verdict is the same on each.
#include <functional>
#include <memory>
#include <string_view>

#include "board/stage_code.h"
#include "platform/behaviour.h"
#include "solver/stage_proof.h"

namespace tolvar {

class StageProving : public BehaviourOf<StageProving> {
 public:
  static constexpr std::string_view kClassName = "StageProving";
  // Turns of the search a frame takes: a few milliseconds on a phone.
  static constexpr uint64_t kTurnsPerFrame = 4000;

  std::vector<ChildPath> ChildPaths() const override;
  void Update(float deltaTime) override;

  // Shows the panel and proves `stage`; `done` hears the verdict, unless the player stops.
  void Prove(const SharedStage& stage, std::function<void(const solver::StageProof&)> done);
  void Stop();

 private:
  void Show(bool shown);

  std::unique_ptr<solver::StageProofRun> run_;
  std::function<void(const solver::StageProof&)> done_;
};

}  // namespace tolvar
