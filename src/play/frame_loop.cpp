// The frame loop of the game controller.
#include <algorithm>

#include "board/all_levels.h"
#include "board/level.h"
#include "game/game_manager.h"
#include "presentation/bgm_manager.h"

namespace tolvar {

void GameManager::Update(float deltaTime) {
  // Intro bar: eases towards the start-up target; the last target lies past the full bar,
  // so the last stretch fills quickly.
  if (!isIntroLoadingComplete && introLoadingBar) {
    if (GameObject* gauge = introLoadingBar->Find("Gauge"); gauge && gauge->Get<Image>()) {
      Image& image = *gauge->Get<Image>();
      const float t = std::min(1.f, 2 * deltaTime);
      image.fillAmount += (introLoadingPercentile - image.fillAmount) * t;
      if (image.fillAmount > 0.95f) {
        image.fillAmount = 1;
        isIntroLoadingComplete = true;
        if (introUi) introUi->SetActive(false);
        if (BgmManager::_instance) BgmManager::_instance->ChangeBgm(BgmManager::BGM_MAIN);
      }
    }
  }
}

int GameManager::GetCurrentLevelNum() const {
  const AllLevels* levels = AllLevels::_instance;
  return levels && levels->currentLevel ? levels->currentLevel->levelNum : 0;
}

}  // namespace tolvar
