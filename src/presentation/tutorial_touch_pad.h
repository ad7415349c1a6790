#pragma once
// Interface images take no drags, so a tutorial's draggable mock-up block is backed by this
// invisible board object: a collider laid over the interface object `area` (a hole left in
// the page's touch shield, made a window onto this object alone), handing the touch to the
// page that holds `area`.
#include <string_view>

#include "platform/behaviour.h"

namespace tolvar {

class TutorialTouchPad : public BehaviourOf<TutorialTouchPad> {
 public:
  static constexpr std::string_view kClassName = "TutorialTouchPad";

  void Fields(FieldTable& t) override;
  void Awake() override;
  void Update(float deltaTime) override;
  void OnTouchDown(Vec3 world) override;
  void OnTouchHeld(Vec3 world) override;
  void OnTouchUp(Vec3 world) override;  // the release is the drag's last point

  // Lays the collider over `area` while it is on screen and switches it off otherwise.
  // Pages call it when they show, so a touch in the very next frame already lands.
  void Sync();

  GameObject* area = nullptr;
};

}  // namespace tolvar
