#include "platform/web/canvas_target.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/draw/picture_art.h"
#include "platform/web/page_bridge.h"

namespace tolvar {

namespace {

// Clamping first keeps a channel from spilling into its neighbours when Rgb and Rgba pack them;
// 0.5 becomes 128.
uint32_t Byte(float v) { return uint32_t(std::lround(std::clamp(v, 0.f, 1.f) * 255)); }
uint32_t Rgb(Color c) { return Byte(c.r) << 16 | Byte(c.g) << 8 | Byte(c.b); }
uint32_t Rgba(Color c) { return Rgb(c) << 8 | Byte(c.a); }

// The digits' ink as the browser's bold face sets it.
std::optional<InkedText> Ink(const std::string& text, int pixelSize) {
  constexpr int kCapacity = 256 * 256;
  InkedText ink;
  // The page writes into this buffer, so it gets its full size before the call and is cut to width
  // times height once those are known.
  ink.mask.coverage.resize(kCapacity);
  if (!tolvar_ink(text.c_str(), pixelSize, ink.mask.coverage.data(), kCapacity, &ink.mask.width, &ink.mask.height,
                  &ink.inkMiddle))
    return std::nullopt;
  ink.mask.coverage.resize(size_t(ink.mask.width) * ink.mask.height);
  return ink;
}

}  // namespace

float CanvasTarget::Measure::Width(std::string_view line, int pixelSize, bool bold) {
  // A string_view need not end in a zero, so the length goes along with the pointer.
  return tolvar_text_width(line.data(), int(line.size()), pixelSize, bold);
}

float CanvasTarget::Measure::LineHeight(int pixelSize, bool bold) { return tolvar_text_line_height(pixelSize, bold); }

void CanvasTarget::BeginArea(Color background, const PixelRect& area) {
  const bool all = area.x == 0 && area.y == 0 && area.w == view_.w && area.h == view_.h;
  tolvar_canvas_begin(view_.x, view_.y, view_.w, view_.h, Rgba(background), area.x, area.y, area.w, area.h, all);
}

void CanvasTarget::EndFrame() {
  // The counter moves on every frame, but the texts are searched only when it reaches a multiple
  // of CACHE_CHECK_FRAMES.
  if (++frame_ % CACHE_CHECK_FRAMES) return;
  ForgetUndrawn(texts_, frame_, TEXT_KEEP_FRAMES, [](const CanvasText& text) { tolvar_text_forget(text.id); });
}

// Callers look the name up first: for a name already present, emplace would keep the old entry
// although the page had just received a picture under a new id. The reference returned stays valid
// as more are added, since a map does not move its elements.
const CanvasTarget::CanvasPicture& CanvasTarget::Add(const std::string& name, const PictureArt& art, bool additive) {
  CanvasPicture picture;
  picture.width = art.image.width();
  picture.height = art.image.height();
  picture.border = art.border;
  picture.id = nextId_++;
  const std::vector<uint8_t> rgba = art.image.Rgba();
  tolvar_canvas_add_picture(picture.id, rgba.data(), picture.width, picture.height, additive);
  return pictures_.emplace(name, picture).first->second;
}

const Picture* CanvasTarget::FindPicture(const std::string& name) {
  if (auto it = pictures_.find(name); it != pictures_.end()) return &it->second;
  // A name that could not be painted is remembered, so asking for it in every frame does not
  // repeat the attempt.
  if (unknown_.count(name)) return nullptr;
  std::optional<PictureArt> art = PaintPicture(name, Ink);
  if (!art) {
    unknown_.insert(name);
    return nullptr;
  }
  return &Add(name, *art);
}

const Picture& CanvasTarget::ShapePicture(Shape shape) {
  // Internal names cannot clash with picture names, which always hold a folder.
  const char* name = shape == Shape::Circle ? "shape circle" : shape == Shape::Rounded ? "shape rounded" : "shape rectangle";
  if (auto it = pictures_.find(std::string_view(name)); it != pictures_.end()) return it->second;
  return Add(name, PaintShape(shape));
}

void CanvasTarget::DrawPicture(const void*, const Picture& shown, const Rect& rect, Color tint, float fade,
                               float rotation, float borderPixels) {
  // The cast relies on the picture having come from this target's own FindPicture or ShapePicture.
  const auto& picture = static_cast<const CanvasPicture&>(shown);
  const float alpha = tint.a * fade;
  if (std::abs(rotation) > 0.01f) {
    // A turned picture is placed by its centre, neither snapped to pixels nor sliced at its
    // border. The angle goes over in radians with its sign reversed: 90 degrees become about
    // -1.57.
    tolvar_canvas_image_turned(picture.id, Rgb(tint), alpha, rect.x + rect.w / 2, rect.y + rect.h / 2, rect.w, rect.h,
                               -rotation * std::numbers::pi_v<float> / 180);
    return;
  }
  const PixelRect target = Snap(rect);
  if (picture.border > 0 && borderPixels > 0) {
    // Half of each side is the limit, or opposite corners would overlap: a border of 16 in a box
    // 20 wide becomes 10.
    const int border = int(std::lround(std::min({borderPixels, rect.w / 2, rect.h / 2})));
    // With the border at that limit the middle slices have no size left, so slices empty on either
    // side are skipped.
    for (const Slice& s : NineSlices(picture.width, picture.height, picture.border, target, border))
      if (s.source.w > 0 && s.source.h > 0 && s.target.w > 0 && s.target.h > 0)
        tolvar_canvas_image(picture.id, Rgb(tint), alpha, float(s.source.x), float(s.source.y), float(s.source.w),
                            float(s.source.h), float(s.target.x), float(s.target.y), float(s.target.w),
                            float(s.target.h));
    return;
  }
  tolvar_canvas_image(picture.id, Rgb(tint), alpha, 0, 0, float(picture.width), float(picture.height), float(target.x),
                      float(target.y), float(target.w), float(target.h));
}

void CanvasTarget::DrawFan(const Picture& shown, const Rect& rect, const std::vector<FanPoint>& points, Color tint) {
  const auto& picture = static_cast<const CanvasPicture&>(shown);
  // The member is reused to spare an allocation per fan. It holds x and y in turn, while the count
  // passed is in points: 3 points fill 6 floats.
  fan_.clear();
  for (const FanPoint& p : points) fan_.insert(fan_.end(), {p.position.x, p.position.y});
  tolvar_canvas_fan(picture.id, Rgb(tint), tint.a, rect.x, rect.y, rect.w, rect.h, fan_.data(), int(points.size()));
}

void CanvasTarget::DrawGlow(const Rect& rect, Color color) {
  constexpr std::string_view kName = "shape spark";
  auto it = pictures_.find(kName);
  // Additive blending is given when the picture is added, not when it is drawn, so the spark has
  // an entry of its own.
  const CanvasPicture& spark = it != pictures_.end() ? it->second : Add(std::string(kName), PaintSpark(), true);
  tolvar_canvas_image(spark.id, Rgb(color), color.a, 0, 0, float(spark.width), float(spark.height), rect.x, rect.y,
                      rect.w, rect.h);
}

const TextBox* CanvasTarget::SetText(const std::string& text, int pixelSize, bool bold, int boxWidth, int boxHeight,
                                     TextAlign align, const TextStyle& style) {
  if (text.empty() || pixelSize <= 0) return nullptr;
  TextKey key = KeyOfText(text, pixelSize, bold, boxWidth, boxHeight, align, style);
  if (auto it = texts_.find(key); it != texts_.end()) {
    // Asking for a text is what renews its date; DrawText does not. A text on screen must
    // therefore be asked for again, not just drawn from a kept pointer, or it ages as if unused.
    it->second.lastUsedFrame = frame_;
    return &it->second;
  }
  const FittedText fitted = FitText(text, pixelSize, bold, float(boxWidth), float(boxHeight), measure_);
  std::string lines;
  for (const std::string& line : fitted.lines) lines.append(lines.empty() ? "" : "\n").append(line);
  CanvasText entry;
  entry.id = nextId_++;
  entry.margin = style.outline;
  entry.lastUsedFrame = frame_;
  // The page reports the size of the finished text through the last two arguments, so this call
  // must come before the entry is copied into the map.
  tolvar_text_set(entry.id, lines.c_str(), fitted.pixelSize, bold, int(align), Rgba(style.color), style.outline,
                  Rgba(style.outlineColor), style.shadow, Rgba(style.shadowColor), &entry.width, &entry.height);
  return &texts_.emplace(std::move(key), entry).first->second;
}

void CanvasTarget::DrawText(const TextBox& box, float x, float y, float scale, float alpha) {
  const auto& text = static_cast<const CanvasText&>(box);
  // The scale stretches the text already set, without fitting it again: a text 200 wide at scale
  // 1.5 covers 300 pixels.
  const PixelRect r = Snap({x, y, float(text.width) * scale, float(text.height) * scale});
  tolvar_text_draw(text.id, alpha, float(r.x), float(r.y), float(r.w), float(r.h));
}

void CanvasTarget::SetClip(const PixelRect* clip) {
  if (clip) tolvar_canvas_clip(1, clip->x, clip->y, clip->w, clip->h);
  else tolvar_canvas_clip(0, 0, 0, 0, 0);
}

}  // namespace tolvar
