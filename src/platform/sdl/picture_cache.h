#pragma once
// Textures of the painted pictures, made on first use and kept by name.
#include <map>
#include <set>
#include <string>
#include <tuple>

#include <SDL.h>

#include "platform/components.h"
#include "platform/draw/draw_target.h"

namespace tolvar {

struct PictureTexture : Picture {
  // An exact-size copy is only this. A painted picture is mostly drawn through such copies,
  // so its own texture is made when it is drawn as it is (see PictureCache::Whole) and let
  // go when it has not been for a while.
  mutable SDL_Texture* texture = nullptr;
  SDL_Surface* surface = nullptr;  // the painted pixels, kept for resized copies
  SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
  mutable long drawnWholeFrame = 0;
};

class FontSet;

class PictureCache {
 public:
  // `fonts` write the numbers on the digit blocks.
  PictureCache(SDL_Renderer* renderer, FontSet& fonts) : renderer_(renderer), fonts_(fonts) {}
  ~PictureCache();
  PictureCache(const PictureCache&) = delete;
  PictureCache& operator=(const PictureCache&) = delete;

  const PictureTexture* Get(const std::string& name);  // null for a name no picture has
  const PictureTexture& ShapeTexture(Shape shape);
  const PictureTexture& Spark();  // a soft round glow for particles, drawn additively

  // The picture resized to exactly width × height, corners of `border` pixels kept whole
  // when it is sliced, and multiplied by `tint`. The software renderer blends an unscaled,
  // untinted copy several times faster than it scales or tints one. Null when this frame
  // has already made its share of new copies, or while `owner` (the object drawn) still
  // changes the size or tint it asks for.
  const PictureTexture* Sized(const PictureTexture& picture, int width, int height, int border, Color tint,
                              const void* owner);
  // The texture that draws the picture itself; null when it cannot be made.
  SDL_Texture* Whole(const PictureTexture& picture);
  // Forgets the sizes not drawn for a while (a growing animation leaves many behind), and
  // the painted pictures' own textures not drawn for a while.
  void EndFrame();
  // The last frame made new copies: pictures drawn before them look a little different.
  bool madeCopiesLastFrame() const { return madeLastFrame_ > 0; }

 private:
  SDL_Renderer* renderer_;
  FontSet& fonts_;
  std::map<std::string, PictureTexture, std::less<>> pictures_;
  std::set<std::string, std::less<>> unknown_;
  struct SizedEntry {
    PictureTexture picture;
    long lastUsedFrame = 0;
  };
  using SizedKey = std::tuple<const PictureTexture*, int, int, int, uint32_t>;
  std::map<SizedKey, SizedEntry> sized_;
  // The copy each drawn object asked for last, and since when: only a settled one is made.
  struct Recent {
    SizedKey key;
    long sinceFrame = 0, lastUsedFrame = 0;
  };
  std::map<const void*, Recent> recent_;
  long frame_ = 0;
  int madeThisFrame_ = 0, madeLastFrame_ = 0;
};

}  // namespace tolvar
