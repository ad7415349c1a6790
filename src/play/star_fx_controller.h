#pragma once
// The star effect of the clear popups: reveals a run of stars one `delay` apart, each with
// the star cue. One shared instance; the clear flow moves it onto the popup it shows.
#include <string_view>
#include <vector>

#include "platform/behaviour.h"

namespace tolvar {

class starFxController : public BehaviourOf<starFxController> {
 public:
  static constexpr std::string_view kClassName = "starFxController";
  static starFxController* myStarFxController;

  std::vector<GameObject*> starFX;  // in reveal order; the first three are used
  int ea = 0;                       // stars to reveal in this run
  int currentEa = 0;                // revealed so far
  float delay = 0.4f;               // seconds between two reveals
  float currentDelay = 0;
  bool isEnd = true;                // every star of this run is revealed

  ~starFxController() override;
  void Fields(FieldTable& t) override;
  void Awake() override;
  void Update(float deltaTime) override;

  // Hides the three stars and rearms the effect.
  void Reset();
  // Reset, then a run of `stars` stars (0 to 3).
  void Run(int stars);
};

}  // namespace tolvar
