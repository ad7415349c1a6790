#pragma once
// How a label's text is set in its box, the same rule for every renderer: lines break at
// blanks, before a plus joining a caption's parts and at the text's own line breaks, never
// elsewhere inside a word; a text that does not fit
// the box so is drawn smaller, down to kSmallestTextScale of its size. Renderers measure
// with their own fonts through TextMeasure.
#include <string>
#include <string_view>
#include <vector>

#include "platform/components.h"
#include "platform/math.h"

namespace tolvar {

class TextMeasure {
 public:
  virtual ~TextMeasure() = default;
  // The advance of `line` set on one line, in pixels.
  virtual float Width(std::string_view line, int pixelSize, bool bold) = 0;
  // From the top of one line to the top of the next, in pixels.
  virtual float LineHeight(int pixelSize, bool bold) = 0;
};

inline constexpr float kSmallestTextScale = 0.5f;

struct FittedText {
  int pixelSize = 0;
  std::vector<std::string> lines;
  bool fits = false;  // false: it overflows even at the smallest size, at which it is set
};

// `pixelSize` is the label's own size; the box is in pixels too.
FittedText FitText(std::string_view text, int pixelSize, bool bold, float boxWidth, float boxHeight,
                   TextMeasure& measure);

// Where a label is set, in screen pixels: at its unscaled size in its unscaled rectangle, so
// a scale animation only stretches what was set. `screenRect` is the label's rectangle on
// screen, `scale` the product of the scales from its canvas down to it, `canvasToPixels`
// the screen pixels per canvas unit. The caption of a button (a label on a button's object
// or its child) is set within the button's face, clear of its rim by kButtonRimShare of the
// box's height on every side. A size of 0: nothing to draw.
struct LabelBox {
  int pixelSize = 0;
  float width = 0, height = 0;
};
inline constexpr float kButtonRimShare = 0.12f;
LabelBox LabelBoxOf(const GameObject& object, const TextLabel& label, const Rect& screenRect, float scale,
                    float canvasToPixels);

}  // namespace tolvar
