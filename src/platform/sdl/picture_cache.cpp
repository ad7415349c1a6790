#include "platform/sdl/picture_cache.h"

#include <cmath>

#include "platform/sdl/picture_art.h"

namespace tolvar {

namespace {

PictureTexture Upload(SDL_Renderer* renderer, const PictureArt& art, SDL_BlendMode blend = SDL_BLENDMODE_BLEND) {
  PictureTexture out;
  SDL_Surface* surface = art.image.ToSurface();
  if (!surface) return out;
  out.texture = SDL_CreateTextureFromSurface(renderer, surface);
  SDL_FreeSurface(surface);
  if (out.texture) SDL_SetTextureBlendMode(out.texture, blend);
  out.width = art.image.width();
  out.height = art.image.height();
  out.border = art.border;
  return out;
}

}  // namespace

PictureCache::~PictureCache() {
  for (auto& [name, p] : pictures_)
    if (p.texture) SDL_DestroyTexture(p.texture);
}

const PictureTexture* PictureCache::Get(const std::string& name) {
  if (auto it = pictures_.find(name); it != pictures_.end()) return &it->second;
  if (unknown_.count(name)) return nullptr;
  std::optional<PictureArt> art = PaintPicture(name, digitFont_);
  if (!art) {
    unknown_.insert(name);
    return nullptr;
  }
  return &pictures_.emplace(name, Upload(renderer_, *art)).first->second;
}

const PictureTexture& PictureCache::ShapeTexture(Shape shape) {
  // Internal names cannot clash with picture names, which always hold a folder.
  const char* name = shape == Shape::Circle ? "shape circle" : shape == Shape::Rounded ? "shape rounded" : "shape rectangle";
  if (auto it = pictures_.find(std::string_view(name)); it != pictures_.end()) return it->second;
  return pictures_.emplace(name, Upload(renderer_, PaintShape(shape))).first->second;
}

const PictureTexture& PictureCache::Spark() {
  constexpr std::string_view kName = "shape spark";
  if (auto it = pictures_.find(kName); it != pictures_.end()) return it->second;
  PixelImage img(32, 32);
  img.Fill(Circle(16, 16, 16), [](float x, float y) {
    const float r = std::hypot(x - 16, y - 16) / 16;
    return Color{1, 1, 1, std::pow(std::max(0.f, 1 - r), 1.6f)};
  });
  return pictures_.emplace(std::string(kName), Upload(renderer_, {std::move(img), 0}, SDL_BLENDMODE_ADD)).first->second;
}

}  // namespace tolvar
