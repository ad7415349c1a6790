#include "play/daily_stage.h"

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

constexpr Child kButtonTitle{"button", "Title"};
constexpr Child kButtonStreak{"button", "Streak"};
constexpr Child kClearStreak{"clearPart", "Streak"};
constexpr Child kClearNextPuzzle{"clearPart", "NextPuzzle"};
constexpr Child kClearMenuCaption{"clearPart", "Menu/Text"};

// The last day the daily stage was started on (days since 1970, UTC), and the days in a
// row up to it.
constexpr const char* kStreakDayKey = "dailyStreakDay";
constexpr const char* kStreakKey = "dailyStreak";

void SetLabelIfChanged(GameObject& object, const std::string& text) {
  if (auto* label = object.Get<TextLabel>(); label && label->text != text) label->text = text;
}

}  // namespace

void DailyStage::Fields(FieldTable& t) {
  t("button", button);
  t("clearPart", clearPart);
}

std::vector<Behaviour::ChildPath> DailyStage::ChildPaths() const {
  return {kButtonTitle, kButtonStreak, kClearStreak, kClearNextPuzzle, kClearMenuCaption};
}

GameManager& DailyStage::gm() const { return *GameManager::_instance; }

void DailyStage::Update(float) {
  if (button && button->activeInHierarchy()) ShowStreak();
  // Its part of the clear popup is there, and ready, whenever the play is this one's.
  SetShown(clearPart, gm().playMode == this);
  if (!clearPart || !clearPart->activeSelf() || !MultiText::lm) return;
  const MultiText& texts = *MultiText::lm;
  SetLabelIfChanged(ChildAt(kClearStreak), texts.DailyStreak(Streak()));
  SetLabelIfChanged(ChildAt(kClearNextPuzzle), texts.NextPuzzleIn(static_cast<int>(SecondsToNextDay(gm().GetUnixTime()))));
  SetLabelIfChanged(ChildAt(kClearMenuCaption), texts.Menu());
}

// The menu that asked is still what the player looks at, and this was its latest tap.
bool DailyStage::StillAsked(int asking) const {
  return asking == asking_ && button && button->activeInHierarchy() && !IsShown(gm().gameUi) &&
         !IsShown(gm().rankingUi);
}

void DailyStage::Open() {
  const std::string today = DateOfDay(DayOfUnixTime(gm().GetUnixTime()));
  const InvokeRequest request = DailyStageRequest(gm().user.uid, today);
  const int asking = ++asking_;
  scene().services().cloud->Invoke(request.functionName, request.payload, [this, asking](const CloudAnswer& answer) {
    // An answer that comes once the player has gone elsewhere acts on nothing.
    if (!StillAsked(asking)) {
      WriteLog(scene(), LogLevel::Info, "the puzzle of the day came after its menu was left");
      return;
    }
    std::string why;
    auto loaded = online::ReadAnswer<Entity::Daily>(answer, why);
    if (!loaded) {
      WriteLog(scene(), LogLevel::Error, "daily stage load failed: " + why);
      gm().ShowNetworkError({"loadDailyStage", "Failed to get the puzzle of the day.", [this] { Open(); },
                             [this] { SetShown(gm().networkErrorUi, false); }});
      return;
    }
    daily_ = std::move(*loaded);
    SetShown(gm().rankingUi, true);
    if (Ranking::_instance) Ranking::_instance->ShowMode(*this);
  });
}

int DailyStage::Streak() const {
  const SettingsStore& settings = *scene().services().settings;
  const std::int64_t today = DayOfUnixTime(gm().GetUnixTime());
  const std::int64_t last = settings.GetInt(kStreakDayKey, 0);
  return last == today || last == today - 1 ? settings.GetInt(kStreakKey, 0) : 0;
}

// The date counted is the puzzle's, whenever it is started: one opened before midnight and
// started after it is still that date's.
void DailyStage::Started() {
  SettingsStore& settings = *scene().services().settings;
  const auto day = DayOfDate(daily_.date);
  const std::int64_t last = settings.GetInt(kStreakDayKey, 0);
  if (!day || *day <= last) return;
  settings.SetInt(kStreakKey, *day == last + 1 ? settings.GetInt(kStreakKey, 0) + 1 : 1);
  settings.SetInt(kStreakDayKey, static_cast<int>(*day));
  ShowStreak();
}

void DailyStage::ShowStreak() {
  if (!MultiText::lm) return;
  SetLabelIfChanged(ChildAt(kButtonTitle), MultiText::lm->DailyStage());
  SetLabelIfChanged(ChildAt(kButtonStreak), MultiText::lm->DailyStreak(Streak()));
}

std::string DailyStage::Title() const { return MultiText::lm ? MultiText::lm->DailyStage() : ""; }

std::string DailyStage::ResultName() const { return Title() + " " + daily_.date; }

void DailyStage::CreateBoard() { AllLevels::_instance->CreateDailyLevel(daily_); }

void DailyStage::SaveResult(float time, bool newBest, std::function<void()> filed) {
  if (!newBest) {
    filed();
    return;
  }
  filed_ = std::move(filed);
  recordScore_ = Func::ScoreText(time);
  isRecordSaving_ = true;
  SaveRecord();
}

void DailyStage::SaveRecord() {
  const InvokeRequest request = DailyRecordRequest(gm().user.uid, daily_.date, recordScore_, gm().myRecordDrags);
  scene().services().cloud->Invoke(request.functionName, request.payload, [this](const CloudAnswer& answer) {
    if (!answer.ok) {
      WriteLog(scene(), LogLevel::Error, "daily record save failed: " + answer.error);
      gm().ShowNetworkError(
          {"saveDailyRecord", "Failed to save my game record to database.", [this] { SaveRecord(); }, {}, true});
      return;
    }
    if (!isRecordSaving_) return;  // the result was given up meanwhile
    isRecordSaving_ = false;
    if (filed_) filed_();
  });
}

}  // namespace tolvar
