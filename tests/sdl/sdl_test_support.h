/*
 * Points SDL at drivers that need no hardware, then decodes a PNG into one fixed pixel layout and
 * compares its colours with some slack. SDL reads the variables set by UseHeadlessSdl when it
 * starts its subsystems, so that call must come before SDL_Init. Check loaded() before asking a
 * PngPicture for its size or a pixel, since those accessors dereference the surface.
 */
#pragma once
// Shared by the desktop tests: no display, no speaker, and reading back drawn pixels.
#include <cstdlib>
#include <string>

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include "platform/color.h"

namespace tolvar {

inline void UseHeadlessSdl() {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_RENDER_DRIVER", "software", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
}

// A PNG read back as ARGB8888, for checking pixels.
class PngPicture {
 public:
  explicit PngPicture(const std::string& path) {
    if (SDL_Surface* loaded = IMG_Load(path.c_str())) {
      // The conversion makes a second surface, so the loaded one is freed here; if either step
      // fails, surface_ stays null.
      surface_ = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
      SDL_FreeSurface(loaded);
    }
  }
  ~PngPicture() {
    if (surface_) SDL_FreeSurface(surface_);
  }
  PngPicture(const PngPicture&) = delete;
  PngPicture& operator=(const PngPicture&) = delete;
  bool loaded() const { return surface_ != nullptr; }
  int width() const { return surface_->w; }
  int height() const { return surface_->h; }
  Color At(int x, int y) const {
    // The pitch is a row's length in bytes and may include padding, so rows are stepped in bytes,
    // not in pixels.
    const auto* row = static_cast<const uint8_t*>(surface_->pixels) + size_t(y) * surface_->pitch;
    const uint32_t p = reinterpret_cast<const uint32_t*>(row)[x];
    return {float((p >> 16) & 255) / 255, float((p >> 8) & 255) / 255, float(p & 255) / 255, float(p >> 24) / 255};
  }

 private:
  SDL_Surface* surface_ = nullptr;
};

// Colours match when every channel is within `tolerance` (0..1).
inline ::testing::AssertionResult Near(Color actual, Color expected, float tolerance = 0.03f) {
  auto d = [](float a, float b) { return a > b ? a - b : b - a; };
  // Alpha is left out of the comparison.
  if (d(actual.r, expected.r) <= tolerance && d(actual.g, expected.g) <= tolerance && d(actual.b, expected.b) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << actual.ToHtml() << ", expected " << expected.ToHtml();
}

}  // namespace tolvar
