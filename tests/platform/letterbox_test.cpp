#include "platform/draw/letterbox.h"

#include <gtest/gtest.h>

namespace tolvar {
namespace {

TEST(LetterboxTest, KeepsNineBySixteenCentredInAnyWindow) {
  struct Case {
    int width, height;
    ViewRect view;
  };
  const Case cases[] = {
      {540, 960, {0, 0, 540, 960}},      // exact
      {1080, 1920, {0, 0, 1080, 1920}},  // exact, larger
      {1080, 960, {270, 0, 540, 960}},   // wide: bars left and right
      {540, 1200, {0, 120, 540, 960}},   // tall: bars above and below
      {1000, 1000, {218, 0, 563, 1000}}, // square, rounded to whole pixels
      {541, 960, {0, 0, 540, 960}},      // one pixel too wide leaves a zero bar on the left
      {0, 960, {}},                      // a minimised window has no view
  };
  for (const Case& c : cases) {
    const ViewRect v = LetterboxView(c.width, c.height);
    EXPECT_EQ(v, c.view) << c.width << "x" << c.height << " -> " << v.x << "," << v.y << " " << v.w << "x" << v.h;
  }
}

TEST(LetterboxTest, WindowPixelsMapToViewPixels) {
  const ViewRect view = LetterboxView(1080, 960);
  EXPECT_EQ(DrawableToView({270, 0}, view), (Vec2{0, 0}));
  EXPECT_EQ(DrawableToView({540, 480}, view), (Vec2{270, 480}));
  EXPECT_EQ(DrawableToView({809, 959}, view), (Vec2{539, 959}));
  EXPECT_EQ(DrawableToView({269, 100}, view), (Vec2{-1, 100})) << "on the bar, outside the view";
}

}  // namespace
}  // namespace tolvar
