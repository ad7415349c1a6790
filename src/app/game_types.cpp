// Every behaviour class the scene may name, and every operation buttons and playtests call.
#include "app/game_app.h"
#include "board/board_types.h"
#include "board/power_up.h"
#include "economy/economy_types.h"
#include "game/game_manager.h"
#include "online/online_types.h"
#include "online/sign_in_types.h"
#include "play/play_types.h"
#include "play/level_button.h"
#include "presentation/presentation_types.h"
#include "presentation/tutorial_types.h"
#include "presentation/setting_types.h"

namespace tolvar {

// Fills the two registries it is handed. GameManager's type is added directly, then each area of
// the game gets the same pair and adds its own types and operations. A new area needs its call
// here, or within one of these functions, before a scene or button can use it.
void RegisterGame(BehaviourTypes& types, Operations& operations) {
  types.Add<GameManager>();
  RegisterBoard(types, operations);
  RegisterPresentation(types, operations);
  RegisterTutorials(types, operations);
  RegisterSettingsAndShell(types, operations);
  RegisterOnline(types, operations);
  RegisterSignIn(types, operations);
  RegisterPlay(types, operations);
  RegisterEconomy(types, operations);
  RegisterPowerUps(types, operations);
  RegisterLevelSelection(types, operations);
}

}  // namespace tolvar
