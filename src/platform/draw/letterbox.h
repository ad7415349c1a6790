#pragma once
// The game view is always 9:16; a window of any other shape shows it centred between bars.
#include "platform/math.h"

namespace tolvar {

struct ViewRect {
  int x = 0, y = 0, w = 0, h = 0;  // inside the window's drawable, pixels
  bool operator==(const ViewRect&) const = default;
};

// The largest 9:16 rectangle centred in a drawable of this size.
ViewRect LetterboxView(int drawableWidth, int drawableHeight);

// A drawable pixel to a pixel of the view (origin top left, y down); may fall outside it.
inline Vec2 DrawableToView(Vec2 p, const ViewRect& view) { return {p.x - float(view.x), p.y - float(view.y)}; }

}  // namespace tolvar
