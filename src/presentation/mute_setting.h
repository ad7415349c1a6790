#pragma once
// The mute switches of sound and music in the settings store: 1 muted, 0 audible, and any
// other value read as muted. An absent key is audible, so a fresh install plays.
#include <string>

#include "platform/services.h"

namespace tolvar {

inline bool IsMutedSetting(const SettingsStore& settings, const std::string& key) {
  return settings.GetInt(key, 0) != 0;
}

inline void FlipMuteSetting(SettingsStore& settings, const std::string& key) {
  settings.SetInt(key, IsMutedSetting(settings, key) ? 0 : 1);
}

}  // namespace tolvar
