#pragma once
// The scene drawn through an SDL renderer: pictures and texts become textures, kept while
// they are drawn; the software renderer gets exact-size copies of settled pictures.
#include <vector>

#include <SDL.h>

#include "platform/draw/draw_target.h"
#include "platform/draw/scene_drawer.h"
#include "platform/sdl/picture_cache.h"
#include "platform/sdl/text_cache.h"

namespace tolvar {

class SceneRenderer : public DrawTarget {
 public:
  SceneRenderer(SDL_Renderer* renderer, FontSet& fonts);

  // Draws into the renderer's current viewport, which is `scene.screenSize` pixels, and
  // black around it, when anything changed since the last call or `whole` says so; returns
  // whether it drew.
  bool Render(Scene& scene, bool whole = false) { return drawer_.Draw(scene, *this, whole); }

  void BeginArea(Color background, const PixelRect& area) override;
  void EndFrame() override;
  // The software renderer draws into memory of its own, kept from frame to frame; a GPU's
  // buffer is gone once presented. Once new exact-size copies were made, the next frame is
  // drawn whole, so the pictures drawn before them are drawn alike.
  bool KeepsPixels() const override { return scalesSlowly_ && !pictures_.madeCopiesLastFrame(); }
  const Picture* FindPicture(const std::string& name) override { return pictures_.Get(name); }
  const Picture& ShapePicture(Shape shape) override { return pictures_.ShapeTexture(shape); }
  void DrawPicture(const void* owner, const Picture& picture, const Rect& rect, Color tint, float fade, float rotation,
                   float borderPixels) override;
  void DrawFan(const Picture& picture, const Rect& rect, const std::vector<FanPoint>& points, Color tint) override;
  void DrawGlow(const Rect& rect, Color color) override;
  const TextBox* SetText(const std::string& text, int pixelSize, bool bold, int boxWidth, int boxHeight,
                         TextAlign align, const TextStyle& style) override {
    return texts_.Get(text, pixelSize, bold, boxWidth, boxHeight, align, style);
  }
  void DrawText(const TextBox& text, float x, float y, float scale, float alpha) override;
  void SetClip(const PixelRect* clip) override;

 private:
  SDL_Renderer* renderer_;
  PictureCache pictures_;
  TextCache texts_;
  SceneDrawer drawer_;
  bool scalesSlowly_ = false;  // the software renderer: draw pictures at their drawn size
  std::vector<SDL_Vertex> vertices_;
  std::vector<int> indices_;
};

}  // namespace tolvar
