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
  bool submit = false;  // Return: the focused field's submit button is pressed
  void Clear() {
    pointer.clear();
    backKeyDown = false;
    text.clear();
    erase = 0;
    submit = false;
  }
};

// One finger from a platform's presses, moves and releases, in view pixels: a press outside
// the view reaches nothing (so no drag starts on the bars), a release counts only after a
// press, and of a run of moves only the latest position is kept.
class PointerFilter {
 public:
  void Add(InputFrame& frame, PointerPhase phase, Vec2 position, Vec2 viewSize);
  bool down() const { return down_; }

 private:
  bool down_ = false;
};

}  // namespace tolvar
