#include "presentation/tutorial3.h"

#include "game/panels.h"
#include "presentation/multi_text.h"
#include "presentation/sound_manager.h"
#include "presentation/tutorial_navigation.h"

namespace tolvar {

Tutorial3* Tutorial3::instance = nullptr;

Tutorial3::~Tutorial3() {
  if (instance == this) instance = nullptr;
}

void Tutorial3::Fields(FieldTable& t) {
  t("progress", progress);
  t("clockBtn", clockBtn);
  t("hand", hand);
  t("gauge", gauge);
  t("blind", blind);
}

void Tutorial3::Awake() {
  instance = this;
  ShowCaption(&MultiText::ClockGuide);
  SetShown(hand, false);
  SetShown(blind, false);
}

void Tutorial3::Reset() {
  DropWaits();
  progress = 0;
  SetShown(hand, false);
  PlaceOn(hand, clockBtn);
  SetClipAndPlay(gauge, "Step3_gauge");
  SetShown(blind, true);
  StartRoutine(OfferClock());
}

Task Tutorial3::OfferClock() {
  co_await WaitSeconds{2.5f};
  SetShown(blind, false);
  progress = 1;
  SetClipAndPlay(hand, "HeartBeat");
  SetShown(hand, true);
}

void Tutorial3::UseClock() {
  // Taps before the offer or after the first use are ignored, so Finish is started once per run
  // and the page turns once.
  if (progress != 1) return;
  progress = 2;
  SetShown(hand, false);
  SetShown(blind, true);
  SetClipAndPlay(gauge, "Step3_gauge_recovery");
  RaiseProgress(3);
  StartRoutine(Finish());
}

Button* Tutorial3::PowerUpButton(Key letter) const {
  return letter == Key::C ? ButtonOf(clockBtn) : nullptr;
}

Task Tutorial3::Finish() {
  co_await WaitSeconds{1.5f};
  SetShown(blind, false);
  Cue(&SoundManager::PlayStageClear);
  if (TutorialNavigation::instance) TutorialNavigation::instance->movePage(1);
}

}  // namespace tolvar
