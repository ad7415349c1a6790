#pragma once
// The game's pictures, painted by the program itself: digit and colour blocks, the floor
// tiles of the five themes, and the interface art. Names are listed in docs/pictures.md.
#include <optional>
#include <string>
#include <vector>

#include "platform/components.h"
#include "platform/sdl/raster.h"

typedef struct _TTF_Font TTF_Font;

namespace tolvar {

struct PictureArt {
  PixelImage image;
  // Source pixels of each edge kept unstretched when the picture is drawn larger (nine-slice);
  // 0 stretches the whole picture.
  int border = 0;
};

// Every name PaintPicture knows, in the order of the documentation.
const std::vector<std::string>& PictureNames();

// The picture of that name, or nothing for an unknown name. `digitFont` (bold, large) writes
// the numbers on the digit blocks.
std::optional<PictureArt> PaintPicture(const std::string& name, TTF_Font* digitFont);

// The plain white shapes drawn for images without a picture, to be tinted.
PictureArt PaintShape(Shape shape);

}  // namespace tolvar
