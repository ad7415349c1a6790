/*
 * Checks ReadSolution on one small board: good words become drags in order, and one bad word
 * refuses the whole text.
 */
#include <gtest/gtest.h>

#include "board/solution_text.h"

namespace tolvar {
namespace {

TEST(SolutionTextTest, AWordThatNamesNoBlockThereIsRefused) {
  // 1 at (3,1), 2 at (2,2), 3 at (1,3); a trick block at (1,1).
  const Grid start = Grid::FromRows({"xxxxxx", "x1...x", "x-2..x", "xxx3.x", "xxxxxx"});
  // Rows count from the bottom: the 3 in the fourth text row is at row 1.
  EXPECT_EQ(ReadSolution(start, "3U -21R"), (std::vector<SolutionDrag>{{{1, 3}, Dir::Up}, {{2, 1}, Dir::Right}}));
  EXPECT_EQ(ReadSolution(start, ""), std::vector<SolutionDrag>{});
  for (const char* bad : {"4U", "3X", "3", "-22R", "-2zR", "-21", "3U 3U x"})
    EXPECT_FALSE(ReadSolution(start, bad)) << bad;
}

}  // namespace
}  // namespace tolvar
