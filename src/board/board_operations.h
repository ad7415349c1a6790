#pragma once
// The board's behaviour classes and named operations, for the game's registry.
#include "platform/operations.h"
#include "platform/scene.h"

namespace tolvar {

void RegisterBoard(BehaviourTypes& types, Operations& operations);

}  // namespace tolvar
