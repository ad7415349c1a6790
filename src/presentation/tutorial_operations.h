#pragma once
#include "platform/operations.h"
#include "platform/scene.h"

namespace tolvar {

// Registers the tutorial navigator, the five tutorial pages and the operations their
// controls call.
void RegisterTutorials(BehaviourTypes& types, Operations& operations);

}  // namespace tolvar
