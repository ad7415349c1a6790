/*
 * Writes lines to the scene's log service and runs registered operations by name, joining class,
 * operation and arguments into one call text; a call that fails is logged and also gives false.
 */
#include "game/scene_calls.h"

namespace tolvar {

void WriteLog(Scene& scene, LogLevel level, const std::string& line) {
  scene.services().log->Write(level, line);
}

bool CallIfRegistered(Scene& scene, std::string_view className, std::string_view operation, std::string_view args) {
  if (!scene.operations().Has(className, operation)) return false;
  std::string call = std::string(className) + "." + std::string(operation);
  if (!args.empty()) call += " " + std::string(args);
  std::string error;
  if (!scene.operations().Call(scene, call, nullptr, error)) {
    WriteLog(scene, LogLevel::Error, call + ": " + error);
    return false;
  }
  return true;
}

}  // namespace tolvar
