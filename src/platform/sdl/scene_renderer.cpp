#include "platform/sdl/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "platform/draw/raster.h"

namespace tolvar {

namespace {

constexpr float kTwoPi = 2 * std::numbers::pi_v<float>;
const Color kBackground{0x1E / 255.f, 0x22 / 255.f, 0x33 / 255.f, 1};
const Color kDisabledGrey{0.62f, 0.64f, 0.68f, 1};
constexpr int kWorldParticleOrder = 100;  // glows show over the board

Uint8 Byte(float v) { return Uint8(std::lround(std::clamp(v, 0.f, 1.f) * 255)); }

SDL_Rect Snap(const SDL_FRect& r) {
  const int x0 = int(std::lround(r.x)), y0 = int(std::lround(r.y));
  return {x0, y0, int(std::lround(r.x + r.w)) - x0, int(std::lround(r.y + r.h)) - y0};
}

float Scatter(int i) {  // a fixed pseudo-random value in 0..1 per particle
  const float v = std::sin(float(i) * 12.9898f) * 43758.5453f;
  return v - std::floor(v);
}

void SetTint(SDL_Texture* texture, Color c) {
  SDL_SetTextureColorMod(texture, Byte(c.r), Byte(c.g), Byte(c.b));
  SDL_SetTextureAlphaMod(texture, Byte(c.a));
}

float WorldRotation(const GameObject& o) {
  float degrees = 0;
  for (const GameObject* p = &o; p; p = p->parent()) degrees += p->localRotation;
  return degrees;
}

void CollectCanvases(const GameObject& o, std::vector<const GameObject*>& out) {
  if (o.Get<Canvas>()) return out.push_back(&o);
  for (auto& c : o.children()) CollectCanvases(*c, out);
}

bool IsShown(const GameObject& o) {
  if (!o.activeSelf() || o.destroyed()) return false;
  const OpacityGroup* group = o.Get<OpacityGroup>();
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
  if (!IsShown(first) || !image || !image->enabled || !image->picture.empty() || image->shape != Shape::Rectangle ||
      image->color.a < 1 || image->fillMethod != FillMethod::None || first.localRotation != 0 || !first.rect)
    return false;
  const Rect r = scene.ScreenRectOf(first);
  return r.x <= 0 && r.y <= 0 && r.x + r.w >= scene.screenSize.x && r.y + r.h >= scene.screenSize.y;
}

}  // namespace

SceneRenderer::SceneRenderer(SDL_Renderer* renderer, FontSet& fonts)
    : renderer_(renderer), pictures_(renderer, fonts), texts_(renderer, fonts) {
  SDL_RendererInfo info;
  scalesSlowly_ = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

void SceneRenderer::Render(Scene& scene) {
  canvasToPixels_ = scene.screenSize.y / kCanvasHeight;
  clips_.clear();
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, Byte(kBackground.r), Byte(kBackground.g), Byte(kBackground.b), 255);
  SDL_RenderFillRect(renderer_, nullptr);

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
  texts_.EndFrame();
  pictures_.EndFrame();
}

// ---- board objects ----

void SceneRenderer::CollectWorld(const GameObject& o) {
  if (!o.activeSelf() || o.destroyed() || o.Get<Canvas>()) return;
  if (auto* p = o.Get<PictureRenderer>(); p && p->enabled)
    world_.push_back({p->sortingOrder, int(world_.size()), WorldKind::Picture, &o});
  if (auto* t = o.Get<TextMesh>(); t && t->enabled && !t->text.empty())
    world_.push_back({t->sortingOrder, int(world_.size()), WorldKind::Text, &o});
  if (auto* e = o.Get<ParticleEffect>(); e && e->IsPlaying())
    world_.push_back({kWorldParticleOrder, int(world_.size()), WorldKind::Particles, &o});
  for (auto& c : o.children()) CollectWorld(*c);
}

void SceneRenderer::DrawWorld(const Scene& scene) {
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
        const SDL_FRect rect{centre.x - w / 2, centre.y - h / 2, w, h};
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
        // A board text has no box: it is set at its size.
        constexpr int kUnbounded = std::numeric_limits<int>::max();
        if (const TextTexture* text = texts_.Get(t.text, px, true, kUnbounded, kUnbounded, TextAlign::Center, {t.color}))
          DrawText(*text, centre.x - text->width / 2.f, centre.y - text->height / 2.f, 1, {1, 1, 1, 1});
        break;
      }
      case WorldKind::Particles: DrawParticles(*o.Get<ParticleEffect>(), centre, pixelsPerUnit, 1); break;
    }
  }
}

// ---- interface ----

void SceneRenderer::DrawInterface(const Scene& scene, const GameObject& o, float alpha, float scale, float rotation) {
  if (!o.activeSelf() || o.destroyed()) return;
  if (auto* c = o.Get<Canvas>(); c && !c->enabled) return;
  if (auto* g = o.Get<OpacityGroup>()) alpha *= g->alpha;
  if (alpha <= 0.002f) return;
  scale *= std::abs(o.localScale.y);
  rotation += o.localRotation;

  const Image* image = o.Get<Image>();
  const TextLabel* label = o.Get<TextLabel>();
  const ParticleEffect* effect = o.Get<ParticleEffect>();
  const bool clips = o.Get<ScrollView>() != nullptr;
  const bool drawsImage = image && image->enabled;
  const bool drawsLabel = label && label->enabled && !label->text.empty();
  const bool drawsEffect = effect && effect->IsPlaying();
  if (drawsImage || drawsLabel || drawsEffect || clips) {
    const Rect r = scene.ScreenRectOf(o);
    const SDL_FRect rect{r.x, r.y, r.w, r.h};
    if (drawsImage) DrawImage(scene, o, *image, rect, alpha, rotation);
    if (drawsLabel) DrawLabel(o, *label, rect, alpha, scale);
    if (drawsEffect) {
      const float pixelsPerUnit = scene.screenSize.y / (2 * scene.camera.orthographicSize);
      DrawParticles(*effect, {rect.x + rect.w / 2, rect.y + rect.h / 2}, pixelsPerUnit, alpha);
    }
    if (clips) PushClip(rect);
  }
  for (auto& child : o.children()) DrawInterface(scene, *child, alpha, scale, rotation);
  if (clips) PopClip();
}

void SceneRenderer::DrawImage(const Scene& scene, const GameObject& o, const Image& image, const SDL_FRect& rect,
                              float alpha, float rotation) {
  Color color = image.color;
  if (const Button* button = o.Get<Button>()) {
    if (!button->interactable) color = WithAlpha(Mix(color, kDisabledGrey, 0.5f), color.a * 0.85f);
    else if (button->pressed) color = {color.r * 0.8f, color.g * 0.8f, color.b * 0.8f, color.a};
  }
  const PictureTexture& picture = PictureOrShape(scene, image.picture, image.shape);
  const float border = float(picture.border) * canvasToPixels_;
  const Outline* outline = o.Get<Outline>();
  if (outline && !o.Get<TextLabel>()) {
    const float d = std::max(1.f, outline->distance * canvasToPixels_);
    for (auto [dx, dy] : {std::pair{-d, -d}, {d, -d}, {-d, d}, {d, d}})
      DrawPicture(outline, picture, {rect.x + dx, rect.y + dy, rect.w, rect.h}, outline->color, alpha, rotation, border,
                  image.fillMethod, image.fillAmount);
  }
  DrawPicture(&o, picture, rect, color, alpha, rotation, border, image.fillMethod, image.fillAmount);
}

void SceneRenderer::DrawLabel(const GameObject& o, const TextLabel& label, const SDL_FRect& rect,
                              float alpha, float scale) {
  const LabelBox box = LabelBoxOf(label, {rect.x, rect.y, rect.w, rect.h}, scale, canvasToPixels_);
  if (box.pixelSize == 0) return;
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
  const TextTexture* text = texts_.Get(label.text, px, label.bold, int(box.width), int(box.height), label.align, style);
  if (!text) return;
  // Placed by the glyphs' box; the outline and shadow reach outside it.
  const float w = float(text->width - 2 * text->margin - style.shadow) * scale;
  const float h = float(text->height - 2 * text->margin - style.shadow) * scale;
  const float x = label.align == TextAlign::Left    ? rect.x
                  : label.align == TextAlign::Right ? rect.x + rect.w - w
                                                    : rect.x + (rect.w - w) / 2;
  const float y = rect.y + (rect.h - h) / 2;
  const float margin = float(text->margin) * scale;
  DrawText(*text, x - margin, y - margin, scale, {1, 1, 1, alpha});
}

void SceneRenderer::DrawParticles(const ParticleEffect& effect, Vec2 centre, float pixelsPerUnit, float alpha) {
  const PictureTexture& spark = pictures_.Spark();
  if (!spark.texture || effect.duration <= 0 || ClippedAway()) return;
  for (int i = 0; i < effect.count; ++i) {
    const float a = Scatter(i), b = Scatter(i + 977);
    // A looping effect staggers its particles so the stream never pulses.
    const float t = effect.loop ? std::fmod(effect.time() + a * effect.duration, effect.duration) : effect.time();
    const float progress = std::clamp(t / effect.duration, 0.f, 1.f);
    const float angle = float(i) * 2.39996f + b * 0.6f;
    const float distance = effect.speed * (0.45f + 0.55f * a) * t * pixelsPerUnit;
    const float size = pixelsPerUnit * 0.4f * (1 - 0.5f * progress) * (0.6f + 0.4f * b);
    const Color c = WithAlpha(effect.color, effect.color.a * alpha * (1 - progress));
    SetTint(spark.texture, c);
    const SDL_FRect r{centre.x + std::cos(angle) * distance - size / 2, centre.y + std::sin(angle) * distance - size / 2,
                      size, size};
    SDL_RenderCopyF(renderer_, spark.texture, nullptr, &r);
  }
}

// ---- drawing ----

void SceneRenderer::DrawText(const TextTexture& text, float x, float y, float scale, Color color) {
  if (ClippedAway()) return;
  SetTint(text.texture, color);
  const SDL_Rect dst = Snap({x, y, float(text.width) * scale, float(text.height) * scale});
  SDL_RenderCopy(renderer_, text.texture, nullptr, &dst);
}

void SceneRenderer::DrawPicture(const void* owner, const PictureTexture& picture, const SDL_FRect& rect, Color color,
                                float fade, float rotation, float borderPixels, FillMethod fill, float amount) {
  if (!picture.texture || rect.w <= 0 || rect.h <= 0 || color.a * fade <= 0 || ClippedAway()) return;
  amount = std::clamp(amount, 0.f, 1.f);
  if (fill != FillMethod::None && amount <= 0) return;
  SetTint(picture.texture, WithAlpha(color, color.a * fade));
  if (fill == FillMethod::Radial && amount < 1) return DrawRadial(picture, rect, amount);
  const bool cropped = (fill == FillMethod::Horizontal || fill == FillMethod::Vertical) && amount < 1;
  if (cropped)
    PushClip(fill == FillMethod::Horizontal ? SDL_FRect{rect.x, rect.y, rect.w * amount, rect.h}
                                            : SDL_FRect{rect.x, rect.y + rect.h * (1 - amount), rect.w, rect.h * amount});
  if (cropped && ClippedAway()) return PopClip();
  const SDL_Rect dst = Snap(rect);
  const int border = picture.border > 0 ? int(std::lround(std::min({borderPixels, rect.w / 2, rect.h / 2}))) : 0;
  const PictureTexture* exact = scalesSlowly_ && std::abs(rotation) <= 0.01f && (picture.border == 0 || borderPixels > 0)
                                    ? pictures_.Sized(picture, dst.w, dst.h, border, color, owner)
                                    : nullptr;
  if (exact) {
    SetTint(exact->texture, {1, 1, 1, fade});
    SDL_RenderCopy(renderer_, exact->texture, nullptr, &dst);
  } else if (std::abs(rotation) > 0.01f) {
    SDL_RenderCopyExF(renderer_, picture.texture, nullptr, &rect, -rotation, nullptr, SDL_FLIP_NONE);
  } else if (picture.border > 0 && borderPixels > 0) {
    DrawSliced(picture, dst, border);
  } else {
    SDL_RenderCopy(renderer_, picture.texture, nullptr, &dst);
  }
  if (cropped) PopClip();
}

void SceneRenderer::DrawSliced(const PictureTexture& picture, const SDL_Rect& outer, int bi) {
  const int sb = picture.border;
  const int dx[4] = {outer.x, outer.x + bi, outer.x + outer.w - bi, outer.x + outer.w};
  const int dy[4] = {outer.y, outer.y + bi, outer.y + outer.h - bi, outer.y + outer.h};
  const int sx[4] = {0, sb, picture.width - sb, picture.width};
  const int sy[4] = {0, sb, picture.height - sb, picture.height};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      const SDL_Rect src{sx[i], sy[j], sx[i + 1] - sx[i], sy[j + 1] - sy[j]};
      const SDL_Rect dst{dx[i], dy[j], dx[i + 1] - dx[i], dy[j + 1] - dy[j]};
      if (src.w > 0 && src.h > 0 && dst.w > 0 && dst.h > 0) SDL_RenderCopy(renderer_, picture.texture, &src, &dst);
    }
}

void SceneRenderer::DrawRadial(const PictureTexture& picture, const SDL_FRect& rect, float amount) {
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

  Uint8 r = 255, g = 255, b = 255, a = 255;
  SDL_GetTextureColorMod(picture.texture, &r, &g, &b);
  SDL_GetTextureAlphaMod(picture.texture, &a);
  const SDL_Color tint{r, g, b, a};
  SDL_SetTextureColorMod(picture.texture, 255, 255, 255);
  SDL_SetTextureAlphaMod(picture.texture, 255);
  vertices_.clear();
  indices_.clear();
  vertices_.push_back({{cx, cy}, tint, {0.5f, 0.5f}});
  for (float angle : angles_) {
    const float dx = std::cos(angle), dy = std::sin(angle);
    const float t = std::min(std::abs(dx) > 1e-6f ? hw / std::abs(dx) : 1e9f, std::abs(dy) > 1e-6f ? hh / std::abs(dy) : 1e9f);
    const float px = cx + dx * t, py = cy + dy * t;
    vertices_.push_back({{px, py}, tint, {(px - rect.x) / rect.w, (py - rect.y) / rect.h}});
  }
  for (int i = 1; i + 1 < int(vertices_.size()); ++i) indices_.insert(indices_.end(), {0, i, i + 1});
  SDL_RenderGeometry(renderer_, picture.texture, vertices_.data(), int(vertices_.size()), indices_.data(),
                     int(indices_.size()));
}

void SceneRenderer::PushClip(const SDL_FRect& rect) {
  SDL_Rect r = Snap(rect);
  if (!clips_.empty()) {
    SDL_Rect both;
    if (!SDL_IntersectRect(&r, &clips_.back(), &both)) both = {r.x, r.y, 0, 0};
    r = both;
  }
  clips_.push_back(r);
  SDL_RenderSetClipRect(renderer_, &r);
}

void SceneRenderer::PopClip() {
  clips_.pop_back();
  SDL_RenderSetClipRect(renderer_, clips_.empty() ? nullptr : &clips_.back());
}

const PictureTexture& SceneRenderer::PictureOrShape(const Scene& scene, const std::string& name, Shape shape) {
  if (name.empty()) return pictures_.ShapeTexture(shape);
  if (const PictureTexture* p = pictures_.Get(name)) return *p;
  if (warned_.insert(name).second) {
    const std::string line = "no picture named '" + name + "'; drawing a plain shape";
    if (scene.services().log) scene.services().log->Write(LogLevel::Warning, line);
    else SDL_Log("%s", line.c_str());
  }
  return pictures_.ShapeTexture(shape);
}

}  // namespace tolvar
