#include "presentation/message_handler.h"

#include <algorithm>

#include "platform/components.h"
#include "platform/scene.h"

namespace tolvar {

MessageHandler* MessageHandler::_instance = nullptr;

MessageHandler::~MessageHandler() {
  if (_instance == this) _instance = nullptr;
}

void MessageHandler::Fields(FieldTable& t) {
  t("messageText", messageText);
  t("backgroundImage", backgroundImage);
  t("stageSpot", stageSpot);
  t("panelSpot", panelSpot);
}

void MessageHandler::Awake() {
  _instance = this;
  if (backgroundImage && backgroundImage->rect) ownPosition_ = backgroundImage->rect->anchoredPosition;
}

namespace {

int SortOrderOf(const GameObject* object) {
  for (; object; object = object->parent())
    if (const Canvas* canvas = object->Get<Canvas>()) return canvas->sortOrder;
  return 0;
}

}  // namespace

// A press there would reach a panel laid over the play screen.
bool MessageHandler::UnderAPopup(Vec2 canvasPoint) const {
  const Scene& s = scene();
  const Vec2 screen{canvasPoint.x * s.screenSize.x / kCanvasWidth, (kCanvasHeight - canvasPoint.y) * s.screenSize.y / kCanvasHeight};
  const GameObject* hit = s.HitTest(screen).interfaceObject;
  return hit && SortOrderOf(hit) > SortOrderOf(stageSpot) && SortOrderOf(hit) < SortOrderOf(&gameObject());
}

// The box is centred in its canvas, which covers the screen as every canvas does.
void MessageHandler::Place() {
  if (!backgroundImage || !backgroundImage->rect) return;
  Vec2 centre{kCanvasWidth / 2 + ownPosition_.x, kCanvasHeight / 2 + ownPosition_.y};
  if (stageSpot && scene().IsDrawn(*stageSpot)) centre = scene().CanvasRectOf(*stageSpot).Center();
  if (panelSpot && UnderAPopup(centre)) centre = scene().CanvasRectOf(*panelSpot).Center();
  backgroundImage->rect->anchoredPosition = {centre.x - kCanvasWidth / 2, centre.y - kCanvasHeight / 2};
}

void MessageHandler::ShowMessage(const std::string& text, float duration, Color c) {
  if (text == prevText) return;
  fade_.reset();  // the message now showing stops wherever it is
  prevText = text;
  Place();
  if (auto* label = messageText ? messageText->Get<TextLabel>() : nullptr) label->text = text;
  fade_ = std::make_unique<Routine>(scene().routines(), Fade(duration, c));
  fade_->Start();
}

Task MessageHandler::Fade(float duration, Color c) {
  float t = 0;
  do {
    t += scene().time.deltaTime * 3;
    Paint(c, t);
    co_await NextFrame{};
  } while (t < 1);
  co_await WaitSeconds{duration};
  do {
    t -= scene().time.deltaTime * 3;
    Paint(c, t);
    co_await NextFrame{};
  } while (t > 0);
  Paint(MessageColor::white, 0);
  prevText.clear();
}

void MessageHandler::Paint(Color c, float t) {
  // The fade may step a little past either end; what is drawn stays a valid opacity.
  const float alpha = std::clamp(t, 0.f, 1.f);
  if (auto* label = messageText ? messageText->Get<TextLabel>() : nullptr) label->color = {c.r, c.g, c.b, alpha};
  if (auto* image = backgroundImage ? backgroundImage->Get<Image>() : nullptr) image->color = {0, 0, 0, alpha / 1.2f};
}

}  // namespace tolvar
