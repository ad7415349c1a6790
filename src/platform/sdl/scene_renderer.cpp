#include "platform/sdl/scene_renderer.h"

#include <algorithm>
#include <cmath>

#include "platform/draw/raster.h"

namespace tolvar {

namespace {

Uint8 Byte(float v) { return Uint8(std::lround(std::clamp(v, 0.f, 1.f) * 255)); }

SDL_Rect ToSdl(const PixelRect& r) { return {r.x, r.y, r.w, r.h}; }

void SetTint(SDL_Texture* texture, Color c) {
  SDL_SetTextureColorMod(texture, Byte(c.r), Byte(c.g), Byte(c.b));
  SDL_SetTextureAlphaMod(texture, Byte(c.a));
}

}  // namespace

SceneRenderer::SceneRenderer(SDL_Renderer* renderer, FontSet& fonts)
    : renderer_(renderer), pictures_(renderer, fonts), texts_(renderer, fonts) {
  SDL_RendererInfo info;
  // A failed query leaves the flag false, and pictures are then scaled by the renderer itself.
  scalesSlowly_ = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

void SceneRenderer::BeginArea(Color background, const PixelRect& area) {
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_Rect view;
  SDL_RenderGetViewport(renderer_, &view);
  const bool all = area.x == 0 && area.y == 0 && area.w == view.w && area.h == view.h;
  if (all) {  // the bars around the view; a clear takes no notice of the viewport
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
  }
  SDL_SetRenderDrawColor(renderer_, Byte(background.r), Byte(background.g), Byte(background.b), 255);
  const SDL_Rect filled = ToSdl(area);
  SDL_RenderFillRect(renderer_, all ? nullptr : &filled);
}

void SceneRenderer::EndFrame() {
  texts_.EndFrame();
  pictures_.EndFrame();
}

void SceneRenderer::DrawGlow(const Rect& rect, Color color) {
  SDL_Texture* spark = pictures_.Whole(pictures_.Spark());
  if (!spark) return;
  SetTint(spark, color);
  const SDL_FRect r{rect.x, rect.y, rect.w, rect.h};
  SDL_RenderCopyF(renderer_, spark, nullptr, &r);
}

// The box must be one that SetText returned, since it is cast to the cache's own type. Its colours
// were already painted into the texture, so only the alpha varies here.
void SceneRenderer::DrawText(const TextBox& box, float x, float y, float scale, float alpha) {
  const auto& text = static_cast<const TextTexture&>(box);
  SetTint(text.texture, {1, 1, 1, alpha});
  const SDL_Rect dst = ToSdl(Snap({x, y, float(text.width) * scale, float(text.height) * scale}));
  SDL_RenderCopy(renderer_, text.texture, nullptr, &dst);
}

void SceneRenderer::DrawPicture(const void* owner, const Picture& shown, const Rect& rect, Color color, float fade,
                                float rotation, float borderPixels) {
  const auto& picture = static_cast<const PictureTexture&>(shown);
  if (!picture.surface) return;
  const PixelRect target = Snap(rect);
  const SDL_Rect dst = ToSdl(target);
  // A plain rectangle (a dim, a backdrop, a bar) is a fill: no copy of it is kept, and a
  // screen-sized one would cost two megabytes per colour.
  if (&picture == &pictures_.ShapeTexture(Shape::Rectangle) && std::abs(rotation) <= 0.01f) {
    const float alpha = color.a * fade;
    SDL_SetRenderDrawBlendMode(renderer_, alpha < 1 ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, Byte(color.r), Byte(color.g), Byte(color.b), Byte(alpha));
    SDL_RenderFillRect(renderer_, &dst);
    return;
  }
  const int border = picture.border > 0 ? int(std::lround(std::min({borderPixels, rect.w / 2, rect.h / 2}))) : 0;
  const PictureTexture* exact = scalesSlowly_ && std::abs(rotation) <= 0.01f && (picture.border == 0 || borderPixels > 0)
                                    ? pictures_.Sized(picture, dst.w, dst.h, border, color, owner)
                                    : nullptr;
  if (exact && exact != &picture) {
    SetTint(exact->texture, {1, 1, 1, fade});
    SDL_RenderCopy(renderer_, exact->texture, nullptr, &dst);
    return;
  }
  SDL_Texture* whole = pictures_.Whole(picture);
  if (!whole) return;
  SetTint(whole, WithAlpha(color, color.a * fade));
  if (std::abs(rotation) > 0.01f) {
    const SDL_FRect area{rect.x, rect.y, rect.w, rect.h};
    SDL_RenderCopyExF(renderer_, whole, nullptr, &area, -rotation, nullptr, SDL_FLIP_NONE);
  } else if (!exact && picture.border > 0 && borderPixels > 0) {
    for (const Slice& slice : NineSlices(picture.width, picture.height, picture.border, target, border)) {
      const SDL_Rect src = ToSdl(slice.source), part = ToSdl(slice.target);
      if (src.w > 0 && src.h > 0 && part.w > 0 && part.h > 0) SDL_RenderCopy(renderer_, whole, &src, &part);
    }
  } else {
    SDL_RenderCopy(renderer_, whole, nullptr, &dst);
  }
}

void SceneRenderer::DrawFan(const Picture& shown, const Rect&, const std::vector<FanPoint>& points, Color tint) {
  SDL_Texture* texture = pictures_.Whole(static_cast<const PictureTexture&>(shown));
  if (!texture) return;
  SDL_SetTextureColorMod(texture, 255, 255, 255);
  SDL_SetTextureAlphaMod(texture, 255);
  const SDL_Color colour{Byte(tint.r), Byte(tint.g), Byte(tint.b), Byte(tint.a)};
  vertices_.clear();
  indices_.clear();
  for (const FanPoint& p : points) vertices_.push_back({{p.position.x, p.position.y}, colour, {p.source.x, p.source.y}});
  for (int i = 1; i + 1 < int(vertices_.size()); ++i) indices_.insert(indices_.end(), {0, i, i + 1});
  SDL_RenderGeometry(renderer_, texture, vertices_.data(), int(vertices_.size()), indices_.data(),
                     int(indices_.size()));
}

void SceneRenderer::SetClip(const PixelRect* clip) {
  if (!clip) {
    SDL_RenderSetClipRect(renderer_, nullptr);
    return;
  }
  const SDL_Rect r = ToSdl(*clip);
  SDL_RenderSetClipRect(renderer_, &r);
}

}  // namespace tolvar
