#pragma once
// The first scene's only behaviour: it puts the game scene in that scene's place.
#include <string_view>

#include "platform/behaviour.h"

namespace tolvar {

class Loader : public BehaviourOf<Loader> {
 public:
  static constexpr std::string_view kClassName = "Loader";
  static constexpr int kGameSceneIndex = 1;  // the second scene of the application's list

  void Start() override;
};

}  // namespace tolvar
