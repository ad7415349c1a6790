#include "presentation/tutorial_page.h"

#include "game/panels.h"
#include "platform/components.h"
#include "platform/scene.h"
#include "presentation/multi_text.h"
#include "presentation/sound_manager.h"
#include "presentation/tutorial_navigation.h"

namespace tolvar {

void TutorialPage::SetClipAndPlay(GameObject* obj, const std::string& clipName) {
  if (auto* animation = obj ? obj->Get<Animation>() : nullptr) animation->Play(clipName);
}

bool TutorialPage::TakesKeys() const {
  const Canvas* canvas = gameObject().GetInParents<Canvas>();
  return canvas && canvas->gameKeys && scene().IsDrawn(gameObject()) && scene().TopPanel() == &canvas->gameObject();
}

void TutorialPage::Choose(GameObject& target) {
  if (Button* button = ButtonOf(&target)) scene().PressButton(*button);
}

void TutorialPage::ShowCaption(std::string (MultiText::*text)() const) {
  MultiText* texts = MultiText::lm;
  TextLabel* label = ChildAt(kTitle).Get<TextLabel>();
  if (!texts || !label) return;
  texts->ReadSystemLanguage();
  label->text = (texts->*text)();
}

void TutorialPage::DropWaits() { scene().routines().DropOwnedBy(this); }

void TutorialPage::RaiseProgress(int n) { TutorialNavigation::RaiseProgress(*scene().services().settings, n); }

void TutorialPage::CompleteAfter(float seconds) { StartRoutine(Complete(seconds)); }

Task TutorialPage::Complete(float seconds) {
  co_await WaitSeconds{seconds};
  Cue(&SoundManager::PlayStageClear);
  // Looked up after the wait, because the navigator may have gone in the meantime.
  if (TutorialNavigation::instance) TutorialNavigation::instance->movePage(1);
}

Vec3 TutorialPage::PositionOf(const GameObject* obj) {
  if (!obj) return {};
  // Takes x and y from the rectangle and only z from the local position, the same split
  // SetPosition writes.
  if (obj->rect) return {obj->rect->anchoredPosition.x, obj->rect->anchoredPosition.y, obj->localPosition.z};
  return obj->localPosition;
}

void TutorialPage::SetPosition(GameObject* obj, Vec3 position) {
  if (!obj) return;
  if (obj->rect) obj->rect->anchoredPosition = {position.x, position.y};
  // The local x and y are zeroed so that anchoredPosition alone holds the place.
  obj->localPosition = obj->rect ? Vec3{0, 0, position.z} : position;
}

// The mock-up's objects are siblings, so one position means the same place for each.
void TutorialPage::PlaceOn(GameObject* mover, const GameObject* target) {
  if (target) SetPosition(mover, PositionOf(target));
}

void TutorialPage::SetColor(GameObject* obj, Color color) {
  if (auto* image = obj ? obj->Get<Image>() : nullptr) image->color = color;
}

void TutorialPage::StopClip(GameObject* obj) {
  if (auto* animation = obj ? obj->Get<Animation>() : nullptr) animation->Stop();
}

}  // namespace tolvar
