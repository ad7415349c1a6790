// Preparing the play of a stage, pausing it, the gauge and its colours, the bonus seconds,
// the fade, the message line, clips and the tutorial panel.
#include <algorithm>

#include "board/all_levels.h"
#include "board/level.h"
#include "board/power_up.h"
#include "game/game_manager.h"
#include "game/panels.h"
#include "platform/scene.h"
#include "play/play_rules.h"
#include "presentation/multi_text.h"
#include "records/func.h"

namespace tolvar {

namespace {

// Opaque gauge colours: grade 0 (or no thresholds), grades 1 to 3, the bonus phase.
constexpr const char* kTimeGaugeColors[] = {"#ffd000", "#ffb600", "#ffa400", "#ff6300", "#1c7bb2"};

constexpr Behaviour::ChildPath kPowerUpBar{"gameUi", "Bottom/PowerUps"};
constexpr Behaviour::ChildPath kRestartCaption{"pauseMenu", "bg/Restart/Text"};

// Builds the catalogue on first use, so the bonus questions can be asked before a level has been
// created. An index outside it, such as the daily stage's -1, yields 0, which play_rules then
// receives as the size.
int LongAxisOf(int levelIndex) {
  if (AllLevels::_levels.empty()) AllLevels::BuildCatalogue();
  if (levelIndex < 0 || levelIndex >= static_cast<int>(AllLevels::_levels.size())) return 0;
  return AllLevels::GetLongAxis(levelIndex);
}

}  // namespace

void GameManager::GameReady(int levelIndex) {
  StopStartSignal();
  for (GameObject* badge : gradeBadgeList) SetShown(badge, false);
  SetShown(globalCoinBtn, false);
  if (menuUi)
    if (auto* canvas = menuUi->Get<Canvas>()) canvas->enabled = false;
  SetShown(gameUi, true);
  SetShown(gameField, true);
  gameTime = 0;
  ReportPlayStart(levelIndex);
  SetLabel(remainTime, Func::GetTimeStr(0, false));
  stageEnding = StageEnding::None;
  isReady = true;
  isStart = false;
  if (Image* gauge = ImageOf(timeGauge)) gauge->fillAmount = 1;
  SetShown(timeGauge, true);
  isGradeComplete = false;
  nowGrade = 0;
  for (const auto& button : ChildAt(kPowerUpBar).children())
    if (auto* powerUp = button->Get<PowerUp>()) powerUp->PrintItemCount();
  if (isBonusTime) {
    SetShown(adBadge, true);
    SetShown(dummyGauge, !nowStage.std.empty());
    finalRecord = GetTimeBonusValue(levelIndex);
  } else {
    setGradeAndStart();
  }
}

bool GameManager::IsStageCovered() const {
  // The clear, failure and time-extension popups are absent because stageEnding already blocks
  // ResumePlay while they are up.
  return IsShown(pauseMenu) || IsShown(lostLifeUi) || IsShown(settingUi) || IsShown(boosterShop) ||
         IsShown(networkErrorUi) || IsShown(lostDataUi);
}

void GameManager::ResumePlay() {
  // Closing one popup must not restart a play that another still covers: with settings open over
  // the pause menu, isReady stays false until both are gone.
  if (stageEnding == StageEnding::None && !IsStageCovered()) isReady = true;
}

bool GameManager::IsStageRunning() const {
  return isReady && isStart && stageEnding == StageEnding::None;
}

void GameManager::PauseGame() {
  isReady = false;
  if (MultiText::lm) SetLabel(&ChildAt(kRestartCaption), MultiText::lm->Restart());
  SetShown(pauseMenu, true);
}

void GameManager::Resume() {
  // The menu has to be hidden first, because ResumePlay would otherwise count it as a cover and
  // leave the stage paused.
  SetShown(pauseMenu, false);
  ResumePlay();
}

void GameManager::SetTimeGauge(float amount, float speed) {
  Image* gauge = ImageOf(timeGauge);
  if (!gauge) return;
  // Moves the gauge a share of the remaining distance per call: at speed 5 and a 0.1 s frame, a
  // fill of 1 heading for 0.4 goes to 0.7. The cap at 1 keeps a long frame from overshooting the
  // target.
  const float t = std::min(1.f, speed * scene().time.deltaTime);
  gauge->fillAmount += (amount - gauge->fillAmount) * t;
}

void GameManager::SetTimeGaugeColor(int index) {
  Image* gauge = ImageOf(timeGauge);
  // An index without a colour leaves the gauge as it is.
  if (!gauge || index < 0 || index >= static_cast<int>(std::size(kTimeGaugeColors))) return;
  if (const auto color = Color::FromHtml(kTimeGaugeColors[index])) gauge->color = *color;
}

float GameManager::GetTimeBonusValue(int levelIndex) { return play::TimeBonusSeconds(LongAxisOf(levelIndex)); }

bool GameManager::IsBonusEnable(int levelIndex) { return play::OffersBonus(LongAxisOf(levelIndex)); }

void GameManager::FadeScreen() { Replay(fadeOut); }

void GameManager::SetMessageText(const std::string& s) {
  if (!messageText) return;
  if (auto* label = messageText->Get<TextLabel>()) {
    label->text = s;
    label->enabled = false;  // holds the text, not drawn
  }
}

void GameManager::SetClipAndPlay(GameObject* obj, const std::string& clipName) {
  if (!obj) return;
  if (auto* animation = obj->Get<Animation>()) animation->Play(clipName);
}

void GameManager::StopClip(GameObject* obj) {
  if (!obj) return;
  if (auto* animation = obj->Get<Animation>()) animation->Stop();
}

void GameManager::StartTutorial() { SetShown(tutorialUi, true); }

void GameManager::HideTutorial() {
  SetShown(tutorialUi, false);
  if (isTutorialFromPlay) {
    isTutorialFromPlay = false;
    OnClickMainToLevelSelection();
  }
  if (!isTutorialFromSetting) return;
  isTutorialFromSetting = false;
  OnSettingUi();
}

void GameManager::LogLevelStart(int levelIndex, const std::string& levelName) {
  // Stages that offer no bonus send no event, not even for a default start.
  if (!IsBonusEnable(levelIndex)) return;
  scene().services().analytics->LogEvent("level_start", "level_name", levelName);
}

std::vector<Behaviour::ChildPath> GameManager::StagePlayPaths() { return {kPowerUpBar, kRestartCaption}; }

}  // namespace tolvar
