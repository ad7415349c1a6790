// Scene start and the start-up chain.
#include "game/game_manager.h"

namespace tolvar {

void GameManager::Start() {}

}  // namespace tolvar
