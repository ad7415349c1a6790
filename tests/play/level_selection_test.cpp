// Level selection on the game's own scene: the grid, which page opens, the state of every
// button by progress and grades, the stars of a grade that fell, and the next stage.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "board/level.h"
#include "game/panels.h"
#include "menu_scene.h"
#include "platform/components.h"

namespace tolvar::testing {
namespace {

// Reduces what a button or star shows to a short string, so that the tables below can list
// expected looks as plain text.
class LevelSelectionTest : public MenuScene {
 protected:
  LevelButton& Button(int i) { return *levels().levelButtons[static_cast<size_t>(i)]; }
  std::string Clip(GameObject* star) {
    const Animation* animation = star->Get<Animation>();
    // Playing is checked first, so a clip name left on a stopped animation does not count.
    return animation->IsPlaying() ? animation->clip : "";
  }
  // What a button shows: "locked", "start", or its number followed by one * per star slot shown.
  std::string Face(int i) {
    // The first state that applies wins, in this order: hidden, locked, start, then number and
    // stars.
    LevelButton& b = Button(i);
    if (!Shown(&b.gameObject())) return "hidden";
    if (Shown(b.locked)) return "locked";
    if (Shown(b.start)) return "start";
    std::string face = Text(b.levelText);
    for (int k = 0; k < LevelButton::STAR_COUNT; ++k) face += Shown(b.Star(k)) ? "*" : "";
    return face;
  }
};

TEST_F(LevelSelectionTest, TheGridHoldsTwentyButtonsWithEvenRows) {
  ASSERT_EQ(levels().levelButtons.size(), 20u);
  // Levels count from 0 here, while the number on a button is one higher.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(Button(i).level, i);
  const auto& grid = *levels().gridParent->Get<GridLayout>();
  const float gridHeight = scene().CanvasRectOf(*levels().gridParent).h;
  const float buttonHeight = scene().CanvasRectOf(Button(0).gameObject()).h;
  EXPECT_FLOAT_EQ(grid.spacing.x, 22);
  // Twenty buttons stand in five rows. The height they leave over is split into six equal gaps:
  // one above each row and one under the last.
  EXPECT_FLOAT_EQ(grid.spacing.y, (gridHeight - 5 * buttonHeight) / 6);
  // The last row ends one gap above the grid's bottom edge.
  const Rect last = scene().CanvasRectOf(Button(19).gameObject());
  const Rect whole = scene().CanvasRectOf(*levels().gridParent);
  EXPECT_NEAR(last.y - whole.y, grid.spacing.y, 0.01);
}

// The page's own header sits below the menu's top bar, which is drawn over it: nothing of
// the bar's lives, coins and stars overlaps the Back button or the title, and a tap on Back
// reaches it.
TEST_F(LevelSelectionTest, TheHeaderStandsClearOfTheTopBar) {
  // The local name hides the member function from its own initialiser on, hence this->.
  Scene& scene = this->scene();
  SetShown(gm().introUi, false);  // over everything until start-up is done
  SetShown(gm().levelSelectionUi, true);
  GameObject& back = *gm().levelSelectionUi->Find("Header/Back");
  const auto overlap = [](const Rect& a, const Rect& b) {
    // Strict comparisons, so rectangles that only share an edge do not overlap.
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
  };
  std::vector<const GameObject*> barParts;
  const std::function<void(const GameObject&)> collect = [&](const GameObject& o) {
    // Only objects that draw something count; plain containers may span the header without
    // covering it.
    if (o.Get<Image>() || o.Get<TextLabel>()) barParts.push_back(&o);
    for (const auto& child : o.children()) collect(*child);
  };
  for (const auto& child : gm().menuUi->Find("GameObject/TOP")->children()) collect(*child);
  for (const GameObject* part : {&back, gm().levelSelectionUi->Find("Header/Title")})
    for (const GameObject* barPart : barParts)
      EXPECT_FALSE(overlap(scene.ScreenRectOf(*part), scene.ScreenRectOf(*barPart)))
          << part->Path() << " under " << barPart->Path();
  // tolvar::Button is spelled out because the fixture's own Button function hides the type.
  EXPECT_EQ(scene.HitTest(scene.ScreenRectOf(back).Center()).button, back.Get<tolvar::Button>());
}

TEST_F(LevelSelectionTest, ButtonsShowProgressAndBestGrades) {
  struct Case {
    int pgs;
    std::string grd;
    int page;
    std::vector<std::pair<int, std::string>> faces;  // button, face
  };
  // Button b on page p is stage index 20p + b. Below pgs it shows its number, at pgs "start",
  // above it "locked": with pgs 45, page 2 turns to "start" at button 5. A stored grade g gives 3
  // - g stars, so "0,1,3" gives three, two and none, and a stage past the end of the list gets
  // none. With pgs 220 the last stage is done and nothing is left to start.
  const std::vector<Case> cases = {
      {0, "", 0, {{0, "start"}, {1, "locked"}, {19, "locked"}}},
      {3, "0,1,3", 0, {{0, "1***"}, {1, "2**"}, {2, "3"}, {3, "start"}, {4, "locked"}}},
      {19, "2", 0, {{0, "1*"}, {18, "19"}, {19, "start"}}},
      {20, "", 1, {{0, "start"}, {1, "locked"}}},
      {20, "", 0, {{19, "20"}}},
      {45, "", 2, {{4, "45"}, {5, "start"}, {6, "locked"}}},
      {45, "", 3, {{0, "locked"}}},
      {220, "", 10, {{19, "220"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("pgs " + std::to_string(c.pgs) + " page " + std::to_string(c.page));
    gm().user.pgs = c.pgs;
    gm().user.grd = c.grd;
    // Every stage gets a board, so that a missing one cannot change a face.
    gm().leaderBoard = Boards(STAGE_COUNT);
    levels().SetLevelGroup(c.page);
    for (const auto& [button, face] : c.faces) EXPECT_EQ(Face(button), face) << "button " << button;
  }
}

TEST_F(LevelSelectionTest, ALockedButtonTakesNoTouch) {
  gm().user.pgs = 0;
  levels().SetLevelGroup(0);
  EXPECT_TRUE(Button(0).gameObject().Get<tolvar::Button>()->interactable);
  EXPECT_FALSE(Button(1).gameObject().Get<tolvar::Button>()->interactable);
}

TEST_F(LevelSelectionTest, AStageWithoutItsBoardKeepsItsStarsDark) {
  gm().user.pgs = 2;
  // Grade 0 would earn all three stars on both stages, so only the missing board can keep the
  // second one dark.
  gm().user.grd = "0,0";
  gm().leaderBoard = Boards(1);  // lb2 is missing
  levels().SetLevelGroup(0);
  EXPECT_FALSE(Shown(Button(0).refresh));
  EXPECT_TRUE(Shown(Button(1).refresh));
  EXPECT_EQ(Clip(Button(1).Star(0)), "");
  EXPECT_EQ(Button(1).Star(0)->Find("icon")->Get<Image>()->color.a, 0);
}

TEST_F(LevelSelectionTest, StarsLightOnAndGoOutWhenTheGradeFell) {
  struct Case {
    int best, preGrade, grade;
    std::vector<std::string> clips;  // per star: the clip playing, "" none
    int shown;
  };
  // best sets how many slots show, 3 - best, and grade how many of them light, 3 - grade. When
  // grade is worse than preGrade, the slots beyond the lit ones play starOff: best 0 and a fall
  // from 1 to 2 light one star and put out two. With no fall those slots play nothing.
  const std::vector<Case> cases = {
      {0, 1, 2, {"starOn", "starOff", "starOff"}, 3},  // the loss is new
      {0, 2, 2, {"starOn", "", ""}, 3},                 // already shown before
      {0, 0, 0, {"starOn", "starOn", "starOn"}, 3},
      {1, 1, 1, {"starOn", "starOn", ""}, 2},
      {3, 3, 3, {"", "", ""}, 0},
  };
  LevelButton& b = Button(0);
  for (const Case& c : cases) {
    SCOPED_TRACE("best " + std::to_string(c.best) + " from " + std::to_string(c.preGrade) + " to " + std::to_string(c.grade));
    // Stops the clips of the case before, which Clip would otherwise still report.
    b.StopAnimation();
    b.SetGradeStar(c.best, c.preGrade, c.grade);
    int shown = 0;
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(Clip(b.Star(k)), c.clips[static_cast<size_t>(k)]) << "star " << k + 1;
      shown += Shown(b.Star(k));
    }
    EXPECT_EQ(shown, c.shown);
  }
}

TEST_F(LevelSelectionTest, OpeningShowsTheFurthestPageReached) {
  // The page is pgs / 20, held to the last page: 220 / 20 would be 11, but the pages end at 10.
  const std::vector<std::pair<int, int>> cases = {{0, 0}, {18, 0}, {19, 0}, {20, 1}, {39, 1}, {40, 2}, {219, 10}, {220, 10}};
  scene().services().settings->SetInt("isPlayTutorial", 1);
  for (const auto& [pgs, page] : cases) {
    gm().user.pgs = pgs;
    // Three boards are enough even for page 10; the next test shows that an empty list keeps the
    // page shut.
    gm().leaderBoard = Boards(3);
    gm().OnClickMainToLevelSelection();
    EXPECT_EQ(levels().currentStageId, page) << "pgs " << pgs;
    EXPECT_TRUE(Shown(gm().levelSelectionUi));
    EXPECT_FALSE(Shown(gm().mainUi));
    // Back to the main screen, so that each case opens the page afresh.
    gm().OnClickLevelSelectionToMain();
  }
}

TEST_F(LevelSelectionTest, NothingOpensBeforeTheStageDataArrives) {
  scene().services().settings->SetInt("isPlayTutorial", 1);
  gm().leaderBoard = {};
  gm().OnClickMainToLevelSelection();
  EXPECT_FALSE(Shown(gm().levelSelectionUi));
  // Still -1: no page was chosen.
  EXPECT_EQ(levels().currentStageId, -1);
}

TEST_F(LevelSelectionTest, PageDotsMarkThePageShown) {
  // Page 3 is shown first so that its dot has been marked and must be set back when page 4 takes
  // over.
  levels().SetLevelGroup(3);
  levels().SetLevelGroup(4);
  const auto& dots = levels().levelIndicator->children();
  ASSERT_EQ(dots.size(), 11u);
  EXPECT_EQ(dots[4]->Get<Image>()->picture, levels().indicatorSpriteList[0]);
  EXPECT_FLOAT_EQ(dots[4]->localScale.x, 1.2f);
  EXPECT_EQ(dots[3]->Get<Image>()->picture, levels().indicatorSpriteList[1]);
  EXPECT_FLOAT_EQ(dots[3]->localScale.x, 1.f);
  // The argument is a step from the current page: 4 + 7 is 11, beyond page 10, so the page stays.
  levels().ChangeGroup(7);  // past the last page
  EXPECT_EQ(levels().currentStageId, 4);
}

TEST_F(LevelSelectionTest, NextStageAndRestartBuildTheRightBoard) {
  gm().leaderBoard = Boards(STAGE_COUNT);
  // Index 5 is board lb6. Its own limits show that the next stage takes its grading from that
  // board.
  gm().leaderBoard.stageList[5].std = {10, 20};
  levels().currentStageId = 0;
  // Index 4 is stage 5, so the next one is stage 6.
  levels().CreateNewLevel(4);
  ranking().SetNowStage(4);
  levels().DoNextLevel(true);
  ASSERT_NE(levels().currentLevel, nullptr);
  EXPECT_EQ(levels().currentLevel->levelNum, 6);
  EXPECT_EQ(gm().nowStage.boardName, "lb6");
  EXPECT_EQ(gm().nowStage.std, (std::vector<float>{10, 20}));
  EXPECT_TRUE(gm().isBonusTime);
  EXPECT_FALSE(gm().isBonusTimeEnd);
  EXPECT_EQ(Text(gm().stageTitleText), "Stage 6");

  // A restart keeps the stage, but its argument sets the bonus anew, and both flags flip.
  levels().DoRestartLevel(false);
  EXPECT_EQ(levels().currentLevel->levelNum, 6);
  EXPECT_EQ(gm().nowStage.boardName, "lb6");
  EXPECT_FALSE(gm().isBonusTime);
  EXPECT_TRUE(gm().isBonusTimeEnd);
}

}  // namespace
}  // namespace tolvar::testing
