#include "board/block.h"

#include <cmath>

#include "board/level.h"
#include "board/rules.h"
#include "board/tile.h"
#include "game/game_manager.h"
#include "platform/scene.h"
#include "presentation/sound_manager.h"

namespace tolvar {

namespace {
constexpr float kGlideDelayPerBlock = 0.12f;

Dir DirOf(int dx, int dy) { return dx > 0 ? Dir::Up : dx < 0 ? Dir::Down : dy > 0 ? Dir::Right : Dir::Left; }
}  // namespace

void Block::Fields(FieldTable& t) {
  t("x", x);
  t("y", y);
  t("startPos", startPos);
  t("endPos", endPos);
  t("startScale", startScale);
  t("teleportEffect", teleportEffect);
  t("hand", hand);
  t("letterText", letterText);
  t("shadowText", shadowText);
  t("isClick", isClick);
  t("moveNum", moveNum);
}

GameManager& Block::gm() const { return *GameManager::_instance; }

// The board that made the block is its parent, and the live board; known from creation so
// that a touch in the block's first frame finds it too.
void Block::Awake() { level = gameObject().GetInParents<Level>(); }

// The board scales the block right after creating it, before it starts.
void Block::Start() { startScale = gameObject().localScale; }

// A board that slides out under a glide still running (a restart during a shuffle) takes the
// glide with it; the flag it set must not outlive it, or no block of the next board moves.
void Block::OnDestroy() {
  if (isAnimating() && GameManager::_instance) gm().isMoving = false;
}

void Block::OnTouchDown(Vec3 world) {
  touch_ = world;
  isClick = true;
  startPos = GetTouchPos();
  dragDelta = {};
}

void Block::OnTouchHeld(Vec3 world) {
  touch_ = world;
  if (isClick && gm().isReady) CheckMove();
}

// A flick may cross the threshold only in its release's frame: the release is the drag's last
// point, evaluated like a held one.
void Block::OnTouchUp(Vec3 world) {
  touch_ = world;
  if (isClick && gm().isReady) CheckMove();
  isClick = false;
  if (hand) hand->SetActive(false);
}

void Block::OnTap() {
  if (powerUpTap) powerUpTap(*this);
}

void Block::CheckMove() {
  // Pending, not refused: the same press is looked at again next frame.
  if (gm().isMoving || !gm().isStart) return;
  endPos = GetTouchPos();
  dragDelta = {endPos.x - startPos.x, endPos.y - startPos.y};
  const float dx = dragDelta.x, dy = dragDelta.y;
  if (dx < -kDragThreshold && std::abs(dy) < kCrossLimit) Slide(Dir::Left);
  else if (dx > kDragThreshold && std::abs(dy) < kCrossLimit) Slide(Dir::Right);
  else if (dy < -kDragThreshold && std::abs(dx) < kCrossLimit) Slide(Dir::Down);
  else if (dy > kDragThreshold && std::abs(dx) < kCrossLimit) Slide(Dir::Up);
}

void Block::Slide(Dir d) {
  if (hand) hand->SetActive(false);  // the guide's hand has been followed
  moveNum = 0;
  const Cell from{x, y};
  MoveTile(DirRow(d), DirCol(d));
  if (Cell{x, y} == from) return;
  ++level->dragCount;
  level->playedDrags.push_back({from, d});
}

void Block::MoveTile(int dx, int dy) {
  const int moved = moveNum;
  isClick = false;
  TileGrid grid(*level);
  const Cell from{x, y};
  const Step step = tolvar::MoveTile(grid, from, DirOf(dx, dy), moved);
  if (step.kind == StepKind::End) {
    level->CheckSolved();
    moved == 0 ? PlayDisable() : PlayMoveBlock();
    return;
  }
  Occupy(from, step.to);
  if (step.kind == StepKind::Teleport) ArriveByTeleport();
  else StartRoutine(TranslateTile(dx, dy));
}

void Block::ChangeTile(int newX, int newY) {
  const Cell from{x, y}, to{newX, newY};
  TileGrid grid(*level);
  tolvar::ChangeTile(grid, from, to);
  Occupy(from, to);
}

void Block::Occupy(Cell from, Cell to) {
  level->TileAt(to).SetColliderEnabled(false);
  level->TileAt(from).SetColliderEnabled(true);
  x = to.row;
  y = to.col;
}

void Block::SwapTile(Block& targetBlock) {
  TileGrid grid(*level);
  tolvar::SwapTile(grid, Cell{x, y}, Cell{targetBlock.x, targetBlock.y});
  std::swap(x, targetBlock.x);
  std::swap(y, targetBlock.y);
}

void Block::ArriveByTeleport() {
  PlayTeleport();
  const Vec3 arrival = level->TileAt({x, y}).gameObject().localPosition;
  if (teleportEffect) {
    GameObject& effect = scene().Instantiate(teleportEffect, *gameObject().parent());
    effect.localPosition = arrival;
  }
  gameObject().localPosition = arrival;
  StartRoutine(ScaleUp());
}

Task Block::TranslateTile(int dx, int dy) {
  ++animations_;
  gm().isMoving = true;
  const float d = CellDuration(moveNum);
  const Vec3 from = gameObject().localPosition;
  const Vec3 to = level->CellPosition(x, y);
  for (float t = 0; t < d;) {
    t += scene().time.deltaTime;
    gameObject().localPosition = Lerp(from, to, t / d);
    co_await NextFrame{};
  }
  gameObject().localPosition = to;
  gm().isMoving = false;
  ++moveNum;
  MoveTile(dx, dy);  // the next cell starts before this one counts as over
  --animations_;
}

Task Block::ScaleUp() {
  ++animations_;
  for (float t = 0; t < 1;) {
    t += 2 * scene().time.deltaTime;
    gameObject().localScale = Lerp(Vec3{}, startScale, t);
    co_await NextFrame{};
  }
  gameObject().localScale = startScale;
  --animations_;
  level->CheckSolved();
}

Task Block::TranslateToPos(int w) {
  ++animations_;
  gm().isMoving = true;
  co_await WaitSeconds{static_cast<float>(w) * kGlideDelayPerBlock};
  for (float t = 0; t < 1;) {
    t += scene().time.deltaTime;
    // Read anew each frame: the block eases in, covering a growing share of what is left.
    gameObject().localPosition = Lerp(gameObject().localPosition, level->CellPosition(x, y), t);
    co_await NextFrame{};
  }
  gameObject().localPosition = level->CellPosition(x, y);
  gm().isMoving = false;
  --animations_;
  level->CheckSolved();
}

void Block::PlayMoveBlock() {
  Cue(&SoundManager::PlayMoveBlock);
}
void Block::PlayDisable() {
  Cue(&SoundManager::PlayDisable);
}
void Block::PlayTeleport() {
  Cue(&SoundManager::PlayTeleport);
}

}  // namespace tolvar
