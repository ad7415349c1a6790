#pragma once
#include "platform/operations.h"
#include "platform/scene.h"

namespace tolvar {

// Registers the daily reward and the operations of lives, coins, rewards and videos.
void RegisterEconomy(BehaviourTypes& types, Operations& operations);

}  // namespace tolvar
