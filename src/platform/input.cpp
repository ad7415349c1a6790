/*
 * Builds up an InputFrame from key presses and pointer events, and translates key names and digit
 * keys. PointerFilter remembers across frames whether a press was accepted, so the same filter
 * must see the whole gesture.
 */
#include "platform/input.h"

#include <array>
#include <utility>

namespace tolvar {

namespace {

// The array size must match the entries: spare slots would hold an empty name paired with Digit1,
// which KeyNamed("") would then find.
constexpr std::array<std::pair<std::string_view, Key>, 22> kKeyNames = {{
    {"1", Key::Digit1}, {"2", Key::Digit2}, {"3", Key::Digit3}, {"4", Key::Digit4}, {"5", Key::Digit5},
    {"6", Key::Digit6}, {"7", Key::Digit7}, {"8", Key::Digit8}, {"9", Key::Digit9}, {"Tab", Key::Tab},
    {"Up", Key::Up}, {"Down", Key::Down}, {"Left", Key::Left}, {"Right", Key::Right}, {"Return", Key::Return},
    {"Space", Key::Space}, {"Escape", Key::Escape}, {"Backspace", Key::Backspace}, {"H", Key::H},
    {"C", Key::C}, {"S", Key::S}, {"M", Key::M},
}};

}  // namespace

std::optional<Key> KeyNamed(std::string_view name) {
  for (const auto& [known, key] : kKeyNames)
    if (known == name) return key;
  return std::nullopt;
}

int DigitOf(Key key) {
  // Relies on the nine digits being consecutive in Key: Digit3 has index 2 and gives 3.
  const int index = static_cast<int>(key) - static_cast<int>(Key::Digit1);
  return index >= 0 && index < 9 ? index + 1 : 0;
}

void InputFrame::AddKey(KeyPress press) {
  keys.push_back(press);
  if (press.key == Key::Escape || press.key == Key::Backspace) backKeyDown = true;
  if (press.key == Key::Return) submit = true;
}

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
      // Only the last event is merged, so Down, Move, Move, Up becomes Down, Move, Up and order is
      // kept.
      if (!frame.pointer.empty() && frame.pointer.back().phase == PointerPhase::Move) {
        frame.pointer.back().position = p;
        return;
      }
      break;
  }
  frame.pointer.push_back({phase, p});
}

}  // namespace tolvar
