#pragma once
// The debug log, as every subject writes to it.
#include <string>

#include "platform/scene.h"

namespace tolvar {

void WriteLog(Scene& scene, LogLevel level, const std::string& line);

}  // namespace tolvar
