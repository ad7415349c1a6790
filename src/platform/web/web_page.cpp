#include "platform/web/web_page.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cctype>

#include "platform/behaviour.h"
#include "platform/fields.h"
#include "platform/web/page_bridge.h"

namespace tolvar {

namespace {

WebPage* current = nullptr;  // the one the page's calls reach

}  // namespace

WebPage::WebPage() { current = this; }

WebPage::~WebPage() {
  // Only when still the current one: destroying an older page must not cut off a newer one.
  if (current == this) current = nullptr;
}

std::string WebPage::SystemLanguage() const {
  // Zeroed, so an empty answer fails the letter test and falls to "en"; "pt-BR" gives "pt".
  char language[16] = {};
  tolvar_page_language(language, sizeof language);
  if (std::isalpha(static_cast<unsigned char>(language[0])) && std::isalpha(static_cast<unsigned char>(language[1])))
    return {char(std::tolower(static_cast<unsigned char>(language[0]))),
            char(std::tolower(static_cast<unsigned char>(language[1])))};
  return "en";
}

void WebPage::Fail(const std::string& line) { tolvar_page_failed(line.c_str()); }

void WebPage::Start(Scene& scene, std::function<void(float, const InputFrame&)> step,
                    std::function<bool()> quitAsked) {
  scene_ = &scene;
  step_ = std::move(step);
  quitAsked_ = std::move(quitAsked);
}

bool WebPage::Frame(double now) {
  if (!scene_ || hidden_) return false;
  // Paced to the target rate; the step gets the time that really passed, a stall (a tab
  // switched away and back) at most a quarter of a second.
  const double period = 1000.0 / std::max(1, scene_->time.targetFrameRate);
  if (previous_ >= 0 && now - previous_ < period - 2) return false;
  const float seconds = previous_ < 0 ? float(period / 1000) : float(std::min(250.0, now - previous_) / 1000);
  previous_ = now;

  int width = 1, height = 1;
  // A canvas resized, cleared by the browser or shown again holds nothing to draw over.
  const bool kept = tolvar_canvas_size(&width, &height) != 0;
  const bool whole = !kept || width != canvasWidth_ || height != canvasHeight_ || shownAgain_;
  canvasWidth_ = width;
  canvasHeight_ = height;
  shownAgain_ = false;
  view_ = LetterboxView(width, height);
  scene_->screenSize = {float(std::max(1, view_.w)), float(std::max(1, view_.h))};
  scene_->camera.aspect = scene_->screenSize.x / scene_->screenSize.y;
  InputFrame input;
  std::swap(input, input_);
  step_(seconds, input);
  music_.ApplyMute();
  audio_.Pump(seconds);
  if (quitAsked_ && quitAsked_()) tolvar_page_leave();
  if (const bool typing = scene_->focusedInput() != nullptr; typing != typing_) {
    typing_ = typing;
    tolvar_page_typing(typing);
  }
  canvas_.SetView(view_);
  drawer_.Draw(*scene_, canvas_, whole);
  return true;
}

void WebPage::Pointer(PointerPhase phase, float x, float y) {
  pointer_.Add(input_, phase, DrawableToView({x, y}, view_), {float(view_.w), float(view_.h)});
}

void WebPage::Hidden(bool hidden) {
  if (hidden == hidden_) return;
  hidden_ = hidden;
  // At once: a hidden page may be frozen or closed before another frame comes.
  if (scene_) scene_->BroadcastApplicationPause(hidden);
  if (!hidden) {
    previous_ = -1;  // the time away is not a frame
    shownAgain_ = true;
  }
}

namespace {

// Searches depth first, a parent before its children. A match that is not drawn is passed over,
// but its children are still searched.
const GameObject* Named(const Scene& scene, const GameObject& object, const std::string& name) {
  if (object.name() == name && scene.IsDrawn(object)) return &object;
  for (const auto& child : object.children())
    if (const GameObject* found = Named(scene, *child, name)) return found;
  return nullptr;
}

}  // namespace

std::optional<Rect> WebPage::Locate(const std::string& name) const {
  if (!scene_) return std::nullopt;
  const GameObject* object = nullptr;
  if (name.starts_with('/')) {
    object = scene_->root().Find(std::string_view(name).substr(1));
  } else {
    // Only the first drawn match of the first name is tried: when the rest of the path is not
    // under it, no other match is looked for.
    const size_t slash = name.find('/');
    object = Named(*scene_, scene_->root(), name.substr(0, slash));
    if (object && slash != std::string::npos) object = object->Find(std::string_view(name).substr(slash + 1));
  }
  if (!object || !scene_->IsDrawn(*object)) return std::nullopt;
  Rect r;
  if (object->rect) {
    r = scene_->ScreenRectOf(*object);
  } else {
    // The orthographic size is half the view's height in world units: a view 1280 pixels high with
    // size 5 has 128 pixels per unit. An object without a rect counts as one unit square times its
    // scale, centred on its position.
    const float pixelsPerUnit = scene_->screenSize.y / (2 * scene_->camera.orthographicSize);
    const Vec2 centre = scene_->camera.WorldToScreen(object->WorldPosition(), scene_->screenSize);
    const Vec3 scale = object->WorldScale();
    const float w = std::abs(scale.x) * pixelsPerUnit, h = std::abs(scale.y) * pixelsPerUnit;
    r = {centre.x - w / 2, centre.y - h / 2, w, h};
  }
  // From view pixels to canvas pixels, by adding the letterbox's offset.
  return Rect{r.x + float(view_.x), r.y + float(view_.y), r.w, r.h};
}

std::optional<bool> WebPage::Flag(const std::string& className, const std::string& field) const {
  Behaviour* owner = scene_ ? scene_->FindBehaviour(className) : nullptr;
  if (!owner) return std::nullopt;
  FieldTable fields;
  owner->Fields(fields);
  const FieldTable::Entry* entry = fields.Find(field);
  bool* const* value = entry ? std::get_if<bool*>(&entry->ref) : nullptr;
  if (!value) return std::nullopt;
  return **value;
}

}  // namespace tolvar

using tolvar::current;

extern "C" {

EMSCRIPTEN_KEEPALIVE int tolvar_frame(double nowMilliseconds) { return current && current->Frame(nowMilliseconds); }

// `phase` 0 down, 1 move, 2 up.
EMSCRIPTEN_KEEPALIVE void tolvar_pointer(int phase, float x, float y) {
  if (current && phase >= 0 && phase <= 2) current->Pointer(static_cast<tolvar::PointerPhase>(phase), x, y);
}

EMSCRIPTEN_KEEPALIVE void tolvar_back_key() {
  if (current) current->BackKey();
}

// A key by its SDL name ("3", "Up", "Return", "Escape"); a name the game does not answer
// does nothing.
EMSCRIPTEN_KEEPALIVE void tolvar_key(const char* name, int shift) {
  if (!current || !name) return;
  if (const auto key = tolvar::KeyNamed(name)) current->KeyDown({*key, shift != 0});
}

EMSCRIPTEN_KEEPALIVE void tolvar_typed(const char* text) {
  if (current && text) current->Typed(text);
}

EMSCRIPTEN_KEEPALIVE void tolvar_erased() {
  if (current) current->Erased();
}

EMSCRIPTEN_KEEPALIVE void tolvar_hidden(int hidden) {
  if (current) current->Hidden(hidden != 0);
}

// 1 true, 0 false, -1 no such field.
EMSCRIPTEN_KEEPALIVE int tolvar_flag(const char* className, const char* field) {
  const auto found = current && className && field ? current->Flag(className, field) : std::nullopt;
  return found ? int(*found) : -1;
}

EMSCRIPTEN_KEEPALIVE int tolvar_settled() { return current && current->Settled(); }

// x, y, width, height into `rect`; 0 when the object is not drawn.
EMSCRIPTEN_KEEPALIVE int tolvar_locate(const char* name, float* rect) {
  const auto found = current && name ? current->Locate(name) : std::nullopt;
  if (!found) return 0;
  rect[0] = found->x;
  rect[1] = found->y;
  rect[2] = found->w;
  rect[3] = found->h;
  return 1;
}
}
