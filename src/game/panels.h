#pragma once
// Helpers for the scene objects a controller refers to, null-safe for its fields: a scene
// built for one subject's tests lacks the panels of the others. The children the code looks
// up under them are reached through Behaviour::ChildAt, which the scene check stands behind.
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

// Two buttons side by side (the first mirrors the second's place), or the first alone in
// the middle when the second is hidden.
inline void ShowPairOrFirstAlone(GameObject* first, GameObject* second, bool secondShown) {
  SetShown(second, secondShown);
  if (first && first->rect && second && second->rect)
    first->rect->anchoredPosition.x = secondShown ? -second->rect->anchoredPosition.x : 0;
}

}  // namespace tolvar
