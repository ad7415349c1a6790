#pragma once
// A decoration that spins its object about the axis facing the viewer.
#include <string_view>

#include "platform/behaviour.h"

namespace tolvar {

class Rotator : public BehaviourOf<Rotator> {
 public:
  static constexpr std::string_view kClassName = "Rotator";
  void Fields(FieldTable& t) override { t("speed", speed); }
  void Update(float deltaTime) override { gameObject().localRotation += speed * deltaTime; }

  float speed = 30;  // degrees per second
};

}  // namespace tolvar
