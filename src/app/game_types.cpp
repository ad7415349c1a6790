// Every behaviour class the scene may name, and every operation buttons and playtests call.
#include "app/game_app.h"
#include "board/board_types.h"
#include "economy/economy_types.h"
#include "game/game_manager.h"
#include "online/online_types.h"
#include "presentation/presentation_types.h"

namespace tolvar {

void RegisterGame(BehaviourTypes& types, Operations& operations) {
  types.Add<GameManager>();
  RegisterBoard(types, operations);
  RegisterPresentation(types, operations);
  RegisterOnline(types, operations);
  RegisterEconomy(types, operations);
  (void)operations;
}

}  // namespace tolvar
