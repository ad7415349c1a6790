#pragma once
// The solution shown: from a clear popup, or the failure popup of a stage cleared before,
// the stage's stored optimal solution is played on a fresh copy of the board by real
// slides (teleports and all), one drag at a time with the block marked first, under the
// bars this sits on, which say which drag it is and offer Stop; then the popup comes back
// as it was. After a failure only once the stage has been cleared, so it is never a way
// around one.
#include <string_view>
#include <vector>

#include "platform/behaviour.h"

namespace tolvar {

class Level;
struct SolutionDrag;

class SolutionReplay : public BehaviourOf<SolutionReplay> {
 public:
  static constexpr std::string_view kClassName = "SolutionReplay";

  std::vector<ChildPath> ChildPaths() const override;
  void Update(float deltaTime) override;

  void Show();  // the popups' "Show solution"
  void Stop();  // its Stop, the back key, its end
  bool IsShowing() const { return board_ != nullptr; }

 private:
  // A member, not a free function: clang 14 under the fuzz build's sanitizers cannot emit
  // a free coroutine that takes arguments.
  Task Play(Level& board, std::vector<SolutionDrag> drags);
  // The copy goes and the live board comes back; the popup too, unless the stage is gone.
  void End(bool backToPopup);

  Level* board_ = nullptr;
  Routine* routine_ = nullptr;
  GameObject* returnsTo_ = nullptr;  // the popup the replay took the place of
};

}  // namespace tolvar
