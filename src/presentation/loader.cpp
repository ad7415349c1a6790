/*
 * Asks for the game scene as soon as Start runs.
 */
#include "presentation/loader.h"

#include "platform/scene.h"

namespace tolvar {

void Loader::Start() {
  scene().services().loadScene(kGameSceneIndex);
}

}  // namespace tolvar
