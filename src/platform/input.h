#pragma once
#include <string>
#include <vector>

#include "platform/math.h"

namespace tolvar {

enum class PointerPhase { Down, Move, Up };

// One pointer event, in screen pixels (origin top left, y down).
struct PointerEvent {
  PointerPhase phase;
  Vec2 position;
};

// What happened since the previous frame.
struct InputFrame {
  std::vector<PointerEvent> pointer;
  bool backKeyDown = false;
  // Keyboard text for the focused input field; Backspace arrives both as one `erase` and as
  // the back key, and the scene takes it as an erase while a field has the focus.
  std::string text;
  int erase = 0;
  void Clear() {
    pointer.clear();
    backKeyDown = false;
    text.clear();
    erase = 0;
  }
};

}  // namespace tolvar
