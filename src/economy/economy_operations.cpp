// The economy's behaviour class, its operations for scene controls and playtests, and the
// game controller's economy fields.
#include "economy/daily_reward.h"
#include "economy/economy_operations.h"
#include "game/game_manager.h"

namespace tolvar {

void RegisterEconomy(BehaviourTypes& types, Operations& operations) {
  types.Add<DailyReward>();
  using G = GameManager;
  operations.Add("BuyLifeFull", &G::BuyLifeFull);
  operations.Add("SetVisibleOutOfLife", &G::SetVisibleOutOfLife);
  operations.Add("CloseOutOfLife", &G::CloseOutOfLife);
  operations.Add("SetUpRewardedVideo", &G::SetUpRewardedVideo);
  operations.Add("ShowAD", &G::ShowAD);
  operations.Add("ShowBecauseNotEnoughCoin", &G::ShowBecauseNotEnoughCoin);
  operations.Add("OpenCoinShop", &G::OpenCoinShop);
  operations.Add("CloseCoinShop", &G::CloseCoinShop);
  operations.Add("ShowStarReward", &G::ShowStarReward);
  operations.Add("GetStarReward", &G::GetStarReward);
  operations.Add("CloseStarReward", &G::CloseStarReward);
  using D = DailyReward;
  operations.Add("OpenDailyReward", &D::OpenDailyReward);
  operations.Add("SetCheck", &D::SetCheck);
  operations.Add("GetDailyRewardTask", &D::GetDailyRewardTask);
  operations.Add("CloseDailyReward", &D::CloseDailyReward);
  operations.Add("CloseFinalReward", &D::CloseFinalReward);
}

void GameManager::EconomyFields(FieldTable& t) {
  t("lifeRemainTimeLabelList", lifeRemainTimeLabelList);
  t("videoID", videoID);
  t("rewardType", rewardType);
  t("rewardAmount", rewardAmount);
  t("rewardIconList", rewardIconList);
}

std::vector<Behaviour::ChildPath> GameManager::EconomyPaths() {
  return {
      {"outOfLifeUi", "Container/Free Lives"},
      {"outOfLifeUi", "Container/Buy full"},
      {"coinShopUi", "GameObject/Panel/Scroll/Viewport/Contents/FreeCoin"},
  };
}

}  // namespace tolvar
