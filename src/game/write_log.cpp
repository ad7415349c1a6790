/*
 * Passes a line and its level to the scene's log service.
 */
#include "game/write_log.h"

namespace tolvar {

void WriteLog(Scene& scene, LogLevel level, const std::string& line) {
  scene.services().log->Write(level, line);
}

}  // namespace tolvar
