#pragma once
// The stage play's behaviour classes and the operations scene controls and playtests call.
#include "platform/operations.h"
#include "platform/scene.h"

namespace tolvar {

void RegisterPlay(BehaviourTypes& types, Operations& operations);

}  // namespace tolvar
