#pragma once
// Fonts by pixel size, and the textures of the texts drawn recently. Colours, outline and
// shadow are baked into the texture: the software renderer blits a tinted texture several
// times slower than a plain one, and an outline drawn as eight tinted copies cost more than
// the rest of a frame.
#include <map>
#include <string>
#include <string_view>
#include <tuple>

#include <SDL.h>

#include "platform/color.h"
#include "platform/components.h"
#include "platform/draw/draw_target.h"
#include "platform/text_fit.h"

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
  // The face at that size, for use at once: one face per style changes its size, as a face
  // per size costs its own tables and caches (about 100 kB each). Null when it cannot open.
  TTF_Font* Get(int pixelSize, bool bold);
  // The same faces measure for the text-fit rule.
  TextMeasure& measure() { return measure_; }

 private:
  class Measure : public TextMeasure {
   public:
    explicit Measure(FontSet& fonts) : fonts_(fonts) {}
    float Width(std::string_view line, int pixelSize, bool bold) override;
    float LineHeight(int pixelSize, bool bold) override;

   private:
    FontSet& fonts_;
  };

  std::string regularPath_, boldPath_;
  TTF_Font* faces_[2] = {nullptr, nullptr};  // regular, bold
  int sizes_[2] = {0, 0};
  Measure measure_{*this};
};

struct TextTexture : TextBox {
  SDL_Texture* texture = nullptr;
  long lastUsedFrame = 0;
};

class TextCache {
 public:
  TextCache(SDL_Renderer* renderer, FontSet& fonts) : renderer_(renderer), fonts_(fonts) {}
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  // The text set in a box of that many pixels by the text-fit rule. Null for empty text.
  const TextTexture* Get(const std::string& text, int pixelSize, bool bold, int boxWidth, int boxHeight,
                         TextAlign align, const TextStyle& style);
  // Forgets the texts not drawn for a while (a clock label makes a new one every second).
  void EndFrame();

 private:
  SDL_Renderer* renderer_;
  FontSet& fonts_;
  std::map<TextKey, TextTexture> entries_;
  long frame_ = 0;
};

}  // namespace tolvar
