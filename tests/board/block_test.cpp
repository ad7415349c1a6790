// Drags, slides cell by cell, teleports and the win, through real pointer input.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board_scene.h"

namespace tolvar {
namespace {

using testing::BoardScene;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Plays whole boards frame by frame and checks where blocks end, what their cells hold, which
// sounds were played and how often the win fired. A test appends a board with AddStage or takes a
// catalogue stage; Play then builds it, lets it slide in and sets isStart. Drag waits for rest by
// itself, while DragBy and Pointer do not, so tests using those must step more frames before they
// check where a slide ends. Several tests compare the block's own cell with the tile values, since
// a slide has to update both.
class BlockTest : public BoardScene {
 protected:
  Vec3 CellAt(Level& level, int r, int c) { return level.TileAt({r, c}).gameObject().localPosition; }
  // A block's x is its row and y its column, whereas localPosition.x runs across the columns.
  Cell Where(const Block& b) { return {b.x, b.y}; }
};

// Rows are written top first but numbered from the bottom. The 1 starts at {3, 3} with two free
// cells each way, so the end cell alone tells which direction was taken.
const std::vector<std::string> kOpenSeven = {"xxxxxxx", "x.....x", "x.....x", "x..1..x",
                                             "x.....x", "x.....x", "xxxxxxx"};

TEST_F(BlockTest, ADragMovesPastItsThresholdAndWithinItsCrossLimit) {
  struct Case {
    float dx, dy;
    Cell end;
  };
  const std::vector<Case> cases = {
      {-0.8f, 0, {3, 1}},   {0.8f, 0, {3, 5}},     {0, -0.8f, {1, 3}},    {0, 0.8f, {5, 3}},
      {0.6f, 0, {3, 3}},    {0, -0.6f, {3, 3}},    {0.8f, 2.7f, {3, 5}},  // right, across within the limit
      {0.8f, 3, {5, 3}},    // too far across for right, but an up move
      {-3, 0.8f, {3, 1}},   {3, 3, {3, 3}},        // both axes past the limit: nothing
      {-0.8f, -0.8f, {3, 1}},  // left is tested first
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.dx) + ", " + std::to_string(k.dy));
    Level& level = Play(AddStage("123", kOpenSeven), 1);
    Block& one = Letter(level, '1');
    DragBy(one.gameObject(), {k.dx, k.dy});
    Settle();
    EXPECT_EQ(Where(one), k.end);
    EXPECT_EQ(level.TileAt(k.end).currentValue, "1");
    level.DestroyBoard();
    // 31 frames are just over a second at 1/30 s, all stepped before the next case creates its
    // board.
    Frames(31);
  }
}

TEST_F(BlockTest, APressWaitsForTheStartSignalAndForOtherSlides) {
  Level& level = Play(AddStage("123", kOpenSeven), 1);
  Block& one = Letter(level, '1');
  const Vec3 at = one.gameObject().WorldPosition();
  gm().isStart = false;
  Pointer(PointerPhase::Down, at);
  Pointer(PointerPhase::Move, at + Vec3{1, 0, 0});
  EXPECT_EQ(Where(one), (Cell{3, 3}));
  gm().isStart = true;
  gm().isMoving = true;
  // No pointer event is sent here or after isMoving clears, so the block has to judge the held
  // press again on later frames, not just when a move arrives.
  Frame();
  EXPECT_EQ(Where(one), (Cell{3, 3}));
  gm().isMoving = false;
  Frame();  // the same press, held, now moves
  Settle();
  EXPECT_EQ(Where(one), (Cell{3, 5}));
  // One press, one slide: dragging on does nothing more.
  Pointer(PointerPhase::Move, at + Vec3{1, 2, 0});
  Settle();
  EXPECT_EQ(Where(one), (Cell{3, 5}));
  Pointer(PointerPhase::Up, at);

  gm().isReady = false;  // paused or over
  // With isReady set, this drag would end at {3, 1}; without it the block keeps column 5.
  DragBy(one.gameObject(), {-1, 0});
  Settle();
  EXPECT_EQ(Where(one), (Cell{3, 5}));
}

// A flick can end in the frame it crosses the threshold, or within the frame it began: the
// release's own position is the drag's last point.
TEST_F(BlockTest, AFlickReleasedInTheFrameItCrossesStillMoves) {
  struct Case {
    const char* name;
    // The outer list holds frames, the inner one that frame's events in order. Offsets are world
    // units: 1 is past the threshold, 0.6 short of it.
    std::vector<std::vector<std::pair<PointerPhase, float>>> frames;  // events and their offset right
    Cell end;
  };
  using P = PointerPhase;
  const std::vector<Case> cases = {
      {"moved and released in one frame", {{{P::Down, 0}}, {{P::Move, 1}, {P::Up, 1}}}, {3, 5}},
      {"pressed, moved and released in one frame", {{{P::Down, 0}, {P::Move, 1}, {P::Up, 1}}}, {3, 5}},
      {"released past the threshold with no move", {{{P::Down, 0}}, {{P::Up, 1}}}, {3, 5}},
      {"released short of the threshold", {{{P::Down, 0}}, {{P::Move, 0.6f}, {P::Up, 0.6f}}}, {3, 3}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Level& level = Play(AddStage("123", kOpenSeven), 1);
    Block& one = Letter(level, '1');
    const Vec3 at = one.gameObject().WorldPosition();
    for (const auto& events : k.frames) {
      InputFrame input;
      // All events of a frame go into one InputFrame. The Pointer helper steps a frame per event,
      // so it could not make a press, move and release arrive together.
      for (auto [phase, right] : events) input.pointer.push_back({phase, Screen(at + Vec3{right, 0, 0})});
      Frame(input);
    }
    Settle();
    EXPECT_EQ(Where(one), k.end);
    level.DestroyBoard();
    Frames(31);
  }
}

// Each cell's time is rounded up to whole frames and the remainder is not carried over: 0.05 s and
// 0.035 s add up to 0.085 s, which would fit three frames, yet they take two each. The first four
// cells thus need 2 + 2 + 1 + 1 = 6 frames, and the seventh frame crosses the last two, from
// column 5 to 7.
TEST_F(BlockTest, CellsTakeWholeFramesAndTheFifthOnwardIsCrossedAtOnce) {
  Level& level = Play(AddStage("123", {"xxxxxxxxx", "x1......x", "xxxxxxxxx"}), 1);
  Block& one = Letter(level, '1');
  const Vec3 at = one.gameObject().WorldPosition();
  ClearCues();
  Pointer(PointerPhase::Down, at);
  struct Expect {
    int column;    // the block's cell after the frame
    bool between;  // still on its way there from the column before
  };
  // 0.05 s and 0.035 s take two frames of 1/30 s, 0.02 s and 0.005 s one; the rest none.
  const std::vector<Expect> frames = {{2, true}, {2, false}, {3, true}, {3, false}, {4, false}, {5, false}, {7, false}};
  for (size_t f = 0; f < frames.size(); ++f) {
    SCOPED_TRACE("frame " + std::to_string(f));
    if (f == 0) Pointer(PointerPhase::Move, at + Vec3{1, 0, 0});
    else Frame();
    const Expect& e = frames[f];
    // The block's column changes as soon as the slide into a cell begins: in frame 0 it already
    // reads 2 while the picture is still between columns 1 and 2.
    EXPECT_EQ(one.y, e.column);
    const float x = one.gameObject().localPosition.x;
    const float target = CellAt(level, 1, e.column).x, previous = CellAt(level, 1, e.column - 1).x;
    if (e.between) {
      EXPECT_GT(x, previous);
      EXPECT_LT(x, target);
    } else {
      EXPECT_FLOAT_EQ(x, target);
    }
    // isMoving is true through frame 5 and drops in frame 6, the same frame that reaches the last
    // cell.
    EXPECT_EQ(gm().isMoving, f + 1 < frames.size());
  }
  EXPECT_THAT(Cues(), ElementsAre("PlayMoveBlock"));
  EXPECT_EQ(one.moveNum, 6);
  EXPECT_EQ(level.TileAt({1, 1}).currentValue, ".");
  // The collider follows occupancy: the cell left behind has its own on, the cell under the block
  // has it off.
  EXPECT_TRUE(level.TileAt({1, 1}).colliderEnabled());
  EXPECT_FALSE(level.TileAt({1, 7}).colliderEnabled());
}

// The row already reads 12, so the refused drag alone has to bring the win.
TEST_F(BlockTest, ABlockAgainstAWallStaysAndStillRunsTheSolvedTest) {
  Level& level = Play(AddStage("12", {"xxxxx", "x12.x", "xxxxx"}), 1);
  ClearCues();
  Drag(Letter(level, '1').gameObject(), Dir::Left);
  EXPECT_EQ(Where(Letter(level, '1')), (Cell{1, 1}));
  EXPECT_THAT(Cues(), ElementsAre("PlayDisable"));
  EXPECT_EQ(wins, 1);
}

// A trick block slides and obstructs like a lettered one. From {3, 1} it can go down only one cell
// because the 1 is at {1, 1}; there it keeps the 1 from moving up, and the cell it left is open to
// the 2.
TEST_F(BlockTest, TrickBlocksSlideStopAndBlock) {
  // Level 10: "xxxxx/x-23x/x...x/x1xxx/xxxxx".
  Level& level = Play(9, 0);
  Block* trick = level.BlockAt({3, 1});
  ASSERT_NE(trick, nullptr);
  Drag(trick->gameObject(), Dir::Down);  // stops on "1"
  EXPECT_EQ(Where(*trick), (Cell{2, 1}));
  EXPECT_EQ(level.TileAt({2, 1}).currentValue, "-");
  ClearCues();
  Drag(Letter(level, '1').gameObject(), Dir::Up);
  EXPECT_EQ(Where(Letter(level, '1')), (Cell{1, 1}));
  EXPECT_THAT(Cues(), ElementsAre("PlayDisable"));
  Drag(Letter(level, '2').gameObject(), Dir::Left);
  EXPECT_EQ(Where(Letter(level, '2')), (Cell{3, 1}));
}

TEST_F(BlockTest, TeleportsCarryOnlyToAFreeFarEnd) {
  Level& level = Play(AddStage("123", {"xxxxxxxx", "x1..]..x", "x......x", "x[....2x", "xxxxxxxx"}), 1);
  Block& one = Letter(level, '1');
  Block& two = Letter(level, '2');

  // Onto "]" with "[" free: put on "[" at once, grown from nothing in half a second.
  ClearCues();
  const Vec3 at = one.gameObject().WorldPosition();
  Pointer(PointerPhase::Down, at);
  Pointer(PointerPhase::Move, at + Vec3{1, 0, 0});
  // The change of scale marks the frame of the teleport. The limit of 30 on this loop and the next
  // turns a teleport or growth that never happens into a failed check instead of a hang.
  int frames = 0;
  while (one.gameObject().localScale == one.startScale && frames++ < 30) Frame();
  EXPECT_EQ(Where(one), (Cell{1, 1}));
  EXPECT_EQ(one.gameObject().localPosition, CellAt(level, 1, 1));
  EXPECT_LT(one.gameObject().localScale.x, one.startScale.x * 0.1f);
  int growing = 0;
  while (!(one.gameObject().localScale == one.startScale) && growing++ < 30) Frame();
  // Half a second is 15 frames of 1/30 s, with one frame of leeway either way.
  EXPECT_GE(growing, 14);
  EXPECT_LE(growing, 16);
  Pointer(PointerPhase::Up, at);
  EXPECT_EQ(level.TileAt({1, 1}).currentValue, "1");
  EXPECT_EQ(level.TileAt({3, 4}).currentValue, ".");
  // A free teleport end reads "." in currentValue; its bracket stays in defaultValue, so the end
  // outlasts blocks that cross or leave it.
  EXPECT_EQ(level.TileAt({3, 4}).defaultValue, "]");
  EXPECT_THAT(Cues(), ElementsAre("PlayTeleport"));
  int effects = 0;
  for (auto& child : level.gameObject().children()) effects += child->name() == "TeleportEffect";
  EXPECT_EQ(effects, 1);

  // Over "]" while "[" is taken: no teleport, the slide goes on.
  Drag(two.gameObject(), Dir::Up);
  EXPECT_EQ(Where(two), (Cell{3, 6}));
  ClearCues();
  Drag(two.gameObject(), Dir::Left);
  EXPECT_EQ(Where(two), (Cell{3, 1}));
  EXPECT_EQ(level.TileAt({3, 4}).currentValue, ".");
  EXPECT_THAT(Cues(), ElementsAre("PlayMoveBlock"));

  // From a teleport end: it slides away, and the end is free again.
  Drag(one.gameObject(), Dir::Right);
  EXPECT_EQ(Where(one), (Cell{1, 6}));
  EXPECT_EQ(level.TileAt({1, 1}).currentValue, ".");
  EXPECT_EQ(level.TileAt({1, 1}).defaultValue, "[");
  EXPECT_EQ(wins, 0);
}

TEST_F(BlockTest, LevelOneIsWonByTheThirdDrag) {
  Level& level = Play(0, 0);
  Drag(Letter(level, '1').gameObject(), Dir::Right);
  Drag(Letter(level, '2').gameObject(), Dir::Right);
  EXPECT_EQ(wins, 0);
  Drag(Letter(level, '3').gameObject(), Dir::Right);
  EXPECT_EQ(wins, 1);
  EXPECT_TRUE(level.isWon);
  for (char c : std::string("123")) EXPECT_EQ(Letter(level, c).y, 4);
}

// The 2 is disabled, so dragging it changes nothing. The 1 comes to {5, 5} first, and only the
// step down to {4, 5}, beside the 2, completes the stage.
TEST_F(BlockTest, LevelElevenKeepsItsTwoAndIsWonThroughTheTeleport) {
  Level& level = Play(10, 0);
  Block& two = Letter(level, '2');
  EXPECT_FALSE(two.enabled);
  Drag(two.gameObject(), Dir::Right);
  EXPECT_EQ(Where(two), (Cell{4, 4}));

  Block& one = Letter(level, '1');
  Drag(one.gameObject(), Dir::Left);
  EXPECT_EQ(Where(one), (Cell{5, 5}));
  EXPECT_EQ(wins, 0);
  Drag(one.gameObject(), Dir::Down);
  EXPECT_EQ(Where(one), (Cell{4, 5}));
  EXPECT_EQ(wins, 1);
}

// Index and group both matter. Level 31 is index 30, eleventh on its page of twenty (30 - 20 =
// 10), yet its blocks stay enabled; so do those of level 11 when the group is 1.
TEST_F(BlockTest, OnlyTheFirstGroupFixesTheTwoOfItsEleventhStage) {
  Level& level = Play(30, 1);  // level 31
  for (Block* b : level.letters) EXPECT_TRUE(b->enabled);
  Level& eleven = Play(10, 1);  // level 11 played from another group's page
  for (Block* b : eleven.letters) EXPECT_TRUE(b->enabled);
}

// SwapTile exchanges cells and tile values at once, turning 213 into 123. Both routines then end
// on a solved board, so each could report the win, but the count has to be 1.
TEST_F(BlockTest, TwoBlocksFinishingTogetherWinOnce) {
  Level& level = Play(AddStage("123", {"xxxxx", "x213x", "xxxxx"}), 1);
  Block& two = Letter(level, '2');
  Block& one = Letter(level, '1');
  two.SwapTile(one);
  EXPECT_EQ(Where(one), (Cell{1, 1}));
  EXPECT_EQ(level.TileAt({1, 1}).currentValue, "1");
  EXPECT_EQ(level.TileAt({1, 2}).currentValue, "2");
  two.StartRoutine(two.TranslateToPos(1));
  one.StartRoutine(one.TranslateToPos(1));
  EXPECT_TRUE(gm().isMoving);
  Frames(45);
  EXPECT_FALSE(gm().isMoving);
  EXPECT_EQ(one.gameObject().localPosition, CellAt(level, 1, 1));
  EXPECT_EQ(two.gameObject().localPosition, CellAt(level, 1, 2));
  EXPECT_EQ(wins, 1);
}

TEST_F(BlockTest, TapsReachThePowerUpHooks) {
  Level& level = Play(0, 0);
  std::vector<std::string> tapped;
  Block::powerUpTap = [&](Block& b) { tapped.push_back("block " + level.TileAt({b.x, b.y}).currentValue); };
  Tile::powerUpTap = [&](Tile& t) { tapped.push_back("cell " + std::to_string(t.x) + "," + std::to_string(t.y)); };
  const Vec3 one = Letter(level, '1').gameObject().WorldPosition();
  // Press and release at the same point give no offset, which makes this a tap and not a drag.
  Pointer(PointerPhase::Down, one);
  Pointer(PointerPhase::Up, one);
  const Vec3 free = level.TileAt({2, 3}).gameObject().WorldPosition();
  Pointer(PointerPhase::Down, free);
  Pointer(PointerPhase::Up, free);
  // The hooks are static and their lambdas capture this test's locals by reference, so they must
  // be cleared before it returns; a later tap would otherwise use dead variables.
  Block::powerUpTap = nullptr;
  Tile::powerUpTap = nullptr;
  EXPECT_THAT(tapped, ElementsAre("block 1", "cell 2,3"));
}

}  // namespace
}  // namespace tolvar
