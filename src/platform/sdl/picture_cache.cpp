#include "platform/sdl/picture_cache.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <SDL_ttf.h>

#include "platform/draw/picture_art.h"
#include "platform/sdl/text_cache.h"

namespace tolvar {

namespace {

// ARGB8888, the format every copy below is made in.
SDL_Surface* ToSurface(const PixelImage& image) {
  // Rows are addressed through the pitch, which SDL may make longer than width times four. Each
  // pixel is repacked from the bytes R, G, B, A into one 32-bit value: opaque red 255, 0, 0, 255
  // becomes 0xFFFF0000.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, image.width(), image.height(), 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return nullptr;
  const std::vector<uint8_t> rgba = image.Rgba();
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + size_t(y) * s->pitch);
    for (int x = 0; x < image.width(); ++x) {
      const uint8_t* p = rgba.data() + (size_t(y) * image.width() + x) * 4;
      row[x] = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
  }
  return s;
}

// The digits as SDL_ttf sets them, centred by the ink of their first glyph.
std::optional<InkedText> Ink(FontSet& fonts, const std::string& text, int pixelSize) {
  TTF_Font* font = fonts.Get(pixelSize, true);
  if (!font || text.empty()) return std::nullopt;
  SDL_Surface* glyphs = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
  if (!glyphs) return std::nullopt;
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(glyphs);
  if (!argb) return std::nullopt;
  // The glyphs are rendered in white, so the colour bytes carry nothing and the top byte, alpha,
  // is the coverage.
  InkedText ink;
  ink.mask.width = argb->w;
  ink.mask.height = argb->h;
  ink.mask.coverage.resize(size_t(argb->w) * argb->h);
  for (int y = 0; y < argb->h; ++y)
    for (int x = 0; x < argb->w; ++x)
      ink.mask.coverage[size_t(y) * argb->w + x] =
          uint8_t(*reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + size_t(y) * argb->pitch +
                                                     size_t(x) * 4) >> 24);
  SDL_FreeSurface(argb);
  int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
  TTF_GlyphMetrics(font, Uint16(text[0]), &minx, &maxx, &miny, &maxy, &advance);
  // Glyph metrics count upwards from the baseline while mask rows count downwards from the top,
  // hence the subtraction from the ascent. With ascent 30, maxy 24 and miny 0 the ink's middle
  // lies 18 rows below the top.
  ink.inkMiddle = float(TTF_FontAscent(font)) - float(maxy + miny) / 2;
  return ink;
}

PictureTexture Painted(const PictureArt& art, SDL_BlendMode blend = SDL_BLENDMODE_BLEND) {
  PictureTexture out;
  out.surface = ToSurface(art.image);
  if (!out.surface) return out;
  out.blend = blend;
  out.width = art.image.width();
  out.height = art.image.height();
  out.border = art.border;
  return out;
}

void ReleaseTexture(const PictureTexture& p) {
  if (p.texture) SDL_DestroyTexture(p.texture);
  p.texture = nullptr;
}

void Release(PictureTexture& p) {
  ReleaseTexture(p);
  if (p.surface) SDL_FreeSurface(p.surface);
  p = {};
}

// Bilinear steps of at most a half, so a large reduction still averages every source pixel.
void StretchSmooth(SDL_Surface* source, const SDL_Rect& from, SDL_Surface* target, const SDL_Rect& to) {
  // Empty areas occur in sliced pictures, for example the middle column when the target is exactly
  // two borders wide.
  if (from.w <= 0 || from.h <= 0 || to.w <= 0 || to.h <= 0) return;
  if (from.w <= 2 * to.w && from.h <= 2 * to.h) {
    SDL_SoftStretchLinear(source, &from, target, &to);
    return;
  }
  // Each side is halved but not taken below its target, so a side that is already small enough
  // waits for the other. Shrinking 1000 to 100 goes 500, 250, 125 and then directly to 100, as 125
  // is within twice the target.
  const int w = std::max(to.w, (from.w + 1) / 2), h = std::max(to.h, (from.h + 1) / 2);
  SDL_Surface* half = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!half) return;
  const SDL_Rect whole{0, 0, w, h};
  SDL_SoftStretchLinear(source, &from, half, &whole);
  StretchSmooth(half, whole, target, to);
  SDL_FreeSurface(half);
}

// Clamping comes first because a value above 1 would spill into the neighbouring channel. The
// result serves as the tint part of the copy's key, so tints that round to the same bytes share a
// copy.
uint32_t PackArgb(Color c) {
  auto byte = [](float v) { return uint32_t(std::lround(std::clamp(v, 0.f, 1.f) * 255)); };
  return byte(c.a) << 24 | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

void MultiplyPixels(SDL_Surface* surface, uint32_t tint) {
  if (tint == 0xFFFFFFFFu) return;
  // Factors are listed from the lowest byte up, blue, green, red, alpha, to match the shift by 8 *
  // channel below. Adding 127 before dividing rounds to nearest: 200 times 200 gives 157, where
  // plain division would give 156.
  const uint32_t k[4] = {tint & 255, (tint >> 8) & 255, (tint >> 16) & 255, tint >> 24};
  for (int y = 0; y < surface->h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + size_t(y) * surface->pitch);
    for (int x = 0; x < surface->w; ++x) {
      uint32_t out = 0;
      for (int channel = 0; channel < 4; ++channel)
        out |= (((row[x] >> (8 * channel)) & 255) * k[channel] + 127) / 255 << (8 * channel);
      row[x] = out;
    }
  }
}

}  // namespace

// SDL_DestroyRenderer also destroys the renderer's textures, so this cache has to be destroyed
// before its renderer.
PictureCache::~PictureCache() {
  for (auto& [key, entry] : sized_) Release(entry.picture);
  for (auto& [name, p] : pictures_) Release(p);
}

const PictureTexture* PictureCache::Sized(const PictureTexture& picture, int width, int height, int border,
                                          Color tint, const void* owner) {
  constexpr int kNewSizesPerFrame = 48;
  if (!picture.surface || width <= 0 || height <= 0 || width > 2048 || height > 2048) return nullptr;
  const uint32_t argb = PackArgb(tint);
  if (width == picture.width && height == picture.height && border == picture.border && argb == 0xFFFFFFFFu)
    return &picture;
  const auto key = std::make_tuple(&picture, width, height, picture.border > 0 ? border : 0, argb);
  if (auto it = sized_.find(key); it != sized_.end()) {
    it->second.lastUsedFrame = frame_;
    return &it->second.picture;
  }
  if (madeThisFrame_ >= kNewSizesPerFrame) return nullptr;
  // A size or tint that changes every frame (a growing star, a colour animation) would
  // leave a copy per frame behind: while it changes it is drawn scaled and tinted as is.
  constexpr long kSettledFrames = 3;
  Recent& recent = recent_[owner];
  recent.lastUsedFrame = frame_;
  if (recent.key != key) {
    recent.key = key;
    recent.sinceFrame = frame_;
  }
  if (frame_ - recent.sinceFrame < kSettledFrames) return nullptr;
  ++madeThisFrame_;
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!out) return nullptr;
  SDL_Surface* source = picture.surface;
  if (picture.border > 0) {
    const int sb = picture.border, b = std::get<3>(key);
    const int sx[4] = {0, sb, picture.width - sb, picture.width}, sy[4] = {0, sb, picture.height - sb, picture.height};
    const int dx[4] = {0, b, width - b, width}, dy[4] = {0, b, height - b, height};
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i)
        StretchSmooth(source, {sx[i], sy[j], sx[i + 1] - sx[i], sy[j + 1] - sy[j]}, out,
                      {dx[i], dy[j], dx[i + 1] - dx[i], dy[j + 1] - dy[j]});
  } else {
    StretchSmooth(source, {0, 0, picture.width, picture.height}, out, {0, 0, width, height});
  }
  MultiplyPixels(out, argb);
  SizedEntry entry;
  entry.lastUsedFrame = frame_;
  entry.picture.width = width;
  entry.picture.height = height;
  entry.picture.texture = SDL_CreateTextureFromSurface(renderer_, out);
  SDL_FreeSurface(out);
  if (!entry.picture.texture) return nullptr;
  SDL_SetTextureBlendMode(entry.picture.texture, picture.blend);
  return &sized_.emplace(key, entry).first->second.picture;
}

SDL_Texture* PictureCache::Whole(const PictureTexture& picture) {
  picture.drawnWholeFrame = frame_;
  if (!picture.texture && picture.surface) {
    picture.texture = SDL_CreateTextureFromSurface(renderer_, picture.surface);
    if (picture.texture) SDL_SetTextureBlendMode(picture.texture, picture.blend);
  }
  return picture.texture;
}

void PictureCache::EndFrame() {
  // Half a second: a screen's copies are large (a panel's about 1 MB), and kept longer they
  // overlap the next screen's; the window's peak was 2.5 MB higher with two seconds.
  constexpr long kKeepFrames = 15;
  madeLastFrame_ = std::exchange(madeThisFrame_, 0);
  if (++frame_ % kKeepFrames) return;
  std::erase_if(recent_, [&](const auto& r) { return frame_ - r.second.lastUsedFrame > kKeepFrames; });
  for (const auto& [name, picture] : pictures_)
    if (frame_ - picture.drawnWholeFrame > kKeepFrames) ReleaseTexture(picture);
  ForgetUndrawn(sized_, frame_, kKeepFrames, [](SizedEntry& entry) { Release(entry.picture); });
}

const PictureTexture* PictureCache::Get(const std::string& name) {
  if (auto it = pictures_.find(name); it != pictures_.end()) return &it->second;
  if (unknown_.count(name)) return nullptr;
  std::optional<PictureArt> art =
      PaintPicture(name, [this](const std::string& text, int pixelSize) { return Ink(fonts_, text, pixelSize); });
  if (!art) {
    unknown_.insert(name);
    return nullptr;
  }
  return &pictures_.emplace(name, Painted(*art)).first->second;
}

const PictureTexture& PictureCache::ShapeTexture(Shape shape) {
  // Internal names cannot clash with picture names, which always hold a folder.
  const char* name = shape == Shape::Circle ? "shape circle" : shape == Shape::Rounded ? "shape rounded" : "shape rectangle";
  if (auto it = pictures_.find(std::string_view(name)); it != pictures_.end()) return it->second;
  return pictures_.emplace(name, Painted(PaintShape(shape))).first->second;
}

const PictureTexture& PictureCache::Spark() {
  constexpr std::string_view kName = "shape spark";
  if (auto it = pictures_.find(kName); it != pictures_.end()) return it->second;
  return pictures_.emplace(std::string(kName), Painted(PaintSpark(), SDL_BLENDMODE_ADD)).first->second;
}

}  // namespace tolvar
