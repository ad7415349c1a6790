#include "presentation/tutorial4.h"

#include "game/panels.h"
#include "presentation/message_handler.h"
#include "presentation/multi_text.h"

namespace tolvar {

Tutorial4* Tutorial4::instance = nullptr;

namespace {
constexpr Vec3 kKeyBlockStart{-158, 125, 0};
constexpr Vec3 kTargetBlockStart{1, -34, 0};
}  // namespace

Tutorial4::~Tutorial4() {
  if (instance == this) instance = nullptr;
}

void Tutorial4::Fields(FieldTable& t) {
  t("progress", progress);
  t("swapBtn", swapBtn);
  t("hand", hand);
  t("keyBlock", keyBlock);
  t("targetBlock", targetBlock);
}

void Tutorial4::Awake() {
  instance = this;
  ShowCaption(&MultiText::SwapGuide);
  SetShown(hand, false);
}

void Tutorial4::Reset() {
  DropWaits();
  progress = 0;
  PlaceOn(hand, swapBtn);
  SetClipAndPlay(hand, "HeartBeat");
  SetShown(hand, true);
  SetColor(swapBtn, MessageColor::white);
  SetColor(keyBlock, MessageColor::white);
  // The clips are stopped before the positions are set, so one still running cannot move the
  // blocks off their start.
  StopClip(keyBlock);
  StopClip(targetBlock);
  SetPosition(keyBlock, kKeyBlockStart);
  SetPosition(targetBlock, kTargetBlockStart);
}

void Tutorial4::UseItem() {
  if (progress != 0) return;
  progress = 1;
  SetColor(swapBtn, MessageColor::yellow);
  PlaceOn(hand, keyBlock);
}

void Tutorial4::SelectKeyBlock() {
  if (progress != 1) return;
  progress = 2;
  SetColor(keyBlock, MessageColor::red);
  PlaceOn(hand, targetBlock);
}

void Tutorial4::SelectTargetBlock() {
  if (progress != 2) return;
  progress = 3;
  SetColor(keyBlock, MessageColor::white);
  SetShown(hand, false);
  SetClipAndPlay(keyBlock, "Step4_key_block_move");
  SetClipAndPlay(targetBlock, "Step4_target_block_move");
  RaiseProgress(4);
  CompleteAfter(1);
}

std::vector<GameObject*> Tutorial4::MovableBlocks() const {
  std::vector<GameObject*> blocks;
  for (GameObject* block : {keyBlock, targetBlock})
    if (block) blocks.push_back(block);
  return blocks;
}

GameObject* Tutorial4::BlockOfDigit(int digit) const { return digit == 2 ? targetBlock : nullptr; }

Button* Tutorial4::PowerUpButton(Key letter) const {
  return letter == Key::S ? ButtonOf(swapBtn) : nullptr;
}

KeyedBoard::Target Tutorial4::Awaits() const {
  return progress == 1 || progress == 2 ? Target::Block : Target::None;
}

}  // namespace tolvar
