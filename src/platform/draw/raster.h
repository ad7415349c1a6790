#pragma once
// A small painter for the project's own pictures: shapes given as signed distances (pixels,
// negative inside) are filled with antialiased edges into a straight-alpha RGBA buffer.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/color.h"

namespace tolvar {

using Distance = std::function<float(float x, float y)>;
using Paint = std::function<Color(float x, float y)>;

// How much of each pixel a shape covers (0 none, 255 all), rows top down: the glyphs of a
// text as a platform's fonts draw them, for instance.
struct CoverageMask {
  int width = 0, height = 0;
  std::vector<uint8_t> coverage;
};

class PixelImage {
 public:
  PixelImage(int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }
  Color At(int x, int y) const { return pixels_[size_t(y) * width_ + x]; }

  void Fill(const Distance& shape, const Paint& paint);
  void Fill(const Distance& shape, Color color);
  // Draws the mask tinted with `color`, its top left at (x, y).
  void Stamp(const CoverageMask& mask, int x, int y, Color color);
  // Bytes R, G, B, A per pixel (straight alpha), rows top down.
  std::vector<uint8_t> Rgba() const;

 private:
  void Blend(int x, int y, Color c, float coverage);
  int width_, height_;
  std::vector<Color> pixels_;
};

// Shapes. Boxes take their centre and half sizes; corner radii run top left, top right,
// bottom right, bottom left (y down).
Distance RoundedBox(float cx, float cy, float halfW, float halfH, float radius);
Distance RoundedBox(float cx, float cy, float halfW, float halfH, const float (&radii)[4]);
Distance Circle(float cx, float cy, float r);
Distance Ring(float cx, float cy, float r, float thickness);
Distance Capsule(float ax, float ay, float bx, float by, float r);
Distance Polygon(std::vector<float> xy);  // x0, y0, x1, y1, ... in order
Distance Star(float cx, float cy, float outer, float inner, int points);
Distance Union(Distance a, Distance b);
Distance Subtract(Distance a, Distance b);
Distance Intersect(Distance a, Distance b);
Distance Grow(Distance a, float by);

// Paints.
Paint VerticalGradient(float y0, Color top, float y1, Color bottom);
Color Hex(const char* html);
Color Mix(Color a, Color b, float t);
Color Shade(Color c, float factor);  // factor < 1 darker, > 1 lighter
Color WithAlpha(Color c, float a);

}  // namespace tolvar
