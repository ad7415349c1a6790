#include "presentation/loader.h"

#include "platform/scene.h"

namespace tolvar {

void Loader::Start() {
  Services& services = scene().services();
  if (services.loadScene) services.loadScene(kGameSceneIndex);
  else if (services.log) services.log->Write(LogLevel::Error, "Loader: this program cannot switch scenes");
}

}  // namespace tolvar
