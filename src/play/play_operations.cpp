#include "play/play_operations.h"

#include "game/game_manager.h"
#include "play/daily_stage.h"
#include "play/keyboard_play.h"
#include "play/result_share.h"
#include "play/solution_replay.h"
#include "play/star_fx_controller.h"

namespace tolvar {

void RegisterPlay(BehaviourTypes& types, Operations& operations) {
  types.Add<starFxController>();
  types.Add<KeyboardPlay, FocusRing>();
  types.Add<SolutionReplay>();
  types.Add<DailyStage>();
  types.Add<ResultShare>();
  operations.Add("Share", &ResultShare::Share);
  operations.Add("Reset", &starFxController::Reset);
  operations.Add("Show", &SolutionReplay::Show);
  operations.Add("Stop", &SolutionReplay::Stop);
  operations.Add("Open", &DailyStage::Open);
  operations.Add("ShowStreak", &DailyStage::ShowStreak);

  using G = GameManager;
  operations.Add("GameReady", &G::GameReady);
  operations.Add("PauseGame", &G::PauseGame);
  operations.Add("Resume", &G::Resume);
  operations.Add("SetTimeGaugeColor", &G::SetTimeGaugeColor);
  operations.Add("FadeScreen", &G::FadeScreen);
  operations.Add("SetMessageText", &G::SetMessageText);
  operations.Add("StartTutorial", &G::StartTutorial);
  operations.Add("HideTutorial", &G::HideTutorial);
  operations.Add("setGradeAndStart", &G::setGradeAndStart);
  operations.Add("WinLevel", &G::WinLevel);
  operations.Add("ShowClearReward", &G::ShowClearReward);
  operations.Add("NextStage", &G::NextStage);
  operations.Add("OutOfTime", &G::OutOfTime);
  operations.Add("GameExtention", &G::GameExtention);
  operations.Add("FailedLevel", &G::FailedLevel);
  operations.Add("RestartStage", &G::RestartStage);
  operations.Add("BackToMenu", &G::BackToMenu);
  operations.Add("ShowLostLifeUi", &G::ShowLostLifeUi);
}

}  // namespace tolvar
