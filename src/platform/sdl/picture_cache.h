#pragma once
// Textures of the painted pictures, made on first use and kept by name.
#include <map>
#include <set>
#include <string>

#include <SDL.h>

#include "platform/components.h"

typedef struct _TTF_Font TTF_Font;

namespace tolvar {

struct PictureTexture {
  SDL_Texture* texture = nullptr;
  int width = 0, height = 0;
  int border = 0;  // nine-slice border in source pixels, 0 for none
};

class PictureCache {
 public:
  PictureCache(SDL_Renderer* renderer, TTF_Font* digitFont) : renderer_(renderer), digitFont_(digitFont) {}
  ~PictureCache();
  PictureCache(const PictureCache&) = delete;
  PictureCache& operator=(const PictureCache&) = delete;

  const PictureTexture* Get(const std::string& name);  // null for a name no picture has
  const PictureTexture& ShapeTexture(Shape shape);
  const PictureTexture& Spark();  // a soft round glow for particles, drawn additively

 private:
  SDL_Renderer* renderer_;
  TTF_Font* digitFont_;
  std::map<std::string, PictureTexture, std::less<>> pictures_;
  std::set<std::string, std::less<>> unknown_;
};

}  // namespace tolvar
