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

using Child = Behaviour::ChildPath;

constexpr Child kChestImage{"winChest", "Image"};
constexpr Child kBestGradeStars[] = {
    {"winPanel", "Image/Image"}, {"winPanel", "Image/Image (1)"}, {"winPanel", "Image/Image (2)"}};
constexpr Child kNextButton{"winPanel", "Image/Container/NextButton"};
constexpr Child kNextWithAdButton{"winPanel", "Image/Container/NextWithADButton"};
constexpr Child kNextWithAdCaption{"winPanel", "Image/Container/NextWithADButton/Next"};
constexpr Child kBackToMenuButton{"winPanel", "Image/BackToMenuBtn"};
constexpr Child kThemeClearButton{"themeClear", "Image/NextButton"};
constexpr Child kWinGlow{"winPanel", "Image/GameObject/vfx_CircleGlow01"};
// The mark of a clear in the fewest drags comes between the clear's fanfare and the chest.
constexpr float kBestDragsMarkSeconds = 0.8f;
constexpr float kChestSeconds = 1.5f;

// What the two clear popups share: the same parts, "N drags · best M" with the mark of a
// clear in the fewest, and Show solution (which waits for the clear's save too: the replay
// takes the popup's place).
struct ClearPopup {
  Child coinThumb, coinLabel, starSlot, dragsLine, bestDragsMark, showSolution;
};
constexpr ClearPopup kWinPopup{{"winPanel", "Image/GameObject/CoinThumb"}, {"winPanel", "Image/GameObject/CoinLabel"},
                               {"winPanel", "Image/StarSlot"},           {"winPanel", "Image/Container/Drags"},
                               {"winPanel", "Image/Container/BestDrags"}, {"winPanel", "Image/ShowSolution"}};
constexpr ClearPopup kThemePopup{{"themeClear", "Image/GameObject/CoinThumb"},
                                 {"themeClear", "Image/GameObject/CoinLabel"},
                                 {"themeClear", "Image/StarSlot"},
                                 {"themeClear", "Image/Drags"},
                                 {"themeClear", "Image/BestDrags"},
                                 {"themeClear", "Image/ShowSolution"}};
constexpr Child kDailyMenuButton{"winPanel", "Image/Daily/Menu"};
constexpr Child kClearButtons[] = {kBackToMenuButton,      kNextButton,              kNextWithAdButton, kThemeClearButton,
                                   kWinPopup.showSolution, kThemePopup.showSolution, kDailyMenuButton};

// The clear popup on screen, if any.
const ClearPopup* ShownPopup(const GameManager& gm) {
  return IsShown(gm.winPanel) ? &kWinPopup : IsShown(gm.themeClear) ? &kThemePopup : nullptr;
}

void SetChestPicture(GameManager& gm, size_t which) {
  if (which >= gm.winChestSprite.size()) return;
  if (Image* image = gm.ChildAt(kChestImage).Get<Image>()) image->picture = gm.winChestSprite[which];
}

// "N drags · best M", or that power-ups helped, which earns no mark; the mark waits for
// its moment in the chest's routine.
void ShowClearDrags(GameManager& gm, const Level* board, const ClearPopup& popup) {
  GameObject& line = gm.ChildAt(popup.dragsLine);
  gm.ChildAt(popup.bestDragsMark).SetActive(false);
  const bool known = board && board->optimalDrags > 0 && MultiText::lm;
  line.SetActive(known);
  if (!known) {
    gm.isBestDragsClear = false;
    return;
  }
  const MultiText& texts = *MultiText::lm;
  SetLabel(&line, board->powerUpsUsed ? texts.DragsWithPowerUps(board->dragCount)
                                      : texts.DragsLine(board->dragCount, board->optimalDrags));
  // Fewer than the best known is possible only where the optimum is not proven: that beats it.
  gm.isBestDragsClear = !board->powerUpsUsed && board->dragCount <= board->optimalDrags;
}

}  // namespace

std::vector<Behaviour::ChildPath> GameManager::StageClearPaths() {
  std::vector<Child> paths = {kChestImage, kNextWithAdCaption, kWinGlow};
  paths.insert(paths.end(), std::begin(kBestGradeStars), std::end(kBestGradeStars));
  for (const Child& button : kClearButtons) paths.push_back(button);
  for (const ClearPopup& popup : {kWinPopup, kThemePopup})
    for (const Child& part : {popup.coinThumb, popup.coinLabel, popup.starSlot, popup.dragsLine, popup.bestDragsMark})
      paths.push_back(part);
  return paths;
}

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
  SetChestPicture(*this, 0);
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
  // A play mode is no stage of a group: no coins, no theme clear, no next stage.
  clearRewardCoin = playMode ? 0 : play::ClearRewardCoin(firstResult, board ? board->longCount : 0);
  if (firstResult && !playMode) scene().services().analytics->LogEvent("level_up", "level", std::to_string(levelNum));

  SetClearExitsClickable(false);
  if (!playMode && levelNum % STAGE_NUM_PER_PAGE == 0) {
    ChildAt(kThemePopup.coinThumb).SetActive(false);
    ChildAt(kThemePopup.coinLabel).SetActive(false);
    ShowClearDrags(*this, board, kThemePopup);
    SetShown(themeClear, true);
    RunStars(false);
    return;
  }

  // A play mode's best grade so far is its board's.
  const int boardStars = firstResult ? 0 : 3 - nowStage.my.grade;
  const int bestStars = playMode ? boardStars : play::BestGradeStars(StrToList(user.grd), levelNum);
  for (int k = 0; k < 3; ++k) ChildAt(kBestGradeStars[k]).SetActive(k < bestStars);
  ChildAt(kWinPopup.coinThumb).SetActive(false);
  ChildAt(kWinPopup.coinLabel).SetActive(false);
  ShowClearDrags(*this, board, kWinPopup);

  // The 1-based number of this stage is the 0-based index of the next one.
  const int next = levelNum;
  const bool nextOffersBonus = !playMode && IsBonusEnable(next);
  ChildAt(kNextButton).SetActive(!playMode);
  ShowPairOrFirstAlone(&ChildAt(kNextButton), &ChildAt(kNextWithAdButton), nextOffersBonus);
  if (nextOffersBonus && MultiText::lm)
    SetLabel(&ChildAt(kNextWithAdCaption),
                   play::BonusCaption(MultiText::lm->Next(), GetTimeBonusValue(next), MultiText::lm->Second()));

  SetShown(winPanel, true);
  RunStars(true);
  SetShown(winChest, !playMode);
}

void GameManager::SetClearExitsClickable(bool clickable) {
  for (const Child& button : kClearButtons) SetClickable(&ChildAt(button), clickable);
}

void GameManager::RunStars(bool isStageClear) {
  starFxController* fx = starFxController::myStarFxController;
  if (!fx) return;
  // One effect serves both popups: it travels to the one being shown, and hides with it.
  GameObject& slot = ChildAt((isStageClear ? kWinPopup : kThemePopup).starSlot);
  if (fx->gameObject().parent() != &slot) fx->gameObject().SetParent(slot);
  fx->Run(3 - nowGrade);
}

// Each reveal happens once: run again (the popup back after the solution was shown), the
// routine brings only what the popup had not shown yet.
Task GameManager::OpenChest() {
  co_await WaitSeconds{kBestDragsMarkSeconds};
  if (const ClearPopup* popup = ShownPopup(*this); popup && isBestDragsClear)
    if (GameObject& mark = ChildAt(popup->bestDragsMark); !mark.activeSelf()) {
      mark.SetActive(true);
      Cue(&SoundManager::PlayBestDrags);
    }
  co_await WaitSeconds{kChestSeconds - kBestDragsMarkSeconds};
  // The theme clear has no chest: its coins show at the same moment, gift tapped or not.
  if (IsShown(themeClear)) ShowClearReward(false);
  if (!IsShown(winPanel) || !IsShown(winChest) || ChildAt(kWinPopup.coinLabel).activeSelf()) co_return;
  SetChestPicture(*this, 1);
  Cue(&SoundManager::PlayOpenChest);
  Replay(&ChildAt(kWinGlow));
  ShowClearReward(true);
}

void GameManager::ShowClearReward(bool isStageClear) {
  const ClearPopup& popup = isStageClear ? kWinPopup : kThemePopup;
  ChildAt(popup.coinThumb).SetActive(true);
  GameObject& label = ChildAt(popup.coinLabel);
  SetLabel(&label, std::to_string(clearRewardCoin));
  label.SetActive(true);
}

void GameManager::NextStage() {
  SetShown(winPanel, false);
  if (AllLevels* levels = AllLevels::_instance; levels && levels->currentLevel) levels->DoNextLevel(false);
}

}  // namespace tolvar
