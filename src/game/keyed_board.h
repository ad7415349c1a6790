#pragma once
// What the keys play: a stage's live board, or a tutorial lesson's practice board.
#include <vector>

#include "platform/input.h"

namespace tolvar {

class GameObject;
struct Button;

// A board the keys play. Each registers while it lives; the one on top in play takes them.
class KeyedBoard {
 public:
  KeyedBoard();
  virtual ~KeyedBoard();
  KeyedBoard(const KeyedBoard&) = delete;
  KeyedBoard& operator=(const KeyedBoard&) = delete;

  // The board that takes the keys now, if any.
  static KeyedBoard* Live();
  // The keys' mark on `on` of `board`, none on every other board.
  static void MarkOnly(KeyedBoard* board, GameObject* on);
  // The keys' mark on an interface object (a practice board's block), if one is drawn.
  static GameObject* InterfaceMark();

  // On screen, on top and in play: drags act now.
  virtual bool TakesKeys() const = 0;
  // The blocks a player may drag now, in the order Tab goes over them.
  virtual std::vector<GameObject*> MovableBlocks() const = 0;
  // The movable block bearing the board word's character at 1-based `digit`, if any.
  virtual GameObject* BlockOfDigit(int digit) const = 0;
  virtual bool IsAtRest() const = 0;
  // As a drag of the block the arrow's way.
  virtual void Slide(GameObject& block, Key arrow) = 0;
  // The power-up's button that its letter (H, C, S, M) presses, if the board has it.
  virtual Button* PowerUpButton(Key letter) const = 0;
  // What a power-up chosen waits for: the hammer a cell, the swap a block.
  enum class Target { None, Cell, Block };
  virtual Target Awaits() const = 0;
  struct Cell {
    int row, col;  // row 0 at the bottom
    GameObject* object;
  };
  // The cells the waiting power-up reaches, top row first, each row from the left.
  virtual std::vector<Cell> TargetCells() const = 0;
  // The waiting power-up's target, as a tap on it.
  virtual void Choose(GameObject& target) = 0;
  // The keys' mark over one of the board's blocks or cells; none hides it.
  virtual void Mark(GameObject* on) = 0;
  virtual GameObject* Marked() const = 0;
};

}  // namespace tolvar
