// The star reward: 20 stars traded for a prize drawn when the panel opens.
#include <array>

#include "economy/economy_feedback.h"
#include "game/game_manager.h"
#include "game/panels.h"
#include "platform/scene.h"
#include "presentation/message_handler.h"
#include "presentation/multi_text.h"
#include "presentation/sound_manager.h"

namespace tolvar {

namespace {

constexpr int kRewardTypeCount = 5;
constexpr int kCoinRewardType = 0;
constexpr int kCoinRewardAmount = 100;
constexpr std::array<std::string (MultiText::*)() const, kRewardTypeCount> kRewardTitles = {
    &MultiText::Coin, &MultiText::Hammer, &MultiText::Clock, &MultiText::Swap, &MultiText::Mix};

// The balance a reward type adds to: coins, hammer, clock, swap, mix.
int32_t& RewardBalance(Entity::User& user, int rewardType) {
  std::array<int32_t*, kRewardTypeCount> balances = {&user.coin, &user.ham, &user.clk, &user.swt, &user.mix};
  return *balances[static_cast<size_t>(rewardType)];
}

}  // namespace

void GameManager::ShowStarReward() {
  if (user.star < STAR_REWARD_REQUIRE_AMOUNT || IsShown(starRewardUi)) {
    economy::Message(economy::Text(&MultiText::StarRewardRequire), 2, MessageColor::white);
    return;
  }
  RandomRange* random = scene().services().random;
  rewardType = random ? random->Range(0, kRewardTypeCount) : kCoinRewardType;
  rewardAmount = rewardType == kCoinRewardType ? kCoinRewardAmount : 1;
  if (starRewardUi) {
    if (GameObject* icon = starRewardUi->Find("Container/Frame/icon"))
      if (auto* image = icon->Get<Image>(); image && rewardType < static_cast<int>(rewardIconList.size()))
        image->picture = rewardIconList[static_cast<size_t>(rewardType)];
    SetLabel(starRewardUi->Find("Container/Frame/Amount"), "X " + std::to_string(rewardAmount));
    SetLabel(starRewardUi->Find("Container/Frame/Title"), economy::Text(kRewardTitles[static_cast<size_t>(rewardType)]));
  }
  SetShown(starRewardUi, true);
}

void GameManager::GetStarReward() {
  if (user.star < STAR_REWARD_REQUIRE_AMOUNT || !IsShown(starRewardUi)) return;
  RewardBalance(user, rewardType) += rewardAmount;
  user.star -= STAR_REWARD_REQUIRE_AMOUNT;
  Cue(&SoundManager::PlayGetCoin);
  SetUserInfoUi();
  SaveUserInfo(0);
  SetShown(starRewardUi, false);
}

void GameManager::CloseStarReward() { SetShown(starRewardUi, false); }

}  // namespace tolvar
