// The shuffle (the mix power-up): every letter block to a random free floor cell.
#include "board/block.h"
#include "board/level.h"
#include "board/tile.h"
#include "platform/scene.h"

namespace tolvar {

void Level::ShuffleLetters() {
  RandomRange& random = *scene().services().random;
  int k = 0;
  for (Block* block : letters) {
    ++k;
    // Level 11's fixed "2" answers nothing, and stays where it stands.
    if (!block->enabled) continue;
    // After hammers a board may have no free floor left: then the block stays too, rather
    // than drawing for ever.
    bool anyFree = false;
    for (const auto& row : tileMap)
      for (const Tile* t : row) anyFree = anyFree || t->currentValue == ".";
    if (!anyFree) continue;
    int r = 0, c = 0;
    do {
      r = random.Range(0, rowCount);
      c = random.Range(0, columnCount);
    } while (TileAt({r, c}).currentValue != ".");
    block->ChangeTile(r, c);
    block->StartRoutine(block->TranslateToPos(k));
  }
}

}  // namespace tolvar
