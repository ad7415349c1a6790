// The power-ups on a live board: presses and the units they take, the hammer's wall, the
// swap's picks, the purchase, and what happens to a selection when another press comes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "board/power_up.h"
#include "board_scene.h"
#include "presentation/message_handler.h"

namespace tolvar::testing {
namespace {

class PowerUpTest : public BoardScene {
 protected:
  PowerUpTest() {
    // Button() uses the type as an index into buttons_, so the types must run from HAMMER = 0 to
    // MIX without a gap and be added in that order. The scene owns the objects; buttons_ just
    // points at them.
    for (int k = PowerUp::HAMMER; k <= PowerUp::MIX; ++k) {
      GameObject& object = scene_->root().AddChild(std::make_unique<GameObject>("PowerUp" + std::to_string(k)));
      object.Add<Image>();
      PowerUp& p = object.Add<PowerUp>();
      p.Awake();
      p.type = static_cast<PowerUp::PowerupType>(k);
      buttons_.push_back(&p);
    }
    // One unit each lets a first press act, since a button without units pauses the stage for the
    // shop instead.
    gm().user.ham = gm().user.clk = gm().user.swt = gm().user.mix = 1;
    gm().isReady = gm().isStart = true;  // power-ups act only while a stage runs
    Frame();  // the buttons start and show their counts
  }

  PowerUp& Button(PowerUp::PowerupType type) { return *buttons_[static_cast<size_t>(type)]; }
  Color ImageColor(PowerUp& p) { return p.gameObject().Get<Image>()->color; }
  Color BlockColor(Block& b) { return b.gameObject().Get<PictureRenderer>()->color; }
  void TapAt(Vec3 world) {
    Pointer(PointerPhase::Down, world);
    Pointer(PointerPhase::Up, world);
  }

  std::vector<PowerUp*> buttons_;
};

TEST(PowerUpRules, HammerEffectShrinksWithLongerWords) {
  // The effect does not shrink steadily: the values fit 3 / n for words of 3 and 4 letters and 5 /
  // n for 5 and 9. Four letters give 0.75, and five are back at 1.
  EXPECT_FLOAT_EQ(PowerUp::HammerEffectScale(3), 1.f);
  EXPECT_FLOAT_EQ(PowerUp::HammerEffectScale(4), 0.75f);
  EXPECT_FLOAT_EQ(PowerUp::HammerEffectScale(5), 1.f);
  EXPECT_FLOAT_EQ(PowerUp::HammerEffectScale(9), 5.f / 9);
}

TEST(PowerUpRules, TheClockGivesBackAThird) {
  // The result is the new game time, two thirds of the old one: 90 becomes 60. At 0 it stays 0 and
  // does not turn negative.
  EXPECT_FLOAT_EQ(PowerUp::RewoundTime(90), 60);
  EXPECT_FLOAT_EQ(PowerUp::RewoundTime(0), 0);
  EXPECT_FLOAT_EQ(PowerUp::RewoundTime(7.5f), 5);
}

TEST_F(PowerUpTest, AHammerPressedTwiceGivesItsUnitBack) {
  PowerUp& hammer = Button(PowerUp::HAMMER);
  hammer.OnClick();
  // The unit is taken at the press, not at the strike, so each way of dropping the selection has
  // to give it back.
  EXPECT_EQ(gm().user.ham, 0);
  EXPECT_EQ(gm().powerUp, &hammer);
  EXPECT_EQ(ImageColor(hammer), PowerUp::kSelectedColor);
  // The count is now 0, the same as on an empty button. The press must be recognised as a cancel
  // before the count is looked at, or it would lead to the shop.
  hammer.OnClick();
  EXPECT_EQ(gm().user.ham, 1);
  EXPECT_EQ(hammer.usageQuantity, 1);
  EXPECT_EQ(gm().powerUp, nullptr);
  EXPECT_EQ(ImageColor(hammer), (Color{1, 1, 1, 1}));
}

TEST_F(PowerUpTest, ASecondPressHandsTheWaitingUnitBack) {
  PowerUp& hammer = Button(PowerUp::HAMMER);
  PowerUp& swap = Button(PowerUp::SWITCH);
  hammer.OnClick();
  // The hammer goes from 0 back to 1 before the swap takes its own unit, so at most one unit is
  // held by a waiting selection.
  swap.OnClick();
  EXPECT_EQ(gm().user.ham, 1);
  EXPECT_EQ(ImageColor(hammer), (Color{1, 1, 1, 1}));
  EXPECT_EQ(gm().user.swt, 0);
  EXPECT_EQ(gm().powerUp, &swap);
  // A clock acts at once; the swap that waited is handed back too.
  Button(PowerUp::CLOCK).OnClick();
  EXPECT_EQ(gm().user.swt, 1);
  EXPECT_EQ(gm().user.clk, 0);
  EXPECT_EQ(gm().powerUp, nullptr);
}

TEST_F(PowerUpTest, ANewStageReturnsASelectionLeftOver) {
  PowerUp& hammer = Button(PowerUp::HAMMER);
  hammer.OnClick();
  // PrintItemCount does more than show a number: it also returns the unit of a waiting selection
  // and clears it.
  hammer.PrintItemCount();
  EXPECT_EQ(gm().user.ham, 1);
  EXPECT_EQ(gm().powerUp, nullptr);
}

TEST_F(PowerUpTest, AHammerStrikeMakesAWallThatStopsASlide) {
  Level& level = Play(0, 0);
  Button(PowerUp::HAMMER).OnClick();
  // This cell lies in the row of "1", which starts at column 1 with free floor up to column 4.
  Tile& target = level.TileAt({3, 3});
  TapAt(target.gameObject().WorldPosition());
  EXPECT_EQ(target.currentValue, "x");
  // defaultValue changes too, so the cell is a wall in itself and not floor with something
  // standing on it.
  EXPECT_EQ(target.defaultValue, "x");
  EXPECT_EQ(gm().powerUp, nullptr);
  EXPECT_THAT(Cues(), ::testing::Contains("PlayHammer"));
  Drag(Letter(level, '1').gameObject(), Dir::Right);
  // Without the new wall the block would have run on to column 4; now it stops at 2, one cell
  // before the strike.
  EXPECT_EQ(level.TileAt({3, 2}).currentValue, "1");
  EXPECT_EQ(level.TileAt({3, 4}).currentValue, ".");
}

TEST_F(PowerUpTest, TapsWithoutASelectionChangeNothing) {
  Level& level = Play(0, 0);
  Tile& target = level.TileAt({3, 3});
  TapAt(target.gameObject().WorldPosition());
  EXPECT_EQ(target.currentValue, ".");
  Block& one = Letter(level, '1');
  TapAt(one.gameObject().WorldPosition());
  EXPECT_EQ(BlockColor(one), (Color{1, 1, 1, 1}));
}

TEST_F(PowerUpTest, PickingTheSameBlockTwicePutsItBackAndKeepsTheSwap) {
  Level& level = Play(0, 0);
  PowerUp& swap = Button(PowerUp::SWITCH);
  swap.OnClick();
  Block& one = Letter(level, '1');
  // Reads the text afresh at each call, because the digit appears with the tint and goes away
  // again with it.
  const auto digitShown = [&] { return one.letterText->Get<TextMesh>()->text; };
  TapAt(one.gameObject().WorldPosition());
  EXPECT_EQ(BlockColor(one), PowerUp::kPickedBlockColor);
  EXPECT_EQ(digitShown(), "1") << "the red tint hides the picture's own digit";
  EXPECT_EQ(swap.fromBlock, &one);
  TapAt(one.gameObject().WorldPosition());
  EXPECT_EQ(BlockColor(one), (Color{1, 1, 1, 1}));
  EXPECT_EQ(digitShown(), "");
  EXPECT_EQ(swap.fromBlock, nullptr);
  EXPECT_EQ(gm().powerUp, &swap);
  // Undoing a pick does not cancel the swap: the selection stays and its unit remains taken.
  EXPECT_EQ(gm().user.swt, 0);
}

TEST_F(PowerUpTest, ASwapThatSpellsTheWordWinsOnce) {
  // "1", "3", "2" in a row: exchanging the last two spells the word.
  const int stage = AddStage("123", {"xxxxx", "x132x", "x...x", "xxxxx"});
  Level& level = Play(stage, 0);
  Block& two = Letter(level, '2');
  Block& three = Letter(level, '3');
  PowerUp& swap = Button(PowerUp::SWITCH);
  swap.OnClick();
  // The first call stores the pick, and the second exchanges it with the other block.
  swap.SwitchPowerUp(three);
  swap.SwitchPowerUp(two);
  // The tint and the selection are cleared at once, before Settle lets the exchange run to its
  // end.
  EXPECT_EQ(BlockColor(three), (Color{1, 1, 1, 1}));
  EXPECT_EQ(gm().powerUp, nullptr);
  Settle();
  EXPECT_EQ(level.TileAt({2, 2}).currentValue, "2");
  EXPECT_EQ(level.TileAt({2, 3}).currentValue, "3");
  EXPECT_TRUE(level.isWon);
  // Two blocks change places, but the win must be reported a single time.
  EXPECT_EQ(wins, 1);
}

TEST_F(PowerUpTest, BuyingNeedsThePriceAndExactlyThePriceIsEnough) {
  PowerUp& mix = Button(PowerUp::MIX);
  // One coin short: neither the coins nor the units may change. With exactly 50 the purchase goes
  // through, leaving 0 coins and 1 + 1 = 2 units.
  gm().user.coin = 49;
  mix.BuyPowerUp(50);
  EXPECT_EQ(gm().user.coin, 49);
  EXPECT_EQ(gm().user.mix, 1);
  gm().user.coin = 50;
  mix.BuyPowerUp(50);
  EXPECT_EQ(gm().user.coin, 0);
  EXPECT_EQ(gm().user.mix, 2);
  EXPECT_EQ(mix.usageQuantity, 2);
}

TEST_F(PowerUpTest, AnEmptyButtonPausesTheStageForTheShop) {
  PowerUp& clock = Button(PowerUp::CLOCK);
  gm().user.clk = 0;
  // Writing to the user's count does not reach the button, so it has to read the new value first.
  clock.PrintItemCount();
  gm().isReady = true;
  gm().gameTime = 30;
  clock.OnClick();
  EXPECT_FALSE(gm().isReady);
  // A clock that had acted would have turned 30 into 20.
  EXPECT_FLOAT_EQ(gm().gameTime, 30);
  EXPECT_EQ(gm().user.clk, 0);
  clock.ResumeGame();
  EXPECT_TRUE(gm().isReady);
}

TEST_F(PowerUpTest, EachButtonNamesItsOwnItem) {
  const std::vector<std::string> ids = {"Hammer", "Clock", "Swap", "Mix"};
  // The argument is HAMMER each time and must have no effect; the button's own type decides the
  // name.
  for (int k = PowerUp::HAMMER; k <= PowerUp::MIX; ++k)
    EXPECT_EQ(Button(static_cast<PowerUp::PowerupType>(k)).GetItemId(PowerUp::HAMMER), ids[static_cast<size_t>(k)]);
  // TypeNamed expects the spelling of the type, SWITCH, although the item's id is "Swap". An
  // unknown name gives nullopt, not a default type.
  EXPECT_EQ(PowerUp::TypeNamed("SWITCH"), PowerUp::SWITCH);
  EXPECT_EQ(PowerUp::TypeNamed("SWAP"), std::nullopt);
}

}  // namespace
}  // namespace tolvar::testing
