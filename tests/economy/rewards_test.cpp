// The daily calendar's marks on the panel, and the star reward's draw and claim.
#include "economy/daily_reward.h"
#include "economy_game.h"

namespace tolvar::testing {
namespace {

// Storing a claim time exactly this far in the past makes the next daily reward just available.
constexpr int kDay = DailyReward::DAILY_REWARD_INTERVAL;

class DailyMarksTest : public EconomyGame {
 protected:
  void SetUp() override { Boot(NewPlayer("daily-1")); }
  DailyReward& daily() { return *gm().dailyRewardUi->Get<DailyReward>(); }
  struct Mark {
    bool outline;
    float checkAlpha;
  };
  // Takes a day from 0 to 6, used unchecked as an index into the frame's children. The outline
  // counts as present when the component exists on the cell, whether or not it is enabled.
  Mark MarkOf(int day) {
    GameObject& cell = *gm().dailyRewardUi->Find("Container/Frame")->children()[static_cast<size_t>(day)];
    return {cell.Child("Bg")->Get<Outline>() != nullptr, cell.Child("Check")->Get<Image>()->color.a};
  }
  bool GetClickable() { return gm().dailyRewardUi->Find("Container/Get")->Get<Button>()->interactable; }
};

// The stored index is the next day to claim, counted from 0. With 2, days 0 and 1 have a full
// check, day 2 has an outline and a check at about half alpha (125 of 255), and days 3 to 6 have
// neither.
TEST_F(DailyMarksTest, ClaimedNextAndLaterDaysAreMarkedApart) {
  settings().SetInt("DailyRewardTime", static_cast<int>(Now()) - kDay);
  settings().SetInt("DailyRewardIndex", 2);
  daily().OpenDailyReward();
  EXPECT_TRUE(GetClickable());
  for (int day : {0, 1}) {
    EXPECT_FALSE(MarkOf(day).outline);
    EXPECT_FLOAT_EQ(MarkOf(day).checkAlpha, 1);
  }
  EXPECT_TRUE(MarkOf(2).outline);
  EXPECT_NEAR(MarkOf(2).checkAlpha, 125.f / 255, 1e-6);
  for (int day = 3; day < 7; ++day) {
    EXPECT_FALSE(MarkOf(day).outline);
    EXPECT_FLOAT_EQ(MarkOf(day).checkAlpha, 0);
  }
  daily().GetDailyRewardTask();
  EXPECT_EQ(gm().user.coin, 100 + 300);
  EXPECT_FALSE(GetClickable());
  // The claim restarts the interval, so day 3 gets no outline and the button stays off until
  // another interval has passed.
  EXPECT_FALSE(MarkOf(3).outline) << "the next day is marked, but not yet available";
  EXPECT_FLOAT_EQ(MarkOf(2).checkAlpha, 1);
}

TEST_F(DailyMarksTest, TheSeventhDayPaysEverythingAndOpensTheFinalPanel) {
  settings().SetInt("DailyRewardTime", static_cast<int>(Now()) - kDay);
  settings().SetInt("DailyRewardIndex", 6);
  daily().OpenDailyReward();
  // A copy, not a reference, since the claim changes gm().user and every balance is compared with
  // its earlier value.
  const Entity::User before = gm().user;
  daily().GetDailyRewardTask();
  EXPECT_EQ(gm().user.coin, before.coin + 500);
  for (auto field : {&Entity::User::ham, &Entity::User::clk, &Entity::User::swt, &Entity::User::mix})
    EXPECT_EQ(gm().user.*field, before.*field + 1);
  EXPECT_FALSE(Shown(gm().dailyRewardUi));
  EXPECT_TRUE(Shown(daily().finalRewardUi));
  EXPECT_EQ(SoundsPlayed().back(), "PlayOpenChest");
  // After the seventh day the index wraps from 6 to 0, so the calendar begins again.
  EXPECT_EQ(settings().GetInt("DailyRewardIndex", -1), 0);
}

class StarRewardTest : public EconomyGame {
 protected:
  void BootWithStars(int stars) {
    Entity::User user = NewPlayer("star-1");
    user.star = stars;
    Boot(user);
  }
  // The array order is the numbering of reward types, coin at 0 and then the four tools, and must
  // match the titles in the test below. The index is not checked here, so callers first make sure
  // that it lies between 0 and 4.
  int32_t Balance(int rewardType) {
    const Entity::User& u = gm().user;
    const int32_t balances[] = {u.coin, u.ham, u.clk, u.swt, u.mix};
    return balances[rewardType];
  }
};

// The claim is also called directly, without its panel, and must refuse by itself: 19 stars stay
// 19.
TEST_F(StarRewardTest, NineteenStarsOnlyTellWhatIsMissing) {
  BootWithStars(19);
  Call("GameManager.ShowStarReward");
  EXPECT_FALSE(Shown(gm().starRewardUi));
  Call("GameManager.GetStarReward");
  EXPECT_EQ(gm().user.star, 19);
}

// The prize is drawn, so the test reads the type that came up and checks the title, amount, icon
// and payment against it. Coins come as 100, a tool as 1.
TEST_F(StarRewardTest, TwentyStarsDrawAPrizeThatTheClaimPays) {
  BootWithStars(20);
  Call("GameManager.ShowStarReward");
  ASSERT_TRUE(Shown(gm().starRewardUi));
  const int type = gm().rewardType;
  ASSERT_GE(type, 0);
  ASSERT_LT(type, 5);
  EXPECT_EQ(gm().rewardAmount, type == 0 ? 100 : 1);
  const char* titles[] = {"Coin", "Hammer", "Clock", "Swap", "Mix"};
  EXPECT_EQ(TextOf(gm().starRewardUi, "Container/Frame/Title"), titles[type]);
  EXPECT_EQ(TextOf(gm().starRewardUi, "Container/Frame/Amount"), "X " + std::to_string(gm().rewardAmount));
  EXPECT_EQ(Child(gm().starRewardUi, "Container/Frame/icon").Get<Image>()->picture, gm().rewardIconList[type]);

  Call("GameManager.ShowStarReward");  // already open: no second draw
  EXPECT_EQ(gm().rewardType, type);

  const int32_t before = Balance(type);
  Call("GameManager.GetStarReward");
  EXPECT_EQ(Balance(type), before + gm().rewardAmount);
  // The claim spends the 20 stars, which leaves 0 and a menu label of 0/20.
  EXPECT_EQ(gm().user.star, 0);
  EXPECT_FALSE(Shown(gm().starRewardUi));
  EXPECT_EQ(TextAt("Menu/GameObject/TOP/Star/Text"), "0/20");
  EXPECT_EQ(SoundsPlayed().back(), "PlayGetCoin");
}

}  // namespace
}  // namespace tolvar::testing
