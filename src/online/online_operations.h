#pragma once
#include "platform/operations.h"
#include "platform/scene.h"

namespace tolvar {

// Registers the operations of start-up, profile saving, records and the error dialogs.
void RegisterOnline(BehaviourTypes& types, Operations& operations);

}  // namespace tolvar
