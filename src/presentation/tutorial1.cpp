#include "presentation/tutorial1.h"

#include <cmath>

#include "game/panels.h"
#include "presentation/multi_text.h"
#include "presentation/tutorial_touch_pad.h"

namespace tolvar {

Tutorial1* Tutorial1::instance = nullptr;

namespace {
constexpr Vec3 kMoveBlockStart{-158, 281, 0};
constexpr float kDragThreshold = 0.5f;  // world units
}  // namespace

Tutorial1::~Tutorial1() {
  if (instance == this) instance = nullptr;
}

void Tutorial1::Fields(FieldTable& t) {
  t("startPos", startPos);
  t("dragPos", dragPos);
  t("isDrag", isDrag);
  t("moveBlock", moveBlock);
  t("hand", hand);
  t("touchPad", touchPad);
}

void Tutorial1::Awake() {
  instance = this;
  ShowCaption(&MultiText::TutorialStep1Guide);
}

void Tutorial1::Reset() {
  DropWaits();
  isDrag = false;
  SetShown(hand, true);
  StopClip(moveBlock);
  // Placed after the clip is stopped and before the pad syncs, so the pad meets the block at its
  // start.
  SetPosition(moveBlock, kMoveBlockStart);
  if (auto* pad = touchPad ? touchPad->Get<TutorialTouchPad>() : nullptr) pad->Sync();
}

void Tutorial1::Click() { startPos = touch_; }

void Tutorial1::Drag() {
  dragPos = touch_;
  if (isDrag) return;
  const bool down = startPos.y - touch_.y > kDragThreshold;
  const bool straight = std::abs(startPos.x - touch_.x) < kDragThreshold;
  if (down && straight) SlideDown();
}

void Tutorial1::SlideDown() {
  isDrag = true;
  SetClipAndPlay(moveBlock, "Step1_block_move");
  SetShown(hand, false);
  RaiseProgress(1);
  CompleteAfter(0.5f);
}

std::vector<GameObject*> Tutorial1::MovableBlocks() const {
  if (isDrag || !moveBlock) return {};
  return {moveBlock};
}

GameObject* Tutorial1::BlockOfDigit(int digit) const { return digit == 1 && !MovableBlocks().empty() ? moveBlock : nullptr; }

void Tutorial1::Slide(GameObject& block, Key arrow) {
  if (&block == moveBlock && arrow == Key::Down && !isDrag) SlideDown();
}

void Tutorial1::TouchDown(Vec3 world) {
  touch_ = world;
  Click();
}

void Tutorial1::TouchMove(Vec3 world) {
  touch_ = world;
  Drag();
}

}  // namespace tolvar
