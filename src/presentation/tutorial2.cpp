#include "presentation/tutorial2.h"

#include <cmath>

#include "game/panels.h"
#include "platform/components.h"
#include "presentation/message_handler.h"
#include "presentation/multi_text.h"
#include "presentation/sound_manager.h"
#include "presentation/tutorial_touch_pad.h"

namespace tolvar {

Tutorial2* Tutorial2::instance = nullptr;

namespace {
constexpr Vec3 kKeyBlockStart{-158, -33.5f, 0};
constexpr float kDragThreshold = 0.5f;  // world units
}  // namespace

Tutorial2::~Tutorial2() {
  if (instance == this) instance = nullptr;
}

void Tutorial2::Fields(FieldTable& t) {
  t("startPos", startPos);
  t("dragPos", dragPos);
  t("isDrag", isDrag);
  t("targetPos", targetPos);
  t("step", step);
  t("hammerBtn", hammerBtn);
  t("hand", hand);
  t("block3", block3);
  t("effect", effect);
  t("bg", bg);
  t("keyBlock", keyBlock);
  t("bgList", bgList);
  t("touchPad", touchPad);
}

void Tutorial2::Awake() {
  instance = this;
  ShowCaption(&MultiText::HammerGuide);
  const float width = block3 && block3->rect ? block3->rect->sizeDelta.x : 0;
  // The cell to strike lies one block width to the right of block3. It is worked out once here,
  // and Reset doesn't refresh it.
  targetPos = PositionOf(block3) + Vec3{width, 0, 0};
}

void Tutorial2::Reset() {
  DropWaits();
  isDrag = false;
  step = 0;
  SetColor(hammerBtn, MessageColor::white);
  SetClipAndPlay(hand, "HeartBeat");
  PlaceOn(hand, hammerBtn);
  SetShown(hand, true);
  // Puts back the picture that Strike replaced in an earlier run.
  ShowBoard(0);
  SetShown(effect, false);
  StopClip(keyBlock);
  SetPosition(keyBlock, kKeyBlockStart);
  if (auto* pad = touchPad ? touchPad->Get<TutorialTouchPad>() : nullptr) pad->Sync();
}

void Tutorial2::HammerClick() {
  if (step != 0) return;
  step = 1;
  SetColor(hammerBtn, MessageColor::yellow);
  SetPosition(hand, targetPos);
}

void Tutorial2::UseHammer() {
  if (step != 1) return;
  // Advanced before the routine starts, so a second tap during its wait can't launch another
  // strike.
  step = 2;
  SetShown(effect, true);
  Cue(&SoundManager::PlayHammer);
  StartRoutine(Strike());
}

Task Tutorial2::Strike() {
  co_await WaitSeconds{0.2f};
  ShowBoard(1);
  PlaceOn(hand, keyBlock);
  SetClipAndPlay(hand, "Step2_move");
}

void Tutorial2::ShowBoard(size_t image) {
  auto* picture = bg ? bg->Get<Image>() : nullptr;
  // An index beyond bgList, or a background without an image, leaves the current picture in place.
  if (picture && image < bgList.size()) picture->picture = bgList[image];
}

void Tutorial2::Click() { startPos = touch_; }

void Tutorial2::Drag() {
  dragPos = touch_;
  if (isDrag || step != 2) return;
  const bool right = startPos.x - touch_.x < -kDragThreshold;
  const bool straight = std::abs(startPos.y - touch_.y) < kDragThreshold;
  if (right && straight) SlideRight();
}

void Tutorial2::SlideRight() {
  isDrag = true;
  step = 3;
  SetClipAndPlay(keyBlock, "Step2_block_move");
  SetShown(hand, false);
  RaiseProgress(2);
  CompleteAfter(0.5f);
}

std::vector<GameObject*> Tutorial2::MovableBlocks() const {
  if (isDrag || !keyBlock) return {};
  return {keyBlock};
}

GameObject* Tutorial2::BlockOfDigit(int digit) const { return digit == 3 && !MovableBlocks().empty() ? keyBlock : nullptr; }

void Tutorial2::Slide(GameObject& block, Key arrow) {
  if (&block == keyBlock && arrow == Key::Right && step == 2 && !isDrag) SlideRight();
}

Button* Tutorial2::PowerUpButton(Key letter) const {
  return letter == Key::H ? ButtonOf(hammerBtn) : nullptr;
}

KeyedBoard::Target Tutorial2::Awaits() const {
  return step == 1 ? Target::Cell : Target::None;
}

// The struck cell, the bottom row's right end of the mock-up's three by three.
std::vector<KeyedBoard::Cell> Tutorial2::TargetCells() const {
  if (!bg) return {};
  return {{0, 2, bg}};
}

void Tutorial2::TouchDown(Vec3 world) {
  touch_ = world;
  Click();
}

void Tutorial2::TouchMove(Vec3 world) {
  touch_ = world;
  Drag();
}

}  // namespace tolvar
