#pragma once
// A movable block on the live board (a letter block or a trick block). A drag starts a slide;
// every step of it is decided by the rules (board/rules.h) and animated here, cell by cell.
#include <functional>
#include <string_view>

#include "board/rules.h"
#include "platform/behaviour.h"
#include "platform/fields.h"
#include "platform/math.h"

namespace tolvar {

class Level;
class GameManager;

class Block : public BehaviourOf<Block> {
 public:
  static constexpr std::string_view kClassName = "Block";

  // Drag thresholds in world units: a move needs more than kDragThreshold along its axis and
  // less than kCrossLimit across it.
  static constexpr float kDragThreshold = 0.7f;
  static constexpr float kCrossLimit = 2.8f;

  // Every tap on a block goes here: the power-ups install it and hand the block to the swap
  // when the swap is selected. Unset, a tap does nothing.
  static inline std::function<void(Block&)> powerUpTap;

  int x = 0;  // row of the cell the block stands on
  int y = 0;  // column
  Vec2 dragDelta{};
  Vec3 startPos{};
  Vec3 endPos{};
  Level* level = nullptr;  // the board the block stands on
  Vec3 startScale{1, 1, 1};
  Template teleportEffect;
  GameObject* hand = nullptr;
  GameObject* letterText = nullptr;
  GameObject* shadowText = nullptr;
  bool isClick = false;
  int moveNum = 0;

  void Fields(FieldTable& t) override;
  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void OnTouchDown(Vec3 world) override;
  void OnTouchHeld(Vec3 world) override;
  void OnTouchUp(Vec3 world) override;
  void OnTap() override;

  Vec3 GetTouchPos() const { return touch_; }
  void CheckMove();
  // A drag of this block in `d`: it slides until something stops it, and counts as one of
  // the board's drags when it moved at all.
  void Slide(Dir d);
  void MoveTile(int dx, int dy);
  void ChangeTile(int newX, int newY);
  void SwapTile(Block& targetBlock);
  // The rules carried the block to the far end of a teleport: its cue and effect there, the
  // block put there at once and growing in.
  void ArriveByTeleport();
  Task TranslateTile(int dx, int dy);
  Task ScaleUp();
  Task TranslateToPos(int w);
  // A slide, an arrival or a glide of this block is still running.
  bool isAnimating() const { return animations_ > 0; }

  // Seconds the n-th cell of a slide takes (n from 0); from the fifth cell on it is negative:
  // the rest of the slide is crossed at once.
  static float CellDuration(int moveNum) { return 0.05f - 0.015f * static_cast<float>(moveNum); }

  // The block's sound cues, through the sound service.
  static void PlayMoveBlock();
  static void PlayDisable();
  static void PlayTeleport();

 private:
  GameManager& gm() const;
  // The block's entry has moved from one cell to another in the grid: follow it with the
  // cells' colliders and the block's own row and column.
  void Occupy(Cell from, Cell to);

  Vec3 touch_{};  // the latest touch point, world units
  int animations_ = 0;
};

}  // namespace tolvar
