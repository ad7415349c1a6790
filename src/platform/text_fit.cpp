#include "platform/text_fit.h"

#include <algorithm>
#include <cmath>

namespace tolvar {

namespace {

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (size_t start = 0;;) {
    const size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end - start));  // to the end when there is no separator
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// A word's pieces where a line may break inside it: before a plus that joins two parts of
// a caption ("Berikutnya" / "+20detik"), never elsewhere.
std::vector<std::string_view> PiecesOf(std::string_view word) {
  std::vector<std::string_view> pieces;
  size_t start = 0;
  for (size_t plus = word.find('+', 1); plus != std::string_view::npos; plus = word.find('+', plus + 1)) {
    pieces.push_back(word.substr(start, plus - start));
    start = plus;
  }
  pieces.push_back(word.substr(start));
  return pieces;
}

// Greedy: each line takes as many words as the width allows; a word wider than the box
// stands alone on its line.
std::vector<std::string> WrapAtBlanks(std::string_view text, int pixelSize, bool bold, float boxWidth,
                                      TextMeasure& measure) {
  std::vector<std::string> lines;
  for (std::string_view paragraph : Split(text, '\n')) {
    std::string line;
    for (std::string_view word : Split(paragraph, ' ')) {
      if (word.empty()) continue;
      bool wordStart = true;
      for (std::string_view piece : PiecesOf(word)) {
        std::string longer = line.empty() ? std::string(piece) : line + (wordStart ? " " : "") + std::string(piece);
        wordStart = false;
        if (line.empty() || measure.Width(longer, pixelSize, bold) <= boxWidth) {
          line = std::move(longer);
          continue;
        }
        lines.push_back(std::move(line));
        line = std::string(piece);
      }
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

bool Fits(const std::vector<std::string>& lines, int pixelSize, bool bold, float boxWidth, float boxHeight,
          TextMeasure& measure) {
  if (float(lines.size()) * measure.LineHeight(pixelSize, bold) > boxHeight) return false;
  return std::all_of(lines.begin(), lines.end(),
                     [&](const std::string& line) { return measure.Width(line, pixelSize, bold) <= boxWidth; });
}

}  // namespace

FittedText FitText(std::string_view text, int pixelSize, bool bold, float boxWidth, float boxHeight,
                   TextMeasure& measure) {
  auto setAt = [&](int size) {
    FittedText fitted{size, WrapAtBlanks(text, size, bold, boxWidth, measure), false};
    fitted.fits = Fits(fitted.lines, size, bold, boxWidth, boxHeight, measure);
    return fitted;
  };
  FittedText best = setAt(pixelSize);
  if (best.fits) return best;
  // The largest size that fits; widths and heights grow with the size, so halving finds it.
  const int smallest = std::max(1, int(std::ceil(float(pixelSize) * kSmallestTextScale)));
  // For 40 pixels the search covers 20 to 39 and tries 29 first, then goes on in 30 to 39 if it
  // fits, else in 20 to 28.
  int low = smallest, high = pixelSize - 1;
  while (low <= high) {
    const int size = (low + high) / 2;
    FittedText candidate = setAt(size);
    if (candidate.fits) {
      best = std::move(candidate);
      low = size + 1;
    } else {
      high = size - 1;
    }
  }
  // When no size fits, best still holds the full-size attempt, so the text is set again at the
  // smallest.
  return best.fits ? best : setAt(smallest);
}

LabelBox LabelBoxOf(const GameObject& object, const TextLabel& label, const Rect& screenRect, float scale,
                    float canvasToPixels) {
  constexpr int kLargestPixelSize = 400;
  const int size = std::min(int(std::lround(label.fontSize * canvasToPixels)), kLargestPixelSize);
  if (size < 1 || scale <= 0) return {};
  const bool onButton = object.Get<Button>() || (object.parent() && object.parent()->Get<Button>());
  const float rim = onButton ? 2 * kButtonRimShare * screenRect.h : 0;
  return {size, (screenRect.w - rim) / scale, (screenRect.h - rim) / scale};
}

}  // namespace tolvar
