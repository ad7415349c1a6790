#include "platform/draw/scene_drawer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "platform/draw/raster.h"
#include "platform/text_fit.h"

namespace tolvar {

namespace {

constexpr float kTwoPi = 2 * std::numbers::pi_v<float>;
const Color kBackground{0x1E / 255.f, 0x22 / 255.f, 0x33 / 255.f, 1};
const Color kDisabledGrey{0.62f, 0.64f, 0.68f, 1};
constexpr int kWorldParticleOrder = 100;  // glows show over the board

float Scatter(int i) {  // a fixed pseudo-random value in 0..1 per particle
  const float v = std::sin(float(i) * 12.9898f) * 43758.5453f;
  // Subtracting the floor keeps the result in range for negative values as well: -3.25 becomes
  // 0.75.
  return v - std::floor(v);
}

// Where an empty label's text would stand: the caret of an empty field goes there.
Rect NoGlyphsIn(const TextLabel& label, const Rect& rect) {
  const float x = label.align == TextAlign::Left    ? rect.x
                  : label.align == TextAlign::Right ? rect.x + rect.w
                                                    : rect.x + rect.w / 2;
  return {x, rect.y + rect.h / 2, 0, 0};
}

float WorldRotation(const GameObject& o) {
  float degrees = 0;
  for (const GameObject* p = &o; p; p = p->parent()) degrees += p->localRotation;
  return degrees;
}

void CollectCanvases(const GameObject& o, std::vector<const GameObject*>& out) {
  // The walk stops at the first canvas on a branch, so a nested one isn't listed; DrawInterface
  // reaches it as a child of the outer one. Inactive canvases are listed too and sorted out in
  // Draw.
  if (o.Get<Canvas>()) return out.push_back(&o);
  for (auto& c : o.children()) CollectCanvases(*c, out);
}

bool IsShown(const GameObject& o) {
  if (!o.activeSelf() || o.destroyed()) return false;
  const OpacityGroup* group = o.Get<OpacityGroup>();
  // A group at 0.99 already lets what lies beneath show through, so only full opacity counts.
  return !group || group->alpha >= 1;
}

// A canvas whose first object is an opaque plain backdrop over the whole view (a loading
// screen, a tutorial page) hides everything drawn before it.
bool CoversTheView(const Scene& scene, const GameObject& canvas) {
  const Canvas* c = canvas.Get<Canvas>();
  if (!canvas.activeInHierarchy() || canvas.destroyed() || !c->enabled || !IsShown(canvas)) return false;
  if (canvas.children().empty()) return false;
  const GameObject& first = *canvas.children().front();
  const Image* image = first.Get<Image>();
  // Each of these could leave part of the view uncovered; a named picture, for one, may have
  // transparent parts. Answering no only means that the things beneath are drawn.
  if (!IsShown(first) || !image || !image->enabled || !image->picture.empty() || image->shape != Shape::Rectangle ||
      image->color.a < 1 || image->fillMethod != FillMethod::None || first.localRotation != 0 || !first.rect)
    return false;
  const Rect r = scene.ScreenRectOf(first);
  return r.x <= 0 && r.y <= 0 && r.x + r.w >= scene.screenSize.x && r.y + r.h >= scene.screenSize.y;
}

}  // namespace

bool SceneDrawer::Draw(Scene& scene, DrawTarget& target, bool whole) {
  target_ = &target;
  canvasToPixels_ = scene.screenSize.y / kCanvasHeight;
  clips_.clear();
  frame_.Clear();

  canvases_.clear();
  CollectCanvases(scene.root(), canvases_);
  std::stable_sort(canvases_.begin(), canvases_.end(), [](const GameObject* a, const GameObject* b) {
    return a->Get<Canvas>()->sortOrder < b->Get<Canvas>()->sortOrder;
  });
  // Nothing under a canvas that hides it all is drawn (or painted, on a first frame).
  size_t firstShown = 0;
  for (size_t i = canvases_.size(); i-- > 0;)
    if (CoversTheView(scene, *canvases_[i])) {
      firstShown = i + 1;
      break;
    }
  if (firstShown == 0) {
    world_.clear();
    CollectWorld(scene.root());
    DrawWorld(scene);
  }
  for (size_t i = firstShown == 0 ? 0 : firstShown - 1; i < canvases_.size(); ++i)
    if (canvases_[i]->activeInHierarchy() && !canvases_[i]->destroyed()) DrawInterface(scene, *canvases_[i], 1, 1, 0);

  const PixelRect view{0, 0, int(std::lround(scene.screenSize.x)), int(std::lround(scene.screenSize.y))};
  std::vector<PixelRect> areas = frame_.ChangedAreas(lastFrame_, view.w, view.h);
  if (whole || (!areas.empty() && !target.KeepsPixels())) areas = {view};
  for (const PixelRect& area : areas) {
    target.BeginArea(kBackground, area);
    const bool all = area.x == 0 && area.y == 0 && area.w == view.w && area.h == view.h;
    frame_.Replay(target, all ? nullptr : &area);
  }
  target.EndFrame();
  std::swap(frame_, lastFrame_);
  target_ = nullptr;
  return !areas.empty();
}

// ---- board objects ----

void SceneDrawer::CollectWorld(const GameObject& o) {
  // An inactive object hides its whole subtree. Canvases are left out because they are drawn after
  // the board.
  if (!o.activeSelf() || o.destroyed() || o.Get<Canvas>()) return;
  // One object can add a picture, a text and particles. The list's length before the push serves
  // as the sequence number, so items of equal order keep this order, and parents come before their
  // children.
  if (auto* p = o.Get<PictureRenderer>(); p && p->enabled)
    world_.push_back({p->sortingOrder, int(world_.size()), WorldKind::Picture, &o});
  if (auto* t = o.Get<TextMesh>(); t && t->enabled && !t->text.empty())
    world_.push_back({t->sortingOrder, int(world_.size()), WorldKind::Text, &o});
  if (auto* e = o.Get<ParticleEffect>(); e && e->IsPlaying())
    world_.push_back({kWorldParticleOrder, int(world_.size()), WorldKind::Particles, &o});
  for (auto& c : o.children()) CollectWorld(*c);
}

void SceneDrawer::DrawWorld(const Scene& scene) {
  std::sort(world_.begin(), world_.end(), [](const WorldItem& a, const WorldItem& b) {
    return a.order != b.order ? a.order < b.order : a.sequence < b.sequence;
  });
  const float pixelsPerUnit = scene.screenSize.y / (2 * scene.camera.orthographicSize);
  for (const WorldItem& item : world_) {
    const GameObject& o = *item.object;
    const Vec3 scale = o.WorldScale();
    const Vec2 centre = scene.camera.WorldToScreen(o.WorldPosition(), scene.screenSize);
    switch (item.kind) {
      case WorldKind::Picture: {
        const auto& p = *o.Get<PictureRenderer>();
        const float w = std::abs(scale.x) * pixelsPerUnit, h = std::abs(scale.y) * pixelsPerUnit;
        const Rect rect{centre.x - w / 2, centre.y - h / 2, w, h};
        // The board slides in from above the screen; nothing of it is drawn there.
        const float reach = std::max(w, h);
        if (rect.x > scene.screenSize.x + reach || rect.y > scene.screenSize.y + reach || rect.x + w < -reach ||
            rect.y + h < -reach)
          break;
        DrawPicture(&o, PictureOrShape(scene, p.picture, Shape::Rectangle), rect, p.color, 1, WorldRotation(o), 0,
                    FillMethod::None, 1);
        break;
      }
      case WorldKind::Text: {
        const auto& t = *o.Get<TextMesh>();
        const int px = std::clamp(int(std::lround(t.characterSize * std::abs(scale.y) * pixelsPerUnit)), 0, 400);
        if (ClippedAway()) break;
        // A board text has no box: it is set at its size.
        constexpr int kUnbounded = std::numeric_limits<int>::max();
        if (const TextBox* text = target_->SetText(t.text, px, true, kUnbounded, kUnbounded, TextAlign::Center, {t.color}))
          frame_.AddText(*text, centre.x - float(text->width) / 2.f, centre.y - float(text->height) / 2.f, 1, 1);
        break;
      }
      case WorldKind::Particles: DrawParticles(*o.Get<ParticleEffect>(), centre, pixelsPerUnit, 1); break;
    }
  }
}

// ---- interface ----

void SceneDrawer::DrawInterface(const Scene& scene, const GameObject& o, float alpha, float scale, float rotation) {
  if (!o.activeSelf() || o.destroyed()) return;
  if (auto* c = o.Get<Canvas>(); c && !c->enabled) return;
  if (auto* g = o.Get<OpacityGroup>()) alpha *= g->alpha;
  // Opacities multiply down the tree, so 0.5 inside 0.5 gives 0.25. The limit is about half a step
  // of an 8-bit channel.
  if (alpha <= 0.002f) return;
  scale *= std::abs(o.localScale.y);
  rotation += o.localRotation;

  const Image* image = o.Get<Image>();
  const TextLabel* label = o.Get<TextLabel>();
  const ParticleEffect* effect = o.Get<ParticleEffect>();
  const bool clips = o.Get<ScrollView>() != nullptr;
  const bool drawsImage = image && image->enabled;
  const bool drawsLabel = label && label->enabled && !label->text.empty();
  const InputField* field = o.parent() ? o.parent()->Get<InputField>() : nullptr;
  // The caret belongs to the label named "Text" directly below a focused field, and it is drawn
  // even while that label is empty.
  const bool drawsCaret = label && label->enabled && field && field->focused && o.name() == "Text";
  const bool drawsEffect = effect && effect->IsPlaying();
  if (drawsImage || drawsLabel || drawsCaret || drawsEffect || clips) {
    const Rect rect = scene.ScreenRectOf(o);
    if (drawsImage) DrawImage(scene, o, *image, rect, alpha, rotation);
    // The label goes before the caret because DrawLabel returns the box of the glyphs, after which
    // the caret is placed.
    const Rect glyphs = drawsLabel ? DrawLabel(o, *label, rect, alpha, scale) : Rect{};
    if (drawsCaret) DrawCaret(scene, *label, rect, drawsLabel ? glyphs : NoGlyphsIn(*label, rect), alpha);
    if (drawsEffect) {
      const float pixelsPerUnit = scene.screenSize.y / (2 * scene.camera.orthographicSize);
      DrawParticles(*effect, {rect.x + rect.w / 2, rect.y + rect.h / 2}, pixelsPerUnit, alpha);
    }
    // Pushed after the object's own drawing, so a scroll view clips its children but not its own
    // image. No return may come between this and the PopClip below, or the clip would stay on for
    // later objects.
    if (clips) PushClip(rect);
  }
  for (auto& child : o.children()) DrawInterface(scene, *child, alpha, scale, rotation);
  if (clips) PopClip();
}

void SceneDrawer::DrawImage(const Scene& scene, const GameObject& o, const Image& image, const Rect& rect, float alpha,
                            float rotation) {
  Color color = image.color;
  if (const Button* button = o.Get<Button>()) {
    // The disabled look wins over the pressed one. Mixing would also pull the alpha towards the
    // grey's, so it is set again from the image's own alpha, at 85 percent.
    if (!button->interactable) color = WithAlpha(Mix(color, kDisabledGrey, 0.5f), color.a * 0.85f);
    else if (button->pressed) color = {color.r * 0.8f, color.g * 0.8f, color.b * 0.8f, color.a};
  }
  const Picture& picture = PictureOrShape(scene, image.picture, image.shape);
  // The border's source pixels count as canvas units, so corners keep their size relative to the
  // screen.
  const float border = float(picture.border) * canvasToPixels_;
  const Outline* outline = o.Get<Outline>();
  // On an object with a label the outline belongs to the text, where DrawLabel applies it.
  if (outline && !o.Get<TextLabel>()) {
    const float d = std::max(1.f, outline->distance * canvasToPixels_);
    // Four copies shifted diagonally go under the picture; what sticks out forms the outline.
    for (auto [dx, dy] : {std::pair{-d, -d}, {d, -d}, {-d, d}, {d, d}})
      DrawPicture(outline, picture, {rect.x + dx, rect.y + dy, rect.w, rect.h}, outline->color, alpha, rotation, border,
                  image.fillMethod, image.fillAmount);
  }
  DrawPicture(&o, picture, rect, color, alpha, rotation, border, image.fillMethod, image.fillAmount);
}

Rect SceneDrawer::DrawLabel(const GameObject& o, const TextLabel& label, const Rect& rect, float alpha, float scale) {
  const LabelBox box = LabelBoxOf(o, label, rect, scale, canvasToPixels_);
  if (box.pixelSize == 0) return {};
  const int px = box.pixelSize;
  TextStyle style;
  style.color = label.color;
  if (label.shadow) {
    style.shadow = std::max(1, int(std::lround(float(px) * 0.07f)));
    style.shadowColor = label.shadowColor;
  }
  if (const Outline* outline = o.Get<Outline>()) {
    style.outline = std::max(1, int(std::lround(outline->distance * canvasToPixels_)));
    style.outlineColor = outline->color;
  } else if (label.outline) {
    style.outline = std::max(1, int(std::lround(float(px) * 0.06f)));
    style.outlineColor = label.outlineColor;
  }
  const TextBox* text = target_->SetText(label.text, px, label.bold, int(box.width), int(box.height), label.align, style);
  if (!text || ClippedAway()) return {};
  // Placed by the glyphs' box; the outline and shadow reach outside it.
  const float w = float(text->width - 2 * text->margin - style.shadow) * scale;
  const float h = float(text->height - 2 * text->margin - style.shadow) * scale;
  const float x = label.align == TextAlign::Left    ? rect.x
                  : label.align == TextAlign::Right ? rect.x + rect.w - w
                                                    : rect.x + (rect.w - w) / 2;
  const float y = rect.y + (rect.h - h) / 2;
  const float margin = float(text->margin) * scale;
  frame_.AddText(*text, x - margin, y - margin, scale, alpha);
  return {x, y, w, h};
}

void SceneDrawer::DrawCaret(const Scene& scene, const TextLabel& label, const Rect& rect, const Rect& glyphs,
                            float alpha) {
  constexpr double kBlinkSeconds = 0.5;
  // The remainder runs from 0 to 1 second; the caret shows during the first half and is hidden
  // during the second.
  if (std::fmod(scene.time.unscaledTime, 2 * kBlinkSeconds) >= kBlinkSeconds || ClippedAway()) return;
  const float height = std::min(rect.h, label.fontSize * canvasToPixels_ * 1.1f);
  const float width = std::max(2.f, label.fontSize * canvasToPixels_ / 12);
  // The bar stands one bar width to the right of the glyphs. For an empty label the box has no
  // width, so it stands beside the point where the text would start.
  const Rect bar{glyphs.x + glyphs.w + width, rect.y + (rect.h - height) / 2, width, height};
  DrawPicture(&label, target_->ShapePicture(Shape::Rectangle), bar, label.color, alpha, 0, 0, FillMethod::None, 1);
}

void SceneDrawer::DrawParticles(const ParticleEffect& effect, Vec2 centre, float pixelsPerUnit, float alpha) {
  if (effect.duration <= 0 || ClippedAway()) return;
  for (int i = 0; i < effect.count; ++i) {
    const float a = Scatter(i), b = Scatter(i + 977);
    // A looping effect staggers its particles so the stream never pulses.
    const float t = effect.loop ? std::fmod(effect.time() + a * effect.duration, effect.duration) : effect.time();
    const float progress = std::clamp(t / effect.duration, 0.f, 1.f);
    const float angle = float(i) * 2.39996f + b * 0.6f;
    const float distance = effect.speed * (0.45f + 0.55f * a) * t * pixelsPerUnit;
    const float size = pixelsPerUnit * 0.4f * (1 - 0.5f * progress) * (0.6f + 0.4f * b);
    const Color c = WithAlpha(effect.color, effect.color.a * alpha * (1 - progress));
    frame_.AddGlow({centre.x + std::cos(angle) * distance - size / 2, centre.y + std::sin(angle) * distance - size / 2,
                    size, size},
                   c);
  }
}

// ---- drawing ----

void SceneDrawer::DrawPicture(const void* owner, const Picture& picture, const Rect& rect, Color color, float fade,
                              float rotation, float borderPixels, FillMethod fill, float amount) {
  if (rect.w <= 0 || rect.h <= 0 || color.a * fade <= 0 || ClippedAway()) return;
  amount = std::clamp(amount, 0.f, 1.f);
  if (fill != FillMethod::None && amount <= 0) return;
  if (fill == FillMethod::Radial && amount < 1) return DrawRadial(picture, rect, WithAlpha(color, color.a * fade), amount);
  const bool cropped = (fill == FillMethod::Horizontal || fill == FillMethod::Vertical) && amount < 1;
  if (cropped)
    PushClip(fill == FillMethod::Horizontal ? Rect{rect.x, rect.y, rect.w * amount, rect.h}
                                            : Rect{rect.x, rect.y + rect.h * (1 - amount), rect.w, rect.h * amount});
  if (!(cropped && ClippedAway())) frame_.AddPicture(owner, picture, rect, color, fade, rotation, borderPixels);
  if (cropped) PopClip();
}

void SceneDrawer::DrawRadial(const Picture& picture, const Rect& rect, Color tint, float amount) {
  // A fan from the centre, clockwise from the top; the corners are points of the fan so the
  // filled part keeps the picture's square outline.
  const float cx = rect.x + rect.w / 2, cy = rect.y + rect.h / 2, hw = rect.w / 2, hh = rect.h / 2;
  const float start = -kTwoPi / 4, end = start + kTwoPi * amount;
  angles_.clear();
  const int steps = std::max(2, int(std::ceil(64 * amount)));
  for (int i = 0; i <= steps; ++i) angles_.push_back(start + (end - start) * float(i) / float(steps));
  const float corner = std::atan2(hh, hw);
  for (float c : {corner, kTwoPi / 2 - corner, kTwoPi / 2 + corner, kTwoPi - corner})
    for (float k : {c - kTwoPi, c})
      if (k > start && k < end) angles_.push_back(k);
  std::sort(angles_.begin(), angles_.end());

  fan_.clear();
  fan_.push_back({{cx, cy}, {0.5f, 0.5f}});
  for (float angle : angles_) {
    const float dx = std::cos(angle), dy = std::sin(angle);
    const float t = std::min(std::abs(dx) > 1e-6f ? hw / std::abs(dx) : 1e9f, std::abs(dy) > 1e-6f ? hh / std::abs(dy) : 1e9f);
    const float px = cx + dx * t, py = cy + dy * t;
    fan_.push_back({{px, py}, {(px - rect.x) / rect.w, (py - rect.y) / rect.h}});
  }
  frame_.AddFan(picture, rect, fan_, tint);
}

void SceneDrawer::PushClip(const Rect& rect) {
  PixelRect r = Snap(rect);
  if (!clips_.empty()) {
    const PixelRect& outer = clips_.back();
    const int x0 = std::max(r.x, outer.x), y0 = std::max(r.y, outer.y);
    const int x1 = std::min(r.x + r.w, outer.x + outer.w), y1 = std::min(r.y + r.h, outer.y + outer.h);
    r = r.w > 0 && r.h > 0 && x1 > x0 && y1 > y0 ? PixelRect{x0, y0, x1 - x0, y1 - y0} : PixelRect{r.x, r.y, 0, 0};
  }
  clips_.push_back(r);
  frame_.SetClip(&clips_.back());
}

void SceneDrawer::PopClip() {
  clips_.pop_back();
  frame_.SetClip(clips_.empty() ? nullptr : &clips_.back());
}

const Picture& SceneDrawer::PictureOrShape(const Scene& scene, const std::string& name, Shape shape) {
  if (name.empty()) return target_->ShapePicture(shape);
  if (const Picture* p = target_->FindPicture(name)) return *p;
  // insert reports true only for a new name, so a missing picture is logged once and not on each
  // frame.
  if (warned_.insert(name).second) {
    scene.services().log->Write(LogLevel::Warning, "no picture named '" + name + "'; drawing a plain shape");
  }
  return target_->ShapePicture(shape);
}

}  // namespace tolvar
