// What verify finds: a stage's own faults, and the catalogue's ladder and repeats.
#include "solver/stage_report.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "board/all_levels.h"
#include "solver/solver.h"
#include "solver/stage_checks.h"

namespace tolvar::solver {
namespace {

bool Says(const std::vector<std::string>& reasons, const std::string& part) {
  return std::any_of(reasons.begin(), reasons.end(), [&](const std::string& r) { return r.find(part) != std::string::npos; });
}

// The three vectors run in parallel: index k holds level k + 1. Tests alter copies, so each fault
// is set against an otherwise unchanged catalogue.
class StageReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AllLevels::BuildCatalogue();
    levels = AllLevels::_levels;
    optima = StageOptima();
    // Comes last because each setup count needs both the level's board and its stored number of
    // drags.
    for (size_t k = 0; k < levels.size(); ++k)
      setups.push_back(SetupDrags(*MakePuzzle(levels[k].board, levels[k].word, CatalogueOptions(static_cast<int>(k))),
                                  optima[k].moves));
  }
  std::vector<LevelSettings> levels;
  std::vector<StageOptimum> optima;
  std::vector<int> setups;
};

TEST_F(StageReportTest, AStageThatIsRightPassesAndEachFaultIsNamed) {
  // Level 21: "xxxxx/x.23x/x-..x/x..1x/xxxxx", three drags, its trick block needed.
  const StageReport right = CheckStage(20, levels[20], optima[20], StageBudgets{});
  // The streamed violations[0] is evaluated only when the expectation fails, so an empty list is
  // not indexed.
  EXPECT_TRUE(right.violations.empty()) << right.violations[0];
  EXPECT_TRUE(right.reproven);
  EXPECT_EQ(right.tricks, 1);
  EXPECT_EQ(right.tricksMattering, 1);

  StageOptimum tooLong = optima[20];
  // Both numbers rise together to 4, while the stored solution keeps its three drags.
  tooLong.moves = tooLong.lowerBound = 4;
  EXPECT_TRUE(Says(CheckStage(20, levels[20], tooLong, StageBudgets{}).violations, "stored solution has 3 drags"));
  // Four drags now agree with the claimed 4, so the replay has to find the fault: 2D takes "2" out
  // of the top line, and after 1U that line reads "1.3".
  tooLong.solution = "-21R 1L 2D 1U";
  EXPECT_TRUE(Says(CheckStage(20, levels[20], tooLong, StageBudgets{}).violations, "stored solution:"));

  LevelSettings idle = levels[20];
  idle.board = {"xxxxx", "x.23x", "xx..x", "x-x1x", "xxxxx"};  // the trick block walled in
  const auto p = MakePuzzle(idle.board, idle.word);
  const Result solved = Search(*p);
  ASSERT_TRUE(solved.optimal);
  const std::string solution = EncodeMoves(*p, solved.moves);
  const StageOptimum idleOptimum{21, true, solved.cost, solved.cost, solution.c_str()};
  const StageReport r = CheckStage(20, idle, idleOptimum, StageBudgets{});
  // The optimum and solution come from a fresh search of this board, so the idle block is the one
  // fault left. Its row counts from the bottom: index 3 of 5 rows gives 1.
  ASSERT_EQ(r.violations.size(), 1u);
  EXPECT_EQ(r.violations[0], "the trick block at 1,1 does not matter");
}

TEST_F(StageReportTest, TheLadderAndRepeatsAreChecked) {
  EXPECT_TRUE(LadderViolations(levels, optima, setups).empty());

  auto falls = optima;
  std::swap(falls[100].moves, falls[101].moves);  // group 5, positions 1 and 2
  if (falls[100].moves != falls[101].moves) {
    // Reasons are keyed by level number, index plus one. If index 100 now has more drags than 101,
    // level 102 is the easier one; otherwise it is level 101. Equal counts make the swap change
    // nothing, hence the guard.
    EXPECT_TRUE(Says(LadderViolations(levels, falls, setups)[falls[100].moves > falls[101].moves ? 102 : 101], "easier than"));
  }

  auto repeated = levels;
  repeated[29].board = levels[28].board;
  for (auto& row : repeated[29].board) std::reverse(row.begin(), row.end());  // level 29 mirrored
  EXPECT_TRUE(Says(LadderViolations(repeated, optima, setups)[30], "the same puzzle as level 29"));

  auto flat = optima;
  // Groups are 20 levels long, so these are groups 9 and 10. Equal medians of 15 break the rise
  // between them, and 15 is also under both floors of the last group, 16 and 20.
  for (int k = 180; k < 220; ++k) flat[static_cast<size_t>(k)].moves = 15;
  const auto flatReasons = LadderViolations(levels, flat, setups);
  // Key 0 holds the reasons that concern the catalogue as a whole; at(0) below would throw without
  // it.
  ASSERT_EQ(flatReasons.count(0), 1u);
  EXPECT_TRUE(Says(flatReasons.at(0), "group 10's median"));
  EXPECT_TRUE(Says(flatReasons.at(0), "the last group's median is below 16"));
  EXPECT_TRUE(Says(flatReasons.at(0), "the last group's hardest stage is below 20"));
}

}  // namespace
}  // namespace tolvar::solver
