/*
 * Runs the daily prize panel from two stored settings, the time its current slot counts from and
 * the index of the next prize. SetCheck turns them into the button, the day cells and
 * nextClaimAt_, and puts the index back to the first prize after too long a gap. A claim moves
 * both settings on, pays the prize and calls SetCheck again. While the panel waits, Update redraws
 * the countdown and calls SetCheck when the time is reached.
 */
#include "economy/daily_reward.h"

#include <algorithm>
#include <cstdio>

#include "economy/economy_feedback.h"
#include "game/game_manager.h"
#include "game/panels.h"
#include "game/write_log.h"
#include "platform/scene.h"
#include "presentation/multi_text.h"
#include "presentation/sound_manager.h"

namespace tolvar {

namespace {

// The check mark is full on claimed days, about half visible (125/255) on the next one, and
// invisible on later ones.
constexpr float kClaimedAlpha = 1, kNextAlpha = 125.f / 255, kLaterAlpha = 0;
const Color kOutlineColor{1, 0.8f, 0.1f, 1};
constexpr int kFinalDay = DailyReward::DAILY_REWARD_MAX_COUNT - 1;
constexpr Behaviour::ChildPath kGetButton{"", "Container/Get"};
constexpr Behaviour::ChildPath kDays{"", "Container/Frame"};  // one cell per day
constexpr Behaviour::ChildPath kNextIn{"", "Container/NextIn"};  // the wait for the next prize

void AddPrize(Entity::User& user, int day) {
  switch (day) {
    case 0: user.ham += 1; break;
    case 1: user.clk += 1; break;
    case 2: user.coin += 300; break;
    case 3: user.swt += 1; break;
    case 4: user.mix += 1; break;
    case 5: user.coin += 500; break;
    // This label must differ from 0 to 5 or the switch does not compile. If the number of days
    // grows, each new day before the last needs its own case, or it falls to the default and pays
    // nothing.
    case kFinalDay:
      user.ham += 1, user.clk += 1, user.swt += 1, user.mix += 1;
      user.coin += 500;
      break;
    default: break;
  }
}

// Adds or removes only on a change, so SetCheck can run again and again without piling up
// outlines.
void SetOutline(GameObject* bg, bool on) {
  if (!bg) return;
  Outline* outline = bg->Get<Outline>();
  if (on && !outline) bg->Add<Outline>().color = kOutlineColor;
  if (!on && outline) bg->RemoveComponent(*outline);
}

// With `white` the image's whole colour is replaced; without it only the alpha changes and the
// tint stays.
void SetCheckAlpha(GameObject* check, float alpha, bool white) {
  Image* image = check ? check->Get<Image>() : nullptr;
  if (!image) return;
  if (white) image->color = Color{1, 1, 1, alpha};
  else image->color.a = alpha;
}

}  // namespace

void DailyReward::Fields(FieldTable& t) { t("finalRewardUi", finalRewardUi); }

std::vector<Behaviour::ChildPath> DailyReward::ChildPaths() const {
  return {kGetButton, kDays, kNextIn};
}

void DailyReward::OpenDailyReward() {
  SetCheck();
  gameObject().SetActive(true);
  Cue(&SoundManager::PlayOpenPopup);
}

void DailyReward::SetCheck() {
  SettingsStore& settings = *scene().services().settings;
  const int now = GameManager::_instance ? GameManager::_instance->GetUnixTime() : 0;
  int since = settings.GetInt(DAILY_REWARD_TIME_KEY, 0);
  bool available = false;
  if (since == 0) {  // the first opening ever
    since = now;
    settings.SetInt(DAILY_REWARD_TIME_KEY, since);
    available = true;
  }
  // Widened to 64 bits before subtracting, so the difference cannot overflow an int.
  const int64_t elapsed = int64_t(now) - since;
  if (elapsed >= DAILY_REWARD_INTERVAL) available = true;
  // Two full intervals since the stored time mean that a slot was missed, so the run starts over.
  // At index 0 there is no run to lose and the stored time is kept. This must come before the
  // index is read for the day cells below.
  if (elapsed >= 2 * DAILY_REWARD_INTERVAL && settings.GetInt(DAILY_REWARD_INDEX_KEY, 0) != 0) {
    settings.SetInt(DAILY_REWARD_INDEX_KEY, 0);
    settings.SetInt(DAILY_REWARD_TIME_KEY, now);
  }
  GameObject& get = ChildAt(kGetButton);
  SetClickable(&get, available);
  SetLabel(get.Child("Text"), economy::Text(available ? &MultiText::Claim : &MultiText::Claimed));
  // Zero means that a prize can be claimed now: it hides the countdown and makes Update return
  // early.
  nextClaimAt_ = available ? 0 : settings.GetInt(DAILY_REWARD_TIME_KEY, 0) + int64_t(DAILY_REWARD_INTERVAL);
  ShowTimeToNextClaim(now);

  const int next = settings.GetInt(DAILY_REWARD_INDEX_KEY, 0);
  int day = 0;
  // A cell's position among the children is its day index, so their order in the scene must follow
  // the order of the prizes.
  for (const auto& cell : ChildAt(kDays).children()) {
    if (day < next) {
      SetOutline(cell->Child("Bg"), false);
      SetCheckAlpha(cell->Child("Check"), kClaimedAlpha, true);
    } else if (day == next) {
      SetOutline(cell->Child("Bg"), available);
      SetCheckAlpha(cell->Child("Check"), kNextAlpha, false);
    } else {
      SetOutline(cell->Child("Bg"), false);
      SetCheckAlpha(cell->Child("Check"), kLaterAlpha, false);
    }
    ++day;
  }
}

// Call this only while SetCheck has the button clickable, because the wait is not tested again
// here.
void DailyReward::GetDailyRewardTask() {
  SettingsStore& settings = *scene().services().settings;
  // One day forward, not to now: the next day's slot keeps to the calendar.
  settings.SetInt(DAILY_REWARD_TIME_KEY, settings.GetInt(DAILY_REWARD_TIME_KEY, 0) + DAILY_REWARD_INTERVAL);
  const int day = settings.GetInt(DAILY_REWARD_INDEX_KEY, 0);
  // The index wraps to 0 after the final day; `day` keeps the old value, which decides the prize
  // and the final-day branch below.
  settings.SetInt(DAILY_REWARD_INDEX_KEY, (day + 1) % DAILY_REWARD_MAX_COUNT);
  WriteLog(scene(), LogLevel::Info, "daily reward: day index " + std::to_string(day) + " claimed");
  if (GameManager* game = GameManager::_instance) {
    // Added before the save, so that the save and the refreshed displays include the prize.
    AddPrize(game->user, day);
    game->SaveUserInfo(0);  // refreshes the profile displays too
  }
  if (day == kFinalDay) {
    gameObject().SetActive(false);
    SetShown(finalRewardUi, true);
    Cue(&SoundManager::PlayOpenChest);
  } else {
    Cue(&SoundManager::PlayGetCoin);
  }
  // Runs on the final day as well, with the panel already hidden, so the cells are drawn for the
  // new index.
  SetCheck();
}

// While the panel is open the wait counts down, and the day's prize opens when it is due.
void DailyReward::Update(float) {
  if (nextClaimAt_ == 0 || !GameManager::_instance) return;
  const int now = GameManager::_instance->GetUnixTime();
  // Once the time is reached, SetCheck finds the prize available and sets nextClaimAt_ to 0, so
  // later frames stop at the test above.
  if (now >= nextClaimAt_) SetCheck();
  else ShowTimeToNextClaim(now);
}

void DailyReward::ShowTimeToNextClaim(int64_t now) {
  GameObject* label = &ChildAt(kNextIn);
  SetShown(label, nextClaimAt_ != 0);
  if (nextClaimAt_ == 0) return;
  const int64_t left = std::max<int64_t>(nextClaimAt_ - now, 0);
  char clock[32];
  // Hours are not wrapped into days: 90061 seconds left show as 25:01:01.
  std::snprintf(clock, sizeof clock, "%02lld:%02lld:%02lld", static_cast<long long>(left / 3600),
                static_cast<long long>(left / 60 % 60), static_cast<long long>(left % 60));
  SetLabel(label, economy::Text(&MultiText::NextRewardIn) + " " + clock);
}

void DailyReward::CloseDailyReward() { gameObject().SetActive(false); }

void DailyReward::CloseFinalReward() { SetShown(finalRewardUi, false); }

}  // namespace tolvar
