#pragma once
// Fonts by pixel size, and the textures of the texts drawn recently. Colours, outline and
// shadow are baked into the texture: the software renderer blits a tinted texture several
// times slower than a plain one, and an outline drawn as eight tinted copies cost more than
// the rest of a frame.
#include <map>
#include <string>
#include <tuple>

#include <SDL.h>

#include "platform/color.h"
#include "platform/components.h"

typedef struct _TTF_Font TTF_Font;

namespace tolvar {

class FontSet {
 public:
  FontSet() = default;
  ~FontSet();
  FontSet(const FontSet&) = delete;
  FontSet& operator=(const FontSet&) = delete;

  // `path` empty: DejaVu Sans from the system's fonts. A bold face is looked for beside the
  // regular one ("-Bold" before the extension); the regular face stands in when there is none.
  bool Open(const std::string& path, std::string& error);
  TTF_Font* Get(int pixelSize, bool bold);  // opened on first use; null when it cannot be

 private:
  std::string regularPath_, boldPath_;
  std::map<std::pair<int, bool>, TTF_Font*> fonts_;
};

struct TextStyle {
  Color color{};
  int outline = 0;  // pixels around the glyphs, 0 for none
  Color outlineColor{0, 0, 0, 1};
  int shadow = 0;  // pixels down and to the right, 0 for none
  Color shadowColor{0, 0, 0, 0.5f};
};

struct TextTexture {
  SDL_Texture* texture = nullptr;
  int width = 0, height = 0;
  int margin = 0;  // the outline's width: the glyphs start this far in from the left and top
  long lastUsedFrame = 0;
};

class TextCache {
 public:
  TextCache(SDL_Renderer* renderer, FontSet& fonts) : renderer_(renderer), fonts_(fonts) {}
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  // `wrapWidth` 0 breaks only at newlines. Null for empty text.
  const TextTexture* Get(const std::string& text, int pixelSize, bool bold, int wrapWidth, TextAlign align,
                         const TextStyle& style);
  // Forgets the texts not drawn for a while (a clock label makes a new one every second).
  void EndFrame();

 private:
  using Key = std::tuple<std::string, int, bool, int, TextAlign, std::string>;
  SDL_Renderer* renderer_;
  FontSet& fonts_;
  std::map<Key, TextTexture> entries_;
  long frame_ = 0;
};

}  // namespace tolvar
