#pragma once
// Play by keyboard: the digits pick a block by the hint strip's order, Tab and Shift+Tab go
// over every block a player may drag, the arrows slide the picked one, H, C, S and M press
// the power-ups, and while the hammer or the swap waits for its target, Return or Space
// gives it the cell or block picked. The pick is marked on the board only while the keyboard
// was used last. (Return and Space press the main button of a panel on top; Escape and
// Backspace are the back key: both in the engine.) The keys play a stage's live board and a
// tutorial lesson's practice board alike.
#include <memory>
#include <optional>
#include <string_view>

#include "board/rules.h"
#include "game/keyed_board.h"
#include "platform/behaviour.h"
#include "platform/input.h"

namespace tolvar {

class KeyboardPlay : public BehaviourOf<KeyboardPlay> {
 public:
  static constexpr std::string_view kClassName = "KeyboardPlay";

  KeyboardPlay();
  ~KeyboardPlay() override;
  void Update(float deltaTime) override;

 private:
  void Press(KeyPress press, KeyedBoard& board);
  // The picked block, if it is still one of the board's movable blocks.
  GameObject* Picked(const KeyedBoard& board) const;
  void PickNext(const KeyedBoard& board, bool backwards);
  // The cell picked for the waiting power-up: one it reaches, moved over such cells only.
  GameObject* TargetCell(const KeyedBoard& board) const;
  void MoveTargetCell(const KeyedBoard& board, Dir d);
  void TargetCellNext(const KeyedBoard& board, bool backwards);

  class StageBoard;
  std::unique_ptr<StageBoard> stage_;
  GameObject* picked_ = nullptr;
  std::optional<Cell> targetCell_;
  std::optional<Key> pendingSlide_;  // an arrow pressed while a block was moving: slides when all rest
};

// The ring around the control the keys chose over the screens' controls (Scene::keyFocus),
// or around the keys' mark on a practice board, on a canvas laid over every screen; hidden
// while there is neither.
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
