#include "presentation/tutorial_touch_pad.h"

#include <cmath>

#include "platform/components.h"
#include "platform/scene.h"
#include "presentation/tutorial_page.h"

namespace tolvar {

namespace {
TutorialTouchTarget* TargetOf(const GameObject* area) {
  return area ? area->GetInParents<TutorialTouchTarget>() : nullptr;
}
}  // namespace

void TutorialTouchPad::Fields(FieldTable& t) { t("area", area); }

void TutorialTouchPad::Awake() {
  if (area) area->Add<TouchWindow>().onto = &gameObject();
}

void TutorialTouchPad::Update(float) { Sync(); }

void TutorialTouchPad::Sync() {
  auto* collider = gameObject().Get<BoxCollider2D>();
  if (!collider) return;
  collider->enabled = area && scene().IsDrawn(*area);
  if (!collider->enabled) return;
  const Rect screen = scene().ScreenRectOf(*area);
  const Vec3 corner = scene().ScreenToWorld({screen.x, screen.y});
  const Vec3 opposite = scene().ScreenToWorld({screen.x + screen.w, screen.y + screen.h});
  gameObject().SetWorldPosition((corner + opposite) * 0.5f);
  const Vec3 scale = gameObject().WorldScale();
  collider->offset = {};
  // The size is in local units, so the world extent is divided by the scale: 3 units at scale 1.5
  // give 2.
  collider->size = {std::abs(opposite.x - corner.x) / std::abs(scale.x), std::abs(opposite.y - corner.y) / std::abs(scale.y)};
}

void TutorialTouchPad::OnTouchDown(Vec3 world) {
  if (TutorialTouchTarget* target = TargetOf(area)) target->TouchDown(world);
}

void TutorialTouchPad::OnTouchHeld(Vec3 world) {
  if (TutorialTouchTarget* target = TargetOf(area)) target->TouchMove(world);
}

void TutorialTouchPad::OnTouchUp(Vec3 world) { OnTouchHeld(world); }

}  // namespace tolvar
