#pragma once
// Draws a scene as it stands onto a draw target: the board objects through the camera,
// then every canvas in its sort order. It reads the object tree only and changes nothing
// in it; every renderer draws through it, so the desktop and the page show the same.
// Only what changed since the last frame is drawn (draw_list.h), nothing when nothing did.
#include <set>
#include <string>
#include <vector>

#include "platform/draw/draw_list.h"
#include "platform/draw/draw_target.h"
#include "platform/scene.h"

namespace tolvar {

class SceneDrawer {
 public:
  // The view is `scene.screenSize` pixels. `whole`: draw all of it, whatever changed (the
  // view lost its pixels). Returns whether anything was drawn.
  bool Draw(Scene& scene, DrawTarget& target, bool whole = false);

 private:
  void CollectWorld(const GameObject& object);
  void DrawWorld(const Scene& scene);
  void DrawInterface(const Scene& scene, const GameObject& object, float alpha, float scale, float rotation);
  void DrawImage(const Scene& scene, const GameObject& object, const Image& image, const Rect& rect, float alpha,
                 float rotation);
  // Returns where its glyphs went (no width when nothing was drawn).
  Rect DrawLabel(const GameObject& object, const TextLabel& label, const Rect& rect, float alpha, float scale);
  // The text cursor of a focused field, after its glyphs, blinking.
  void DrawCaret(const Scene& scene, const TextLabel& label, const Rect& rect, const Rect& glyphs, float alpha);
  void DrawParticles(const ParticleEffect& effect, Vec2 centre, float pixelsPerUnit, float alpha);
  // `color` tints the picture; `fade` (the enclosing groups' opacity) may change every frame.
  void DrawPicture(const void* owner, const Picture& picture, const Rect& rect, Color color, float fade,
                   float rotation, float borderPixels, FillMethod fill, float amount);
  void DrawRadial(const Picture& picture, const Rect& rect, Color tint, float amount);
  void PushClip(const Rect& rect);
  void PopClip();
  // An empty clip hides everything (a renderer may take an empty one as none).
  bool ClippedAway() const { return !clips_.empty() && (clips_.back().w <= 0 || clips_.back().h <= 0); }
  const Picture& PictureOrShape(const Scene& scene, const std::string& name, Shape shape);

  DrawTarget* target_ = nullptr;  // sets texts and finds pictures; the calls go to frame_
  DrawList frame_, lastFrame_;
  std::vector<PixelRect> clips_;
  std::set<std::string> warned_;
  float canvasToPixels_ = 0.5f;  // screen pixels per canvas unit
  // Reused every frame so a steady frame allocates nothing here.
  enum class WorldKind { Picture, Text, Particles };
  struct WorldItem {
    int order;
    int sequence;
    WorldKind kind;
    const GameObject* object;
  };
  std::vector<WorldItem> world_;
  std::vector<const GameObject*> canvases_;
  std::vector<FanPoint> fan_;
  std::vector<float> angles_;
};

}  // namespace tolvar
