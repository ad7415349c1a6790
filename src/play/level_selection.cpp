// Level selection: the grid of twenty stage buttons, paged by stage group, the screen changes
// between the main screen, level selection and the ranking screen, and the boards of the next
// stage and of a restart.
#include <algorithm>

#include "board/all_levels.h"
#include "board/level.h"
#include "game/game_manager.h"
#include "game/panels.h"
#include "game/write_log.h"
#include "platform/scene.h"
#include "play/level_button.h"
#include "play/ranking.h"
#include "presentation/background_manager.h"
#include "presentation/sound_manager.h"
#include "presentation/tutorial_navigation.h"

namespace tolvar {

namespace {

// Used only for the vertical gaps.
constexpr int kGridRows = 5;
constexpr float kGridColumnSpacing = 22;
// Reads as 0 until the player first asks for level selection, then stays 1.
constexpr const char* kTutorialOfferedKey = "isPlayTutorial";
constexpr Behaviour::ChildPath kTutorialNavigation{"tutorialUi", "Navigation"};

void Log(Scene& scene, const std::string& line) { WriteLog(scene, LogLevel::Info, line); }

}  // namespace

std::vector<Behaviour::ChildPath> GameManager::LevelSelectionPaths() { return {kTutorialNavigation}; }

// ---- the grid and its pages ----

void AllLevels::InitLevelGroups() {
  // A scene without level selection (the board's own tests) has no grid to fill.
  if (!levelButtonTemplate || !gridParent) return;
  levelButtons.clear();
  for (int i = 0; i < GameManager::STAGE_NUM_PER_PAGE; ++i) {
    GameObject& object = scene().Instantiate(levelButtonTemplate, *gridParent);
    object.SetName("LevelButton" + std::to_string(i));
    object.SetActive(true);
    // The template must carry a LevelButton, since the result is used unchecked.
    LevelButton& button = *object.Get<LevelButton>();
    // The place on the page is set once here, while the group changes with the page shown.
    button.level = i;
    levelButtons.push_back(&button);
  }
  // Five rows with equal gaps above, between and below them.
  if (auto* grid = gridParent->Get<GridLayout>()) {
    const float gridHeight = scene().CanvasRectOf(*gridParent).h;
    const float buttonHeight = scene().CanvasRectOf(levelButtons.front()->gameObject()).h;
    // Five rows leave six gaps. With a grid 800 high and buttons 100 high, (800 - 500) / 6 = 50,
    // and 5 * 100 + 6 * 50 fills the 800 again. The top padding below supplies the first gap.
    const float rowGap = (gridHeight - kGridRows * buttonHeight) / (kGridRows + 1);
    grid->spacing = {kGridColumnSpacing, rowGap};
    grid->padding.y = rowGap;
  }
}

// Shows page n, counted from 0: dots, title and price, buttons, then background.
void AllLevels::SetLevelGroup(int n) {
  Log(scene(), "SetLevelGroup " + std::to_string(n));
  // Two pictures are needed: the first for the current page's dot, the second for the others.
  if (levelIndicator && indicatorSpriteList.size() >= 2) {
    const auto& dots = levelIndicator->children();
    for (size_t k = 0; k < dots.size(); ++k) {
      const bool current = static_cast<int>(k) == n;
      if (Image* image = ImageOf(dots[k].get())) image->picture = indicatorSpriteList[current ? 0 : 1];
      const float scale = current ? CURRENT_DOT_SCALE : 1.f;
      dots[k]->localScale = {scale, scale, 1};
    }
  }
  // Must be stored before UnlockLevels, which takes the page from it.
  currentStageId = n;
  if (n >= 0 && n < static_cast<int>(levelGroups.size())) {
    SetLabel(groupTitleLabel, levelGroups[static_cast<size_t>(n)].title);
    SetLabel(unlockPriceLabel, std::to_string(levelGroups[static_cast<size_t>(n)].unlockPrice));
  }
  UnlockLevels();
  if (BackgroundManager::_instance) BackgroundManager::_instance->SetBg(n);
}

void AllLevels::ChangeGroup(int n) {
  // Here n is a step, not a page. A step past either end is ignored, so paging does not go round.
  const int target = currentStageId + n;
  if (target >= 0 && target < static_cast<int>(levelGroups.size())) SetLevelGroup(target);
}

void AllLevels::UnlockLevels() {
  // Nothing to refresh before a page has been shown (a reload at start-up).
  if (currentStageId < 0) return;
  const GameManager& gm = *GameManager::_instance;
  SetShown(stageLock, false);
  SetShown(gridParent, true);
  for (size_t i = 0; i < levelButtons.size(); ++i) {
    LevelButton& button = *levelButtons[i];
    // Button 4 on page 2 stands for stage index 4 + 2 * 20 = 44.
    const int s = static_cast<int>(i) + currentStageId * GameManager::STAGE_NUM_PER_PAGE;
    // The last page may have fewer stages than buttons; those left over are hidden.
    if (s >= static_cast<int>(_levels.size())) {
      SetShown(&button.gameObject(), false);
      continue;
    }
    SetShown(&button.gameObject(), true);
    // One stage beyond the progress is open: with pgs at 5, indexes 0 to 5 are unlocked, the last
    // being the next to play.
    if (s < gm.user.pgs + 1) {
      // Set before Unlock, which computes the stage from it.
      button.group = currentStageId;
      button.Unlock(gm.leaderBoard);
    } else {
      button.Lock();
    }
  }
}

// ---- going on after a play ----

void AllLevels::DoNextLevel(bool isWithAD) {
  GameManager& gm = *GameManager::_instance;
  // The two flags are kept opposite: without the ad, the bonus time counts as already over.
  gm.isBonusTime = isWithAD;
  gm.isBonusTimeEnd = !isWithAD;
  // The number of the stage just played is the index of the next one.
  const int next = currentLevel->levelNum;
  currentLevel->DestroyBoard();
  Log(scene(), "next stage index " + std::to_string(next));
  Ranking::_instance->SetNowStage(next);
  gm.GameReady(next);
  CreateNewLevel(next);
  gm.LogLevelStart(next, isWithAD ? "Reward_Next" : "Default_Next");
}

void AllLevels::DoRestartLevel(bool isWithAD) {
  GameManager& gm = *GameManager::_instance;
  gm.isBonusTime = isWithAD;
  gm.isBonusTimeEnd = !isWithAD;
  const int index = currentLevel->levelNum - 1;
  Log(scene(), "restart stage index " + std::to_string(index));
  currentLevel->DestroyBoard();
  gm.GameReady(index);
  if (gm.playMode) gm.playMode->CreateBoard();
  else CreateNewLevel(index);
}

// ---- the screen changes ----

void GameManager::OnClickMainToLevelSelection() {
  SettingsStore& settings = *scene().services().settings;
  if (settings.GetInt(kTutorialOfferedKey, 0) == 0) {
    settings.SetInt(kTutorialOfferedKey, 1);
    isTutorialFromPlay = true;
    Cue(&SoundManager::PlayOpenPopup);
    SetShown(tutorialUi, true);
    ChildAt(kTutorialNavigation).SetActive(true);
    if (TutorialNavigation::instance) TutorialNavigation::instance->movePage(-100);
    return;
  }
  if (leaderBoard.stageList.empty()) {
    Log(scene(), "level selection: the stage data is still loading");
    return;
  }
  AllLevels& levels = *AllLevels::_instance;
  SetShown(mainUi, false);
  SetShown(levelSelectionUi, true);
  Log(scene(), "open stages " + std::to_string(user.pgs + 1) + " of " + std::to_string(AllLevels::_levels.size()));
  const int reached = (user.pgs + 1 + STAGE_NUM_PER_PAGE - 1) / STAGE_NUM_PER_PAGE;
  levels.SetLevelGroup(std::min(reached, levels.maxPageNum) - 1);
  FadeScreen();
}

void GameManager::OnClickLevelSelectionToMain() {
  SetShown(levelSelectionUi, false);
  SetShown(mainUi, true);
  FadeScreen();
}

// The ranking screen opens over level selection, which stays shown beneath it. That is why the way
// back only hides rankingUi and needs no new page set-up.
void GameManager::OnClickLevelSelectionToRanking(int group, int level) {
  SetShown(rankingUi, true);
  Ranking::_instance->ShowRanking(group, level);
}

void GameManager::OnClickRankingToLevelSelection() { SetShown(rankingUi, false); }

// Operations are registered under their methods' names as plain strings, which do not follow when
// a method is renamed.
void RegisterLevelSelection(BehaviourTypes& types, Operations& operations) {
  types.Add<LevelButton, Ranking>();
  operations.Add("OnClickButton", &LevelButton::OnClickButton);
  operations.Add("InitLevelGroups", &AllLevels::InitLevelGroups);
  operations.Add("SetLevelGroup", &AllLevels::SetLevelGroup);
  operations.Add("ChangeGroup", &AllLevels::ChangeGroup);
  operations.Add("UnlockLevels", &AllLevels::UnlockLevels);
  operations.Add("DoNextLevel", &AllLevels::DoNextLevel);
  operations.Add("DoRestartLevel", &AllLevels::DoRestartLevel);
  using G = GameManager;
  operations.Add("OnClickMainToLevelSelection", &G::OnClickMainToLevelSelection);
  operations.Add("OnClickLevelSelectionToMain", &G::OnClickLevelSelectionToMain);
  operations.Add("OnClickLevelSelectionToRanking", &G::OnClickLevelSelectionToRanking);
  operations.Add("OnClickRankingToLevelSelection", &G::OnClickRankingToLevelSelection);
  operations.Add("ShowRanking", &Ranking::ShowRanking);
  operations.Add("ShowLeaderBoard", &Ranking::ShowLeaderBoard);
  operations.Add("SetNowStage", &Ranking::SetNowStage);
  operations.Add("SetGrade", &Ranking::SetGrade);
  operations.Add("StartGamePlay", &Ranking::StartGamePlay);
}

}  // namespace tolvar
