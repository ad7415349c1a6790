#pragma once
#include "platform/operations.h"
#include "platform/scene.h"

namespace tolvar {

// Registers the operations of sign-in and the nickname change.
void RegisterSignIn(BehaviourTypes& types, Operations& operations);

}  // namespace tolvar
