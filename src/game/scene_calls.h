#pragma once
// What a subject reaches through the scene alone: the debug log, and operations of other
// subjects by name, so a flow runs with whichever of them the game registers.
#include <string>
#include <string_view>

#include "platform/scene.h"

namespace tolvar {

void WriteLog(Scene& scene, LogLevel level, const std::string& line);

// Runs "Class.Operation args" when the registry has it; false (and nothing run) otherwise.
bool CallIfRegistered(Scene& scene, std::string_view className, std::string_view operation,
                      std::string_view args = {});

}  // namespace tolvar
