/*
 * Turns on the stars one at a time from the frame update. Run rearms the effect and sets the
 * count; Update then counts the delay down and, at each expiry, shows a star with its cue or ends
 * the run once the count is reached. With a delay of 0.4, Run(2) shows stars at about 0.4 and 0.8
 * seconds and sets isEnd at about 1.2.
 */
#include "play/star_fx_controller.h"

#include <algorithm>

#include "presentation/sound_manager.h"

namespace tolvar {

namespace {
constexpr size_t kStars = 3;
}

starFxController* starFxController::myStarFxController = nullptr;

starFxController::~starFxController() {
  if (myStarFxController == this) myStarFxController = nullptr;
}

void starFxController::Fields(FieldTable& t) {
  t("starFX", starFX);
  t("ea", ea);
  t("currentEa", currentEa);
  t("delay", delay);
  t("currentDelay", currentDelay);
  t("isEnd", isEnd);
}

void starFxController::Awake() { myStarFxController = this; }

void starFxController::Update(float deltaTime) {
  if (isEnd) return;
  currentDelay -= deltaTime;
  if (currentDelay > 0) return;
  if (currentEa == ea) {
    isEnd = true;
    currentEa = 0;
    currentDelay = delay;
    return;
  }
  currentDelay = delay;
  if (static_cast<size_t>(currentEa) < starFX.size() && starFX[static_cast<size_t>(currentEa)])
    starFX[static_cast<size_t>(currentEa)]->SetActive(true);
  Cue(&SoundManager::PlayStar);
  ++currentEa;
}

void starFxController::Reset() {
  for (size_t k = 0; k < std::min(kStars, starFX.size()); ++k)
    if (starFX[k]) starFX[k]->SetActive(false);
  currentEa = 0;
  isEnd = false;
  currentDelay = delay;
}

void starFxController::Run(int stars) {
  Reset();
  currentEa = 0;
  // Update ends a run when currentEa equals ea exactly, so a negative count would never be met;
  // the clamp rules that out.
  ea = std::clamp(stars, 0, static_cast<int>(kStars));
}

}  // namespace tolvar
