#pragma once
#include "platform/operations.h"
#include "platform/scene.h"

namespace tolvar {

// Registers the presentation services and the operations scene controls call on them.
void RegisterPresentation(BehaviourTypes& types, Operations& operations);

}  // namespace tolvar
