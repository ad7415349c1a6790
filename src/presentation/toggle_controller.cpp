/*
 * Animates a two-state switch and commits its setting at the end of the movement. Switching raises
 * a flag, and while it is up Update runs one step of Toggle per frame, fading the off background
 * and sliding the knob by the shared progress t. Once t passes 1, the state flips and the mute
 * setting is stored and applied. Throughout the animation isOn still holds the state being left.
 */
#include "presentation/toggle_controller.h"

#include "game/panels.h"
#include "platform/scene.h"
#include "presentation/bgm_manager.h"
#include "presentation/sound_manager.h"

namespace tolvar {

namespace {

constexpr const char* kMusic = "music";
constexpr const char* kSound = "sound";

}  // namespace

void ToggleController::Fields(FieldTable& f) {
  f("isOn", isOn);
  f("toggleOnBg", toggleOnBg);
  f("toggleOffBg", toggleOffBg);
  f("toggle", toggle);
  f("handle", handle);
  f("handleSize", handleSize);
  f("onPosX", onPosX);
  f("offPosX", offPosX);
  f("handleOffset", handleOffset);
  f("onIcon", onIcon);
  f("offIcon", offIcon);
  f("speed", speed);
  f("switching", switching);
  f("toggleType", toggleType);
}

void ToggleController::Awake() {
  handleTransform = handle && handle->rect ? &*handle->rect : nullptr;
  handleSize = handleTransform ? handleTransform->sizeDelta.x : 0;
  const float frameWidth = toggle && toggle->rect ? toggle->rect->sizeDelta.x : 0;
  // The knob's centre rests half a frame out from the middle, less half its own width and the
  // offset: a frame of 100, a knob of 40 and an offset of 5 give 25 for on and -25 for off.
  onPosX = frameWidth * 0.5f - handleSize * 0.5f - handleOffset;
  offPosX = -onPosX;
  const SettingsStore& settings = *scene().services().settings;
  // An absent or zero key means audible, hence on. With any other toggleType, isOn keeps the value
  // it had.
  if (toggleType == kMusic) isOn = settings.GetInt("MUSIC", 0) == 0;
  else if (toggleType == kSound) isOn = settings.GetInt("SOUND", 0) == 0;
}

void ToggleController::Start() {
  SetShown(toggleOnBg, isOn);
  SetShown(onIcon, isOn);
  SetShown(toggleOffBg, !isOn);
  SetShown(offIcon, !isOn);
  if (handleTransform) handleTransform->anchoredPosition = {isOn ? onPosX : offPosX, 0};
}

void ToggleController::Update(float) {
  if (switching) Toggle(isOn);
}

// A tap during the animation sets the same flag again, so it neither restarts nor reverses the
// movement.
void ToggleController::Switching() { switching = true; }

void ToggleController::Toggle(bool toggleStatus) {
  // Start hides one side, so the first step shows all four parts. Nothing here hides them again;
  // the fade and the knob then carry the look.
  if (!(IsShown(onIcon) && IsShown(offIcon)))
    for (GameObject* part : {onIcon, offIcon, toggleOnBg, toggleOffBg}) SetShown(part, true);
  Transparency(toggleOffBg, toggleStatus ? 0.f : 1.f, toggleStatus ? 1.f : 0.f);
  // SmoothMove may end the animation; the knob still lands where this step put it.
  const Vec3 knob = toggleStatus ? SmoothMove(handle, onPosX, offPosX) : SmoothMove(handle, offPosX, onPosX);
  if (handleTransform) handleTransform->anchoredPosition = {knob.x, knob.y};
}

float ToggleController::frameSeconds() const { return scene().time.deltaTime; }

OpacityGroup* ToggleController::Transparency(GameObject* alphaObj, float startAlpha, float endAlpha) {
  // SmoothMove advances t as well, so one frame adds twice speed times the frame time: at speed 3
  // and 60 frames a second, about 0.1.
  t += speed * frameSeconds();
  OpacityGroup* group = alphaObj ? alphaObj->Get<OpacityGroup>() : nullptr;
  if (group) group->alpha = Lerp(startAlpha, endAlpha, t);
  return group;
}

Vec3 ToggleController::SmoothMove(GameObject* /*toggleHandle*/, float startPosX, float endPosX) {
  t += speed * frameSeconds();
  const Vec3 position{Lerp(startPosX, endPosX, t), 0, 0};
  StopSwitching();
  return position;
}

void ToggleController::StopSwitching() {
  if (t <= 1) return;
  switching = false;
  t = 0;
  // The flip comes before DoYourStaff, which stores the new isOn.
  isOn = !isOn;
  DoYourStaff();
}

void ToggleController::DoYourStaff() {
  const char* key = nullptr;
  if (toggleType == kMusic) {
    if (BgmManager::_instance) BgmManager::_instance->SwitchSound();
    key = "MUSIC";
  } else if (toggleType == kSound) {
    if (SoundManager::instance) SoundManager::instance->SwitchSound();
    key = "SOUND";
  } else {
    return;
  }
  // SwitchSound flips whatever was stored; this makes the stored value match the switch.
  scene().services().settings->SetInt(key, isOn ? 0 : 1);
  // The write above bypasses the managers, so the mute is read from the store again.
  if (toggleType == kMusic && BgmManager::_instance) BgmManager::_instance->SetSound();
  else if (SoundManager::instance) SoundManager::instance->SetSound();
}

}  // namespace tolvar
