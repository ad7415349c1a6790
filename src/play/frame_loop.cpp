// The frame loop of the game controller, in its fixed order: back key, glow, intro bar, then
// (only while a stage is ready and the start signal is down) clock, gauge and the end of the
// bonus phase. The start signal routine lives here too.
#include <algorithm>
#include <iterator>

#include "board/all_levels.h"
#include "board/level.h"
#include "game/game_manager.h"
#include "game/panels.h"
#include "platform/scene.h"
#include "presentation/bgm_manager.h"
#include "presentation/multi_text.h"
#include "presentation/sound_manager.h"
#include "records/func.h"

namespace tolvar {

namespace {

constexpr Behaviour::ChildPath kIntroGauge{"introLoadingBar", "Gauge"};
constexpr Behaviour::ChildPath kStartFlagCaption{"startFlag", "Text"};

// The way back from an ended stage's popup, once: a press while it is under way does nothing.
void LeaveEndedStage(GameManager& gm) {
  if (gm.IsReturningToMenu()) return;
  gm.BackToMenu(false);
  Cue(&SoundManager::PlayClosePopup);
}

struct BackKeyRow {
  bool (*applies)(const GameManager&);
  void (*action)(GameManager&);
  void (SoundManager::*cue)();  // after the action; none when the action plays its own
};

// The first row whose condition holds is the one the key serves.
const BackKeyRow kBackKeyRows[] = {
    // An error dialog is on top of every panel and waits for its answer: the key reaches
    // nothing under it.
    {[](const GameManager& gm) { return IsShown(gm.networkErrorUi) || IsShown(gm.lostDataUi); },
     [](GameManager&) {}, nullptr},
    {[](const GameManager& gm) { return IsShown(gm.updateUi); },
     [](GameManager& gm) {
       SetShown(gm.updateUi, false);
       Cue(&SoundManager::PlayClosePopup);
       gm.LoadUserData();
     },
     nullptr},
    {[](const GameManager& gm) { return IsShown(gm.dailyRewardUi); },
     [](GameManager& gm) { SetShown(gm.dailyRewardUi, false); }, &SoundManager::PlayClosePopup},
    {[](const GameManager& gm) { return IsShown(gm.coinShopUi); },
     [](GameManager& gm) { SetShown(gm.coinShopUi, false); }, &SoundManager::PlayClosePopup},
    {[](const GameManager& gm) { return IsShown(gm.settingUi); },
     [](GameManager& gm) { gm.OffSettingUi(); }, &SoundManager::PlayClosePopup},
    {[](const GameManager& gm) { return IsShown(gm.nameChangeUi); },
     [](GameManager& gm) { gm.CloseNameChange(); }, &SoundManager::PlayClosePopup},
    {[](const GameManager& gm) { return IsShown(gm.outOfLifeUi); },
     [](GameManager& gm) { gm.CloseOutOfLife(); }, &SoundManager::PlayClosePopup},
    {[](const GameManager& gm) { return IsShown(gm.boosterShop); },
     [](GameManager& gm) {
       SetShown(gm.boosterShop, false);
       gm.ResumePlay();
     },
     &SoundManager::PlayClosePopup},
    {[](const GameManager& gm) { return IsShown(gm.starRewardUi); },
     [](GameManager& gm) { SetShown(gm.starRewardUi, false); }, &SoundManager::PlayClosePopup},
    {[](const GameManager& gm) { return IsShown(gm.rankingUi); },
     [](GameManager& gm) { gm.OnClickRankingToLevelSelection(); }, &SoundManager::PlayClosePopup},
    {[](const GameManager& gm) { return IsShown(gm.pauseMenu); }, [](GameManager& gm) { gm.Resume(); },
     &SoundManager::PlayClosePopup},
    // A clear still saving keeps its popup: the key waits, as the popup's buttons do.
    {[](const GameManager& gm) { return IsShown(gm.winPanel) || IsShown(gm.themeClear); },
     [](GameManager& gm) {
       if (!gm.IsClearSaving()) LeaveEndedStage(gm);
     },
     nullptr},
    {[](const GameManager& gm) { return IsShown(gm.gameExtentionUi); }, [](GameManager& gm) { gm.FailedLevel(); },
     &SoundManager::PlayClosePopup},
    {[](const GameManager& gm) { return IsShown(gm.failedPanel); }, LeaveEndedStage, nullptr},
    {[](const GameManager& gm) { return IsShown(gm.lostLifeUi); }, [](GameManager& gm) { gm.ShowLostLifeUi(false); },
     &SoundManager::PlayClosePopup},
    {[](const GameManager& gm) { return IsShown(gm.levelSelectionUi) && !IsShown(gm.gameUi); },
     [](GameManager& gm) { gm.OnClickLevelSelectionToMain(); }, &SoundManager::PlayButton},
    {[](const GameManager& gm) { return IsShown(gm.gameUi); }, [](GameManager& gm) { gm.PauseGame(); },
     &SoundManager::PlayOpenPopup},
    {[](const GameManager& gm) { return IsShown(gm.mainUi) && !IsShown(gm.levelSelectionUi); },
     [](GameManager& gm) {
       if (IsShown(gm.exitPopupUi)) {
         if (gm.scene().services().backKeyQuitsFromPrompt) {
           gm.scene().services().device->Quit();
         } else {
           gm.CloseExitPopup();
           Cue(&SoundManager::PlayClosePopup);
         }
         return;
       }
       SetShown(gm.exitPopupUi, true);
       Cue(&SoundManager::PlayOpenPopup);
     },
     nullptr},
};

}  // namespace

std::vector<Behaviour::ChildPath> GameManager::FrameLoopPaths() { return {kIntroGauge, kStartFlagCaption}; }

void GameManager::ServeBackKey() {
  const auto row = std::find_if(std::begin(kBackKeyRows), std::end(kBackKeyRows),
                                [this](const BackKeyRow& r) { return r.applies(*this); });
  if (row == std::end(kBackKeyRows)) return;
  row->action(*this);
  if (row->cue) Cue(row->cue);
}

void GameManager::Update(float deltaTime) {
  if (scene().services().isAndroidBackKey && scene().backKeyDown()) ServeBackKey();

  if (IsShown(glowUiEffect))
    if (auto* effect = glowUiEffect->Get<ParticleEffect>(); effect && effect->isStopped()) SetShown(glowUiEffect, false);

  // Intro bar: eases towards the start-up target; the last target lies past the full bar,
  // so the last stretch fills quickly.
  if (!isIntroLoadingComplete && introLoadingBar) {
    if (Image* gauge = ChildAt(kIntroGauge).Get<Image>()) {
      Image& image = *gauge;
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

  if (!IsShown(gameUi) || !isReady || IsShown(startFlag)) return;

  const bool bonusPhase = isBonusTime && !isBonusTimeEnd;
  if (isStart) {
    gameTime += deltaTime;
    SetLabel(remainTime, bonusPhase ? "Bonus" : Func::GetTimeStr(gameTime, false));
  } else {
    gameTime = 0;
    SetShown(startFlag, true);
    counter = 3;
    if (startFlagRoutine) startFlagRoutine->Start();
  }

  if (!isGradeComplete) {
    SetTimeGauge(finalRecord == 0 ? 1.f : (finalRecord - gameTime) / finalRecord, 5000);
    int index = nowGrade;
    if (bonusPhase) index = 4;
    else if (finalRecord == 0 || (!nowStage.std.empty() && nowStage.std.front() == 0 && gameTime == 0)) index = 0;
    SetTimeGaugeColor(index);
  }

  if (bonusPhase && gameTime >= GetTimeBonusValue(GetCurrentLevelIndex())) {
    gameTime = 0;
    isBonusTimeEnd = true;
    setGradeAndStart();
  }
}

Task GameManager::StartFlagTask() {
  for (;;) {
    GameObject* label = &ChildAt(kStartFlagCaption);
    if (counter >= 1) {
      SetLabel(label, std::to_string(counter));
      Cue(&SoundManager::PlayCount3);
    } else if (counter == 0) {
      SetLabel(label, MultiText::lm ? MultiText::lm->StartStr() : "Start");
      Cue(&SoundManager::PlayCount1);
    } else {
      isStart = true;
      SetShown(startFlag, false);
      startFlagRoutine->Stop();
    }
    counter -= 1;
    co_await WaitSeconds{1};
  }
}

// A play that ends or starts over while its signal is up takes the signal down with it, so
// the next play shows the whole signal and no number lingers over the menu.
void GameManager::StopStartSignal() {
  if (!IsShown(startFlag)) return;
  SetShown(startFlag, false);
  if (startFlagRoutine) startFlagRoutine->Stop();
}

int GameManager::GetCurrentLevelNum() const {
  const AllLevels* levels = AllLevels::_instance;
  return levels && levels->currentLevel ? levels->currentLevel->levelNum : 0;
}

int GameManager::GetCurrentLevelIndex() const { return GetCurrentLevelNum() - 1; }

}  // namespace tolvar
