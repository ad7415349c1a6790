// The ranking screen on the game's own scene: the board a play is graded by, the ranked rows
// and the summary, the player's own row and stars, and a start refused for lack of lives.
#include <gtest/gtest.h>

#include "menu_scene.h"
#include "platform/components.h"

namespace tolvar::testing {
namespace {

// Fills board lb1 with a chosen number of results and reads the ranking screen back cell by cell.
class RankingTest : public MenuScene {
 protected:
  // Cells count from 0, so cell 0 is rank 1.
  GameObject& Cell(int k) { return *ranking().mainScrollContentView->children()[static_cast<size_t>(k)]; }
  int ShownCells() {
    int n = 0;
    for (auto& cell : ranking().mainScrollContentView->children()) n += Shown(cell.get());
    return n;
  }
  // Board lb1 with `n` results and the player's own standing.
  void BoardWithResults(int n, Entity::My my = {}) {
    Entity::LeaderBoard board = Boards(2);
    // Names run P1, P2 and so on, with times of 10, 11, 12 seconds, so each row can be told from
    // the others.
    for (int k = 0; k < n; ++k) board.stageList[0].top.push_back({"P" + std::to_string(k + 1), 10.f + k});
    // The total is independent of n, so the summary's 57 cannot come from counting the rows.
    board.stageList[0].count = 57;
    board.stageList[0].my = my;
    gm().leaderBoard = board;
  }
};

TEST_F(RankingTest, AStageWithoutABoardIsGradedByAnEmptyOneOfItsOwnName) {
  Entity::LeaderBoard board = Boards(1);
  board.stageList[0].std = {5, 10, 15};
  board.stageList[0].top = {{"Ann", 4}};
  gm().leaderBoard = board;
  // Stage 0 goes first to fill nowStage with limits and results. The empty values expected for
  // stage 1 then prove that nothing was carried over.
  ranking().SetNowStage(0);
  EXPECT_EQ(gm().nowStage.boardName, "lb1");
  EXPECT_EQ(gm().nowStage.std.size(), 3u);
  ranking().SetNowStage(1);
  EXPECT_EQ(gm().nowStage.boardName, "lb2");
  EXPECT_TRUE(gm().nowStage.std.empty());
  EXPECT_TRUE(gm().nowStage.top.empty());
  EXPECT_TRUE(gm().nowStage.my.rank.empty());
}

TEST_F(RankingTest, TheFirstBoardOfTheStagesNumberIsTaken) {
  Entity::LeaderBoard board = Boards(12);
  // Index 11 is named lb12 as well; the count of 7 tells which of the two was taken.
  board.stageList[0].boardName = "lb12";  // an earlier board of the same number wins
  board.stageList[0].count = 7;
  gm().leaderBoard = board;
  ranking().SetNowStage(11);
  EXPECT_EQ(gm().nowStage.count, 7);
}

TEST_F(RankingTest, RankedRowsThenTheSummary) {
  struct Case {
    int results;
    int shownCells;
    bool summary;
  };
  // There are eleven cells. Up to ten results fill cells from the top and the summary takes the
  // last one, with unused cells hidden, so 3 results show 4 cells. Eleven results need the last
  // cell for rank 11, and the summary gives way.
  for (const Case& c : std::vector<Case>{{0, 1, true}, {3, 4, true}, {10, 11, true}, {11, 11, false}}) {
    SCOPED_TRACE(std::to_string(c.results) + " results");
    BoardWithResults(c.results);
    ranking().ShowRanking(0, 0);
    EXPECT_EQ(ShownCells(), c.shownCells);
    const std::string last = Text(Cell(10).Child("Text"));
    EXPECT_EQ(Text(Cell(10).Child("Rank")) == "11", !c.summary);
    if (c.summary) {
      EXPECT_EQ(last, "\u00b7\n\u00b7\n57player");
    }
    EXPECT_EQ(Shown(ranking().noRecordLabel), c.results == 0);
  }
}

TEST_F(RankingTest, MedalsForTheFirstThree) {
  // Four results give three medal rows and one plain row to compare them with.
  BoardWithResults(4);
  ranking().ShowRanking(0, 0);
  const TextLabel& gold = *Cell(0).Child("Rank")->Get<TextLabel>();
  EXPECT_EQ(Cell(0).Child("Icon")->Get<Image>()->picture, "UI/medal_gold");
  EXPECT_EQ(Cell(2).Child("Icon")->Get<Image>()->picture, "UI/medal_bronze");
  EXPECT_TRUE(Shown(Cell(2).Child("Icon")));
  EXPECT_FLOAT_EQ(gold.fontSize, 20);
  EXPECT_FALSE(gold.shadow);
  EXPECT_EQ(gold.color, (Color{181 / 255.f, 104 / 255.f, 36 / 255.f, 1}));
  EXPECT_EQ(Cell(0).Child("Rank")->rect->anchoredPosition, (Vec2{-202, -0.5f}));

  // Beyond the medals a row has no icon, a larger shadowed rank in a light colour, and no
  // half-unit shift downwards.
  const TextLabel& fourth = *Cell(3).Child("Rank")->Get<TextLabel>();
  EXPECT_FALSE(Shown(Cell(3).Child("Icon")));
  EXPECT_FLOAT_EQ(fourth.fontSize, 32);
  EXPECT_TRUE(fourth.shadow);
  EXPECT_EQ(fourth.color, (Color{254 / 255.f, 251 / 255.f, 231 / 255.f, 1}));
  EXPECT_EQ(Cell(3).Child("Rank")->rect->anchoredPosition, (Vec2{-202, 0}));
  EXPECT_EQ(Text(Cell(3).Child("Name")), "P4");
  // The fourth result is 10 + 3 seconds.
  EXPECT_EQ(Text(Cell(3).Child("Record")), "00:13.00");
}

TEST_F(RankingTest, ThePlayersOwnRowCountsRanksFromOne) {
  Entity::My my;
  // The record holds the rank as text counted from 0, so "0" is shown as "1".
  my.rank = "0";
  my.score = 61.5f;
  my.grade = 1;
  BoardWithResults(1, my);
  gm().user.nick = "Tester";
  gm().user.grd = "2";
  ranking().ShowRanking(0, 0);
  EXPECT_EQ(Text(ranking().myNameLabel), "Tester");
  EXPECT_EQ(Text(ranking().myRankLabel), "1");
  EXPECT_EQ(Text(ranking().myScoreLabel), "01:01.50");
  // Grade 1: two of the current-grade stars; best grade 2: one best-grade star.
  EXPECT_FALSE(Shown(ranking().starList[0]));
  // The current-grade stars fill from the end of the list: with two earned, index 0 is the hidden
  // one.
  EXPECT_TRUE(Shown(ranking().starList[1]));
  EXPECT_TRUE(Shown(ranking().starList[2]));
  // The best-grade stars fill from the first, 3 - 2 = 1 of them.
  EXPECT_TRUE(Shown(gm().rankingUi->Find("Area/GradeBox/starBg1")));
  EXPECT_FALSE(Shown(gm().rankingUi->Find("Area/GradeBox/starBg2")));
}

TEST_F(RankingTest, TheBonusStartNamesItsSecondsOnLongStagesOnly) {
  gm().leaderBoard = Boards(20);
  GameObject* bonus = gm().rankingUi->Find("Area/Container/StartWithAdBtn");
  ranking().ShowRanking(0, 0);  // long axis 6
  EXPECT_FALSE(Shown(bonus));
  ranking().ShowRanking(0, 18);  // long axis 9
  EXPECT_TRUE(Shown(bonus));
  // A long axis of 9 is enough for the bonus offer but short of the 10 that would raise it to 20
  // seconds.
  EXPECT_EQ(Text(bonus->Child("Text")), "Play+10sec");
  EXPECT_EQ(Text(ranking().titleLabel), "Stage 19");
}

TEST_F(RankingTest, NoLifeNoPlay) {
  gm().leaderBoard = Boards(2);
  gm().user.life = 0;
  // Shown by hand because the test does not come through the menu; otherwise finding it hidden
  // afterwards would prove nothing.
  gm().rankingUi->SetActive(true);
  ranking().ShowRanking(0, 0);
  ranking().StartGamePlay(true);
  EXPECT_FALSE(Shown(gm().rankingUi));
  EXPECT_TRUE(Shown(gm().outOfLifeUi));
  // The refusal comes before any board is built.
  EXPECT_EQ(levels().currentLevel, nullptr);
  // The bonus choice passed to StartGamePlay is recorded even though the start is refused.
  EXPECT_TRUE(gm().isBonusTime);
}

}  // namespace
}  // namespace tolvar::testing
