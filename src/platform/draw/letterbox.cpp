#include "platform/draw/letterbox.h"

#include <cmath>

namespace tolvar {

ViewRect LetterboxView(int drawableWidth, int drawableHeight) {
  if (drawableWidth <= 0 || drawableHeight <= 0) return {};
  ViewRect v;
  // Integer comparison, so exact 9:16 sizes never pick up a one-pixel bar from rounding.
  if (long(drawableWidth) * 16 > long(drawableHeight) * 9) {
    v.h = drawableHeight;
    v.w = std::max(1, int(std::lround(drawableHeight * 9.0 / 16.0)));
  } else {
    v.w = drawableWidth;
    v.h = std::max(1, int(std::lround(drawableWidth * 16.0 / 9.0)));
  }
  v.x = (drawableWidth - v.w) / 2;
  v.y = (drawableHeight - v.h) / 2;
  return v;
}

}  // namespace tolvar
