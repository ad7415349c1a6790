#pragma once
// The game's pictures, painted by the program itself: digit and colour blocks, the floor
// tiles of the five themes, and the interface art. Names are listed in docs/pictures.md.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/components.h"
#include "platform/draw/raster.h"

namespace tolvar {

struct PictureArt {
  PixelImage image;
  // Source pixels of each edge kept unstretched when the picture is drawn larger (nine-slice);
  // 0 stretches the whole picture.
  int border = 0;
};

// A short text set in the platform's bold face, and how far below the mask's top the middle
// of its ink lies (digits are centred by their ink, not by the line).
struct InkedText {
  CoverageMask mask;
  float inkMiddle = 0;
};
// Sets `text` at `pixelSize`; nothing when the platform cannot.
using InkWriter = std::function<std::optional<InkedText>(const std::string& text, int pixelSize)>;

// Every name PaintPicture knows, in the order of the documentation.
const std::vector<std::string>& PictureNames();

// The picture of that name, or nothing for an unknown name. `writeDigit` writes the numbers
// on the digit blocks; without it they have none.
std::optional<PictureArt> PaintPicture(const std::string& name, const InkWriter& writeDigit);

// The plain white shapes drawn for images without a picture, to be tinted.
PictureArt PaintShape(Shape shape);

// A soft round glow for particles, white, to be tinted and added to what is below.
PictureArt PaintSpark();

}  // namespace tolvar
