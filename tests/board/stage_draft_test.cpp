// A stage being made keeps the level format's counts at every placement and names what it
// still lacks; a finished draft is a board of the format.
#include "board/stage_draft.h"

#include <gtest/gtest.h>

#include "board/level_format.h"

namespace tolvar {
namespace {

using P = DraftPiece;

TEST(StageDraft, DigitsComeInOrderAndAGapIsFilledFirst) {
  StageDraft draft(6, 6);
  EXPECT_EQ(draft.Lacks(), std::vector<DraftLack>{DraftLack::kTooFewDigits});
  for (int c = 1; c <= 4; ++c) ASSERT_FALSE(draft.Place(1, c, P::kDigit));
  EXPECT_EQ(draft.Word(), "1234");
  EXPECT_TRUE(draft.Lacks().empty());
  ASSERT_FALSE(draft.Place(1, 2, P::kWall));  // block 2 gone
  EXPECT_EQ(draft.Lacks(), std::vector<DraftLack>{DraftLack::kDigitMissing});
  EXPECT_EQ(draft.MissingDigit(), 2);
  ASSERT_FALSE(draft.Place(4, 4, P::kDigit));
  EXPECT_EQ(draft.At(4, 4), '2');
  ASSERT_FALSE(draft.Place(4, 4, P::kDigit));  // a digit over a digit: that one again
  EXPECT_EQ(draft.At(4, 4), '2');
  const auto stage = draft.Stage();
  ASSERT_TRUE(stage);
  EXPECT_TRUE(FormatViolations(stage->word, stage->board).empty());
}

TEST(StageDraft, EachPlacementThatWouldBreakTheFormatIsRefusedAndChangesNothing) {
  StageDraft draft(11, 11);
  for (int c = 1; c <= 9; ++c) ASSERT_FALSE(draft.Place(1, c, P::kDigit));
  for (int c = 1; c <= 7; ++c) ASSERT_FALSE(draft.Place(2, c, P::kTrick));
  ASSERT_FALSE(draft.Place(3, 1, P::kTeleport));
  EXPECT_EQ(draft.Lacks(), std::vector<DraftLack>{DraftLack::kHalfAPair});
  ASSERT_FALSE(draft.Place(3, 2, P::kTeleport));
  const StageDraft before = draft;
  const struct {
    int row, col;
    DraftPiece piece;
    DraftRefusal refusal;
  } cases[] = {
      {0, 3, P::kFloor, DraftRefusal::kOnTheRing},  {10, 10, P::kWall, DraftRefusal::kOnTheRing},
      {-1, 3, P::kWall, DraftRefusal::kOutside},    {4, 11, P::kWall, DraftRefusal::kOutside},
      {5, 5, P::kDigit, DraftRefusal::kNoDigitLeft}, {5, 5, P::kTeleport, DraftRefusal::kPairComplete},
      {5, 5, P::kTrick, DraftRefusal::kTricksFull},  {1, 4, P::kTrick, DraftRefusal::kTricksFull},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(draft.Place(c.row, c.col, c.piece), c.refusal) << c.row << "," << c.col;
    EXPECT_EQ(draft.Stage(), before.Stage()) << c.row << "," << c.col;
  }
  // Over a trick block, a trick block is no eighth.
  EXPECT_FALSE(draft.Place(2, 1, P::kTrick));
}

TEST(StageDraft, AResizeKeepsWhatFitsAndRingsTheRest) {
  StageDraft draft(7, 7);
  ASSERT_FALSE(draft.Place(1, 1, P::kDigit));
  ASSERT_FALSE(draft.Place(2, 2, P::kDigit));
  ASSERT_FALSE(draft.Place(5, 5, P::kDigit));
  draft.Resize(5, 9);
  EXPECT_EQ(draft.Rows(), 5);
  EXPECT_EQ(draft.Columns(), 9);
  EXPECT_EQ(draft.At(1, 1), '1');
  EXPECT_EQ(draft.At(2, 2), '2');
  EXPECT_EQ(draft.MissingDigit(), 0);
  EXPECT_EQ(draft.Word(), "12");
  for (int c = 0; c < 9; ++c) EXPECT_EQ(draft.At(4, c), 'x');
  draft.Resize(3, 40);
  EXPECT_EQ(draft.Rows(), StageDraft::kMinSide);
  EXPECT_EQ(draft.Columns(), StageDraft::kMaxSide);
}

}  // namespace
}  // namespace tolvar
