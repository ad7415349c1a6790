#include "play/keyboard_play.h"

#include <algorithm>

#include "board/all_levels.h"
#include "board/block.h"
#include "board/level.h"
#include "board/power_up.h"
#include "board/tile.h"
#include "game/game_manager.h"
#include "game/panels.h"
#include "platform/scene.h"

namespace tolvar {

namespace {

Level* LiveBoard() { return AllLevels::_instance ? AllLevels::_instance->currentLevel : nullptr; }

bool Waits(const GameManager& gm, PowerUp::PowerupType type) { return gm.powerUp && gm.powerUp->type == type; }

std::optional<Dir> DirOfKey(Key key) {
  switch (key) {
    case Key::Up: return Dir::Up;
    case Key::Right: return Dir::Right;
    case Key::Down: return Dir::Down;
    case Key::Left: return Dir::Left;
    default: return std::nullopt;
  }
}

std::optional<PowerUp::PowerupType> PowerUpOfKey(Key key) {
  switch (key) {
    case Key::H: return PowerUp::HAMMER;
    case Key::C: return PowerUp::CLOCK;
    case Key::S: return PowerUp::SWITCH;
    case Key::M: return PowerUp::MIX;
    default: return std::nullopt;
  }
}

// The cells a tap of the hammer reaches (free floor, drawn), top row first, each row from
// the left.
std::vector<Tile*> HammerCells(const Level& board) {
  std::vector<Tile*> cells;
  for (int r = board.rowCount - 1; r >= 0; --r)
    for (int c = 0; c < board.columnCount; ++c)
      if (Tile& tile = board.TileAt({r, c}); tile.gameObject().activeInHierarchy() && tile.colliderEnabled())
        cells.push_back(&tile);
  return cells;
}

}  // namespace

void KeyboardPlay::Update(float) {
  GameManager* gm = GameManager::_instance;
  Level* board = LiveBoard();
  if (!gm || !board) {
    pendingSlide_.reset();
    return;
  }
  const bool running = gm->IsStageRunning();
  if (running) {
    for (const KeyPress& press : scene().keysDown()) Press(press, *gm, *board);
  } else {
    pendingSlide_.reset();
  }
  if (pendingSlide_ && !gm->isMoving && board->IsAtRest()) {
    if (Block* block = Picked(*board)) block->Slide(*pendingSlide_);
    pendingSlide_.reset();
  }

  GameObject* mark = nullptr;
  if (running && scene().keyboardUsedLast()) {
    if (Waits(*gm, PowerUp::HAMMER)) {
      if (!HammerCell(*board)) HammerCellNext(*board, false);
      if (Tile* cell = HammerCell(*board)) mark = &cell->gameObject();
    } else if (Block* block = Picked(*board)) {
      mark = &block->gameObject();
    }
  }
  board->SetFocus(mark);
}

void KeyboardPlay::Press(KeyPress press, GameManager& gm, Level& board) {
  if (const int digit = DigitOf(press.key); digit > 0) {
    if (digit > static_cast<int>(board.word.size())) return;
    for (Block* block : board.MovableBlocks())
      if (board.TileAt({block->x, block->y}).currentValue[0] == board.word[static_cast<size_t>(digit - 1)]) picked_ = block;
    return;
  }
  if (const auto type = PowerUpOfKey(press.key)) {
    if (PowerUp* button = PowerUp::OfType(scene(), *type))
      if (Button* control = button->gameObject().Get<Button>()) scene().PressButton(*control);
    return;
  }
  const bool hammer = Waits(gm, PowerUp::HAMMER);
  if (const auto d = DirOfKey(press.key)) {
    if (hammer) return MoveHammerCell(board, *d);
    Block* block = Picked(board);
    if (!block) return PickNext(board, false);
    if (gm.isMoving || !board.IsAtRest()) pendingSlide_ = *d;
    else block->Slide(*d);
    return;
  }
  switch (press.key) {
    case Key::Tab:
      if (hammer) HammerCellNext(board, press.shift);
      else PickNext(board, press.shift);
      return;
    case Key::Return:
    case Key::Space:
      if (hammer) {
        if (Tile* cell = HammerCell(board); cell && Tile::powerUpTap) Tile::powerUpTap(*cell);
      } else if (Waits(gm, PowerUp::SWITCH)) {
        if (Block* block = Picked(board); block && Block::powerUpTap) Block::powerUpTap(*block);
      }
      return;
    default: return;
  }
}

Block* KeyboardPlay::Picked(const Level& board) const {
  const std::vector<Block*> blocks = board.MovableBlocks();
  return std::find(blocks.begin(), blocks.end(), picked_) != blocks.end() ? picked_ : nullptr;
}

void KeyboardPlay::PickNext(const Level& board, bool backwards) {
  picked_ = Following(board.MovableBlocks(), Picked(board), backwards);
}

Tile* KeyboardPlay::HammerCell(const Level& board) const {
  if (!hammerCell_) return nullptr;
  for (Tile* cell : HammerCells(board))
    if (cell->x == hammerCell_->row && cell->y == hammerCell_->col) return cell;
  return nullptr;
}

void KeyboardPlay::HammerCellNext(const Level& board, bool backwards) {
  if (Tile* next = Following(HammerCells(board), HammerCell(board), backwards)) hammerCell_ = Cell{next->x, next->y};
}

// To the nearest cell the hammer reaches in that direction, over whatever lies between.
void KeyboardPlay::MoveHammerCell(const Level& board, Dir d) {
  const Tile* from = HammerCell(board);
  if (!from) return HammerCellNext(board, false);
  for (Cell c{from->x + DirRow(d), from->y + DirCol(d)}; InGrid(TileGrid(board), c); c = {c.row + DirRow(d), c.col + DirCol(d)}) {
    const Tile& tile = board.TileAt(c);
    if (tile.gameObject().activeInHierarchy() && tile.colliderEnabled()) {
      hammerCell_ = c;
      return;
    }
  }
}

void FocusRing::Update(float) {
  GameObject* focus = scene().keyFocus();
  SetShown(ring, focus != nullptr);
  if (!focus || !ring || !ring->rect) return;
  const Rect around = scene().CanvasRectOf(*focus);
  ring->rect->anchoredPosition = {around.x - spread, around.y - spread};
  ring->rect->sizeDelta = {around.w + 2 * spread, around.h + 2 * spread};
}

}  // namespace tolvar
