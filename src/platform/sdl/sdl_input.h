#pragma once
// SDL events to the engine's input: the mouse is the finger (touches arrive as the mouse
// events SDL makes from them, so there is one path), the keys the game answers by their SDL
// names (Escape, Backspace and the Android back key are the back key), and losing focus or
// being minimised sends the game to the background.
#include <optional>
#include <utility>

#include <SDL.h>

#include "platform/input.h"
#include "platform/draw/letterbox.h"

namespace tolvar {

class SdlInput {
 public:
  // `pixelScale`: drawable pixels per window coordinate (above 1 on high-density screens).
  void Handle(const SDL_Event& event, const ViewRect& view, float pixelScale = 1);

  // What arrived since the last TakeFrame.
  InputFrame TakeFrame();
  // The background state changed since the last call: true gone to the background, false back.
  std::optional<bool> TakeBackgroundChange();
  // The window lost what it showed (uncovered, resized, shown again) since the last call.
  bool TakeRepaint() { return std::exchange(repaint_, false); }
  bool quitRequested() const { return quit_; }
  bool minimised() const { return minimised_; }

 private:
  void Pointer(PointerPhase phase, float windowX, float windowY, const ViewRect& view, float pixelScale);

  InputFrame frame_;
  PointerFilter pointer_;
  bool quit_ = false;
  bool minimised_ = false;
  bool focused_ = true;
  bool background_ = false;
  bool reportedBackground_ = false;
  bool repaint_ = false;
};

}  // namespace tolvar
