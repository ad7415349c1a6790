// The generator and the checks it shares with `tolvar-levels verify`.
#include "solver/generator.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "solver/solver.h"
#include "solver/stage_checks.h"

namespace tolvar::solver {
namespace {

TEST(Generator, SameSeedSameBoard) {
  const auto plans = CataloguePlan(7);
  ASSERT_EQ(plans.size(), 198u);
  EXPECT_EQ(StartingBoard(plans[3]), StartingBoard(CataloguePlan(7)[3]));
  EXPECT_NE(StartingBoard(plans[3]), StartingBoard(AttemptOf(plans[3], 1)));
}

// A small plan with a teleport pair and a trick block: the stage meets its target, keeps
// the shape table, every piece matters, and the same plan gives the same stage.
TEST(Generator, AStageOnTargetWhosePiecesAllMatter) {
  StagePlan plan;
  plan.index = 22;  // group 1, position 3: three letters on 5 x 5
  plan.group = 1;
  plan.position = 2;
  plan.target = 4;
  plan.teleport = true;
  plan.tricksMin = plan.tricksMax = 1;
  plan.seed = 99;
  const auto g = Generate(plan, GeneratorLimits{});
  ASSERT_TRUE(g);
  EXPECT_EQ(g->optimum, 4);
  EXPECT_TRUE(EntryViolations(plan.index, {g->word, g->rows}).empty());
  const auto p = MakePuzzle(g->rows, g->word);
  EXPECT_FALSE(CheckSolution(*p, EncodeMoves(*p, g->solution)));
  Limits below;
  below.maxCost = 3;
  EXPECT_TRUE(Search(*p, below).exhausted);
  ASSERT_EQ(TrickCells(g->rows).size(), 1u);
  EXPECT_EQ(TrickMatters(g->rows, g->word, 4, TrickCells(g->rows)[0], 100'000), std::optional<bool>(true));
  EXPECT_EQ(TeleportMatters(g->rows, g->word, 4, 100'000), std::optional<bool>(true));
  EXPECT_EQ(Generate(plan, GeneratorLimits{})->rows, g->rows);
}

TEST(StageChecks, APieceMattersWhenTheOptimumChangesWithoutIt) {
  // The trick block stops "1" beside "2": without it "1" needs a way round.
  const std::vector<std::string> stopper = {"xxxxxxx", "x1....x", "x.....x", "x.23..x", "x-....x", "xxxxxxx"};
  // A trick block walled in where no slide reaches.
  const std::vector<std::string> idle = {"xxxxxxx", "x-x...x", "xxx...x", "x..23.x", "x1....x", "xxxxxxx"};
  for (const auto& [rows, matters] : {std::pair{stopper, true}, std::pair{idle, false}}) {
    Limits limits;
    const Result r = Search(*MakePuzzle(rows, "123"), limits);
    ASSERT_TRUE(r.optimal);
    EXPECT_EQ(TrickMatters(rows, "123", r.cost, TrickCells(rows)[0], 100'000), std::optional<bool>(matters))
        << rows[1];
  }
  // Without its pair, level 11's "1" cannot reach the others at all.
  const std::vector<std::string> level11 = {"xxxxxxx", "xxxxx]x", "xx432.x", "xxxxxxx", "xxxxxxx", "x[1xxxx", "xxxxxxx"};
  EXPECT_EQ(TeleportMatters(level11, "1234", 2, 100'000), std::optional<bool>(true));
}

TEST(StageChecks, TheSymmetricFormIsTheSameForEveryTurnMirrorAndReading) {
  const std::vector<std::string> board = {"xxxxxx", "x1.[.x", "x.-2.x", "x3.].x", "xxxxxx"};
  std::vector<std::string> turned(6, std::string(5, ' ')), mirrored = board, reread = board;
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 6; ++c) turned[static_cast<size_t>(c)][static_cast<size_t>(4 - r)] = board[static_cast<size_t>(r)][static_cast<size_t>(c)];
  for (auto& row : mirrored) std::reverse(row.begin(), row.end());
  for (auto& row : reread)
    for (char& ch : row) ch = ch == '1' ? '3' : ch == '3' ? '1' : ch;
  const std::string form = SymmetricForm(board, "123");
  EXPECT_EQ(SymmetricForm(mirrored, "123"), form);
  EXPECT_EQ(SymmetricForm(reread, "123"), form);
  EXPECT_NE(SymmetricForm(turned, "123"), form);  // a quarter turn gives another shape: another board
  std::vector<std::string> moved = board;
  std::swap(moved[2][2], moved[2][4]);
  EXPECT_NE(SymmetricForm(moved, "123"), form);
  const std::vector<std::string> square = {"xxxxx", "x1.2x", "x..3x", "x-..x", "xxxxx"};
  std::vector<std::string> quarter(5, std::string(5, ' '));
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 5; ++c) quarter[static_cast<size_t>(c)][static_cast<size_t>(4 - r)] = square[static_cast<size_t>(r)][static_cast<size_t>(c)];
  EXPECT_EQ(SymmetricForm(quarter, "123"), SymmetricForm(square, "123"));
}

TEST(StageChecks, SetupDragsAreTheOptimumBeyondTheRelaxedRoutes) {
  // Level 3: five drags where straight routes that could stop anywhere would take two.
  const auto p = MakePuzzle({"xxxxx", "x1..x", "x2..x", "xx3xx", "xxxxx"}, "123");
  EXPECT_EQ(SetupDrags(*p, 5), 3);
}

}  // namespace
}  // namespace tolvar::solver
