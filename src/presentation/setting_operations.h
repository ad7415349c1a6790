#pragma once
#include "platform/operations.h"
#include "platform/scene.h"

namespace tolvar {

// Registers the settings panel, its switches, the notification, the spinner and the shell.
void RegisterSettingsAndShell(BehaviourTypes& types, Operations& operations);

}  // namespace tolvar
