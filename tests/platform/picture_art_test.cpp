/*
 * Checks the painted floor tiles by sampling single pixels: corners for their rounding, an edge
 * for closeness, the middle for colour. Pictures are asked for by name, built from theme, tone and
 * element number, and an unknown name must give none.
 */
#include "platform/draw/picture_art.h"

#include <set>

#include <gtest/gtest.h>

namespace tolvar {
namespace {

// The floor reads as one rounded area only if each element rounds exactly the corners
// where its two walls meet.
TEST(PictureArtTest, FloorTileElementsRoundTheCornersBetweenWalls) {
  struct Case {
    int element;
    bool topLeft, topRight, bottomRight, bottomLeft;  // rounded (see-through corner pixel)
  };
  // Element 5, for example, rounds both left corners and keeps both right ones square.
  const Case cases[] = {
      {0, false, false, false, false}, {1, true, false, false, false}, {2, false, false, true, false},
      {3, false, false, false, true},  {4, false, true, false, false}, {5, true, false, false, true},
      {6, false, true, true, false},   {7, true, true, false, false},  {8, false, false, true, true},
      {9, true, true, true, true},
  };
  for (int theme = 1; theme <= 5; ++theme)
    for (const char* tone : {"bright", "dark"})
      for (const Case& c : cases) {
        const std::string name = "Tiles/theme" + std::to_string(theme) + "_" + tone + "_" + std::to_string(c.element);
        auto art = PaintPicture(name, nullptr);
        ASSERT_TRUE(art) << name;
        const PixelImage& img = art->image;
        // Used for both axes, so the tiles are taken to be square.
        const int last = img.width() - 1;
        auto open = [&](int x, int y) { return img.At(x, y).a < 0.1f; };
        EXPECT_EQ(open(2, 2), c.topLeft) << name;
        EXPECT_EQ(open(last - 2, 2), c.topRight) << name;
        EXPECT_EQ(open(last - 2, last - 2), c.bottomRight) << name;
        EXPECT_EQ(open(2, last - 2), c.bottomLeft) << name;
        // Samples the middle of the top edge, away from the corners, where even element 9 must be
        // opaque.
        EXPECT_GT(img.At(last / 2, 0).a, 0.99f) << name << ": edges meet the next cell without a gap";
      }
}

TEST(PictureArtTest, ThemesHaveTheirOwnColoursAndTwoTones) {
  std::set<std::string> colours;
  for (int theme = 1; theme <= 5; ++theme)
    for (const char* tone : {"bright", "dark"}) {
      auto art = PaintPicture("Tiles/theme" + std::to_string(theme) + "_" + tone + "_0", nullptr);
      ASSERT_TRUE(art);
      Color c = art->image.At(64, 64);
      // Opacity is evened out so that the set tells tones apart by colour alone.
      c.a = 1;
      colours.insert(c.ToHtml());
    }
  // Five themes in two tones; two equal colours would merge in the set and lower the count.
  EXPECT_EQ(colours.size(), 10u);
}

TEST(PictureArtTest, UnknownNamesHaveNoPicture) {
  EXPECT_FALSE(PaintPicture("Letters/block_0_128x128", nullptr));
  EXPECT_FALSE(PaintPicture("Tiles/theme6_bright_0", nullptr));
  EXPECT_FALSE(PaintPicture("", nullptr));
}

}  // namespace
}  // namespace tolvar
