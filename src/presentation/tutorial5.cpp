#include "presentation/tutorial5.h"

#include "game/panels.h"
#include "presentation/multi_text.h"
#include "presentation/sound_manager.h"
#include "presentation/tutorial_navigation.h"

namespace tolvar {

Tutorial5* Tutorial5::instance = nullptr;

Tutorial5::~Tutorial5() {
  if (instance == this) instance = nullptr;
}

void Tutorial5::Fields(FieldTable& t) {
  t("progress", progress);
  t("btn1", btn1);
  t("btn2", btn2);
  t("btn3", btn3);
  t("mixBtn", mixBtn);
  t("hand", hand);
  t("completeUi", completeUi);
}

void Tutorial5::Awake() {
  instance = this;
  ShowCaption(&MultiText::MixGuide);
  SetShown(hand, false);
  SetShown(completeUi, false);
}

void Tutorial5::Reset() {
  DropWaits();
  progress = 0;
  PlaceOn(hand, mixBtn);
  SetClipAndPlay(hand, "HeartBeat");
  SetShown(hand, true);
  for (GameObject* block : {btn1, btn2, btn3}) StopClip(block);
  SetPosition(btn1, {0.7f, 283.7f, 0});
  SetPosition(btn2, {-156, -32, 0});
  SetPosition(btn3, {160, -33, 0});
}

void Tutorial5::Mix() {
  if (progress != 0) return;
  progress = 1;
  SetShown(hand, false);
  SetClipAndPlay(btn1, "Step5_move_1");
  SetClipAndPlay(btn2, "Step5_move_2");
  SetClipAndPlay(btn3, "Step5_move_3");
  StartRoutine(Finish());
}

Button* Tutorial5::PowerUpButton(Key letter) const {
  return letter == Key::M ? ButtonOf(mixBtn) : nullptr;
}

// Unlike the others, the last tutorial counts as done only once the blocks have landed.
Task Tutorial5::Finish() {
  co_await WaitSeconds{0.65f};
  Cue(&SoundManager::PlayStageClear);
  // With five pages this is one past the last page index, 4; ShowNextToLearn clamps it back to
  // that page.
  RaiseProgress(5);
  if (TutorialNavigation::instance) TutorialNavigation::instance->ShowCompleteBox();
}

}  // namespace tolvar
