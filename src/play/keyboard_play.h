#pragma once
// Play by keyboard: the digits pick a block by the hint strip's order, Tab and Shift+Tab go
// over every block a player may drag, the arrows slide the picked one, H, C, S and M press
// the power-ups, and while the hammer or the swap waits for its target, Return or Space
// gives it the cell or block picked. The pick is marked on the board only while the keyboard
// was used last. (Return and Space press the main button of a panel on top; Escape and
// Backspace are the back key: both in the engine.)
#include <optional>
#include <string_view>

#include "board/rules.h"
#include "platform/behaviour.h"
#include "platform/input.h"

namespace tolvar {

class Block;
class GameManager;
class Level;
class Tile;

class KeyboardPlay : public BehaviourOf<KeyboardPlay> {
 public:
  static constexpr std::string_view kClassName = "KeyboardPlay";

  void Update(float deltaTime) override;

 private:
  void Press(KeyPress press, GameManager& gm, Level& board);
  // The picked block, if it is still one of the live board's movable blocks.
  Block* Picked(const Level& board) const;
  void PickNext(const Level& board, bool backwards);
  // The hammer's cell: one a tap reaches (free floor), moved over such cells only.
  Tile* HammerCell(const Level& board) const;
  void MoveHammerCell(const Level& board, Dir d);
  void HammerCellNext(const Level& board, bool backwards);

  Block* picked_ = nullptr;
  std::optional<Cell> hammerCell_;
  std::optional<Dir> pendingSlide_;  // pressed while a block was moving: slides when all rest
};

// The ring around the control the keys chose over the screens' controls (Scene::keyFocus),
// on a canvas laid over every screen; hidden while there is none.
class FocusRing : public BehaviourOf<FocusRing> {
 public:
  static constexpr std::string_view kClassName = "FocusRing";

  void Fields(FieldTable& t) override {
    t("ring", ring);
    t("spread", spread);
  }
  void Update(float deltaTime) override;

  GameObject* ring = nullptr;  // stretched over the control, `spread` canvas units round it
  float spread = 12;
};

}  // namespace tolvar
