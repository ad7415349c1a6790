#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"

namespace tolvar {

enum class PointerPhase { Down, Move, Up };

// One pointer event, in screen pixels (origin top left, y down).
struct PointerEvent {
  PointerPhase phase;
  Vec2 position;
};

// The keys the game answers: the digits, Tab, the arrows, Return, Space, Escape, Backspace
// and the power-ups' letters.
enum class Key { Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
                 Tab, Up, Down, Left, Right, Return, Space, Escape, Backspace, H, C, S, M };
// By the names SDL gives them: "3", "Tab", "Up", "Return", "Space", "Escape", "H".
std::optional<Key> KeyNamed(std::string_view name);
// 1 to 9 for a digit key, 0 for any other.
int DigitOf(Key key);

struct KeyPress {
  Key key;
  bool shift = false;
};

// What happened since the previous frame.
struct InputFrame {
  std::vector<PointerEvent> pointer;
  std::vector<KeyPress> keys;  // in the order they went down
  bool backKeyDown = false;
  // Keyboard text for the focused input field; Backspace arrives both as one `erase` and as
  // the back key, and the scene takes it as an erase while a field has the focus.
  std::string text;
  int erase = 0;
  bool submit = false;  // Return: the focused field's submit button is pressed
  // A key went down: Escape and Backspace are also the back key, Return the submit.
  void AddKey(KeyPress press);
  void Clear() {
    pointer.clear();
    keys.clear();
    backKeyDown = false;
    text.clear();
    erase = 0;
    submit = false;
  }
};

// The one after `current` in `items` (the first when `current` is not there), going round;
// or the one before it: Tab and Shift+Tab over a list.
template <class T>
T* Following(const std::vector<T*>& items, const T* current, bool backwards) {
  if (items.empty()) return nullptr;
  long i = 0;
  while (i < static_cast<long>(items.size()) && items[static_cast<size_t>(i)] != current) ++i;
  const long n = static_cast<long>(items.size());
  if (i == n) return items[backwards ? static_cast<size_t>(n - 1) : 0];
  return items[static_cast<size_t>((i + (backwards ? n - 1 : 1)) % n)];
}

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
