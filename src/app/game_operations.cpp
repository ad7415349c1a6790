// Every behaviour class the scene may name, and every operation buttons and playtests call.
#include "app/game_app.h"
#include "board/board_operations.h"
#include "board/power_up.h"
#include "economy/economy_operations.h"
#include "game/game_manager.h"
#include "maker/maker_operations.h"
#include "online/online_operations.h"
#include "online/sign_in_operations.h"
#include "play/play_operations.h"
#include "play/level_button.h"
#include "presentation/presentation_operations.h"
#include "presentation/tutorial_operations.h"
#include "presentation/setting_operations.h"

namespace tolvar {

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
  RegisterMaker(types, operations);
}

}  // namespace tolvar
