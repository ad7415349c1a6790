// The tutorials in the real scene: page arithmetic, progress, the drag thresholds, restarts
// in the middle of a wait, and the touch pads behind the draggable blocks.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "game/game_manager.h"
#include "platform/components.h"
#include "presentation/tutorial1.h"
#include "presentation/tutorial2.h"
#include "presentation/tutorial3.h"
#include "presentation/tutorial_navigation.h"
#include "support/game_harness.h"

namespace tolvar {
namespace {

class TutorialTest : public testing::GameHarness {
 protected:
  TutorialTest() {
    GameOptions options = Options();
    options.lang = "en";
    OpenAndLoad(options);
    Frames(2);
  }

  TutorialNavigation& navigation() { return *TutorialNavigation::instance; }
  // Opens the panel and starts the tutorial of page `index` (0-based), as its Start button does.
  void StartPage(int index) {
    GameManager::_instance->StartTutorial();
    navigation().index = index;
    navigation().StartTutorial();
  }
};

TEST_F(TutorialTest, PageTurnsStayWithinTheFivePages) {
  struct Case {
    int from, amount, to;
  };
  for (const Case c : {Case{2, -100, 0}, Case{2, -1, 1}, Case{2, 0, 2}, Case{2, 1, 3}, Case{2, 100, 4},
                       Case{4, INT_MAX, 4}, Case{0, INT_MIN, 0}, Case{0, -1, 0}, Case{4, 1, 4}}) {
    navigation().index = c.from;
    navigation().movePage(c.amount);
    EXPECT_EQ(navigation().index, c.to) << c.from << " by " << c.amount;
    EXPECT_EQ(Object("Tutorial/Navigation/Container/Index").Get<TextLabel>()->text,
              std::to_string(c.to + 1) + " / 5");
  }
}

TEST_F(TutorialTest, AStartButtonOpensOnlyOnceEveryEarlierTutorialIsDone) {
  Button& start = *Object("Tutorial/Navigation/Container/Start").Get<Button>();
  for (int progress = 0; progress <= 5; ++progress) {
    settings().SetInt(TutorialNavigation::TUTORIAL_PROGRESS_KEY, progress);
    for (int page = 0; page < 5; ++page) {
      navigation().ShowPage(page);
      EXPECT_EQ(start.interactable, page <= progress) << "page " << page << " at progress " << progress;
    }
  }
}

TEST_F(TutorialTest, APageThatDoesNotExistChangesNothing) {
  navigation().ShowPage(1);
  for (int page : {-1, 5, INT_MAX}) navigation().ShowPage(page);
  EXPECT_EQ(Object("Tutorial/Navigation/Container/Index").Get<TextLabel>()->text, "2 / 5");
  EXPECT_EQ(Object("Tutorial/Navigation/Container/Title/Text").Get<TextLabel>()->text, "Hammer");
}

TEST_F(TutorialTest, ProgressIsOnlyEverRaised) {
  struct Case {
    int stored, raise, after;
  };
  for (const Case c : {Case{0, 1, 1}, Case{3, 5, 5}, Case{5, 2, 5}, Case{4, 4, 4}}) {
    settings().SetInt(TutorialNavigation::TUTORIAL_PROGRESS_KEY, c.stored);
    TutorialNavigation::RaiseProgress(settings(), c.raise);
    EXPECT_EQ(settings().GetInt(TutorialNavigation::TUTORIAL_PROGRESS_KEY, 0), c.after);
  }
}

// Only more than half a unit down, and less than half a unit to either side, counts.
TEST_F(TutorialTest, BasicCountsOnlyADownwardDragPastHalfAUnit) {
  struct Case {
    float dx, dy;
    bool counts;
  };
  for (const Case c : {Case{0, -0.51f, true}, Case{0, -0.5f, false}, Case{0.49f, -1, true},
                       Case{-0.49f, -1, true}, Case{0.5f, -1, false}, Case{-0.5f, -1, false},
                       Case{0, 1, false}, Case{1, 0, false}}) {
    settings().SetInt(TutorialNavigation::TUTORIAL_PROGRESS_KEY, 0);
    StartPage(0);
    Tutorial1& basic = *Tutorial1::instance;
    const Vec3 start{1, 2, 0};
    basic.TouchDown(start);
    basic.TouchMove(start + Vec3{c.dx, c.dy, 0});
    EXPECT_EQ(basic.isDrag, c.counts) << c.dx << ", " << c.dy;
    EXPECT_EQ(settings().GetInt(TutorialNavigation::TUTORIAL_PROGRESS_KEY, 0), c.counts ? 1 : 0);
  }
}

TEST_F(TutorialTest, HammerPointsAtTheCellRightOfTheBlockNextToIt) {
  const Tutorial2& hammer = *Tutorial2::instance;
  const GameObject& block3 = *hammer.block3;
  EXPECT_FLOAT_EQ(hammer.targetPos.x, block3.rect->anchoredPosition.x + block3.rect->sizeDelta.x);
  EXPECT_FLOAT_EQ(hammer.targetPos.y, block3.rect->anchoredPosition.y);
  // The cell the hand points at is the one that takes the strike.
  const GameObject& strike = *hammer.bg;
  EXPECT_FLOAT_EQ(hammer.targetPos.x, strike.rect->anchoredPosition.x);
  EXPECT_FLOAT_EQ(hammer.targetPos.y, strike.rect->anchoredPosition.y);
}

TEST_F(TutorialTest, HammerTakesTheDragRightOnlyAfterTheStrike) {
  settings().SetInt(TutorialNavigation::TUTORIAL_PROGRESS_KEY, 1);
  StartPage(1);
  Tutorial2& hammer = *Tutorial2::instance;
  auto dragRight = [&] {
    hammer.TouchDown({0, 0, 0});
    hammer.TouchMove({0.8f, 0.1f, 0});
  };
  dragRight();
  hammer.UseHammer();
  EXPECT_EQ(hammer.step, 0);
  hammer.HammerClick();
  dragRight();
  EXPECT_FALSE(hammer.isDrag);
  hammer.UseHammer();
  EXPECT_EQ(hammer.step, 2);
  Seconds(0.3f);
  EXPECT_EQ(hammer.bg->Get<Image>()->picture, hammer.bgList.at(1));
  dragRight();
  EXPECT_TRUE(hammer.isDrag);
  EXPECT_EQ(hammer.step, 3);

  // Started again: the strike is undone on the board.
  StartPage(1);
  EXPECT_EQ(hammer.step, 0);
  EXPECT_EQ(hammer.bg->Get<Image>()->picture, hammer.bgList.at(0));
}

// A restart in the middle of a wait starts the tutorial over; the old wait must not finish it.
TEST_F(TutorialTest, ARestartDropsTheWaitsOfTheEarlierRun) {
  settings().SetInt(TutorialNavigation::TUTORIAL_PROGRESS_KEY, 2);
  StartPage(2);
  Tutorial3& clock = *Tutorial3::instance;
  Seconds(2);
  StartPage(2);
  Seconds(1);
  EXPECT_EQ(clock.progress, 0);
  EXPECT_TRUE(clock.blind->activeSelf());
  Seconds(1.6f);
  EXPECT_EQ(clock.progress, 1);

  // The same for a completion on its way: the page does not turn under the restarted page.
  settings().SetInt(TutorialNavigation::TUTORIAL_PROGRESS_KEY, 0);
  StartPage(0);
  Tutorial1& basic = *Tutorial1::instance;
  basic.TouchDown({0, 0, 0});
  basic.TouchMove({0, -1, 0});
  StartPage(0);
  Seconds(1);
  EXPECT_FALSE(Object("Tutorial/Navigation").activeSelf());
  EXPECT_EQ(navigation().index, 0);
}

// The pads are board objects: with the panel closed they must not take touches meant for
// whatever lies below.
TEST_F(TutorialTest, ThePadCoversTheBlockOnlyWhileItsPageIsOnScreen) {
  Scene& scene = app_->scene();
  GameObject& pad = Object("TutorialTouch/Basic");
  for (int frame = 0; frame < 150 && !GameManager::_instance->isIntroLoadingComplete; ++frame) Frames(1);
  StartPage(0);
  Frames(1);
  const Vec2 blockCentre = scene.ScreenRectOf(Object("Tutorial/Tutorial1/MoveBlock")).Center();
  EXPECT_EQ(scene.HitTest(blockCentre).collider, &pad);

  GameManager::_instance->HideTutorial();
  Frames(1);
  EXPECT_FALSE(pad.Get<BoxCollider2D>()->enabled);
  EXPECT_EQ(scene.HitTest(blockCentre).collider, nullptr);
}

// As on the board, a flick released in the frame it crosses the threshold counts.
TEST_F(TutorialTest, AFlickOnThePadReleasedInOneFrameCompletesTheStep) {
  ASSERT_TRUE(RunUntilMenu());
  StartPage(0);
  Frames(1);
  const Vec2 block = scene().ScreenRectOf(Object("Tutorial/Tutorial1/MoveBlock")).Center();
  const Vec2 below{block.x, block.y + 90};  // 1.5 world units
  InputFrame flick;
  flick.pointer = {{PointerPhase::Down, block}, {PointerPhase::Move, below}, {PointerPhase::Up, below}};
  app_->Frame(GameDriver::kFrameSeconds, flick);
  EXPECT_TRUE(Tutorial1::instance->isDrag);
}

}  // namespace
}  // namespace tolvar
