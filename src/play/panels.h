#pragma once
// Small helpers of the stage play for scene objects that may be missing from a scene.
#include <string>

#include "platform/components.h"
#include "platform/game_object.h"
#include "presentation/sound_manager.h"

namespace tolvar::play {

// "Shown": the object itself is switched on, whatever its parents are.
inline bool IsShown(const GameObject* object) { return object && object->activeSelf(); }

inline void Show(GameObject* object, bool shown) {
  if (object) object->SetActive(shown);
}

// Hide, then show: its appearance (animation, particles) plays again.
inline void Replay(GameObject* object) {
  Show(object, false);
  Show(object, true);
}

inline GameObject* Under(GameObject* panel, const char* path) { return panel ? panel->Find(path) : nullptr; }

inline void SetLabel(GameObject* object, const std::string& text) {
  if (!object) return;
  if (auto* label = object->Get<TextLabel>()) label->text = text;
}

inline void SetClickable(GameObject* object, bool clickable) {
  if (!object) return;
  if (auto* button = object->Get<Button>()) button->interactable = clickable;
}

inline Image* ImageOf(GameObject* object) { return object ? object->Get<Image>() : nullptr; }

inline void Cue(void (SoundManager::*cue)()) {
  if (SoundManager::instance) (SoundManager::instance->*cue)();
}

}  // namespace tolvar::play
