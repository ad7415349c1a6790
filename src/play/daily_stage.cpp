// The daily stage: one stage a UTC day, the same for every player, asked of the backend
// from the menu's button and shown on the ranking screen with its own board; it plays as a
// stage does (clock, grades from its optimum, the clear popup with its drags), costs no
// life, and counts the days in a row it was played.
#include "board/all_levels.h"
#include "game/game_manager.h"
#include "game/panels.h"
#include "game/write_log.h"
#include "online/cloud_answer.h"
#include "platform/scene.h"
#include "play/ranking.h"
#include "presentation/multi_text.h"
#include "records/daily.h"
#include "records/func.h"

namespace tolvar {

namespace {

using Child = Behaviour::ChildPath;

constexpr Child kButtonTitle{"menuUi", "GameObject/Main/DailyStage/Title"};
constexpr Child kButtonStreak{"menuUi", "GameObject/Main/DailyStage/Streak"};

// The last day the daily stage was started on (days since 1970, UTC), and the days in a
// row up to it.
constexpr const char* kStreakDayKey = "dailyStreakDay";
constexpr const char* kStreakKey = "dailyStreak";

}  // namespace

std::vector<Behaviour::ChildPath> GameManager::DailyStagePaths() { return {kButtonTitle, kButtonStreak}; }

void GameManager::OpenDailyStage() {
  const std::string today = DateOfDay(DayOfUnixTime(GetUnixTime()));
  const InvokeRequest request = DailyStageRequest(user.uid, today);
  scene().services().cloud->Invoke(request.functionName, request.payload, [this](const CloudAnswer& answer) {
    std::string why;
    auto loaded = online::ReadAnswer<Entity::Daily>(answer, why);
    if (!loaded) {
      WriteLog(scene(), LogLevel::Error, "daily stage load failed: " + why);
      OpenNetworkErrorPopup(NETWORK_ERROR_TYPE_LOAD_DAILY_STAGE);
      return;
    }
    daily = std::move(*loaded);
    SetShown(rankingUi, true);
    if (Ranking::_instance) Ranking::_instance->ShowDaily();
  });
}

int GameManager::DailyStreak() const {
  const SettingsStore& settings = *scene().services().settings;
  const std::int64_t today = DayOfUnixTime(GetUnixTime());
  const std::int64_t last = settings.GetInt(kStreakDayKey, 0);
  return last == today || last == today - 1 ? settings.GetInt(kStreakKey, 0) : 0;
}

void GameManager::CountDailyPlay() {
  SettingsStore& settings = *scene().services().settings;
  const std::int64_t today = DayOfUnixTime(GetUnixTime());
  if (settings.GetInt(kStreakDayKey, 0) == today) return;
  settings.SetInt(kStreakKey, DailyStreak() + 1);
  settings.SetInt(kStreakDayKey, static_cast<int>(today));
  SetDailyStageButton();
}

void GameManager::SetDailyStageButton() {
  if (!MultiText::lm) return;
  SetLabel(&ChildAt(kButtonTitle), MultiText::lm->DailyStage());
  SetLabel(&ChildAt(kButtonStreak), MultiText::lm->DailyStreak(DailyStreak()));
}

void GameManager::SaveDailyResult(float time, bool newBest) {
  if (!newBest) {
    SetClearExitsClickable(true);
    return;
  }
  dailyRecordScore_ = Func::ScoreText(time);
  isDailyRecordSaving_ = true;
  SaveDailyRecord();
}

void GameManager::SaveDailyRecord() {
  const InvokeRequest request = DailyRecordRequest(user.uid, daily.date, dailyRecordScore_);
  scene().services().cloud->Invoke(request.functionName, request.payload, [this](const CloudAnswer& answer) {
    if (!answer.ok) {
      WriteLog(scene(), LogLevel::Error, "daily record save failed: " + answer.error);
      OpenNetworkErrorPopup(NETWORK_ERROR_TYPE_SAVE_DAILY_RECORD);
      return;
    }
    if (!isDailyRecordSaving_) return;  // the result was given up meanwhile
    isDailyRecordSaving_ = false;
    SetClearExitsClickable(true);
  });
}

}  // namespace tolvar
