#pragma once
// The animated on/off switch of the settings panel, once for music and once for sound. A tap
// starts the animation; the mute setting changes when the knob arrives, not at the tap.
#include <string>
#include <string_view>

#include "platform/behaviour.h"
#include "platform/components.h"

namespace tolvar {

class ToggleController : public BehaviourOf<ToggleController> {
 public:
  static constexpr std::string_view kClassName = "ToggleController";

  void Fields(FieldTable& t) override;
  void Awake() override;   // the geometry and the state from the stored setting
  void Start() override;   // the resting look of that state
  void Update(float deltaTime) override;

  void Switching();
  void Toggle(bool toggleStatus);
  OpacityGroup* Transparency(GameObject* alphaObj, float startAlpha, float endAlpha);
  Vec3 SmoothMove(GameObject* toggleHandle, float startPosX, float endPosX);
  void StopSwitching();
  void DoYourStaff();

  bool isOn = true;  // audible
  GameObject* toggleOnBg = nullptr;
  GameObject* toggleOffBg = nullptr;  // carries the opacity group that fades over the on background
  GameObject* toggle = nullptr;       // the frame
  GameObject* handle = nullptr;       // the knob
  RectTransform* handleTransform = nullptr;
  float handleSize = 0;
  float onPosX = 0, offPosX = 0;
  float handleOffset = 0;
  GameObject* onIcon = nullptr;
  GameObject* offIcon = nullptr;
  float speed = 3;
  // Shared by every switch: two switching at once advance each other's animation.
  static inline float t = 0;
  bool switching = false;
  std::string toggleType;  // "music" or "sound"

 private:
  float frameSeconds() const;
};

}  // namespace tolvar
