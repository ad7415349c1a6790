// Building the live board from a catalogue entry: sizes, offsets, cells, blocks, markers,
// floor shapes, the slide in and out.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board_scene.h"
#include "records/stages.h"

namespace tolvar {
namespace {

using testing::BoardScene;
using ::testing::ElementsAre;
using ::testing::FloatNear;

class LevelTest : public BoardScene {};

// An open board of R × C with the outer ring walls and a "1" in the first interior cell.
std::vector<std::string> OpenBoard(int rows, int cols) {
  // Rows and columns must each be at least 3, or the "1" would land on the ring or outside the
  // board.
  std::vector<std::string> out;
  for (int r = 0; r < rows; ++r) {
    std::string line(static_cast<size_t>(cols), '.');
    line.front() = line.back() = 'x';
    if (r == 0 || r == rows - 1) line.assign(static_cast<size_t>(cols), 'x');
    out.push_back(line);
  }
  out[1][1] = '1';
  return out;
}

TEST_F(LevelTest, SizeAndOffsetsByBoardShape) {
  struct Case {
    int rows, cols;
    float scale;
    float size, offsetX, offsetY;
  };
  // The longer side picks the cell size: 6 gives 1.21 whether it counts rows or columns. An even
  // number of columns shifts the board by half an unscaled cell, 1.21 / 2 = 0.605. The vertical
  // shift has separate cases: 6x5 uses the factor 1.65, the even squares use 0.27 times the row
  // count, and 7x6 gets none.
  const std::vector<Case> cases = {
      {5, 6, 1, 1.21f, 0.605f, 0},           // wider, even width
      {5, 7, 1, 1.04f, 0, 0},                // wider, odd width
      {6, 5, 1, 1.21f, 0, 1.21f * 1.65f},    // taller, odd width, even height
      {7, 6, 1, 1.04f, 0.52f, 0},            // taller, even width
      {7, 5, 1, 1.04f, 0, 0},                // taller, both odd
      {5, 5, 1, 1.38f, 0, 0},
      {7, 7, 1, 1.04f, 0, 0},
      {8, 8, 1, 0.87f, 0.435f, 0.87f * 0.27f * 8},
      {9, 9, 1, 0.70f, 0, 0},
      {10, 10, 1, 0.55f, 0.275f, 0.55f * 0.27f * 10},
      {11, 11, 1, 0.55f, 0, 0},
      {6, 6, 2, 2.42f, 0.605f, 1.21f * 0.27f * 6},  // the scale grows the cell, not the offsets
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.rows) + "x" + std::to_string(k.cols) + " scale " + std::to_string(k.scale));
    Level& level = Build(AddStage("123", OpenBoard(k.rows, k.cols), k.scale), 1);
    EXPECT_EQ(level.rowCount, k.rows);
    EXPECT_EQ(level.columnCount, k.cols);
    EXPECT_EQ(level.longCount, std::max(k.rows, k.cols));
    EXPECT_NEAR(level.size, k.size, 1e-4);
    EXPECT_NEAR(level.offsetX, k.offsetX, 1e-4);
    EXPECT_NEAR(level.offsetY, k.offsetY, 1e-4);
  }
}

TEST_F(LevelTest, CellsStandOnTheGridAroundTheCentre) {
  Level& level = Build(0, 0);  // level 1: 5 rows of 6
  struct Case {
    int r, c;
    float x, y;
  };
  // A cell stands at offset + size * (index - count / 2), with whole-number division. For column 0
  // of 6 that is 0.605 + 1.21 * (0 - 3), and for row 4 of 5 it is 1.21 * (4 - 2). Rows therefore
  // grow upwards.
  for (const Case& k : {Case{0, 0, 0.605f - 3.63f, -2.42f}, Case{4, 5, 0.605f + 1.21f * 2, 1.21f * 2},
                        Case{2, 3, 0.605f, 0}}) {
    SCOPED_TRACE(std::to_string(k.r) + "," + std::to_string(k.c));
    const GameObject& cell = level.TileAt({k.r, k.c}).gameObject();
    EXPECT_EQ(cell.name(), "Tile " + std::to_string(k.r) + " " + std::to_string(k.c));
    EXPECT_NEAR(cell.localPosition.x, k.x, 1e-4);
    EXPECT_NEAR(cell.localPosition.y, k.y, 1e-4);
    EXPECT_NEAR(cell.localScale.x, 1.21f, 1e-4);
  }
}

TEST_F(LevelTest, CellValuesBlocksAndMarkersFromTheEntry) {
  // Level 11: "xxxxxxx/xxxxx]x/xx432.x/xxxxxxx/xxxxxxx/x[1xxxx/xxxxxxx", grid row 0 at the bottom.
  Level& level = Build(10, 0);
  struct Case {
    int r, c;
    const char* defaultValue;
    const char* currentValue;
    bool collider;
  };
  // The board text starts with its top row, so text row 5 of 7 becomes grid row 7 - 1 - 5 = 1. A
  // teleport end is kept in defaultValue and its cell counts as free in currentValue; a block is
  // the reverse, standing on floor. The teleport ends have their collider off although nothing
  // stands on them.
  for (const Case& k : {Case{1, 1, "[", ".", false}, Case{5, 5, "]", ".", false}, Case{1, 2, ".", "1", false},
                        Case{4, 5, ".", ".", true}, Case{0, 0, "x", "x", true}, Case{4, 2, ".", "4", false}}) {
    SCOPED_TRACE(std::to_string(k.r) + "," + std::to_string(k.c));
    const Tile& t = level.TileAt({k.r, k.c});
    EXPECT_EQ(t.defaultValue, k.defaultValue);
    EXPECT_EQ(t.currentValue, k.currentValue);
    // On tiles and blocks alike, x is the row and y is the column, the opposite of the position on
    // screen.
    EXPECT_EQ(t.x, k.r);
    EXPECT_EQ(t.y, k.c);
    EXPECT_EQ(t.colliderEnabled(), k.collider);
  }
  ASSERT_EQ(level.letters.size(), 4u);  // bottom row first, then left to right
  std::vector<std::string> order;
  // The blocks are read back through their cells, which also proves that each block's x and y
  // point at the cell bearing its character.
  for (Block* b : level.letters) order.push_back(level.TileAt({b->x, b->y}).currentValue);
  EXPECT_THAT(order, ElementsAre("1", "4", "3", "2"));
  const Block& four = *level.letters[1];
  EXPECT_EQ(four.gameObject().Get<PictureRenderer>()->picture, "Letters/block_4_128x128");
  // The longer side of 7 gives a cell of 1.04, so the block is drawn at 1.04 * 100 / 130 = 0.8.
  EXPECT_NEAR(four.gameObject().localScale.x, 1.04f * 100 / 130, 1e-4);
  int markers = 0;
  // Markers hang directly under the level object, one for "[" and one for "]".
  for (auto& child : level.gameObject().children())
    if (child->name() == "TeleportMarker") {
      ++markers;
      EXPECT_NEAR(child->localScale.x, 1.04f * 0.65f, 1e-4);
    }
  EXPECT_EQ(markers, 2);
}

TEST_F(LevelTest, TrickBlocksBearNoCharacterAndStayOutOfLetters) {
  Level& level = Build(9, 0);  // level 10: "x-23x" on its top floor row
  // The trick block is missing from letters, so code that walks that list does not meet it. It has
  // to be fetched by its cell, as below.
  ASSERT_EQ(level.letters.size(), 3u);
  Block* trick = level.BlockAt({3, 1});
  ASSERT_NE(trick, nullptr);
  EXPECT_EQ(level.TileAt({3, 1}).currentValue, "-");
  EXPECT_EQ(level.TileAt({3, 1}).defaultValue, ".");
  EXPECT_EQ(trick->gameObject().Get<PictureRenderer>()->picture, "Letters/block_trick");
  EXPECT_EQ(trick->letterText->Get<TextMesh>()->text, "");
}

TEST_F(LevelTest, BlocksDrawnByColourShowTheirCharacter) {
  // This has to be set before Build, which chooses the pictures.
  gm().useSprites = false;
  Level& level = Build(AddStage("123", {"xxxxx", "x1.2x", "xxxxx"}), 7);  // 7 mod 5 = 2
  const Block& one = *level.letters[0];
  EXPECT_EQ(one.gameObject().Get<PictureRenderer>()->picture, "Letters/block_green");
  EXPECT_EQ(one.letterText->Get<TextMesh>()->text, "1");
  // The shadow is a text of its own behind the digit and has to be given the same character.
  EXPECT_EQ(one.shadowText->Get<TextMesh>()->text, "1");
}

TEST_F(LevelTest, ShapeElementByTheWallsAround) {
  Level& level = Build(0, 0);
  Tile& tile = level.TileAt({2, 3});
  struct Case {
    int below, above, left, right;
    int element;
  };
  // The flags stand for below, above, left and right. Element 0 serves a cell with no wall, with a
  // single wall or with two walls facing each other; 1 to 4 are the corners, 5 to 8 the dead ends
  // and 9 the closed cell. For example, 1, 0, 0, 1 has walls below and right, a corner, and gives
  // 2.
  const std::vector<Case> cases = {
      {0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {0, 0, 0, 1, 0}, {1, 1, 0, 0, 0}, {0, 0, 1, 1, 0},
      {0, 1, 1, 0, 1}, {1, 0, 0, 1, 2}, {1, 0, 1, 0, 3}, {0, 1, 0, 1, 4}, {1, 1, 1, 0, 5},
      {1, 1, 0, 1, 6}, {0, 1, 1, 1, 7}, {1, 0, 1, 1, 8}, {1, 1, 1, 1, 9},
  };
  for (const Case& k : cases)
    for (int tone : {0, 1}) {
      // The shape comes from the flags passed in, not from the tile's real neighbours, so one tile
      // can serve for all the cases.
      level.CalculateAnglesSides(k.below, k.above, k.left, k.right, tile, tone);
      EXPECT_EQ(tile.sr->picture,
                std::string("Tiles/theme1_") + (tone ? "bright_" : "dark_") + std::to_string(k.element))
          << k.below << k.above << k.left << k.right << " tone " << tone;
    }
}

TEST_F(LevelTest, FloorCellsTakeTheirShapeWallsHide) {
  // Level 1 from stage group 2 (theme 3): "xxxxxx/x1...x/xx2..x/xxx3.x/xxxxxx".
  Level& level = Build(0, 2);
  EXPECT_EQ(level.TileAt({3, 1}).sr->picture, "Tiles/theme3_dark_5");    // walls all but right
  EXPECT_EQ(level.TileAt({3, 4}).sr->picture, "Tiles/theme3_bright_4");    // above and right
  // The block "3" stands to the left of this cell, yet the shape counts walls below and right
  // alone. Blocks move, so they must not shape the floor. The open cell below likewise has "2" and
  // "3" beside it and still gets 0.
  EXPECT_EQ(level.TileAt({1, 4}).sr->picture, "Tiles/theme3_bright_2");  // below and right
  EXPECT_EQ(level.TileAt({2, 3}).sr->picture, "Tiles/theme3_bright_0");  // open
  EXPECT_FALSE(level.TileAt({2, 1}).gameObject().activeSelf());
  EXPECT_FALSE(level.TileAt({0, 0}).gameObject().activeSelf());  // the border ring too
  // The block "2" stands here, and the floor under it stays visible for when it slides away.
  EXPECT_TRUE(level.TileAt({2, 2}).gameObject().activeSelf());
}

TEST_F(LevelTest, TheHandShowsOnlyOnLevelOneOfTheFirstGroup) {
  Level& first = Build(0, 0);
  Block& one = Letter(first, '1');
  EXPECT_TRUE(one.hand->activeSelf());
  EXPECT_TRUE(one.hand->Get<Animation>()->IsPlaying());
  EXPECT_FALSE(Letter(first, '2').hand->activeSelf());
  // Lifting the finger hides it.
  Pointer(PointerPhase::Down, one.gameObject().WorldPosition());
  // Down and up come at the same point, so a plain tap is enough and no slide is needed.
  Pointer(PointerPhase::Up, one.gameObject().WorldPosition());
  EXPECT_FALSE(one.hand->activeSelf());

  Level& again = Build(0, 1);
  EXPECT_FALSE(Letter(again, '1').hand->activeSelf());
}

TEST_F(LevelTest, SlidesInOverOneSecondThenTheStageIsReady) {
  gm().isReady = false;
  Level& level = Build(0, 0);
  // The slide covers 10 units in 30 frames, and Build has already run the first of them. After 14
  // more, 15 of 30 are done and the board is at 5.
  EXPECT_NEAR(level.gameObject().localPosition.y, 10 - 10.f / 30, 1e-4);
  Frames(14);
  EXPECT_NEAR(level.gameObject().localPosition.y, 5, 1e-3);
  EXPECT_FALSE(gm().isReady);
  Frames(14);
  // This is frame 29, the last one surely short of a full second.
  EXPECT_FALSE(gm().isReady);
  int more = 0;
  // The limit of 5 makes a stage that does not become ready fail the test instead of hanging it.
  for (; !gm().isReady && more < 5; ++more) Frame();
  EXPECT_LE(more, 2);  // the frame that reaches one second, or the one after it
  // The comparison is exact, so the slide must end by setting the final position, not by adding up
  // rounded steps.
  EXPECT_EQ(level.gameObject().localPosition, Vec3{});
  EXPECT_TRUE(gm().isReady);
}

TEST_F(LevelTest, SlidesOutAndGoesWithItsCells) {
  Level& level = Play(0, 0);
  GameObject& board = level.gameObject();
  level.DestroyBoard();
  // DestroyBoard takes its first step at once, before a frame is run here.
  EXPECT_NEAR(board.localPosition.y, -10.f / 30, 1e-4);
  // With that first step this makes 29 of 30, so the board must still exist. The next 3 frames
  // carry it past the end, after which the board reference may not be used.
  Frames(28);
  EXPECT_NE(all().currentLevel, nullptr);
  Frames(3);
  EXPECT_EQ(all().currentLevel, nullptr);
  EXPECT_EQ(scene_->root().Find("gameField")->children().size(), 0u);
}

TEST_F(LevelTest, TheDebugLogShowsTheGridFromTheBottomRow) {
  Level& level = Build(0, 0);
  // Lines written while the level was built would shift the indices below.
  log().lines.clear();
  level.DebugBoard();
  ASSERT_EQ(log().lines.size(), 5u);
  EXPECT_THAT(log().lines[0], ::testing::HasSubstr("xxxxxx"));
  // The first line cannot settle the order, since the top and bottom rows are both plain walls.
  // This row and the one with "1" can.
  EXPECT_THAT(log().lines[1], ::testing::HasSubstr("xxx3.x"));
  EXPECT_THAT(log().lines[3], ::testing::HasSubstr("x1...x"));
}

TEST_F(LevelTest, CreateNewLevelRefusesAnIndexOutsideTheCatalogue) {
  // The size is the first index past the end. A refused call must leave neither a current level
  // nor a half-built object in the scene.
  all().CreateNewLevel(static_cast<int>(AllLevels::_levels.size()));
  EXPECT_EQ(all().currentLevel, nullptr);
  EXPECT_EQ(scene_->root().Find("gameField")->children().size(), 0u);
}

TEST_F(LevelTest, TheCatalogueAndStageGroupsComeFromTheController) {
  EXPECT_EQ(AllLevels::_levels.size(), size_t{STAGE_COUNT});
  EXPECT_EQ(all().maxPageNum, 11);
  ASSERT_EQ(all().levelGroups.size(), 11u);
  // The group -1 means that no page was chosen, so the level finds its group from its index: 45
  // lands in group 2 and takes that group's colours. levelNum is the index plus one.
  Level& level = Build(45, -1);  // before level selection showed a page: the stage's own group
  EXPECT_EQ(level.levelNum, 46);
  EXPECT_EQ(level.stageId, 2);
  EXPECT_EQ(level.color1, all().levelGroups[2].c1);
  EXPECT_EQ(level.color2, all().levelGroups[2].c2);
}

}  // namespace
}  // namespace tolvar
