/*
 * Paints pictures in code from signed-distance shapes, filled layer by layer into transparent
 * PixelImages; a later fill covers an earlier one, so the order of calls in a painter is the
 * stacking order. Catalogue pairs each name with a painter closure, and the painter runs only when
 * PaintPicture finds its name, so listing the names paints nothing. The catalogue, the name list
 * and the lookup map are each built once, on first use, and the map points into the catalogue.
 * PaintShape and PaintSpark stand outside the names and return white art.
 */
#include "platform/draw/picture_art.h"

#include <cmath>
#include <functional>
#include <map>
#include <numbers>

namespace tolvar {

namespace {

// The painters write their coordinates as plain numbers for a 128-pixel square (middle 64), so
// changing this value alone would leave the shapes where they are.
constexpr int kSize = 128;
constexpr float kPi = std::numbers::pi_v<float>;
const Color kWhite{1, 1, 1, 1};
const Color kInk = Hex("#3A3F4B");

// The house look: a dark rim around a face lit from above.
void Toon(PixelImage& img, const Distance& shape, Color base, float rim = 4) {
  // The rim is the same shape grown by `rim` pixels and filled first; the face then covers all but
  // the band outside the shape. A shape needs that much room to the picture's edge, or its rim is
  // cut off.
  img.Fill(Grow(shape, rim), Shade(base, 0.62f));
  // The gradient spans the picture's height, not the shape's, so a small shape shows only the part
  // of the ramp at its own position.
  img.Fill(shape, VerticalGradient(0, Shade(base, 1.25f), float(img.height()), Shade(base, 0.9f)));
}

// The corner radius is the smaller half size, which makes the highlight a pill: 42 by 7 gets round
// ends of radius 7.
void Gloss(PixelImage& img, float cx, float cy, float halfW, float halfH, float alpha = 0.3f) {
  img.Fill(RoundedBox(cx, cy, halfW, halfH, std::min(halfW, halfH)), WithAlpha(kWhite, alpha));
}

// The angle is in radians and, with y pointing down, a positive one turns the box clockwise on
// screen. The corners are listed going round the box; another order would make the polygon cross
// itself.
Distance RotatedBox(float cx, float cy, float halfLength, float halfWidth, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  std::vector<float> xy;
  for (auto [u, v] : {std::pair{1.f, 1.f}, {-1.f, 1.f}, {-1.f, -1.f}, {1.f, -1.f}}) {
    const float pu = u * halfLength, pv = v * halfWidth;
    xy.push_back(cx + pu * c - pv * s);
    xy.push_back(cy + pu * s + pv * c);
  }
  return Polygon(std::move(xy));
}

// Runs from a tail at a to a tip at b, which must differ because the direction is divided by their
// distance. For (16, 42) to (112, 42) with a head 32 long and 22 to each side, the head's base
// lies at x 80 and its corners at y 64 and 20.
Distance Arrow(float ax, float ay, float bx, float by, float shaft, float headLength, float headHalfWidth) {
  const float len = std::hypot(bx - ax, by - ay), dx = (bx - ax) / len, dy = (by - ay) / len;
  const float baseX = bx - dx * headLength, baseY = by - dy * headLength;
  Distance head = Polygon({bx, by, baseX - dy * headHalfWidth, baseY + dx * headHalfWidth,
                           baseX + dy * headHalfWidth, baseY - dx * headHalfWidth});
  // The shaft's end point goes 2 pixels past the head's base so that the two overlap. Growing the
  // head rounds its corners and carries the tip 2 pixels beyond b.
  return Union(Capsule(ax, ay, baseX + dx * 2, baseY + dy * 2, shaft), Grow(std::move(head), 2));
}

// A raised block: the darker side shows below the face.
PixelImage Block(Color base) {
  PixelImage img(kSize, kSize);
  img.Fill(RoundedBox(64, 64, 61, 61, 24), Shade(base, 0.58f));
  // The face spans y 5 to 111, the same range as its gradient, while the side behind it spans 3 to
  // 125: 2 pixels show above and 14 below.
  img.Fill(RoundedBox(64, 58, 56, 53, 20), VerticalGradient(5, Shade(base, 1.28f), 111, base));
  Gloss(img, 64, 22, 42, 7, 0.32f);
  return img;
}

constexpr int kDigitPixelSize = 88;

// Stamp takes whole pixels, so the position is rounded. A mask 50 wide with its ink middle at 40,
// centred on (64, 57), goes to (39, 17).
void StampCentred(PixelImage& img, const InkedText& ink, float cx, float cy, Color color) {
  img.Stamp(ink.mask, int(std::lround(cx - float(ink.mask.width) / 2)), int(std::lround(cy - ink.inkMiddle)), color);
}

// The digit must be 1 to 9: it indexes the colour table and is turned into a single character.
PixelImage DigitBlock(int digit, const InkWriter& writeDigit) {
  static const char* kColours[] = {"#E84A4A", "#F28C28", "#E8B020", "#4FB043", "#22AC9C",
                                   "#3D8FE0", "#5C6BD6", "#9B59D0", "#E0559B"};
  const Color base = Hex(kColours[digit - 1]);
  PixelImage img = Block(base);
  // An empty std::function must not be called, as that throws. Without a writer, or when the
  // writer returns nothing, the block stays blank.
  const auto ink = writeDigit ? writeDigit(std::string(1, char('0' + digit)), kDigitPixelSize) : std::nullopt;
  if (ink) {
    // The dark copy goes down first, 5 pixels lower, so that it shows as a shadow under the white
    // digit.
    StampCentred(img, *ink, 64, 62, WithAlpha(Shade(base, 0.45f), 0.8f));
    StampCentred(img, *ink, 64, 57, kWhite);
  }
  return img;
}

PixelImage TrickBlock() {
  const Color stone = Hex("#8C929C");
  PixelImage img = Block(stone);
  const Color groove = Shade(stone, 0.7f);
  // The two strokes cross at (64, 59), close to the middle of the block's face. Both are opaque
  // and of one colour, so the overlap doesn't show.
  img.Fill(Capsule(36, 32, 92, 86, 7), groove);
  img.Fill(Capsule(92, 32, 36, 86, 7), groove);
  for (auto [x, y] : {std::pair{24.f, 20.f}, {104.f, 20.f}, {24.f, 96.f}, {104.f, 96.f}}) {
    // The dark disc reaches 7.5 pixels below y and the light one 5, which leaves a crescent only
    // on the lower side.
    img.Fill(Circle(x, y + 1.5f, 6), Shade(stone, 0.55f));
    img.Fill(Circle(x, y, 5), Shade(stone, 1.3f));
  }
  return img;
}

struct Theme {
  const char* bright;
  const char* dark;
};
// Meadow, ocean, sunset, lavender, rose.
constexpr Theme kThemes[5] = {{"#A8DC82", "#8CC866"}, {"#9AD4F5", "#74BCE8"}, {"#FFD09A", "#F7B173"},
                              {"#CDB4F2", "#B497E6"}, {"#F9B4CB", "#EE93B3"}};

// Which corners of the cell are rounded (top left, top right, bottom right, bottom left),
// by element: where two walls meet at a corner the floor turns round.
constexpr bool kRoundCorners[10][4] = {
    {0, 0, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}, {0, 1, 0, 0},
    {1, 0, 0, 1}, {0, 1, 1, 0}, {1, 1, 0, 0}, {0, 0, 1, 1}, {1, 1, 1, 1}};

// `element` must be 0 to 9, a row of kRoundCorners; row 5, for example, rounds both left corners.
PixelImage Tile(Color tone, int element) {
  PixelImage img(kSize, kSize);
  float radii[4];
  for (int i = 0; i < 4; ++i) radii[i] = kRoundCorners[element][i] ? 40.f : 0.f;
  // The box fills the picture exactly. An edge pixel's centre lies 0.5 inside, which gives full
  // coverage, so the square sides stay opaque up to the border and leave no gap between adjoining
  // tiles.
  img.Fill(RoundedBox(64, 64, 64, 64, radii), VerticalGradient(0, Shade(tone, 1.06f), kSize, Shade(tone, 0.97f)));
  return img;
}

PictureArt Panel() {
  PixelImage img(kSize, kSize);
  img.Fill(RoundedBox(64, 64, 63, 63, 40), Hex("#C3CCDA"));
  img.Fill(RoundedBox(64, 64, 58, 58, 35), VerticalGradient(0, kWhite, kSize, Hex("#EDF1F7")));
  // Both boxes' corner curves end 41 pixels in (1 + 40 and 6 + 35), so a border of 48 keeps them
  // whole and leaves 32 source pixels to stretch.
  return {std::move(img), 48};
}

PictureArt ButtonArt(Color base) {
  PixelImage img(kSize, kSize);
  img.Fill(RoundedBox(64, 64, 63, 63, 38), Shade(base, 0.6f));
  img.Fill(RoundedBox(64, 59, 58, 54, 33), VerticalGradient(5, Shade(base, 1.22f), 113, base));
  // The round ends of the gloss lie at x 22 to 29 and 99 to 106, inside the 46-pixel borders, so
  // widening a button lengthens only the straight part.
  Gloss(img, 64, 20, 42, 7, 0.3f);
  return {std::move(img), 46};
}

// `paint` runs before this returns, so a painter may capture locals by reference, as RoundBadge
// and Medal do.
PixelImage Icon(const std::function<void(PixelImage&)>& paint) {
  PixelImage img(kSize, kSize);
  paint(img);
  return img;
}

PixelImage RoundBadge(Color base, const std::function<void(PixelImage&)>& symbol) {
  return Icon([&](PixelImage& img) {
    img.Fill(Circle(64, 64, 60), Shade(base, 0.6f));
    // The face sits 2 pixels above the rim's centre, leaving 3 pixels of rim at the top and 7 at
    // the bottom. Symbols are centred on the face, at y 62, not on the picture.
    img.Fill(Circle(64, 62, 55), VerticalGradient(8, Shade(base, 1.22f), 118, base));
    symbol(img);
  });
}

PixelImage Medal(Color metal) {
  return Icon([&](PixelImage& img) {
    // The ribbons come first and end at y 58; the disc's rim starts at y 42 and hides their lower
    // ends.
    img.Fill(Polygon({30, 0, 56, 0, 76, 58, 50, 58}), Hex("#3D8FE0"));
    img.Fill(Polygon({72, 0, 98, 0, 78, 58, 52, 58}), Hex("#E84A4A"));
    Toon(img, Circle(64, 84, 38), metal);
    img.Fill(Grow(Star(64, 86, 22, 10, 5), 1.5f), Shade(metal, 1.35f));
  });
}

PixelImage Chest(bool open) {
  const Color wood = Hex("#B36A2E"), gold = Hex("#F5C531");
  return Icon([&](PixelImage& img) {
    if (open) {
      // A warm glow fading outwards, so it reads as light on any backdrop.
      img.Fill(Circle(64, 56, 58), [](float x, float y) {
        // r is 0 at the centre and 1 at the rim, so the alpha falls from 0.75 through about 0.28
        // halfway out to 0. Soft edge pixels can have r slightly above 1, and a negative base
        // would make pow return NaN, hence the max.
        const float r = std::hypot(x - 64, y - 56) / 58;
        return WithAlpha(Hex("#FFE27A"), 0.75f * std::pow(std::max(0.f, 1 - r), 1.4f));
      });
      // Only the top two corners are rounded, so the lid meets the body with a straight edge.
      const float lid[4] = {14, 14, 0, 0};
      Toon(img, RoundedBox(64, 26, 54, 14, lid), Shade(wood, 1.1f));
      img.Fill(RoundedBox(64, 60, 52, 8, 4), Hex("#4A2A12"));
      for (auto [x, y] : {std::pair{44.f, 58.f}, {64.f, 54.f}, {84.f, 58.f}})
        Toon(img, Circle(x, y, 11), gold, 2.5f);
    } else {
      const float lid[4] = {16, 16, 0, 0};
      Toon(img, RoundedBox(64, 46, 54, 20, lid), Shade(wood, 1.1f));
    }
    // Painted after the lid and the coins, so the body hides whatever reaches below its top edge.
    Toon(img, RoundedBox(64, 88, 54, 30, 6), wood);
    // On a closed chest the straps run from y 26, the lid's top, to 118; on an open one they start
    // at 58, the body's top.
    img.Fill(RoundedBox(30, open ? 88.f : 72.f, 6, open ? 30.f : 46.f, 2), gold);
    img.Fill(RoundedBox(98, open ? 88.f : 72.f, 6, open ? 30.f : 46.f, 2), gold);
    Toon(img, RoundedBox(64, open ? 74.f : 66.f, 10, 12, 3), gold, 2.5f);
  });
}

PixelImage Gear() {
  return Icon([](PixelImage& img) {
    Distance gear = Circle(64, 64, 40);
    for (int i = 0; i < 8; ++i) {
      const float a = kPi * i / 4;
      // Teeth sit 45 degrees apart and reach from 35 to 57 pixels out, so each one overlaps the
      // disc of radius 40 and leaves no gap.
      gear = Union(std::move(gear), RotatedBox(64 + 46 * std::cos(a), 64 + 46 * std::sin(a), 11, 11, a));
    }
    // The hole is cut after growing, so it keeps its radius of 17. Toon's rim then grows inwards
    // too and leaves 13 pixels of radius open.
    Toon(img, Subtract(Grow(std::move(gear), 2), Circle(64, 64, 17)), Hex("#7D8BA3"));
  });
}

PixelImage Hand() {
  return Icon([](PixelImage& img) {
    Distance hand = RoundedBox(70, 96, 30, 26, 14);
    hand = Union(std::move(hand), Capsule(54, 22, 54, 84, 11));
    hand = Union(std::move(hand), Capsule(76, 62, 76, 84, 10));
    hand = Union(std::move(hand), Capsule(95, 70, 95, 88, 9));
    hand = Union(std::move(hand), Capsule(44, 98, 30, 76, 9));
    // Palm and fingers are one joined shape by now, so the ink follows the outer outline and draws
    // no lines between them. Grow receives a copy; `hand` is still needed for the next fill.
    img.Fill(Grow(hand, 4), kInk);
    img.Fill(hand, VerticalGradient(0, kWhite, kSize, Hex("#E2E6EC")));
  });
}

PixelImage Chevron(bool right) {
  return Icon([right](PixelImage& img) {
    // The left chevron is the right one mirrored, x 38 becoming 90. That reverses the direction of
    // the points, which doesn't matter to Polygon's inside test.
    auto x = [right](float v) { return right ? v : kSize - v; };
    auto shape = [&](float dy) {
      return Grow(Polygon({x(38), 14 + dy, x(94), 64 + dy, x(38), 114 + dy, x(24), 100 + dy, x(64), 64 + dy, x(24), 28 + dy}), 4);
    };
    img.Fill(shape(4), WithAlpha(kInk, 0.3f));
    img.Fill(shape(0), kWhite);
  });
}

using Painter = std::function<PictureArt(const InkWriter&)>;

PictureArt Plain(PixelImage img) { return {std::move(img), 0}; }

// The list isn't changed once built, so references and pointers to its entries stay valid. Its
// order is the one PictureNames reports.
const std::vector<std::pair<std::string, Painter>>& Catalogue() {
  static const std::vector<std::pair<std::string, Painter>> catalogue = [] {
    std::vector<std::pair<std::string, Painter>> list;
    auto add = [&](std::string name, Painter p) { list.emplace_back(std::move(name), std::move(p)); };
    // Captured by value, because the painter runs long after the loop variable is gone; the same
    // goes for the tile loops below.
    for (int d = 1; d <= 9; ++d)
      add("Letters/block_" + std::to_string(d) + "_128x128", [d](const InkWriter& w) { return Plain(DigitBlock(d, w)); });
    for (auto [word, colour] : {std::pair{"yellow", "#F5C531"}, {"red", "#E84A4A"}, {"green", "#4FB043"},
                                {"blue", "#3D8FE0"}, {"orange", "#F28C28"}})
      add(std::string("Letters/block_") + word, [c = Hex(colour)](const InkWriter&) { return Plain(Block(c)); });
    add("Letters/block_trick", [](const InkWriter&) { return Plain(TrickBlock()); });
    // Five themes, two tones and ten elements give 100 names; t 0, bright, e 3 becomes
    // "Tiles/theme1_bright_3".
    for (int t = 0; t < 5; ++t)
      for (bool bright : {true, false})
        for (int e = 0; e < 10; ++e)
          add("Tiles/theme" + std::to_string(t + 1) + (bright ? "_bright_" : "_dark_") + std::to_string(e),
              [tone = Hex(bright ? kThemes[t].bright : kThemes[t].dark), e](const InkWriter&) { return Plain(Tile(tone, e)); });

    add("UI/panel", [](const InkWriter&) { return Panel(); });
    add("UI/button", [](const InkWriter&) { return ButtonArt(Hex("#3D8FE0")); });
    add("UI/button_green", [](const InkWriter&) { return ButtonArt(Hex("#4CB848")); });
    add("UI/button_red", [](const InkWriter&) { return ButtonArt(Hex("#E0483D")); });
    add("UI/star", [](const InkWriter&) {
      return Plain(Icon([](PixelImage& img) {
        // Growing by 4 rounds the star's points; with the rim the top one ends at y 6 (68 - 54 - 4
        // - 4).
        Toon(img, Grow(Star(64, 68, 54, 25, 5), 4), Hex("#FFC83D"));
        Gloss(img, 56, 50, 10, 6, 0.45f);
      }));
    });
    add("UI/star_empty", [](const InkWriter&) {
      return Plain(Icon([](PixelImage& img) { Toon(img, Grow(Star(64, 68, 54, 25, 5), 4), Hex("#C3C9D2")); }));
    });
    add("UI/heart", [](const InkWriter&) {
      return Plain(Icon([](PixelImage& img) {
        // The lobes and the triangle are joined before Toon, so the rim runs round the whole heart
        // and not round each part.
        Distance heart = Union(Union(Circle(42, 48, 28), Circle(86, 48, 28)), Grow(Polygon({18, 60, 110, 60, 64, 112}), 3));
        Toon(img, heart, Hex("#F0506E"));
        Gloss(img, 40, 38, 10, 7, 0.45f);
      }));
    });
    add("UI/coin", [](const InkWriter&) {
      return Plain(Icon([](PixelImage& img) {
        const Color gold = Hex("#FFC83D");
        Toon(img, Circle(64, 64, 56), gold);
        img.Fill(Ring(64, 64, 38, 6), Shade(gold, 0.75f));
        img.Fill(RoundedBox(64, 64, 7, 20, 4), Shade(gold, 0.75f));
        Gloss(img, 44, 36, 10, 7, 0.5f);
      }));
    });
    add("UI/lock", [](const InkWriter&) {
      return Plain(Icon([](PixelImage& img) {
        // The box cuts the ring off below y 66. The body, painted next from y 52 down, hides the
        // cut ends.
        Toon(img, Intersect(Ring(64, 52, 28, 12), RoundedBox(64, 34, 60, 32, 0)), Hex("#9AA3B0"));
        Toon(img, RoundedBox(64, 86, 44, 34, 10), Hex("#F2B93B"));
        img.Fill(Union(Circle(64, 80, 9), Polygon({58, 82, 70, 82, 67, 102, 61, 102})), Hex("#5A4010"));
      }));
    });
    add("UI/chest", [](const InkWriter&) { return Plain(Chest(false)); });
    add("UI/chest_open", [](const InkWriter&) { return Plain(Chest(true)); });
    add("UI/medal_gold", [](const InkWriter&) { return Plain(Medal(Hex("#FFC83D"))); });
    add("UI/medal_silver", [](const InkWriter&) { return Plain(Medal(Hex("#C8D0DA"))); });
    add("UI/medal_bronze", [](const InkWriter&) { return Plain(Medal(Hex("#D98A4A"))); });
    add("UI/hammer", [](const InkWriter&) {
      return Plain(Icon([](PixelImage& img) {
        // The head's far corner stays inside the picture.
        Toon(img, Capsule(30, 114, 71, 54, 8), Hex("#B36A2E"));
        // The head is turned by about 34 degrees, which puts it nearly at a right angle to the
        // handle's line from (30, 114) to (71, 54).
        Toon(img, Grow(RotatedBox(77, 45, 38, 15, std::atan2(42.f, 62.f)), 3), Hex("#8C99AD"));
      }));
    });
    add("UI/clock", [](const InkWriter&) {
      return Plain(Icon([](PixelImage& img) {
        // Filled before the case, whose rim starts at y 10 and covers the knob's lower part.
        img.Fill(RoundedBox(64, 8, 12, 7, 3), Hex("#2C6FB8"));
        Toon(img, Circle(64, 68, 54), Hex("#3D8FE0"));
        img.Fill(Circle(64, 68, 42), kWhite);
        for (int i = 0; i < 12; ++i) {
          // Marks stand 30 degrees apart, starting at the right. Each third one starts at radius
          // 32 instead of 36 and so is longer.
          const float a = kPi * i / 6, r0 = i % 3 ? 36.f : 32.f;
          img.Fill(Capsule(64 + r0 * std::cos(a), 68 + r0 * std::sin(a), 64 + 38 * std::cos(a), 68 + 38 * std::sin(a), 2), kInk);
        }
        img.Fill(Capsule(64, 68, 64, 40, 4), kInk);
        img.Fill(Capsule(64, 68, 84, 76, 4), kInk);
        img.Fill(Circle(64, 68, 6), Hex("#E84A4A"));
      }));
    });
    add("UI/swap", [](const InkWriter&) {
      return Plain(Icon([](PixelImage& img) {
        Toon(img, Arrow(16, 42, 112, 42, 9, 32, 22), Hex("#22AC9C"));
        Toon(img, Arrow(112, 88, 16, 88, 9, 32, 22), Hex("#22AC9C"));
      }));
    });
    add("UI/mix", [](const InkWriter&) {
      return Plain(Icon([](PixelImage& img) {
        Toon(img, Arrow(14, 100, 112, 30, 8, 30, 20), Hex("#9B59D0"));
        // This arrow's rim covers the first where they cross, so one reads as passing over the
        // other.
        Toon(img, Arrow(14, 30, 112, 100, 8, 30, 20), Hex("#9B59D0"));
      }));
    });
    add("UI/teleport", [](const InkWriter&) {
      return Plain(Icon([](PixelImage& img) {
        img.Fill(Circle(64, 64, 60), WithAlpha(Hex("#7A5CE0"), 0.35f));
        img.Fill(Ring(64, 64, 48, 12), Hex("#7A5CE0"));
        img.Fill(Ring(64, 64, 30, 9), Hex("#3DB8E0"));
        img.Fill(Circle(64, 64, 14), Hex("#D9F4FF"));
      }));
    });
    // The keyboard's selection: white between two dark edges, so it reads on every floor
    // theme and around every block.
    add("Board/focus", [](const InkWriter&) {
      PixelImage img(kSize, kSize);
      // The dark frame covers 49 to 63 pixels from the centre and the white one 52 to 60, leaving
      // 3 dark pixels on either side. The middle stays transparent.
      img.Fill(Subtract(RoundedBox(64, 64, 63, 63, 26), RoundedBox(64, 64, 49, 49, 16)), kInk);
      img.Fill(Subtract(RoundedBox(64, 64, 60, 60, 24), RoundedBox(64, 64, 52, 52, 18)), kWhite);
      return Plain(std::move(img));
    });
    add("UI/hand", [](const InkWriter&) { return Plain(Hand()); });
    add("UI/gauge", [](const InkWriter&) {
      PixelImage img(kSize, 64);
      img.Fill(RoundedBox(64, 32, 63, 31, 31), kWhite);
      // With 31 pixels kept at each end, 66 of the 128 columns are left to stretch.
      return PictureArt{std::move(img), 31};
    });
    add("UI/dot", [](const InkWriter&) {
      PixelImage img(64, 64);
      img.Fill(Circle(32, 32, 31), kWhite);
      return Plain(std::move(img));
    });
    add("UI/arrow_left", [](const InkWriter&) { return Plain(Chevron(false)); });
    add("UI/arrow_right", [](const InkWriter&) { return Plain(Chevron(true)); });
    add("UI/close", [](const InkWriter&) {
      return Plain(RoundBadge(Hex("#E84A4A"), [](PixelImage& img) {
        img.Fill(Capsule(44, 42, 84, 82, 9), kWhite);
        img.Fill(Capsule(84, 42, 44, 82, 9), kWhite);
      }));
    });
    add("UI/pause", [](const InkWriter&) {
      return Plain(RoundBadge(Hex("#3D8FE0"), [](PixelImage& img) {
        img.Fill(RoundedBox(50, 62, 9, 26, 4), kWhite);
        img.Fill(RoundedBox(78, 62, 9, 26, 4), kWhite);
      }));
    });
    add("UI/settings", [](const InkWriter&) { return Plain(Gear()); });
    add("UI/gift", [](const InkWriter&) {
      return Plain(Icon([](PixelImage& img) {
        const Color ribbon = Hex("#F5C531");
        // The loops go first so that the lid covers their lower parts; the upright ribbon goes
        // last, over lid and box.
        img.Fill(Ring(48, 28, 13, 8), Shade(ribbon, 0.7f));
        img.Fill(Ring(80, 28, 13, 8), Shade(ribbon, 0.7f));
        Toon(img, RoundedBox(64, 88, 46, 34, 6), Hex("#E84A4A"));
        Toon(img, RoundedBox(64, 50, 54, 12, 6), Shade(Hex("#E84A4A"), 1.1f));
        img.Fill(RoundedBox(64, 80, 9, 44, 2), ribbon);
      }));
    });
    add("UI/play", [](const InkWriter&) {
      return Plain(RoundBadge(Hex("#4CB848"), [](PixelImage& img) {
        // The triangle's corners average to about (63, 62), so it looks centred on the badge
        // although its extent leans right.
        img.Fill(Grow(Polygon({50, 38, 50, 86, 90, 62}), 4), kWhite);
      }));
    });
    return list;
  }();
  return catalogue;
}

}  // namespace

const std::vector<std::string>& PictureNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (auto& [name, painter] : Catalogue()) out.push_back(name);
    return out;
  }();
  return names;
}

// Only the digit blocks use `writeDigit`. Each call paints the picture afresh; nothing is kept
// here.
std::optional<PictureArt> PaintPicture(const std::string& name, const InkWriter& writeDigit) {
  static const std::map<std::string, const Painter*> byName = [] {
    std::map<std::string, const Painter*> m;
    // Stores the address of the painter inside the catalogue, which outlives the map's use because
    // both are statics and the list stays unchanged.
    for (auto& [n, painter] : Catalogue()) m[n] = &painter;
    return m;
  }();
  auto it = byName.find(name);
  if (it == byName.end()) return std::nullopt;
  return (*it->second)(writeDigit);
}

PictureArt PaintShape(Shape shape) {
  switch (shape) {
    case Shape::Rounded: {
      PixelImage img(64, 64);
      // The border of 26 takes in the whole corner radius of 24 and leaves 12 pixels to stretch.
      img.Fill(RoundedBox(32, 32, 32, 32, 24), kWhite);
      return {std::move(img), 26};
    }
    case Shape::Circle: {
      PixelImage img(kSize, kSize);
      // The soft edge reaches half a pixel beyond the radius, so 63.5 ends exactly at the
      // picture's border.
      img.Fill(Circle(64, 64, 63.5f), kWhite);
      return {std::move(img), 0};
    }
    case Shape::Rectangle: break;
  }
  PixelImage img(4, 4);
  // A constant distance of -1 counts as inside everywhere, so all 16 pixels become solid white.
  img.Fill([](float, float) { return -1.f; }, kWhite);
  return {std::move(img), 0};
}

PictureArt PaintSpark() {
  PixelImage img(32, 32);
  img.Fill(Circle(16, 16, 16), [](float x, float y) {
    const float r = std::hypot(x - 16, y - 16) / 16;
    // Only the alpha fades, from 1 at the centre through about 0.33 halfway to 0 at the rim. The
    // max keeps pow away from a negative base at edge pixels.
    return Color{1, 1, 1, std::pow(std::max(0.f, 1 - r), 1.6f)};
  });
  return {std::move(img), 0};
}

}  // namespace tolvar
