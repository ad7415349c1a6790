#include "platform/input.h"

namespace tolvar {

void PointerFilter::Add(InputFrame& frame, PointerPhase phase, Vec2 p, Vec2 viewSize) {
  switch (phase) {
    case PointerPhase::Down:
      if (p.x < 0 || p.y < 0 || p.x >= viewSize.x || p.y >= viewSize.y) return;
      down_ = true;
      break;
    case PointerPhase::Up:
      if (!down_) return;
      down_ = false;
      break;
    case PointerPhase::Move:
      if (!frame.pointer.empty() && frame.pointer.back().phase == PointerPhase::Move) {
        frame.pointer.back().position = p;
        return;
      }
      break;
  }
  frame.pointer.push_back({phase, p});
}

}  // namespace tolvar
