// The stage clear: the play stops, the clear popup (or the theme clear after the last stage
// of a group) shows its stars and chest, and the result goes to the saving chain. The
// popup's exits, the back key among them, wait until the clear's own profile save is done.
#include <string>

#include "board/all_levels.h"
#include "board/level.h"
#include "game/game_manager.h"
#include "game/panels.h"
#include "game/write_log.h"
#include "platform/scene.h"
#include "play/play_rules.h"
#include "play/star_fx_controller.h"
#include "presentation/multi_text.h"
#include "presentation/sound_manager.h"

namespace tolvar {

namespace {

constexpr const char* kBestGradeStars[] = {"Image/Image", "Image/Image (1)", "Image/Image (2)"};
constexpr const char* kClearButtons[] = {"Image/BackToMenuBtn", "Image/Container/NextButton",
                                         "Image/Container/NextWithADButton"};
constexpr const char* kThemeClearButton = "Image/NextButton";

void SetChestPicture(GameObject* chest, const std::vector<std::string>& pictures, size_t which) {
  if (which >= pictures.size()) return;
  if (Image* image = ImageOf(Under(chest, "Image"))) image->picture = pictures[which];
}

}  // namespace

void GameManager::WinLevel() {
  // A solve that lands after the attempt ended (the stage left while a teleport arrived)
  // changes nothing.
  if (stageEnding != StageEnding::None) return;
  stageEnding = StageEnding::Clear;
  isReady = false;
  // The win closes what paused the stage on the way to it; the clear popup is on top.
  SetShown(pauseMenu, false);
  SetShown(lostLifeUi, false);
  Cue(&SoundManager::PlayStageClear);
  WriteLog(scene(), LogLevel::Info, "stage clear: " + std::to_string(GetCurrentLevelNum()));
  StartRoutine(OpenChest());
  SetChestPicture(winChest, winChestSprite, 0);
  if (gradeCheckRoutine) gradeCheckRoutine->Stop();
  RefreshPreGrade();
  ShowClearPopup();
  SaveGameResult();
}

void GameManager::ShowClearPopup() {
  Replay(glowUiEffect);
  const int levelNum = GetCurrentLevelNum();
  const bool firstResult = nowStage.my.rank.empty();
  const Level* board = AllLevels::_instance ? AllLevels::_instance->currentLevel : nullptr;
  clearRewardCoin = play::ClearRewardCoin(firstResult, board ? board->longCount : 0);
  if (firstResult) scene().services().analytics->LogEvent("level_up", "level", std::to_string(levelNum));

  SetClearExitsClickable(false);
  if (levelNum % STAGE_NUM_PER_PAGE == 0) {
    SetShown(Under(themeClear, "Image/GameObject/CoinThumb"), false);
    SetShown(Under(themeClear, "Image/GameObject/CoinLabel"), false);
    SetShown(themeClear, true);
    RunStars(themeClear);
    return;
  }

  const int bestStars = play::BestGradeStars(StrToList(user.grd), levelNum);
  for (int k = 0; k < 3; ++k) SetShown(Under(winPanel, kBestGradeStars[k]), k < bestStars);
  SetShown(Under(winPanel, "Image/GameObject/CoinThumb"), false);
  SetShown(Under(winPanel, "Image/GameObject/CoinLabel"), false);

  // The 1-based number of this stage is the 0-based index of the next one.
  const int next = levelNum;
  const bool nextOffersBonus = IsBonusEnable(next);
  GameObject* nextWithAd = Under(winPanel, "Image/Container/NextWithADButton");
  ShowPairOrFirstAlone(Under(winPanel, "Image/Container/NextButton"), nextWithAd, nextOffersBonus);
  if (nextOffersBonus && MultiText::lm)
    SetLabel(Under(nextWithAd, "Next"),
                   play::BonusCaption(MultiText::lm->Next(), GetTimeBonusValue(next), MultiText::lm->Second()));

  SetShown(winPanel, true);
  RunStars(winPanel);
  SetShown(winChest, true);
}

void GameManager::SetClearExitsClickable(bool clickable) {
  for (const char* path : kClearButtons) SetClickable(Under(winPanel, path), clickable);
  SetClickable(Under(themeClear, kThemeClearButton), clickable);
}

void GameManager::RunStars(GameObject* popup) {
  starFxController* fx = starFxController::myStarFxController;
  if (!fx) return;
  // One effect serves both popups: it travels to the one being shown, and hides with it.
  if (GameObject* slot = Under(popup, "Image/StarSlot"); slot && fx->gameObject().parent() != slot)
    fx->gameObject().SetParent(*slot);
  fx->Run(3 - nowGrade);
}

Task GameManager::OpenChest() {
  co_await WaitSeconds{1.5f};
  // The theme clear has no chest: its coins show at the same moment, gift tapped or not.
  if (IsShown(themeClear)) ShowClearReward(false);
  if (!IsShown(winPanel)) co_return;
  SetChestPicture(winChest, winChestSprite, 1);
  Cue(&SoundManager::PlayOpenChest);
  Replay(Under(winPanel, "Image/GameObject/vfx_CircleGlow01"));
  ShowClearReward(true);
}

void GameManager::ShowClearReward(bool isStageClear) {
  GameObject* popup = isStageClear ? winPanel : themeClear;
  SetShown(Under(popup, "Image/GameObject/CoinThumb"), true);
  GameObject* label = Under(popup, "Image/GameObject/CoinLabel");
  SetLabel(label, std::to_string(clearRewardCoin));
  SetShown(label, true);
}

void GameManager::NextStage() {
  SetShown(winPanel, false);
  if (AllLevels* levels = AllLevels::_instance; levels && levels->currentLevel) levels->DoNextLevel(false);
}

}  // namespace tolvar
