#pragma once
// Helpers for the scene objects a controller refers to, null-safe for its fields: a scene
// built for one subject's tests lacks the panels of the others. The children the code looks
// up under them are reached through Behaviour::ChildAt, which the scene check stands behind.
#include <cstdint>
#include <string>

#include "platform/components.h"
#include "platform/game_object.h"

namespace tolvar {

// "Shown": the object itself is switched on, whatever its parents are.
inline bool IsShown(const GameObject* object) { return object && object->activeSelf(); }

inline void SetShown(GameObject* object, bool shown) {
  if (object) object->SetActive(shown);
}

// Hide, then show: its appearance (animation, particles) plays again.
inline void Replay(GameObject* object) {
  SetShown(object, false);
  SetShown(object, true);
}

inline GameObject* Under(GameObject* panel, const char* path) { return panel ? panel->Find(path) : nullptr; }

inline void SetLabel(GameObject* object, const std::string& text) {
  if (auto* label = object ? object->Get<TextLabel>() : nullptr) label->text = text;
}

inline void SetClickable(GameObject* object, bool clickable) {
  if (auto* button = object ? object->Get<Button>() : nullptr) button->interactable = clickable;
}

inline Image* ImageOf(GameObject* object) { return object ? object->Get<Image>() : nullptr; }
inline Button* ButtonOf(GameObject* object) { return object ? object->Get<Button>() : nullptr; }

// A coin balance as its labels show it: 999 -> "999"; 1234 -> "1.2K"; 1234567 -> "1,234.6K".
inline std::string CoinText(std::int32_t coin) {
  if (coin < 1000) return std::to_string(coin);
  const long long tenths = (static_cast<long long>(coin) + 50) / 100;  // thousands, rounded to one decimal
  std::string whole = std::to_string(tenths / 10);
  for (int at = static_cast<int>(whole.size()) - 3; at > 0; at -= 3) whole.insert(static_cast<size_t>(at), ",");
  return whole + "." + std::to_string(tenths % 10) + "K";
}

// Two buttons side by side (the first mirrors the second's place), or the first alone in
// the middle when the second is hidden.
inline void ShowPairOrFirstAlone(GameObject* first, GameObject* second, bool secondShown) {
  SetShown(second, secondShown);
  if (first && first->rect && second && second->rect)
    first->rect->anchoredPosition.x = secondShown ? -second->rect->anchoredPosition.x : 0;
}

}  // namespace tolvar
