#include "platform/sdl/sdl_input.h"

namespace tolvar {

namespace {

// The keypad's digits and Enter count as the main ones.
std::optional<Key> KeyOf(SDL_Keycode code) {
  // Relies on the nine keypad codes and the Key digits both being consecutive: keypad 4 is Digit1
  // plus 3. Keypad 0 lies outside this range and is looked up by name.
  if (code >= SDLK_KP_1 && code <= SDLK_KP_9) return static_cast<Key>(static_cast<int>(Key::Digit1) + (code - SDLK_KP_1));
  if (code == SDLK_KP_ENTER) return Key::Return;
  return KeyNamed(SDL_GetKeyName(code));
}

}  // namespace

void SdlInput::Handle(const SDL_Event& event, const ViewRect& view, float pixelScale) {
  switch (event.type) {
    case SDL_QUIT: quit_ = true; break;
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.button == SDL_BUTTON_LEFT)
        Pointer(PointerPhase::Down, float(event.button.x), float(event.button.y), view, pixelScale);
      break;
    case SDL_MOUSEBUTTONUP:
      if (event.button.button == SDL_BUTTON_LEFT)
        Pointer(PointerPhase::Up, float(event.button.x), float(event.button.y), view, pixelScale);
      break;
    case SDL_MOUSEMOTION:
      Pointer(PointerPhase::Move, float(event.motion.x), float(event.motion.y), view, pixelScale);
      break;
    case SDL_KEYDOWN:
      if (!event.key.repeat) {
        if (event.key.keysym.scancode == SDL_SCANCODE_AC_BACK) frame_.backKeyDown = true;
        if (const auto key = KeyOf(event.key.keysym.sym))
          frame_.AddKey({*key, (event.key.keysym.mod & KMOD_SHIFT) != 0});
      }
      // Held Backspace repeats as an erase; the scene takes it so while a field has the focus.
      if (event.key.keysym.scancode == SDL_SCANCODE_BACKSPACE) ++frame_.erase;
      break;
    case SDL_TEXTINPUT: frame_.text += event.text.text; break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED: repaint_ = true; return;
        case SDL_WINDOWEVENT_FOCUS_LOST: focused_ = false; break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: focused_ = true; break;
        case SDL_WINDOWEVENT_MINIMIZED: minimised_ = true; break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
          minimised_ = false;
          repaint_ = true;
          break;
        default: return;
      }
      background_ = !focused_ || minimised_;
      break;
    case SDL_APP_WILLENTERBACKGROUND: background_ = true; break;
    case SDL_APP_DIDENTERFOREGROUND: background_ = false; break;
    default: break;
  }
}

void SdlInput::Pointer(PointerPhase phase, float windowX, float windowY, const ViewRect& view, float pixelScale) {
  // Window coordinates are first scaled to drawable pixels, 100 becoming 200 at scale 2, and then
  // mapped into the view.
  pointer_.Add(frame_, phase, DrawableToView({windowX * pixelScale, windowY * pixelScale}, view),
               {float(view.w), float(view.h)});
}

InputFrame SdlInput::TakeFrame() {
  InputFrame out;
  std::swap(out, frame_);
  return out;
}

std::optional<bool> SdlInput::TakeBackgroundChange() {
  // Compares with the last reported state, so a loss and return of focus between two calls reports
  // nothing.
  if (background_ == reportedBackground_) return std::nullopt;
  reportedBackground_ = background_;
  return background_;
}

}  // namespace tolvar
