#pragma once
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
  void Clear() {
    pointer.clear();
    backKeyDown = false;
  }
};

}  // namespace tolvar
