// The refill arithmetic, and the life timer on the real scene as the clock moves.
#include "economy/life_refill.h"
#include "economy_game.h"

namespace tolvar::testing {
namespace {

constexpr int64_t T = kClockStart;

// One call of ComputeLifeRefill: life, hdt and now go in, and the remaining numbers are the
// expected result. Times are in seconds, and hdt marks the start of the interval being waited out.
struct RefillCase {
  const char* name;
  int life;
  int64_t hdt, now;
  int64_t remaining, due;
  int lifeAfter;
  int64_t hdtAfter;
  // Listed and named by this, not as a dump of its bytes.
  friend void PrintTo(const RefillCase& c, std::ostream* out) { *out << c.name; }
};

class LifeRefillTable : public ::testing::TestWithParam<RefillCase> {};

TEST_P(LifeRefillTable, GrantsWholeStepsAndCarriesTheElapsedPart) {
  const RefillCase c = GetParam();
  const LifeRefill r = ComputeLifeRefill(c.life, c.hdt, c.now);
  EXPECT_EQ(r.remaining, c.remaining);
  EXPECT_EQ(r.due, c.due);
  EXPECT_EQ(r.life, c.lifeAfter);
  EXPECT_EQ(r.hdt, c.hdtAfter);
}

// A life takes 1800 seconds, so remaining is hdt + 1800 - now and goes negative once a life is
// overdue. After 3610 seconds it is -1810: two steps are due and hdt moves by 3600, which keeps
// the odd 10 seconds counting towards the next life. A remaining of exactly 0 already grants one.
// Due is not capped but life is, so six steps on top of one life give 5.
INSTANTIATE_TEST_SUITE_P(
    Examples, LifeRefillTable,
    ::testing::Values(
        RefillCase{"LostFourBackAfter3610s", 1, T, T + 3610, -1810, 2, 3, T + 3600},
        RefillCase{"ThreeHoursAwayWithOneLife", 1, T, T + 10800, -9000, 6, 5, T + 10800},
        RefillCase{"RemainingExactlyZero", 3, T, T + 1800, 0, 1, 4, T + 1800},
        RefillCase{"OneSecondShort", 3, T, T + 1799, 1, 0, 3, T},
        RefillCase{"ClockMovedBack", 2, T, T - 600, 2400, 0, 2, T},
        RefillCase{"NeverStartedInterval", 0, 0, T, 1800 - T, T / 1800, 5, T}),
    ::testing::PrintToStringParamName());

class LifeTimerTest : public EconomyGame {
 protected:
  static constexpr const char* kMenuTime = "Menu/GameObject/TOP/Life/Time";
  static constexpr const char* kMenuLives = "Menu/GameObject/TOP/Life/Text";
};

TEST_F(LifeTimerTest, FullLivesShowFullAndTheTimerStops) {
  Boot(NewPlayer("lives-1"));
  Frames(2);
  EXPECT_EQ(TextAt(kMenuTime), "full");
  EXPECT_FALSE(gm().lifeTimerRoutine->running());
}

TEST_F(LifeTimerTest, ThreeFailuresInAMinuteComeBackAtThirtyMinuteSteps) {
  Boot(NewPlayer("lives-2"));
  Frames(2);
  const int64_t start = Now();
  gm().LoseLife();
  EXPECT_EQ(TextAt(kMenuTime), "30:00");
  Advance(20);
  gm().LoseLife();
  Advance(20);
  gm().LoseLife();
  EXPECT_EQ(gm().user.life, 2);
  // The two later losses, some 20 and 40 seconds on, must leave hdt alone, or each failure would
  // push the next life further away.
  EXPECT_EQ(gm().user.hdt, start) << "only the loss from a full set starts the interval";

  struct Step {
    int64_t at;  // seconds after the first loss
    int lives;
  };
  // Advance jumps to the wanted second, whatever earlier frames added, and its 32 frames then add
  // about one more. Checking five seconds either side of each 1800-second step keeps that extra
  // second from tipping 1795 over the boundary.
  for (const Step step : {Step{1795, 2}, Step{1805, 3}, Step{3595, 3}, Step{3605, 4}, Step{5395, 4}, Step{5405, 5}}) {
    Advance(start + step.at - Now());
    EXPECT_EQ(gm().user.life, step.lives) << "at T + " << step.at;
    EXPECT_EQ(TextAt(kMenuLives), std::to_string(step.lives));
  }
  EXPECT_EQ(gm().user.hdt, start + 3 * 1800);
  EXPECT_EQ(TextAt(kMenuTime), "full");
  EXPECT_FALSE(gm().lifeTimerRoutine->running());
  EXPECT_TRUE(LogHas("life timer: 1 lives due"));
}

TEST_F(LifeTimerTest, TimeAwayFromTheGameCountsOnTheFirstPass) {
  Entity::User user = NewPlayer("lives-3");
  user.life = 1;
  // 10800 seconds away is six whole steps. Only four lives fit on top of the one left, yet hdt
  // still moves by all six, which brings it to T.
  user.hdt = static_cast<int32_t>(T - 10800);
  Boot(user);
  Frames(2);
  EXPECT_EQ(gm().user.life, 5);
  EXPECT_EQ(gm().user.hdt, T - 10800 + 6 * 1800);
  EXPECT_EQ(TextAt(kMenuTime), "full");
  EXPECT_EQ(cloud_.pending.back().kind, "PutItem") << "the granted lives are saved";
}

TEST_F(LifeTimerTest, TheLabelsCountDownToTheNextLife) {
  Entity::User user = NewPlayer("lives-4");
  user.life = 3;
  user.hdt = static_cast<int32_t>(T - 1000);
  Boot(user);
  Frames(2);
  // 1800 - 1000 leaves 800 seconds, which is 13:20.
  EXPECT_EQ(TextAt(kMenuTime), "13:20");
  EXPECT_EQ(TextAt("OutOfLife/Container/Time"), "13:20");
  Advance(60);
  // 61 seconds less, not 60: the frames that Advance runs move the clock too, so 739 seconds are
  // left.
  EXPECT_EQ(TextAt(kMenuTime), "12:19");
}

class FullRefillTest : public EconomyGame {};

TEST_F(FullRefillTest, HundredCoinsBuyFullLivesNinetyNineAreRefused) {
  Entity::User user = NewPlayer("lives-5");
  user.life = 0, user.coin = 99, user.hdt = static_cast<int32_t>(T);
  Boot(user);
  // Hidden first, so that finding it shown after the purchase proves that closing the popup
  // brought it back.
  gm().rankingUi->SetActive(false);
  gm().SetVisibleOutOfLife(true);
  EXPECT_TRUE(LogHas("out of lives: popup shown"));
  Call("GameManager.BuyLifeFull");
  EXPECT_EQ(gm().user.life, 0);
  EXPECT_EQ(gm().user.coin, 99);
  EXPECT_TRUE(Shown(gm().outOfLifeUi));

  gm().user.coin = 100;
  Call("GameManager.BuyLifeFull");
  EXPECT_EQ(gm().user.life, 5);
  EXPECT_EQ(gm().user.coin, 0);
  EXPECT_FALSE(Shown(gm().outOfLifeUi));
  EXPECT_TRUE(Shown(gm().rankingUi)) << "closing the popup goes back to the ranking screen";
  EXPECT_EQ(SoundsPlayed().back(), "PlayGetLife");
  // The purchase sets the lives at once, but the label and the routine follow only when the timer
  // makes its next pass, within about a second.
  Frames(32);
  EXPECT_EQ(TextAt("Menu/GameObject/TOP/Life/Time"), "full");
  EXPECT_FALSE(gm().lifeTimerRoutine->running());
}

// The price is flat, not per missing life: one life costs the same 100 coins as five, so 250
// becomes 150.
TEST_F(FullRefillTest, ThePurchaseCostsTheSameWithFourLives) {
  Entity::User user = NewPlayer("lives-6");
  user.life = 4, user.coin = 250, user.hdt = static_cast<int32_t>(T);
  Boot(user);
  Call("GameManager.BuyLifeFull");
  EXPECT_EQ(gm().user.life, 5);
  EXPECT_EQ(gm().user.coin, 150);
}

}  // namespace
}  // namespace tolvar::testing
