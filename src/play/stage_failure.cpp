// A play that ends without a clear: the time-out and its paid extension, the failure and
// its restart, and the way back to the menu, with the lives they cost.
#include <algorithm>
#include <string>

#include "board/all_levels.h"
#include "board/level.h"
#include "game/game_manager.h"
#include "game/panels.h"
#include "game/write_log.h"
#include "platform/scene.h"
#include "play/play_rules.h"
#include "presentation/bgm_manager.h"
#include "presentation/multi_text.h"
#include "presentation/sound_manager.h"

namespace tolvar {

namespace {

// The restart without the bonus leaves room for the bonus restart beside it, keeping enough
// for its own caption on one line in either language ("Mulai Ulang" the longer).
constexpr float kRestartButtonWidthBesideBonus = 430;

using Child = Behaviour::ChildPath;

constexpr Child kKeepPlayingCaption{"gameExtentionUi", "Frame/Container/KeepPlaying/Text"};
constexpr Child kFailureButtons{"failedPanel", "Frame/Container"};
constexpr Child kRestart{"failedPanel", "Frame/Container/RestartGame"};
constexpr Child kRestartWithAd{"failedPanel", "Frame/Container/RestartWithAdGame"};
constexpr Child kRestartWithAdCaption{"failedPanel", "Frame/Container/RestartWithAdGame/Text"};
constexpr Child kLeaveConfirmCaption{"lostLifeUi", "bg/Confirm/Text"};
// The exits of the failure popup and the leave warning; each locks once the way back to the
// menu has begun, so it acts once.
constexpr Child kShowSolution{"failedPanel", "Frame/ShowSolution"};
constexpr Child kLifeLost{"failedPanel", "Frame/LifeLost"};
constexpr Child kFailureExits[] = {{"failedPanel", "Frame/BackToMenuBtn"}, kRestart, kRestartWithAd, kShowSolution};
constexpr Child kLeaveWarningExits[] = {{"lostLifeUi", "bg/Resume"}, {"lostLifeUi", "bg/Confirm"}};

template <size_t N>
void SetExitsClickable(GameManager& gm, const Child (&exits)[N], bool clickable) {
  for (const Child& exit : exits) SetClickable(&gm.ChildAt(exit), clickable);
}

std::string SecondWord() { return MultiText::lm ? MultiText::lm->Second() : "sec"; }

}  // namespace

std::vector<Behaviour::ChildPath> GameManager::StageFailurePaths() {
  std::vector<Child> paths = {kKeepPlayingCaption, kFailureButtons, kRestartWithAdCaption, kLeaveConfirmCaption,
                              kLifeLost};
  paths.insert(paths.end(), std::begin(kFailureExits), std::end(kFailureExits));
  paths.insert(paths.end(), std::begin(kLeaveWarningExits), std::end(kLeaveWarningExits));
  return paths;
}

void GameManager::OutOfTime() {
  if (stageEnding != StageEnding::None) return;
  stageEnding = StageEnding::TimeOut;
  isReady = false;
  Cue(&SoundManager::PlayClock);
  SetLabel(&ChildAt(kKeepPlayingCaption), play::BonusCaption("", GetTimeBonusValue(GetCurrentLevelIndex()), SecondWord()));
  SetShown(gameExtentionUi, true);
}

void GameManager::GameExtention() {
  if (stageEnding != StageEnding::TimeOut) return;
  if (user.coin < GAME_EXTENTION_REQUIRE_COIN_AMOUNT) {
    ShowBecauseNotEnoughCoin();
    return;
  }
  // The life a failure would take comes back with it, never past the five a player can
  // hold; a play mode takes none.
  if (!playMode) user.life = std::min(user.life + 1, MAX_LIFE);
  user.coin -= GAME_EXTENTION_REQUIRE_COIN_AMOUNT;
  SaveUserInfo(0);
  gameTime = std::max(gameTime - GetTimeBonusValue(GetCurrentLevelIndex()), 0.f);
  isGradeComplete = false;
  stageEnding = StageEnding::None;
  isReady = true;
  if (gradeCheckRoutine) gradeCheckRoutine->Start();
  SetShown(gameExtentionUi, false);
}

void GameManager::LoseLife() {
  if (playMode) return;  // a play mode costs no life
  const bool brokeFullSet = play::LossRestartsRefill(user.life);
  user.life = std::max(user.life - 1, 0);
  if (!brokeFullSet) return;
  WriteLog(scene(), LogLevel::Info, "lives: the refill interval starts now");
  user.hdt = GetUnixTime();
  if (lifeTimerRoutine) lifeTimerRoutine->Start();
}

void GameManager::FailedLevel() {
  if (stageEnding != StageEnding::None && stageEnding != StageEnding::TimeOut) return;
  stageEnding = StageEnding::Failure;
  SetShown(gameExtentionUi, false);
  isReady = false;
  LoseLife();
  SaveUserInfo(0);
  Cue(&SoundManager::PlayStageFailed);

  GameObject& container = ChildAt(kFailureButtons);
  GameObject& restart = ChildAt(kRestart);
  const int index = GetCurrentLevelIndex();
  const bool offersBonus = IsBonusEnable(index);
  if (restart.rect && container.rect) {
    const Vec2 room = container.rect->sizeDelta;
    const float width = offersBonus ? kRestartButtonWidthBesideBonus : room.x;
    restart.rect->sizeDelta = {width, room.y};
    restart.rect->anchoredPosition = {(width - room.x) / 2, 0};
  }
  ChildAt(kRestartWithAd).SetActive(offersBonus);
  if (offersBonus) SetLabel(&ChildAt(kRestartWithAdCaption), play::BonusCaption("", GetTimeBonusValue(index), SecondWord()));
  SetLabel(failedPanelTitleLabel, MultiText::lm ? MultiText::lm->Failed() : "Failed");
  ChildAt(kShowSolution).SetActive(HasClearedCurrentStage());
  ChildAt(kLifeLost).SetActive(!playMode);
  SetExitsClickable(*this, kFailureExits, true);
  SetShown(failedPanel, true);
}

// The grade list holds a grade for every stage cleared; a play mode's board has a time of
// the player's once cleared.
bool GameManager::HasClearedCurrentStage() const {
  if (playMode) return !nowStage.my.rank.empty();
  const int levelNum = GetCurrentLevelNum();
  return levelNum > 0 && static_cast<int>(StrToList(user.grd).size()) >= levelNum;
}

void GameManager::RestartStage(bool isWithAd) {
  if (user.life <= 0 && !playMode) {
    SetShown(outOfLifeUi, true);
    return;
  }
  const int index = GetCurrentLevelIndex();
  LogLevelStart(index, isWithAd ? "Reward_Restart" : "Default_Restart");
  if (AllLevels* levels = AllLevels::_instance; levels && levels->currentLevel) levels->DoRestartLevel(isWithAd);
  SetShown(failedPanel, false);
}

void GameManager::BackToMenu(bool isCancel) {
  // One way back at a time: a second press while the reload is on its way (a slow network)
  // neither costs another life nor asks again.
  if (isReturningToMenu_) return;
  isReturningToMenu_ = true;
  SetClearExitsClickable(false);
  SetExitsClickable(*this, kFailureExits, false);
  SetExitsClickable(*this, kLeaveWarningExits, false);
  if (BgmManager::_instance) BgmManager::_instance->ChangeBgm(BgmManager::BGM_MAIN);
  Cue(&SoundManager::PlayClosePopup);
  if (gradeCheckRoutine) gradeCheckRoutine->Stop();
  StopStartSignal();
  // Leaving costs a life only while the attempt is still open: one that has ended (won,
  // failed) has had its ending.
  if (isCancel && stageEnding == StageEnding::None) {
    stageEnding = StageEnding::Leave;
    LoseLife();
    SaveUserInfo(0);
  }
  LoadStageDataReload();
}

void GameManager::ShowLostLifeUi(bool isShow) {
  if (isReturningToMenu_) return;  // the leave is under way
  // Leaving a play mode costs nothing to warn of.
  if (isShow && playMode) {
    SetShown(pauseMenu, false);
    BackToMenu(true);
    return;
  }
  SetShown(pauseMenu, !isShow);
  SetExitsClickable(*this, kLeaveWarningExits, true);
  if (isShow && MultiText::lm) SetLabel(&ChildAt(kLeaveConfirmCaption), MultiText::lm->QuitGame());
  SetShown(lostLifeUi, isShow);
}

}  // namespace tolvar
