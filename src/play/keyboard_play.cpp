#include "play/keyboard_play.h"

#include <algorithm>

#include "board/all_levels.h"
#include "board/block.h"
#include "board/level.h"
#include "board/power_up.h"
#include "board/tile.h"
#include "game/game_manager.h"
#include "game/panels.h"
#include "platform/components.h"
#include "platform/scene.h"

namespace tolvar {

namespace {

Level* LiveLevel() { return AllLevels::_instance ? AllLevels::_instance->currentLevel : nullptr; }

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

}  // namespace

// The stage's live board, while its stage runs.
class KeyboardPlay::StageBoard : public KeyedBoard {
 public:
  explicit StageBoard(Scene& scene) : scene_(scene) {}

  bool TakesKeys() const override {
    return GameManager::_instance && LiveLevel() && GameManager::_instance->IsStageRunning();
  }
  std::vector<GameObject*> MovableBlocks() const override {
    std::vector<GameObject*> blocks;
    if (Level* board = LiveLevel())
      for (Block* block : board->MovableBlocks()) blocks.push_back(&block->gameObject());
    return blocks;
  }
  GameObject* BlockOfDigit(int digit) const override {
    Level* board = LiveLevel();
    if (!board || digit < 1 || digit > static_cast<int>(board->word.size())) return nullptr;
    GameObject* found = nullptr;
    for (Block* block : board->MovableBlocks())
      if (board->TileAt({block->x, block->y}).currentValue[0] == board->word[static_cast<size_t>(digit - 1)])
        found = &block->gameObject();
    return found;
  }
  bool IsAtRest() const override {
    const Level* board = LiveLevel();
    return !(GameManager::_instance && GameManager::_instance->isMoving) && (!board || board->IsAtRest());
  }
  void Slide(GameObject& block, Key arrow) override {
    Block* b = block.Get<Block>();
    if (const auto d = DirOfKey(arrow); b && d) b->Slide(*d);
  }
  Button* PowerUpButton(Key letter) const override {
    const auto type = PowerUpOfKey(letter);
    PowerUp* button = type ? PowerUp::OfType(scene_, *type) : nullptr;
    return button ? button->gameObject().Get<Button>() : nullptr;
  }
  Target Awaits() const override {
    const GameManager* gm = GameManager::_instance;
    if (!gm || !gm->powerUp) return Target::None;
    switch (gm->powerUp->type) {
      case PowerUp::HAMMER: return Target::Cell;
      case PowerUp::SWITCH: return Target::Block;
      default: return Target::None;
    }
  }
  // The hammer's: free floor, drawn.
  std::vector<KeyedBoard::Cell> TargetCells() const override {
    std::vector<KeyedBoard::Cell> cells;
    const Level* board = LiveLevel();
    if (!board) return cells;
    for (int r = board->rowCount - 1; r >= 0; --r)
      for (int c = 0; c < board->columnCount; ++c)
        if (Tile& tile = board->TileAt({r, c}); tile.gameObject().activeInHierarchy() && tile.colliderEnabled())
          cells.push_back({r, c, &tile.gameObject()});
    return cells;
  }
  void Choose(GameObject& target) override {
    if (Tile* cell = target.Get<Tile>(); cell && Tile::powerUpTap) Tile::powerUpTap(*cell);
    else if (Block* block = target.Get<Block>(); block && Block::powerUpTap) Block::powerUpTap(*block);
  }
  void Mark(GameObject* on) override {
    if (Level* board = LiveLevel()) board->SetFocus(on);
  }
  GameObject* Marked() const override {
    const Level* board = LiveLevel();
    return board ? board->FocusedObject() : nullptr;
  }

 private:
  Scene& scene_;
};

KeyboardPlay::KeyboardPlay() = default;
KeyboardPlay::~KeyboardPlay() = default;

void KeyboardPlay::Update(float) {
  if (!stage_) stage_ = std::make_unique<StageBoard>(scene());
  KeyedBoard* board = KeyedBoard::Live();
  if (!board) pendingSlide_.reset();
  else
    for (const KeyPress& press : scene().keysDown()) Press(press, *board);
  if (board && pendingSlide_ && board->IsAtRest()) {
    if (GameObject* block = Picked(*board)) board->Slide(*block, *pendingSlide_);
    pendingSlide_.reset();
  }

  GameObject* mark = nullptr;
  if (board && scene().keyboardUsedLast()) {
    if (board->Awaits() == KeyedBoard::Target::Cell) {
      if (!TargetCell(*board)) TargetCellNext(*board, false);
      mark = TargetCell(*board);
    } else {
      mark = Picked(*board);
    }
  }
  KeyedBoard::MarkOnly(board, mark);
}

void KeyboardPlay::Press(KeyPress press, KeyedBoard& board) {
  if (const int digit = DigitOf(press.key); digit > 0) {
    if (GameObject* block = board.BlockOfDigit(digit)) picked_ = block;
    return;
  }
  if (PowerUpOfKey(press.key)) {
    if (Button* button = board.PowerUpButton(press.key)) scene().PressButton(*button);
    return;
  }
  const KeyedBoard::Target awaits = board.Awaits();
  const bool onCells = awaits == KeyedBoard::Target::Cell;
  if (const auto d = DirOfKey(press.key)) {
    if (onCells) return MoveTargetCell(board, *d);
    GameObject* block = Picked(board);
    if (!block) return PickNext(board, false);
    if (!board.IsAtRest()) pendingSlide_ = press.key;
    else board.Slide(*block, press.key);
    return;
  }
  switch (press.key) {
    case Key::Tab:
      if (onCells) TargetCellNext(board, press.shift);
      else PickNext(board, press.shift);
      return;
    case Key::Return:
    case Key::Space:
      if (onCells) {
        if (GameObject* cell = TargetCell(board)) board.Choose(*cell);
      } else if (awaits == KeyedBoard::Target::Block) {
        if (GameObject* block = Picked(board)) board.Choose(*block);
      }
      return;
    default: return;
  }
}

GameObject* KeyboardPlay::Picked(const KeyedBoard& board) const {
  const std::vector<GameObject*> blocks = board.MovableBlocks();
  return std::find(blocks.begin(), blocks.end(), picked_) != blocks.end() ? picked_ : nullptr;
}

void KeyboardPlay::PickNext(const KeyedBoard& board, bool backwards) {
  picked_ = Following(board.MovableBlocks(), Picked(board), backwards);
}

GameObject* KeyboardPlay::TargetCell(const KeyedBoard& board) const {
  if (!targetCell_) return nullptr;
  for (const KeyedBoard::Cell& cell : board.TargetCells())
    if (cell.row == targetCell_->row && cell.col == targetCell_->col) return cell.object;
  return nullptr;
}

void KeyboardPlay::TargetCellNext(const KeyedBoard& board, bool backwards) {
  const std::vector<KeyedBoard::Cell> cells = board.TargetCells();
  std::vector<GameObject*> objects;
  for (const KeyedBoard::Cell& cell : cells) objects.push_back(cell.object);
  GameObject* next = Following(objects, TargetCell(board), backwards);
  for (const KeyedBoard::Cell& cell : cells)
    if (cell.object == next) targetCell_ = Cell{cell.row, cell.col};
}

// To the nearest cell it reaches that way along the row or column, over whatever lies between.
void KeyboardPlay::MoveTargetCell(const KeyedBoard& board, Dir d) {
  if (!TargetCell(board)) return TargetCellNext(board, false);
  const Cell from = *targetCell_;
  std::optional<Cell> nearest;
  int nearestSteps = 0;
  for (const KeyedBoard::Cell& cell : board.TargetCells()) {
    const int rows = cell.row - from.row, cols = cell.col - from.col;
    const int steps = rows * DirRow(d) + cols * DirCol(d);
    const bool onTheLine = DirRow(d) == 0 ? rows == 0 : cols == 0;
    if (onTheLine && steps > 0 && (!nearest || steps < nearestSteps)) nearest = Cell{cell.row, cell.col}, nearestSteps = steps;
  }
  if (nearest) targetCell_ = nearest;
}

void FocusRing::Update(float) {
  GameObject* focus = scene().keyFocus();
  if (!focus) focus = KeyedBoard::InterfaceMark();
  SetShown(ring, focus != nullptr);
  if (!focus || !ring || !ring->rect) return;
  const Rect around = scene().CanvasRectOf(*focus);
  ring->rect->anchoredPosition = {around.x - spread, around.y - spread};
  ring->rect->sizeDelta = {around.w + 2 * spread, around.h + 2 * spread};
}

}  // namespace tolvar
