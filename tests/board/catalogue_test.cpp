// The built-in catalogue and its companion table of optima.
#include <gtest/gtest.h>

#include "board/all_levels.h"
#include "board/given_levels.h"
#include "board/level_format.h"
#include "board/rules.h"
#include "board/stage_optima.h"
#include "records/stages.h"
#include "solver/solver.h"
#include "solver/stage_checks.h"
#include "solver/stage_report.h"

namespace tolvar {
namespace {

class Catalogue : public ::testing::Test {
 protected:
  void SetUp() override { AllLevels::BuildCatalogue(); }
};

int Count(const LevelSettings& ls, char ch) {
  int n = 0;
  for (const auto& r : ls.board)
    for (char c : r) n += c == ch;
  return n;
}

TEST_F(Catalogue, HoldsTwoHundredTwentyEntries) {
  EXPECT_EQ(AllLevels::_levels.size(), size_t{STAGE_COUNT});
  AllLevels::BuildCatalogue();  // building again gives the same catalogue
  EXPECT_EQ(AllLevels::_levels.size(), size_t{STAGE_COUNT});
}

TEST_F(Catalogue, PagesOfTwenty) {
  struct Case { int count, pages; };
  for (const Case& k : {Case{220, 11}, Case{221, 12}, Case{200, 10}, Case{20, 1}, Case{1, 1}})
    EXPECT_EQ(AllLevels::PageCount(k.count), k.pages) << k.count;
}

TEST_F(Catalogue, LongAxis) {
  struct Case { int index, axis; };
  for (const Case& k : {Case{0, 6}, Case{1, 6}, Case{79, 11}, Case{2, 5}, Case{158, 11}})
    EXPECT_EQ(AllLevels::GetLongAxis(k.index), k.axis) << k.index;
}

TEST_F(Catalogue, GivenLevelsVerbatim) {
  for (const auto& gl : GivenLevels()) {
    const LevelSettings& ls = AllLevels::_levels[static_cast<size_t>(gl.level - 1)];
    EXPECT_EQ(ls.word, gl.word) << gl.level;
    EXPECT_EQ(JoinRows(ls.board), gl.board) << gl.level;
  }
}

// The format, the shape table and the counts over the catalogue (board/level_format.h).
TEST_F(Catalogue, FollowsTheFormatAndTheShapeTable) {
  for (const auto& [level, reasons] : CatalogueViolations(AllLevels::_levels))
    for (const std::string& reason : reasons) ADD_FAILURE() << "level " << level << ": " << reason;
}

TEST_F(Catalogue, NamedFacts) {
  const auto& L = AllLevels::_levels;
  EXPECT_EQ(L[9].board[1].substr(1, 2), "-2");  // level 10: a trick block next to "2"
  EXPECT_EQ(Count(L[10], '['), 1);               // level 11: a teleport pair
  EXPECT_EQ(Count(L[10], ']'), 1);
  int digits = 0;  // level 159: nine digit blocks for an eight-character word
  for (char d = '1'; d <= '9'; ++d) digits += Count(L[158], d);
  EXPECT_EQ(digits, 9);
}

// Every stored solution replays through the rules to a win at its last drag, not before.
TEST_F(Catalogue, StoredSolutionsReplayToAWin) {
  const auto& optima = StageOptima();
  ASSERT_EQ(optima.size(), size_t{STAGE_COUNT});
  for (int k = 0; k < STAGE_COUNT; ++k) {
    const LevelSettings& ls = AllLevels::_levels[static_cast<size_t>(k)];
    const StageOptimum& so = optima[static_cast<size_t>(k)];
    EXPECT_EQ(so.level, k + 1);
    auto p = solver::MakePuzzle(ls.board, ls.word, solver::CatalogueOptions(k));
    ASSERT_TRUE(p) << k + 1;
    const auto err = solver::CheckSolution(*p, so.solution);
    EXPECT_FALSE(err) << "level " << k + 1 << ": " << err.value_or("");
    const auto mv = solver::DecodeMoves(*p, so.solution);
    ASSERT_TRUE(mv) << k + 1;
    EXPECT_EQ(static_cast<int>(mv->size()), so.moves) << k + 1;
    EXPECT_LE(so.lowerBound, so.moves) << k + 1;
    if (k >= 20) {
      EXPECT_GE(so.moves, 2) << k + 1;
    }
  }
}

// Every optimum proven; difficulty rises through each group and from group to group, no two
// stages alike (solver/stage_report.h).
TEST_F(Catalogue, TheLadderRises) {
  std::vector<int> setups;
  for (int k = 0; k < STAGE_COUNT; ++k) {
    const LevelSettings& ls = AllLevels::_levels[static_cast<size_t>(k)];
    const StageOptimum& so = StageOptima()[static_cast<size_t>(k)];
    EXPECT_TRUE(so.proven) << k + 1;
    setups.push_back(solver::SetupDrags(*solver::MakePuzzle(ls.board, ls.word, solver::CatalogueOptions(k)), so.moves));
  }
  for (const auto& [level, reasons] : solver::LadderViolations(AllLevels::_levels, StageOptima(), setups))
    for (const std::string& reason : reasons) ADD_FAILURE() << "level " << level << ": " << reason;
}

}  // namespace
}  // namespace tolvar
