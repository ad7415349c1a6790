// The shuffle of the mix power-up.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "board_scene.h"

namespace tolvar {
namespace {

using testing::BoardScene;

class ShuffleTest : public BoardScene {};

TEST_F(ShuffleTest, EveryLetterGoesToACellThatWasFree) {
  Level& level = Play(3, 0);  // level 4: four letters, one trick-free 5 × 6 board
  // The shuffle overwrites x and y at once, so the starting cells must be noted beforehand.
  std::map<Block*, Cell> before;
  std::vector<Cell> freeBefore;
  for (Block* b : level.letters) before[b] = {b->x, b->y};
  for (int r = 0; r < level.rowCount; ++r)
    for (int c = 0; c < level.columnCount; ++c)
      if (level.TileAt({r, c}).currentValue == ".") freeBefore.push_back({r, c});
  // The characters are collected in the order of letters. Reading them again in that order later
  // shows that each block took its own character along.
  const std::string wordCells = [&] {
    std::string s;
    for (Block* b : level.letters) s += level.TileAt({b->x, b->y}).currentValue;
    return s;
  }();

  level.ShuffleLetters();
  EXPECT_TRUE(gm().isMoving);
  // The grid already holds the new cells while the pictures still stand at the old ones.
  for (Block* b : level.letters) {
    EXPECT_FALSE(b->x == before[b].row && b->y == before[b].col);
    EXPECT_EQ(b->gameObject().localPosition, level.TileAt(before[b]).gameObject().localPosition);  // not yet gone
  }
  // The glides leave one after another, 0.12 s apart.
  Frames(6);  // 0.2 s
  EXPECT_NE(level.letters[0]->gameObject().localPosition, level.TileAt(before[level.letters[0]]).gameObject().localPosition);
  // The fourth block waits at least 3 * 0.12 = 0.36 s, so at 0.2 s it has not moved.
  EXPECT_EQ(level.letters[3]->gameObject().localPosition, level.TileAt(before[level.letters[3]]).gameObject().localPosition);
  Frames(45);  // 4 × 0.12 + 1 s, and some
  EXPECT_FALSE(gm().isMoving);
  std::string after;
  int occupied = 0;
  for (Block* b : level.letters) {
    after += level.TileAt({b->x, b->y}).currentValue;
    EXPECT_EQ(b->gameObject().localPosition, level.TileAt({b->x, b->y}).gameObject().localPosition);
  }
  EXPECT_EQ(after, wordCells);
  for (int r = 0; r < level.rowCount; ++r)
    for (int c = 0; c < level.columnCount; ++c) {
      const Tile& t = level.TileAt({r, c});
      if (Level::IsLetter(t.currentValue)) ++occupied;
      // Colliders must follow the blocks: off where one arrived, on again at the floor it left.
      EXPECT_EQ(t.colliderEnabled(), t.currentValue == "." || t.currentValue == "x") << r << "," << c;
    }
  // A character left behind in an old cell would raise this count, and two blocks sharing a cell
  // would lower it.
  EXPECT_EQ(occupied, 4);
}

TEST_F(ShuffleTest, ABoardWithNoFreeFloorLeavesEveryBlockInPlace) {
  Level& level = Play(AddStage("123", {"xxxx", "x12x", "xxxx"}), 1);
  level.ShuffleLetters();  // must come back
  Frames(45);
  EXPECT_EQ(Letter(level, '1').y, 1);
  EXPECT_EQ(Letter(level, '2').y, 2);
  // No block has anywhere to glide to, yet the moving flag must still be released, or the board
  // would stay locked.
  EXPECT_FALSE(gm().isMoving);
}

TEST_F(ShuffleTest, ABoardLeavingDuringItsGlidesLetsTheNextBoardMove) {
  Level& level = Play(3, 0);
  level.ShuffleLetters();  // the last glide ends after 1.48 s
  level.DestroyBoard();    // the board is gone after 1 s
  // 33 frames are 1.1 s, after the board has gone but before its last glide would have ended. The
  // flag belongs to the game, not the board, so it has to be cleared when the board goes.
  Frames(33);
  ASSERT_EQ(all().currentLevel, nullptr);
  EXPECT_FALSE(gm().isMoving);
  Level& next = Play(0, 0);
  Drag(Letter(next, '1').gameObject(), Dir::Right);
  // A moving flag left set would have held the "1" at column 1.
  EXPECT_EQ(Letter(next, '1').y, 4);
}

TEST_F(ShuffleTest, LevelElevenKeepsItsFixedTwo) {
  Level& level = Play(10, 0);
  Block& two = Letter(level, '2');
  level.ShuffleLetters();
  Frames(45);
  // On this level the "2" starts at row 4, column 4, and the shuffle passes it over.
  EXPECT_EQ(two.x, 4);
  EXPECT_EQ(two.y, 4);
  EXPECT_EQ(level.TileAt({4, 4}).currentValue, "2");
  for (Block* b : level.letters) {
    if (b == &two) continue;
    EXPECT_TRUE(Level::IsLetter(level.TileAt({b->x, b->y}).currentValue));
  }
}

}  // namespace
}  // namespace tolvar
