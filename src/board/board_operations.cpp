#include "board/board_operations.h"

#include "board/all_levels.h"
#include "board/block.h"
#include "board/level.h"
#include "board/tile.h"
#include "game/game_manager.h"

namespace tolvar {

void GameManager::SkipStartSignal() {
  isReady = true;
  isStart = true;
}

void RegisterBoard(BehaviourTypes& types, Operations& operations) {
  types.Add<AllLevels, Level, Tile, Block>();
  operations.Add("CreateNewLevel", &AllLevels::CreateNewLevel);
  operations.Add("DestroyBoard", &Level::DestroyBoard);
  operations.Add("ShuffleLetters", &Level::ShuffleLetters);
  operations.Add("DebugBoard", &Level::DebugBoard);
  operations.Add("SkipStartSignal", &GameManager::SkipStartSignal);
}

}  // namespace tolvar
