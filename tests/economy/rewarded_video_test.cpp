// Rewarded videos: what each reward type pays, once, and what a closed or missing video pays.
#include "economy/sponsor_video.h"
#include "economy_game.h"
#include "presentation/message_handler.h"

namespace tolvar::testing {
namespace {

using Mode = ScriptedRewardedVideo::Mode;

class RewardedVideoTest : public EconomyGame {
 protected:
  // Two lives leave room for a refill to show, and an interval that starts at the clock's own
  // start keeps the timer from granting a life during these short tests. The player begins with
  // 100 coins, which the coin checks below count from.
  void SetUp() override {
    Entity::User user = NewPlayer("video-1");
    user.life = 2, user.hdt = static_cast<int32_t>(kClockStart);
    Boot(user);
  }
  ScriptedRewardedVideo& video() { return app_->rewardedVideo(); }
  std::string Message() { return MessageHandler::_instance ? MessageHandler::_instance->prevText : ""; }
  // Counts only events that carry the value FreeCoin, so an event of the same name logged for
  // another item does not disturb the result.
  size_t EventCount(const std::string& name) {
    size_t n = 0;
    for (const auto& e : app_->analytics().events) n += e.name == name && e.value == "FreeCoin";
    return n;
  }
};

TEST_F(RewardedVideoTest, FreeCoinPaysAHundredOnceAndLogsViewAndPurchase) {
  Call("GameManager.ShowAD freeCoin");
  Frames(10);
  EXPECT_EQ(gm().user.coin, 200);
  EXPECT_EQ(Message(), "+100 coin");
  EXPECT_EQ(video().shows, 1);
  EXPECT_EQ(settings().GetString("adRewardType", ""), "freeCoin");
  EXPECT_EQ(EventCount("view_item"), 1u);
  EXPECT_EQ(EventCount("purchase"), 1u);
  EXPECT_TRUE(video().IsLoaded()) << "a closed video is replaced by a fresh one, loading at once";
  // A further second of frames gives a repeated reward event the time to show up as a second
  // payment.
  Frames(30);
  EXPECT_EQ(gm().user.coin, 200) << "paid once";
}

TEST_F(RewardedVideoTest, RefillLifeSetsFiveLivesAndClosesThePopup) {
  gm().rankingUi->SetActive(false);
  gm().SetVisibleOutOfLife(true);
  Call("GameManager.ShowAD refillLife");
  Frames(10);
  EXPECT_EQ(gm().user.life, 5);
  EXPECT_EQ(Message(), "Refilled life");
  EXPECT_FALSE(Shown(gm().outOfLifeUi));
  EXPECT_TRUE(Shown(gm().rankingUi));
  // The reward sets the lives and closes the popup directly; the label waits for the timer, which
  // needs up to a second of frames.
  Frames(40);
  EXPECT_EQ(TextAt("Menu/GameObject/TOP/Life/Time"), "full") << "the timer stops at its next pass";
  EXPECT_FALSE(gm().lifeTimerRoutine->running());
}

// Closed shows the video but earns nothing, while Never has no video to show. The coins stay at
// 100 through both rounds, and the show count is reset because it would otherwise carry over from
// one round to the next.
TEST_F(RewardedVideoTest, ClosedOrMissingVideosPayNothing) {
  struct Case {
    Mode mode;
    int shows;
  };
  for (const Case c : {Case{Mode::Closed, 1}, Case{Mode::Never, 0}}) {
    video().SetMode(c.mode);
    video().Load();
    video().shows = 0;
    Call("GameManager.ShowAD freeCoin");
    Frames(30);
    EXPECT_EQ(gm().user.coin, 100);
    EXPECT_EQ(video().shows, c.shows);
    EXPECT_EQ(settings().GetString("adRewardType", ""), "freeCoin") << "the request's only effect";
  }
}

// The close comes before the reward here, and the reward is still paid. The type is read from the
// settings when the reward arrives, not remembered from the request, so once an unknown type is
// stored a second reward event changes neither coins nor lives.
TEST_F(RewardedVideoTest, AnEarnedRewardPaysTheTypeStoredWhenItArrives) {
  video().SetMode(Mode::ClosedBeforeReward);
  Call("GameManager.ShowAD freeCoin");
  Frames(5);
  EXPECT_EQ(gm().user.coin, 200);
  settings().SetString("adRewardType", "somethingElse");
  gm().HandleOnUserEarnedReward();
  EXPECT_EQ(gm().user.coin, 200);
  EXPECT_EQ(gm().user.life, 2);
}

// A video that loads only after the player has left the panel it was asked for on (or has
// begun the way back to the menu) shows nothing and pays nothing: a bonus never starts a
// stage over another screen.
TEST_F(RewardedVideoTest, AVideoThatLoadsAfterItsPanelWasLeftShowsNothing) {
  // With no video ready, the bonus request stays waiting while the player goes back. Only then
  // does a load succeed, and the waiting request must not be served by it.
  video().SetMode(Mode::Never);
  video().Load();
  Call("GameManager.OnClickLevelSelectionToRanking 0 6");
  Call("GameManager.ShowAD bonusTime");
  Frames(5);
  Call("GameManager.OnClickRankingToLevelSelection");
  video().SetMode(Mode::Earned);
  video().Load();
  Frames(10);
  EXPECT_EQ(video().shows, 0);
  EXPECT_FALSE(Shown(gm().gameUi));

  // The same request made with the panel still open does show, so the zero above comes from
  // leaving the panel and not from a request that could never work.
  Call("GameManager.OnClickLevelSelectionToRanking 0 6");
  Call("GameManager.ShowAD bonusTime");
  Frames(10);
  EXPECT_EQ(video().shows, 1) << "asked for and loaded on the panel, it shows";
  EXPECT_TRUE(Shown(gm().gameUi));
}

// Kept apart from RewardedVideoTest, whose SetUp boots a player with two lives; here the lives
// must be 0 before the boot.
class BonusWithoutLives : public EconomyGame, public ::testing::WithParamInterface<const char*> {};

TEST_P(BonusWithoutLives, OpensTheOutOfLivesPopupAndShowsNoVideo) {
  Entity::User user = NewPlayer("video-2");
  user.life = 0, user.hdt = static_cast<int32_t>(kClockStart);
  Boot(user);
  gm().rankingUi->SetActive(true);
  gm().ShowAD(GetParam());
  Frames(10);
  EXPECT_EQ(app_->rewardedVideo().shows, 0);
  EXPECT_FALSE(Shown(gm().rankingUi));
  EXPECT_TRUE(Shown(gm().outOfLifeUi));
  EXPECT_EQ(settings().GetString("adRewardType", ""), "");
}

INSTANTIATE_TEST_SUITE_P(EveryBonus, BonusWithoutLives,
                         ::testing::Values("bonusTime", "bonusNextTime", "bonusRestartTime"),
                         [](const auto& info) { return std::string(info.param); });

// The desktop's sponsor video in the game: the stage a bonus video starts (its bonus seconds,
// then its clock) starts when the player closes the video, not when the reward is earned
// behind it.
class SponsorVideoInGame : public EconomyGame {
 protected:
  ~SponsorVideoInGame() override { Close(); }  // the scene first: its routines hold the countdown
  void SetUp() override {
    Entity::User user = NewPlayer("video-3");
    OpenOnManualCloud(user.uid);
    if (HasFatalFailure()) return;
    app_->services().rewardedVideo = &video_;
    Start();
    cloud_.Reply(true, ServiceInfoJson(std::string(BUILD_VERSION)));
    cloud_.Reply(true, ToJson(user));
    cloud_.Reply(true, ToJson(Entity::LeaderBoard{}));
  }
  SponsorVideo video_{[this] { return &app_->scene(); }, 3};
};

TEST_F(SponsorVideoInGame, TheBonusStageStartsWhenTheVideoCloses) {
  Call("GameManager.OnClickLevelSelectionToRanking 0 17");
  Call("GameManager.ShowAD bonusTime");
  Seconds(20);
  ASSERT_NE(video_.overlay(), nullptr);
  EXPECT_TRUE(LogHas("video reward earned: bonusTime"));
  EXPECT_FALSE(Shown(gm().gameUi)) << "nothing runs behind the video";
  EXPECT_FALSE(gm().isBonusTime);
  video_.Close();
  Seconds(0.5f);
  EXPECT_TRUE(Shown(gm().gameUi));
  EXPECT_TRUE(gm().isBonusTime);
  EXPECT_FALSE(gm().isStart) << "the start signal comes first, for the player now looking";
}

TEST_F(RewardedVideoTest, NotEnoughCoinsOpensTheCoinPanel) {
  // The panel object and its canvas are switched separately. Starting with the canvas off shows
  // that opening the panel turns it on as well, since an active object with a disabled canvas
  // draws nothing.
  if (auto* canvas = gm().coinShopUi->Get<Canvas>()) canvas->enabled = false;
  gm().ShowBecauseNotEnoughCoin();
  EXPECT_TRUE(Shown(gm().coinShopUi));
  EXPECT_TRUE(gm().coinShopUi->Get<Canvas>()->enabled);
}

}  // namespace
}  // namespace tolvar::testing
