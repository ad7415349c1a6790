// Guide blocks of the introductory stages, and the hint strip.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board_scene.h"

namespace tolvar {
namespace {

using testing::BoardScene;
using ::testing::UnorderedElementsAreArray;

// Checks the hints a freshly built board gives: guide pictures on the cells where the word ends
// up, and the strip of hint pictures outside the board. Guides turns the level's guide children
// into "row,col digit" strings by matching their positions with the tiles. Most checks need only
// Build, since one frame is enough to create the guides and fill the strip.
class GuideTest : public BoardScene {
 protected:
  // "row,col digit" of every guide block on the board.
  std::vector<std::string> Guides(Level& level) {
    std::vector<std::string> out;
    for (auto& child : level.gameObject().children()) {
      if (child->name() != "GuideBlock") continue;
      // Positions must match a tile's exactly. A guide that lies on no cell keeps the "?" and so
      // fails the comparison.
      std::string where = "?";
      for (int r = 0; r < level.rowCount; ++r)
        for (int c = 0; c < level.columnCount; ++c)
          if (level.TileAt({r, c}).gameObject().localPosition == child->localPosition)
            where = std::to_string(r) + "," + std::to_string(c);
      out.push_back(where + " " + child->Find("Text")->Get<TextMesh>()->text);
    }
    return out;
  }
  GameObject& HintStrip() { return *gm().hintBlockParent; }
};

TEST_F(GuideTest, IntroductoryStagesMarkWhereTheWordEndsUp) {
  struct Case {
    int level;
    int group;
    std::vector<std::string> guides;
  };
  // Levels count from 1, while Build takes an index from 0. Level 1 spells its word down column 4,
  // level 3 along row 3. An empty list demands that no guide exists at all.
  const std::vector<Case> cases = {
      {1, 0, {"3,4 1", "2,4 2", "1,4 3"}},
      {3, 0, {"3,1 1", "3,2 2", "3,3 3"}},
      {10, 0, {"3,1 1", "3,2 2", "3,3 3"}},
      {11, 0, {"4,5 1"}},
      {12, 0, {}},
      {1, 1, {}},   // level 1 from another group's page
      {21, 1, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE("level " + std::to_string(k.level) + " group " + std::to_string(k.group));
    Level& level = Build(k.level - 1, k.group);
    EXPECT_THAT(Guides(level), UnorderedElementsAreArray(k.guides));
  }
}

TEST_F(GuideTest, AGuideIsAFaintPictureThatTakesNoPart) {
  Level& level = Play(0, 0);
  GameObject* guide = level.gameObject().Child("GuideBlock");
  ASSERT_NE(guide, nullptr);
  // Without a Block or a collider the guide can be neither dragged nor hit by the pointer.
  EXPECT_EQ(guide->Get<Block>(), nullptr);
  EXPECT_EQ(guide->Get<BoxCollider2D>(), nullptr);
  EXPECT_EQ(guide->Get<PictureRenderer>()->color, *Color::FromHtml("#FFFFFF40"));
  EXPECT_EQ(guide->Find("Text")->Get<TextMesh>()->color, *Color::FromHtml("#E7AA2720"));
  EXPECT_EQ(guide->Find("Shadow")->Get<TextMesh>()->text, "3");  // the first made: row 1 comes first
  EXPECT_FALSE(guide->Find("Shadow")->activeSelf());
  // For a cell size of 1.21 this gives 1.21 * 100 / 130, about 0.931.
  EXPECT_NEAR(guide->localScale.x, level.size * 100 / 130, 1e-5);
  EXPECT_EQ(level.letters.size(), 3u);
  // The guides' cells stay free: the word's blocks slide onto them.
  EXPECT_EQ(level.TileAt({3, 4}).currentValue, ".");
}

TEST_F(GuideTest, TheHintStripSpellsTheWord) {
  Level& level = Build(0, 0);  // "123" on a board of cell size 1.21
  const auto& hints = HintStrip().children();
  ASSERT_GE(hints.size(), 9u);
  for (size_t k = 0; k < hints.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(hints[k]->activeSelf(), k < 3);
    if (k >= 3) continue;
    // The scale is 0.8 although the cells are 1.21; the next test gets 0.55 from cells of 0.55.
    // The hints shrink with small cells but do not grow with large ones.
    EXPECT_FLOAT_EQ(hints[k]->localScale.x, 0.8f);
    EXPECT_EQ(hints[k]->Get<Image>()->picture, "Letters/block_" + std::to_string(k + 1) + "_128x128");
    // The picture already carries the digit here, so the label has to be blank.
    EXPECT_EQ(hints[k]->children()[0]->Get<TextLabel>()->text, "");
  }
  (void)level;
}

TEST_F(GuideTest, HintsShrinkWithTheCellsAndShowDigitsOnColours) {
  // This has to be set before Build, which fills the strip; the digits then move from the picture
  // names to the labels.
  gm().useSprites = false;
  Level& level = Build(79, 3);  // level 80: 11 × 11, nine characters
  EXPECT_FLOAT_EQ(level.size, 0.55f);
  const auto& hints = HintStrip().children();
  for (size_t k = 0; k < 9; ++k) {
    EXPECT_TRUE(hints[k]->activeSelf());
    EXPECT_FLOAT_EQ(hints[k]->localScale.x, 0.55f);
    EXPECT_EQ(hints[k]->Get<Image>()->picture, "Letters/block_blue");
    EXPECT_EQ(hints[k]->children()[0]->Get<TextLabel>()->text, std::to_string(k + 1));
  }
}

}  // namespace
}  // namespace tolvar
