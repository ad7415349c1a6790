#pragma once
// Small helpers the online flows share: the debug log, showing panels, and operations of
// other subjects reached by name, so a flow runs with whichever of them the game registers.
#include <string>
#include <string_view>

#include "platform/scene.h"

namespace tolvar::online {

void Log(Scene& scene, LogLevel level, const std::string& line);

// Runs "Class.Operation args" when the registry has it; false (and nothing run) otherwise.
bool CallIfRegistered(Scene& scene, std::string_view className, std::string_view operation,
                      std::string_view args = {});

void SetShown(GameObject* object, bool shown);
void SetText(GameObject* object, const std::string& text);

}  // namespace tolvar::online
