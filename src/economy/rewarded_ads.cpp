// Rewarded videos: one place asks for them, remembers what the current one is for (in the
// settings store, so it outlives the app) and pays when the ads service reports the reward.
#include "board/all_levels.h"
#include "economy/economy_feedback.h"
#include "game/game_manager.h"
#include "game/panels.h"
#include "game/write_log.h"
#include "platform/scene.h"
#include "presentation/message_handler.h"
#include "presentation/multi_text.h"

namespace tolvar {

namespace {

// The analytics service's standard names.
constexpr const char* kViewItemEvent = "view_item";
constexpr const char* kPurchaseEvent = "purchase";
constexpr const char* kItemNameParameter = "item_name";
constexpr const char* kFreeCoinItem = "FreeCoin";

void LogItemEvent(Scene& scene, const char* event) {
  scene.services().analytics->LogEvent(event, kItemNameParameter, kFreeCoinItem);
}

// The panel a video of this kind is asked for on.
GameObject* PanelAskingFor(const GameManager& gm, const std::string& type) {
  if (type == GameManager::AD_REWARD_BONUS_TIME) return gm.rankingUi;
  if (type == GameManager::AD_REWARD_BONUS_NEXT_TIME) return gm.winPanel;
  if (type == GameManager::AD_REWARD_BONUS_RESTART_TIME) return gm.failedPanel;
  if (type == GameManager::AD_REWARD_FREE_COIN) return gm.coinShopUi;
  if (type == GameManager::AD_REWARD_REFILL_LIFE) return gm.outOfLifeUi;
  return nullptr;
}

// The rewards that start a stage: its bonus seconds, then its graded clock.
bool StartsStage(const std::string& type) {
  return type == GameManager::AD_REWARD_BONUS_TIME || type == GameManager::AD_REWARD_BONUS_NEXT_TIME ||
         type == GameManager::AD_REWARD_BONUS_RESTART_TIME;
}

}  // namespace

void GameManager::SetUpRewardedVideo() {
  videoAd = scene().services().rewardedVideo;
  Handle(*videoAd);
  Load();
}

void GameManager::Handle(RewardedVideo& video) {
  RewardedVideoEvents events;
  events.closed = [this] { HandleOnAdClosed(); };
  events.earnedReward = [this] { HandleOnUserEarnedReward(); };
  events.failedToShow = [this] { isVideoShowing = false; };
  video.Create(videoID, std::move(events));
}

void GameManager::Load() {
  videoAd->Load();
}

RewardedVideo* GameManager::ReloadAd() {
  RewardedVideo* video = scene().services().rewardedVideo;
  Handle(*video);
  video->Load();
  return video;
}

void GameManager::SaveAdRewardType(const std::string& type) {
  scene().services().settings->SetString(AD_REWARD_TYPE_KEY, type);
}

std::string GameManager::LoadAdRewardType() const {
  return scene().services().settings->GetString(AD_REWARD_TYPE_KEY, "");
}

void GameManager::ShowAD(const std::string& type) {
  if (StartsStage(type) && user.life <= 0) {
    SetShown(rankingUi, false);
    SetVisibleOutOfLife(true);
    return;
  }
  if (type == AD_REWARD_FREE_COIN) LogItemEvent(scene(), kViewItemEvent);
  SaveAdRewardType(type);
  StartRoutine(ShowRewardAd());
}

Task GameManager::ShowRewardAd() {
  // A video that never loads keeps this waiting; nothing is shown to the player. One that
  // loads after the player has left the panel it was asked for on (or begun the way back to
  // the menu), or after another video was asked for, is not shown: its reward would start a
  // stage, or pay, over another screen.
  const std::string type = LoadAdRewardType();
  GameObject* panel = PanelAskingFor(*this, type);
  if (!IsShown(panel)) panel = nullptr;  // asked for by no panel on screen
  const auto stillAskedFor = [&] {
    return (!panel || IsShown(panel)) && !isReturningToMenu_ && LoadAdRewardType() == type;
  };
  while (stillAskedFor() && !(videoAd && videoAd->IsLoaded())) co_await NextFrame{};
  if (!stillAskedFor()) {
    WriteLog(scene(), LogLevel::Info, "rewarded video: " + type + " is no longer asked for; not shown");
    co_return;
  }
  isVideoShowing = true;
  videoAd->Show();
}

void GameManager::HandleOnAdClosed() {
  isVideoShowing = false;
  videoAd = ReloadAd();
  if (!isStageRewardWaiting) return;
  isStageRewardWaiting = false;
  StartRewardedStage(LoadAdRewardType());
}

void GameManager::HandleOnUserEarnedReward() {
  const std::string type = LoadAdRewardType();
  WriteLog(scene(), LogLevel::Info, "video reward earned: " + type);
  if (StartsStage(type)) {
    // The stage's seconds run for a player who is back from the video, not behind it.
    if (isVideoShowing) isStageRewardWaiting = true;
    else StartRewardedStage(type);
  } else if (type == AD_REWARD_FREE_COIN) {
    LogItemEvent(scene(), kPurchaseEvent);
    economy::Message("+" + std::to_string(FREE_COIN_REWARD_AMOUNT) + " coin", 2, MessageColor::yellow);
    user.coin += FREE_COIN_REWARD_AMOUNT;
    SaveUserInfo(0);
  } else if (type == AD_REWARD_REFILL_LIFE) {
    economy::Message("Refilled life", 2, MessageColor::yellow);
    user.life = MAX_LIFE;
    SaveUserInfo(0);
    CloseOutOfLife();
  }
}

void GameManager::StartRewardedStage(const std::string& type) {
  if (type == AD_REWARD_BONUS_TIME) {
    StartRankedStage(true);
  } else if (type == AD_REWARD_BONUS_NEXT_TIME) {
    isBonusTime = true;
    isBonusTimeEnd = false;
    SetShown(winPanel, false);
    if (AllLevels::_instance) AllLevels::_instance->DoNextLevel(true);
    else WriteLog(scene(), LogLevel::Error, "video reward: no level controller for the next stage");
  } else if (type == AD_REWARD_BONUS_RESTART_TIME) {
    RestartStage(true);
  }
}

void GameManager::ShowBecauseNotEnoughCoin() {
  economy::Message(economy::Text(&MultiText::NotEnoughCoin), 1, MessageColor::red);
  OpenCoinShop();
}

void GameManager::OpenCoinShop() {
  if (coinShopUi)
    if (auto* canvas = coinShopUi->Get<Canvas>()) canvas->enabled = true;
  SetShown(coinShopUi, true);
}

void GameManager::CloseCoinShop() { SetShown(coinShopUi, false); }

}  // namespace tolvar
