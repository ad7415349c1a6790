#pragma once
// The stage maker's behaviour classes and the operations its panels' controls call.
#include "platform/operations.h"
#include "platform/scene.h"

namespace tolvar {

void RegisterMaker(BehaviourTypes& types, Operations& operations);

}  // namespace tolvar
