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
// Indexed by rewardType, so the order must match the balances in RewardBalance and the pictures in
// rewardIconList; a sixth prize needs an entry in each and a higher kRewardTypeCount.
constexpr std::array<std::string (MultiText::*)() const, kRewardTypeCount> kRewardTitles = {
    &MultiText::Coin, &MultiText::Hammer, &MultiText::Clock, &MultiText::Swap, &MultiText::Mix};

constexpr Behaviour::ChildPath kRewardIcon{"starRewardUi", "Container/Frame/icon"};
constexpr Behaviour::ChildPath kRewardAmount{"starRewardUi", "Container/Frame/Amount"};
constexpr Behaviour::ChildPath kRewardTitle{"starRewardUi", "Container/Frame/Title"};

// The balance a reward type adds to: coins, hammer, clock, swap, mix.
int32_t& RewardBalance(Entity::User& user, int rewardType) {
  std::array<int32_t*, kRewardTypeCount> balances = {&user.coin, &user.ham, &user.clk, &user.swt, &user.mix};
  return *balances[static_cast<size_t>(rewardType)];
}

}  // namespace

std::vector<Behaviour::ChildPath> GameManager::StarRewardPaths() { return {kRewardIcon, kRewardAmount, kRewardTitle}; }

void GameManager::ShowStarReward() {
  if (user.star < STAR_REWARD_REQUIRE_AMOUNT || IsShown(starRewardUi)) {
    economy::Message(economy::Text(&MultiText::StarRewardRequire), 2, MessageColor::white);
    return;
  }
  // The draw is kept in the two fields until GetStarReward pays it. Closing the panel unclaimed
  // costs no stars, and the next opening draws afresh: type 0 gives 100 coins, type 3 gives one
  // swap.
  rewardType = scene().services().random->Range(0, kRewardTypeCount);
  rewardAmount = rewardType == kCoinRewardType ? kCoinRewardAmount : 1;
  // With no Image on the icon, or a list too short for the type, the old picture stays and the
  // prize is still offered.
  if (auto* image = ChildAt(kRewardIcon).Get<Image>(); image && rewardType < static_cast<int>(rewardIconList.size()))
    image->picture = rewardIconList[static_cast<size_t>(rewardType)];
  SetLabel(&ChildAt(kRewardAmount), "X " + std::to_string(rewardAmount));
  SetLabel(&ChildAt(kRewardTitle), economy::Text(kRewardTitles[static_cast<size_t>(rewardType)]));
  SetShown(starRewardUi, true);
}

void GameManager::GetStarReward() {
  // The shown panel is the proof of a drawn prize, and hiding it below ends the claim: with 45
  // stars a claim leaves 25, yet a second call pays nothing until the panel is opened again.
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
