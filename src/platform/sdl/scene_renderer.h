#pragma once
// Draws a scene as it stands: the board objects through the camera, then every canvas in
// its sort order. It reads the object tree only and changes nothing in it.
#include <set>
#include <string>
#include <vector>

#include <SDL.h>

#include "platform/scene.h"
#include "platform/sdl/picture_cache.h"
#include "platform/sdl/text_cache.h"

namespace tolvar {

class SceneRenderer {
 public:
  SceneRenderer(SDL_Renderer* renderer, FontSet& fonts);

  // Draws into the renderer's current viewport, which is `scene.screenSize` pixels.
  void Render(Scene& scene);

 private:
  void CollectWorld(const GameObject& object);
  void DrawWorld(const Scene& scene);
  void DrawInterface(const Scene& scene, const GameObject& object, float alpha, float scale, float rotation);
  void DrawImage(const Scene& scene, const GameObject& object, const Image& image, const SDL_FRect& rect,
                 float alpha, float rotation);
  void DrawLabel(const GameObject& object, const TextLabel& label, const SDL_FRect& rect, float alpha, float scale);
  void DrawParticles(const ParticleEffect& effect, Vec2 centre, float pixelsPerUnit, float alpha);
  void DrawText(const TextTexture& text, float x, float y, float scale, Color color);
  // `color` tints the picture; `fade` (the enclosing groups' opacity) may change every frame.
  // `owner` tells one drawn thing from another, so a settled one gets its own exact copy.
  void DrawPicture(const void* owner, const PictureTexture& picture, const SDL_FRect& rect, Color color, float fade,
                   float rotation, float borderPixels, FillMethod fill, float amount);
  void DrawSliced(const PictureTexture& picture, const SDL_Rect& rect, int border);
  void DrawRadial(const PictureTexture& picture, const SDL_FRect& rect, float amount);
  void PushClip(const SDL_FRect& rect);
  void PopClip();
  // SDL treats an empty clip as none, so an empty one is skipped here.
  bool ClippedAway() const { return !clips_.empty() && (clips_.back().w <= 0 || clips_.back().h <= 0); }
  const PictureTexture& PictureOrShape(const Scene& scene, const std::string& name, Shape shape);

  SDL_Renderer* renderer_;
  PictureCache pictures_;
  TextCache texts_;
  std::vector<SDL_Rect> clips_;
  std::set<std::string> warned_;
  float canvasToPixels_ = 0.5f;  // screen pixels per canvas unit
  bool scalesSlowly_ = false;    // the software renderer: draw pictures at their drawn size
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
  std::vector<SDL_Vertex> vertices_;
  std::vector<int> indices_;
  std::vector<float> angles_;
};

}  // namespace tolvar
