// The rule book on plain grids: construction, steps, teleports, the solved test.
#include "board/rules.h"

#include <gtest/gtest.h>

#include "board/given_levels.h"
#include "board/level_format.h"

namespace tolvar {
namespace {

Grid Level(int n) {
  for (const auto& gl : GivenLevels())
    if (gl.level == n) return Grid::FromRows(SplitRows(gl.board));
  ADD_FAILURE() << "no level " << n;
  return {};
}

std::string Word(int n) {
  for (const auto& gl : GivenLevels())
    if (gl.level == n) return gl.word;
  return {};
}

TEST(GridConstruction, CellsOfEachSymbol) {
  // Level 13 (array rows top first): "xxxxxx/xx.xxx/x4-3.x/x.2..x/xxx1xx/xxxxxx".
  const Grid g = Level(13);
  ASSERT_EQ(g.Rows(), 6);
  ASSERT_EQ(g.Columns(), 6);
  struct Case { int r, c; char def, cur; };
  const Case cases[] = {
      {1, 3, '.', '1'},  // array row 4 -> grid row 1
      {3, 2, '.', '-'},  // a trick block stands on floor
      {3, 1, '.', '4'},
      {0, 0, 'x', 'x'},
      {4, 2, '.', '.'},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(g.Default(k.r, k.c), k.def) << k.r << "," << k.c;
    EXPECT_EQ(g.Current(k.r, k.c), k.cur) << k.r << "," << k.c;
  }
  const Grid t = Level(11);  // "[" at array row 5 column 1 -> grid row 1
  EXPECT_EQ(t.Default(1, 1), '[');
  EXPECT_EQ(t.Current(1, 1), '.');
  EXPECT_EQ(t.Default(5, 5), ']');
  EXPECT_EQ(t.Current(5, 5), '.');
}

TEST(Symbols, LetterAndTeleportAvailable) {
  for (char c : std::string(".-[]x")) EXPECT_FALSE(IsLetter(c)) << c;
  for (char c : std::string("123456789")) EXPECT_TRUE(IsLetter(c)) << c;
  for (char c : std::string(".[]")) EXPECT_TRUE(IsTeleportAvailableBlock(c)) << c;
  for (char c : std::string("x-1")) EXPECT_FALSE(IsTeleportAvailableBlock(c)) << c;
  EXPECT_TRUE(IsLetter(std::string_view("3")));
  EXPECT_FALSE(IsTeleportAvailableBlock(std::string_view("")));
}

TEST(SolvedTest, AllFourDirections) {
  struct Case { const char* board; bool solved; };
  const Case cases[] = {
      {"xxxxxxx/x.....x/x.123.x/x.....x/xxxxxxx", true},   // rightwards
      {"xxxxxxx/x.....x/x.321.x/x.....x/xxxxxxx", true},   // leftwards
      {"xxxxx/x.1.x/x.2.x/x.3.x/xxxxx", true},             // downwards (top first)
      {"xxxxx/x.3.x/x.2.x/x.1.x/xxxxx", true},             // upwards
      {"xxxxxxx/x.....x/x.1.23x/x.....x/xxxxxxx", false},  // broken line
      {"xxxxx/x1..x/x.2.x/x..3x/xxxxx", false},            // diagonal
  };
  for (const Case& k : cases) EXPECT_EQ(IsSolved(Grid::FromRows(SplitRows(k.board)), "123"), k.solved) << k.board;
}

TEST(Slide, AgainstAWallMovesNothing) {
  Grid g = Level(1);  // "1" at grid row 3, column 1 with a wall to its left
  const Grid before = g;
  const SlideResult r = Slide(g, Cell{3, 1}, Dir::Left);
  EXPECT_EQ(r.moved, 0);
  EXPECT_EQ(r.end, (Cell{3, 1}));
  EXPECT_EQ(g, before);
}

TEST(Slide, StopsBeforeAnOccupiedCell) {
  Grid g = Grid::FromRows(SplitRows("xxxxxxx/x1...-x/xxxxxxx"));
  const SlideResult r = Slide(g, Cell{1, 1}, Dir::Right);
  EXPECT_EQ(r.moved, 3);
  EXPECT_EQ(r.end, (Cell{1, 4}));
  EXPECT_EQ(g.Current(1, 4), '1');
  EXPECT_EQ(g.Current(1, 1), '.');
  // A trick block slides like a letter block and blocks others.
  const SlideResult t = Slide(g, Cell{1, 5}, Dir::Left);
  EXPECT_EQ(t.moved, 0);
}

TEST(Level1, ThreeRightMovesSolveDownwards) {
  Grid g = Level(1);
  for (char ch : std::string("123")) {
    EXPECT_FALSE(IsSolved(g, "123"));
    const auto c = g.Find(ch);
    ASSERT_TRUE(c);
    Slide(g, *c, Dir::Right);
  }
  EXPECT_TRUE(IsSolved(g, "123"));
  const auto one = g.Find('1');
  ASSERT_TRUE(one);
  EXPECT_EQ(one->col, 4);
  EXPECT_TRUE(Solve(g, "123", one->row - 1, one->col, 2, 1));  // the downward reading
}

TEST(Level11, OneLeftTeleportsThenDownSolves) {
  Grid g = Level(11);
  const std::string word = Word(11);
  const SlideResult r = Slide(g, *g.Find('1'), Dir::Left);
  EXPECT_TRUE(r.teleported);
  EXPECT_EQ(r.end, (Cell{5, 5}));  // the "]" end
  EXPECT_EQ(g.Current(1, 1), '.');  // "[" left free after the block passed
  const SlideResult d = Slide(g, r.end, Dir::Down);
  EXPECT_EQ(d.end, (Cell{4, 5}));
  EXPECT_EQ(g.ToRows()[2], "xx4321x");
  EXPECT_TRUE(IsSolved(g, word));
}

// The teleport cases worth testing, on one corridor: "[" at column 2, "]" at 6.
TEST(Teleport, EdgeCases) {
  struct Case {
    const char* name;
    const char* board;
    Cell from;
    Dir dir;
    Cell end;
    bool teleported;
  };
  const Case cases[] = {
      // Starting on an end: no teleport from it; the end it leaves becomes free.
      {"start on end", "xxxxxxxxx/x.1..]..x/xxxxxxxxx", {1, 2}, Dir::Left, {1, 1}, false},
      // Onto "]" while "[" is free: carried to "[" at once.
      {"onto free pair", "xxxxxxxxx/x.[..]1.x/xxxxxxxxx", {1, 6}, Dir::Left, {1, 2}, true},
      // Onto "[" while "]" is occupied: slides on over the "[" cell.
      {"pair occupied", "xxxxxxxxx/x.[.-2..x/xxxxxxxxx", {1, 4}, Dir::Left, {1, 1}, false},
  };
  for (const Case& k : cases) {
    Grid g = Grid::FromRows(SplitRows(k.board));
    if (std::string(k.name) == "start on end") {
      // Put the block on the "[" end: rebuild with "[" under it.
      g = Grid::FromRows(SplitRows("xxxxxxxxx/x.[..]..x/xxxxxxxxx"));
      g.SetCurrent(1, 2, '1');
    }
    if (std::string(k.name) == "pair occupied") {
      g = Grid::FromRows(SplitRows("xxxxxxxxx/x.[.1.].x/xxxxxxxxx"));
      g.SetCurrent(1, 6, '2');  // a block stands on "]"
    }
    const char ch = g.Current(k.from.row, k.from.col);
    const SlideResult r = Slide(g, k.from, k.dir);
    EXPECT_EQ(r.end, k.end) << k.name;
    EXPECT_EQ(r.teleported, k.teleported) << k.name;
    EXPECT_EQ(g.Current(k.end.row, k.end.col), ch) << k.name;
    if (std::string(k.name) == "start on end") {
      EXPECT_EQ(g.Current(1, 2), '.');
    }
  }
}

TEST(Teleport, BackToTheEndItStartedFrom) {
  // Block on "]" (column 3) slides right over floor... a corridor bending back is not
  // possible in a line, so: block on "]" moves left, onto "[": "]" is now free, so it is
  // carried back to "]".
  Grid g = Grid::FromRows(SplitRows("xxxxxx/x[.].x/xxxxxx"));
  g.SetCurrent(1, 3, '1');
  const SlideResult r = Slide(g, Cell{1, 3}, Dir::Left);
  EXPECT_TRUE(r.teleported);
  EXPECT_EQ(r.end, (Cell{1, 3}));
  EXPECT_EQ(r.moved, 2);
  EXPECT_EQ(g.Current(1, 3), '1');
  EXPECT_EQ(g.Current(1, 1), '.');
}

TEST(MoveTile, TeleportOnlyAfterAMovedCell) {
  Grid g = Grid::FromRows(SplitRows("xxxxxxx/x[..].x/xxxxxxx"));
  g.SetCurrent(1, 1, '1');
  const Step s0 = MoveTile(g, Cell{1, 1}, Dir::Right, 0);
  EXPECT_EQ(s0.kind, StepKind::Move);
  EXPECT_EQ(s0.to, (Cell{1, 2}));
  EXPECT_EQ(g.Current(1, 1), '.');  // the end left behind is free
}

TEST(SwapAndChange, GridParts) {
  Grid g = Grid::FromRows(SplitRows("xxxxx/x1.2x/xxxxx"));
  SwapTile(g, Cell{1, 1}, Cell{1, 3});
  EXPECT_EQ(g.ToRows()[1], "x2.1x");
  ChangeTile(g, Cell{1, 1}, Cell{1, 2});
  EXPECT_EQ(g.ToRows()[1], "x.21x");
}

}  // namespace
}  // namespace tolvar
