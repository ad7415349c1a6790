#pragma once
// What a renderer must do for the scene drawer (scene_drawer.h): draw pictures, texts and
// glows into a view of screen pixels (origin top left, y down), under one clip rectangle.
// The desktop does it through SDL, the page through its canvas.
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "platform/color.h"
#include "platform/components.h"
#include "platform/math.h"

namespace tolvar {

// Tells each picture or set text a renderer makes from every other it ever made: a cache
// may forget one and make the next at the same address, so the address tells nothing.
inline std::uint64_t NextDrawnSerial() {
  static std::atomic<std::uint64_t> next{1};
  return next++;
}

// A picture as the renderer keeps it.
struct Picture {
  int width = 0, height = 0;
  int border = 0;  // nine-slice border in source pixels, 0 for none
  std::uint64_t serial = NextDrawnSerial();
};

struct TextStyle {
  Color color{};
  int outline = 0;  // pixels around the glyphs, 0 for none
  Color outlineColor{0, 0, 0, 1};
  int shadow = 0;  // pixels down and to the right, 0 for none
  Color shadowColor{0, 0, 0, 0.5f};
};

// What tells one set text from another, for the renderers' caches of set texts.
using TextKey = std::tuple<std::string, int, bool, int, int, TextAlign, std::string>;
inline TextKey KeyOfText(const std::string& text, int pixelSize, bool bold, int boxWidth, int boxHeight,
                         TextAlign align, const TextStyle& style) {
  std::string look = style.color.ToHtml();
  if (style.outline > 0) look.append(" ").append(style.outlineColor.ToHtml()).append(std::to_string(style.outline));
  if (style.shadow > 0) look.append(" ").append(style.shadowColor.ToHtml()).append(std::to_string(style.shadow));
  return {text, pixelSize, bold, boxWidth, boxHeight, align, std::move(look)};
}

// The renderers' caches of set texts look every CACHE_CHECK_FRAMES frames and forget what
// was not drawn for TEXT_KEEP_FRAMES (a clock label sets a new text every second).
inline constexpr long CACHE_CHECK_FRAMES = 30;
inline constexpr long TEXT_KEEP_FRAMES = 150;
// Releases and removes the entries (each with a lastUsedFrame) not drawn for `keepFrames`.
template <class Entries, class Release>
void ForgetUndrawn(Entries& entries, long frame, long keepFrames, Release release) {
  for (auto it = entries.begin(); it != entries.end();) {
    if (frame - it->second.lastUsedFrame > keepFrames) {
      release(it->second);
      it = entries.erase(it);
    } else {
      ++it;
    }
  }
}

// A text set by the renderer, outline and shadow included.
struct TextBox {
  int width = 0, height = 0;
  int margin = 0;  // the outline's width: the glyphs start this far in from the left and top
  std::uint64_t serial = NextDrawnSerial();
};

// A rectangle in whole pixels.
struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
};

// The whole pixels a rectangle covers, each edge rounded on its own.
inline PixelRect Snap(const Rect& r) {
  const int x0 = int(std::lround(r.x)), y0 = int(std::lround(r.y));
  return {x0, y0, int(std::lround(r.x + r.w)) - x0, int(std::lround(r.y + r.h)) - y0};
}

// The nine parts of a sliced picture: each source rectangle of a `width` × `height` picture
// with a border of `sourceBorder` pixels, and where it goes in `target`, whose border is
// `border` pixels wide. Parts that come out empty have a width or height of 0.
struct Slice {
  PixelRect source, target;
};
inline std::array<Slice, 9> NineSlices(int width, int height, int sourceBorder, const PixelRect& target, int border) {
  const int dx[4] = {target.x, target.x + border, target.x + target.w - border, target.x + target.w};
  const int dy[4] = {target.y, target.y + border, target.y + target.h - border, target.y + target.h};
  const int sx[4] = {0, sourceBorder, width - sourceBorder, width};
  const int sy[4] = {0, sourceBorder, height - sourceBorder, height};
  std::array<Slice, 9> slices;
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i)
      slices[size_t(j * 3 + i)] = {{sx[i], sy[j], sx[i + 1] - sx[i], sy[j + 1] - sy[j]},
                                   {dx[i], dy[j], dx[i + 1] - dx[i], dy[j + 1] - dy[j]}};
  return slices;
}

// One point of a radially filled picture: where it is drawn, and which point of the
// picture (0..1 across and down) shows there.
struct FanPoint {
  Vec2 position;
  Vec2 source;
};

class DrawTarget {
 public:
  virtual ~DrawTarget() = default;

  // Fills `area` of the view with `background`, for what is drawn there next; no clip. When
  // `area` is the whole view, what lies around it is filled black.
  virtual void BeginArea(Color background, const PixelRect& area) = 0;
  // The frame is drawn (maybe nothing of it): caches may forget what it did not use.
  virtual void EndFrame() = 0;
  // Whether the view holds what was drawn until it is drawn over, so that a frame may draw
  // only the areas that changed; if not, a frame with any change draws the whole view.
  virtual bool KeepsPixels() const = 0;

  virtual const Picture* FindPicture(const std::string& name) = 0;  // null for a name no picture has
  virtual const Picture& ShapePicture(Shape shape) = 0;             // white, to be tinted

  // `picture` stretched over `rect`, multiplied by `tint` and faded by `fade` (the enclosing
  // groups' opacity, which may change every frame), turned `rotation` degrees
  // counter-clockwise about the centre. A sliced picture keeps its border `borderPixels`
  // wide (at most half the rectangle); 0 stretches it whole. `owner` tells one drawn thing
  // from another.
  virtual void DrawPicture(const void* owner, const Picture& picture, const Rect& rect, Color tint, float fade,
                           float rotation, float borderPixels) = 0;
  // The part of `picture`, stretched over `rect`, inside a fan of triangles around
  // points[0], tinted.
  virtual void DrawFan(const Picture& picture, const Rect& rect, const std::vector<FanPoint>& points, Color tint) = 0;
  // A soft round glow over `rect`, added to what is below.
  virtual void DrawGlow(const Rect& rect, Color color) = 0;

  // The text set in a box of that many pixels by the text-fit rule (text_fit.h). Null for
  // empty text or when it cannot be set.
  virtual const TextBox* SetText(const std::string& text, int pixelSize, bool bold, int boxWidth, int boxHeight,
                                 TextAlign align, const TextStyle& style) = 0;
  // A box from SetText of this frame, its top left at (x, y), scaled, faded by `alpha`.
  virtual void DrawText(const TextBox& text, float x, float y, float scale, float alpha) = 0;

  // Null: no clip.
  virtual void SetClip(const PixelRect* clip) = 0;
};

}  // namespace tolvar
