// The level format and the catalogue's own rules: each broken rule gives its one reason.
#include "board/level_format.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "board/given_levels.h"

namespace tolvar {
namespace {

// Compares the whole text of a reason, so rewording one in the checker breaks these tests. Further
// reasons in the list do not matter.
bool Holds(const std::vector<std::string>& reasons, const std::string& reason) {
  return std::find(reasons.begin(), reasons.end(), reason) != reasons.end();
}

TEST(LevelFormat, EachBrokenRuleGivesItsReason) {
  struct Case {
    const char* name;
    const char* word;
    const char* board;
    const char* reason;  // nullptr: the board follows the format
  };
  // The digit "9" lies outside the word "123": one such block passes, as in "x19.x", while the two
  // in "x199x" do not. The trick-block board is one past its limit, with 4 + 4 = 8 dashes against
  // 7. A lone "[" and two full pairs lead to the same teleport reason.
  const Case cases[] = {
      {"level 1", "123", "xxxxxx/x1...x/xx2..x/xxx3.x/xxxxxx", nullptr},
      {"an extra digit once", "123", "xxxxx/x19.x/x2..x/xx3xx/xxxxx", nullptr},
      {"too small", "123", "xxxx/x12x/x3.x/xxxx", "board size out of 5..11"},
      {"too large", "123", "xxxxxxxxxxxx/x123.......x/x.........x/x.........x/x.........x/x.........x/x.........x/"
                           "x.........x/x.........x/x.........x/x.........x/xxxxxxxxxxxx",
       "board size out of 5..11"},
      {"ragged rows", "123", "xxxxx/x1..x/x2.x/xx3xx/xxxxx", "rows of unequal length"},
      {"open ring", "123", "xxxxx/x1.../x2..x/xx3xx/xxxxx", "outer ring not all walls"},
      {"unknown symbol", "123", "xxxxx/x1.#x/x2..x/xx3xx/xxxxx", "unknown symbol '#'"},
      {"a word not 1..n", "132", "xxxxx/x1..x/x2..x/xx3xx/xxxxx", "word is not 1..n with n from 3 to 9"},
      {"a word too short", "12", "xxxxx/x1..x/x2..x/xx.xx/xxxxx", "word is not 1..n with n from 3 to 9"},
      {"a letter missing", "1234", "xxxxx/x1..x/x2..x/xx3xx/xxxxx", "not exactly one block 4"},
      {"a letter twice", "123", "xxxxx/x1.1x/x2..x/xx3xx/xxxxx", "not exactly one block 1"},
      {"an extra digit twice", "123", "xxxxx/x199x/x2..x/xx3xx/xxxxx", "more than one block 9"},
      {"half a teleport pair", "123", "xxxxx/x1[.x/x2..x/xx3xx/xxxxx", "not one teleport pair or none"},
      {"two teleport pairs", "123", "xxxxxx/x1[].x/x2[].x/xx3xxx/xxxxxx", "not one teleport pair or none"},
      {"eight trick blocks", "123", "xxxxxxx/x1----x/x2----x/xx3xxxx/xxxxxxx", "more than 7 trick blocks"},
  };
  for (const Case& k : cases) {
    const auto reasons = FormatViolations(k.word, SplitRows(k.board));
    // A board that follows the format must give an empty list. A broken one need just include its
    // reason, since a single change to a board can break a second rule too.
    if (!k.reason) {
      EXPECT_TRUE(reasons.empty()) << k.name << ": " << (reasons.empty() ? "" : reasons[0]);
    } else {
      EXPECT_TRUE(Holds(reasons, k.reason)) << k.name << ": no \"" << k.reason << "\"";
    }
  }
}

// One 5x5 entry is held against several places in the catalogue. The index counts from 0 and picks
// both the given level and the row of the shape table, so the entry fits at 2 but fails twice at
// 0: the board differs, and it has 5 columns where 6 are wanted.
TEST(LevelFormat, CatalogueEntriesFollowTheShapeTableAndTheGivenStages) {
  LevelSettings entry;
  entry.word = "123";
  entry.board = SplitRows("xxxxx/x1..x/x2..x/xx3xx/xxxxx");
  EXPECT_TRUE(EntryViolations(2, entry).empty());  // level 3 as given
  EXPECT_TRUE(Holds(EntryViolations(0, entry), "differs from the given level"));
  EXPECT_TRUE(Holds(EntryViolations(0, entry), "shape 3 / 5x5, the table says 3 / 5x6"));
  EXPECT_TRUE(Holds(EntryViolations(30, entry), "shape 3 / 5x5, the table says 5 / 7x7"));
  // The entry still matches level 3 in word and board, so these two fields alone cause the reasons
  // below. Both are reported at once: the check does not stop at its first finding.
  entry.message = "hello";
  entry.scale = 2;
  EXPECT_TRUE(Holds(EntryViolations(2, entry), "message not empty"));
  EXPECT_TRUE(Holds(EntryViolations(2, entry), "scale not 1"));

  // Level 159 carries the extra "9"; without it, and with a "9" where the table has none,
  // the entry breaks the catalogue's rules though the format allows both.
  LevelSettings nine;
  // FindGivenLevel takes the level number, counted from 1, while EntryViolations takes the index,
  // so level 159 is checked at 158.
  nine.word = FindGivenLevel(159)->word;
  nine.board = SplitRows(FindGivenLevel(159)->board);
  EXPECT_TRUE(EntryViolations(158, nine).empty());
  EXPECT_TRUE(Holds(EntryViolations(138, nine), "extra digit block 9"));
  // The word has 8 letters, so "9" is not one of them and can turn into floor without breaking the
  // format.
  for (std::string& row : nine.board) std::replace(row.begin(), row.end(), '9', '.');
  EXPECT_TRUE(FormatViolations(nine.word, nine.board).empty());
  EXPECT_TRUE(Holds(EntryViolations(178, nine), "missing the extra block 9"));
}

TEST(LevelFormat, CatalogueCountsAreChecked) {
  const auto reasons = CatalogueViolations({});
  // Findings about the catalogue as a whole stand under key 0. The assertion ends the test before
  // at(0) could throw on a missing key.
  ASSERT_EQ(reasons.count(0), 1u);
  EXPECT_TRUE(Holds(reasons.at(0), "the catalogue holds 0 entries"));
  EXPECT_TRUE(Holds(reasons.at(0), "0 boards with a teleport pair, 145 expected"));
}

TEST(LevelFormat, ShapeTable) {
  struct Case { int index, word, rows; bool nine; };
  // Several indices are neighbours on both sides of a change: 36 wants 6 letters on 8 rows, 37
  // wants 7 on 9. A table shifted by one index would fail there.
  const Case cases[] = {{20, 3, 5, false}, {24, 4, 6, false}, {30, 5, 7, false},  {36, 6, 8, false},
                        {37, 7, 9, false}, {39, 6, 8, false}, {42, 4, 6, false},  {44, 3, 5, false},
                        {57, 6, 8, false}, {58, 7, 9, false}, {60, 5, 7, false},  {78, 8, 11, false},
                        {98, 9, 11, false}, {138, 9, 11, false}, {178, 8, 11, true}, {158, 8, 11, true},
                        {219, 9, 11, false}, {0, 3, 5, false}};
  for (const Case& k : cases) {
    EXPECT_EQ(ShapeOf(k.index).wordLength, k.word) << k.index;
    EXPECT_EQ(ShapeOf(k.index).rows, k.rows) << k.index;
    EXPECT_EQ(ShapeOf(k.index).extraNine, k.nine) << k.index;
  }
  // The cases above compare rows alone. Index 0 is a board that is not square, 5 rows by 6
  // columns, so swapped dimensions would show here.
  EXPECT_EQ(ShapeOf(0).cols, 6);
}

TEST(LevelFormat, RowsTextRoundTrips) {
  const std::string text = "xxxxx/x1..x/x2..x/xx3xx/xxxxx";
  // Four slashes separate five rows, and joining must not add a slash at the end.
  EXPECT_EQ(SplitRows(text).size(), 5u);
  EXPECT_EQ(JoinRows(SplitRows(text)), text);
}

}  // namespace
}  // namespace tolvar
