// Lives: the refill timer, the full refill for coins and the out-of-lives popup.
#include <algorithm>

#include "economy/economy_feedback.h"
#include "economy/life_refill.h"
#include "game/game_manager.h"
#include "game/panels.h"
#include "game/write_log.h"
#include "platform/scene.h"
#include "presentation/message_handler.h"
#include "presentation/multi_text.h"
#include "presentation/sound_manager.h"
#include "records/func.h"

namespace tolvar {

int GameManager::GetUnixTime() const {
  const UtcClock* clock = scene().services().clock;
  return clock ? static_cast<int>(clock->NowUnix()) : 0;
}

void GameManager::ShowLifeRemainTime(const std::string& text) {
  for (GameObject* label : lifeRemainTimeLabelList) SetLabel(label, text);
}

void GameManager::GrantDueLives() {
  for (GameObject* label : lifeLabelList) SetLabel(label, std::to_string(user.life));
  const LifeRefill refill = ComputeLifeRefill(user.life, user.hdt, GetUnixTime());
  // On the pass that grants, the labels keep the value before the grant for a second.
  ShowLifeRemainTime(Func::GetTimeStr(static_cast<double>(refill.remaining), false));
  if (refill.remaining > 0) return;
  WriteLog(scene(), LogLevel::Info, "life timer: " + std::to_string(refill.due) + " lives due");
  user.life = refill.life;
  user.hdt = static_cast<int32_t>(refill.hdt);
  for (GameObject* label : lifeLabelList) SetLabel(label, std::to_string(user.life));
  SaveUserInfo(0);
}

Task GameManager::LifeTimer() {
  for (;;) {
    if (user.life < MAX_LIFE) GrantDueLives();
    if (user.life < MAX_LIFE) {
      co_await WaitSeconds{1};
      continue;
    }
    ShowLifeRemainTime(economy::Text(&MultiText::Full));
    // Takes effect at the wait below; a restart continues from the top of the loop at once.
    lifeTimerRoutine->Stop();
    co_await NextFrame{};
  }
}

void GameManager::BuyLifeFull() {
  if (user.coin < LIFE_FULL_PRICE) {
    economy::Message(economy::Text(&MultiText::NotEnoughCoin), 2, MessageColor::red);
    return;
  }
  user.coin -= LIFE_FULL_PRICE;
  user.life = MAX_LIFE;
  SaveUserInfo(0);
  CloseOutOfLife();
  if (lifeTimerRoutine) lifeTimerRoutine->Start();
  Cue(&SoundManager::PlayGetLife);
}

void GameManager::SetVisibleOutOfLife(bool isVisible) {
  if (isVisible) WriteLog(scene(), LogLevel::Info, "out of lives: popup shown");
  SetShown(outOfLifeUi, isVisible);
}

void GameManager::CloseOutOfLife() {
  // Opened from the ranking screen, the popup took its place; over a failed stage's popup it
  // did not, and the ranking screen would cover the stage played next.
  if (!IsShown(gameUi)) SetShown(rankingUi, true);
  SetShown(outOfLifeUi, false);
}

}  // namespace tolvar
