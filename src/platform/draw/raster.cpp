/*
 * Turns functions from a point to a signed distance into antialiased pixels. The shape builders
 * return closures that own their parameters, the combining functions wrap such closures, and no
 * distance is computed until Fill samples them. Fill and Stamp both end in Blend, which lays the
 * new colour over what the buffer holds, and Rgba converts the result to bytes. Colours stay in
 * straight alpha throughout.
 */
#include "platform/draw/raster.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tolvar {

PixelImage::PixelImage(int width, int height)
    : width_(width), height_(height), pixels_(size_t(width) * height, Color{0, 0, 0, 0}) {}

// x and y are not checked here; Fill and Stamp pass only positions inside the image.
void PixelImage::Blend(int x, int y, Color c, float coverage) {
  const float a = c.a * coverage;
  if (a <= 0) return;
  Color& d = pixels_[size_t(y) * width_ + x];
  // Colours are weighted by their alpha and divided by the combined alpha. White at 0.5 over
  // opaque black gives mid grey with alpha 1; over an empty pixel it stays white with alpha 0.5,
  // so soft edges don't darken.
  const float outA = a + d.a * (1 - a);
  if (outA <= 0) return;
  auto mix = [&](float src, float dst) { return (src * a + dst * d.a * (1 - a)) / outA; };
  d = {mix(c.r, d.r), mix(c.g, d.g), mix(c.b, d.b), outA};
}

void PixelImage::Fill(const Distance& shape, const Paint& paint) {
  // Distances change by at most one per pixel, so one sample at a tile's centre tells
  // whether the whole tile lies outside the shape, wholly inside, or on its edge.
  constexpr int kTile = 8;
  // Half the diagonal of an 8-pixel tile is about 5.66; the extra 0.5 is the soft edge. A shape
  // whose distance changes faster than one per pixel would lose parts of itself here.
  const float reach = kTile * 0.7072f + 0.5f;
  for (int ty = 0; ty < height_; ty += kTile)
    for (int tx = 0; tx < width_; tx += kTile) {
      const int x1 = std::min(tx + kTile, width_), y1 = std::min(ty + kTile, height_);
      const float centre = shape((tx + x1) * 0.5f, (ty + y1) * 0.5f);
      if (centre > reach) continue;
      const bool inside = centre < -reach;
      for (int y = ty; y < y1; ++y)
        for (int x = tx; x < x1; ++x) {
          const float px = x + 0.5f, py = y + 0.5f;
          // Coverage falls from 1 at half a pixel inside to 0 at half a pixel outside; a pixel
          // centred on the edge gets 0.5.
          const float coverage = inside ? 1.f : std::clamp(0.5f - shape(px, py), 0.f, 1.f);
          if (coverage > 0) Blend(x, y, paint(px, py), coverage);
        }
    }
}

void PixelImage::Fill(const Distance& shape, Color color) {
  Fill(shape, [color](float, float) { return color; });
}

void PixelImage::Stamp(const CoverageMask& mask, int x0, int y0, Color color) {
  for (int y = 0; y < mask.height; ++y)
    for (int x = 0; x < mask.width; ++x) {
      const int tx = x0 + x, ty = y0 + y;
      // Parts of the mask beyond the image are skipped, so x0 and y0 may be negative.
      if (tx < 0 || ty < 0 || tx >= width_ || ty >= height_) continue;
      Blend(tx, ty, color, float(mask.coverage[size_t(y) * mask.width + x]) / 255.f);
    }
}

std::vector<uint8_t> PixelImage::Rgba() const {
  std::vector<uint8_t> bytes;
  bytes.reserve(pixels_.size() * 4);
  auto byte = [](float v) { return uint8_t(std::lround(std::clamp(v, 0.f, 1.f) * 255)); };
  for (const Color& c : pixels_) bytes.insert(bytes.end(), {byte(c.r), byte(c.g), byte(c.b), byte(c.a)});
  return bytes;
}

Distance RoundedBox(float cx, float cy, float halfW, float halfH, float radius) {
  const float r[4] = {radius, radius, radius, radius};
  return RoundedBox(cx, cy, halfW, halfH, r);
}

Distance RoundedBox(float cx, float cy, float halfW, float halfH, const float (&radii)[4]) {
  const float tl = radii[0], tr = radii[1], br = radii[2], bl = radii[3];
  return [=](float x, float y) {
    const float px = x - cx, py = y - cy;
    const float r = px < 0 ? (py < 0 ? tl : bl) : (py < 0 ? tr : br);
    const float qx = std::abs(px) - halfW + r, qy = std::abs(py) - halfH + r;
    // The first term counts inside the box, the hypot outside its straight parts. With half sizes
    // 10, radius 4 and a point 10 to the right, qx is 4 and qy -6, giving 0 + 4 - 4 = 0, on the
    // edge.
    return std::min(std::max(qx, qy), 0.f) + std::hypot(std::max(qx, 0.f), std::max(qy, 0.f)) - r;
  };
}

Distance Circle(float cx, float cy, float r) {
  return [=](float x, float y) { return std::hypot(x - cx, y - cy) - r; };
}

Distance Ring(float cx, float cy, float r, float thickness) {
  // The band lies evenly about r: radius 48 with thickness 12 covers 42 to 54.
  return [=](float x, float y) { return std::abs(std::hypot(x - cx, y - cy) - r) - thickness / 2; };
}

Distance Capsule(float ax, float ay, float bx, float by, float r) {
  return [=](float x, float y) {
    const float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
    const float len2 = dx * dx + dy * dy;
    // h is the nearest point's place along the segment. When both ends coincide it is 0, and the
    // capsule becomes a disc.
    const float h = len2 > 0 ? std::clamp((px * dx + py * dy) / len2, 0.f, 1.f) : 0;
    return std::hypot(px - dx * h, py - dy * h) - r;
  };
}

Distance Polygon(std::vector<float> xy) {
  // Exact distance to a simple polygon: nearest edge, sign from the crossing count.
  return [xy = std::move(xy)](float x, float y) {
    const size_t n = xy.size() / 2;
    float d = 1e9f;
    bool inside = false;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
      const float xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
      const float ex = xj - xi, ey = yj - yi, wx = x - xi, wy = y - yi;
      const float len2 = ex * ex + ey * ey;
      const float h = len2 > 0 ? std::clamp((wx * ex + wy * ey) / len2, 0.f, 1.f) : 0;
      d = std::min(d, std::hypot(wx - ex * h, wy - ey * h));
      // Comparing with > on both ends counts a shared corner once and rules out level edges, so ey
      // is never 0 in the division.
      if ((yi > y) != (yj > y) && x < xi + (y - yi) * ex / ey) inside = !inside;
    }
    return inside ? -d : d;
  };
}

Distance Star(float cx, float cy, float outer, float inner, int points) {
  std::vector<float> xy;
  for (int i = 0; i < points * 2; ++i) {
    // Starts a quarter turn back so that the first point is straight up; odd corners take the
    // inner radius.
    const float angle = std::numbers::pi_v<float> * i / points - std::numbers::pi_v<float> / 2;
    const float r = i % 2 ? inner : outer;
    xy.push_back(cx + r * std::cos(angle));
    xy.push_back(cy + r * std::sin(angle));
  }
  return Polygon(std::move(xy));
}

Distance Union(Distance a, Distance b) {
  return [a = std::move(a), b = std::move(b)](float x, float y) { return std::min(a(x, y), b(x, y)); };
}
Distance Subtract(Distance a, Distance b) {
  // Negating b swaps its inside and outside, so the max keeps what is in a and not in b.
  return [a = std::move(a), b = std::move(b)](float x, float y) { return std::max(a(x, y), -b(x, y)); };
}
Distance Intersect(Distance a, Distance b) {
  return [a = std::move(a), b = std::move(b)](float x, float y) { return std::max(a(x, y), b(x, y)); };
}
Distance Grow(Distance a, float by) {
  return [a = std::move(a), by](float x, float y) { return a(x, y) - by; };
}

Paint VerticalGradient(float y0, Color top, float y1, Color bottom) {
  // Mix clamps its factor, so the end colours continue above y0 and below y1. The two must differ.
  return [=](float, float y) { return Mix(top, bottom, (y - y0) / (y1 - y0)); };
}

// Text that yields no colour becomes magenta.
Color Hex(const char* html) { return Color::FromHtml(html).value_or(Color{1, 0, 1, 1}); }

Color Mix(Color a, Color b, float t) {
  t = std::clamp(t, 0.f, 1.f);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Color Shade(Color c, float factor) {
  if (factor <= 1) return {c.r * factor, c.g * factor, c.b * factor, c.a};
  const float t = factor - 1;
  // The part above 1 is the share of white mixed in: 1.25 goes a quarter of the way, and 2 or more
  // gives white. The alpha is kept.
  return Mix(c, Color{1, 1, 1, c.a}, t);
}

Color WithAlpha(Color c, float a) { return {c.r, c.g, c.b, a}; }

}  // namespace tolvar
