// The frame loop of the game controller.
#include "game/game_manager.h"

namespace tolvar {

void GameManager::Update(float) {}

}  // namespace tolvar
