#pragma once
// The drawing calls of one frame, kept so that the next frame can tell which parts of the
// view changed: the view is cut into tiles, and a tile changed when the calls that reach
// it, in their order, differ from the last frame's. Only the changed areas are drawn again,
// each under its own clip; a frame where nothing changed draws nothing.
#include <cstdint>
#include <vector>

#include "platform/draw/draw_target.h"

namespace tolvar {

class DrawList {
 public:
  void Clear();
  // Null: no clip. Applies to the calls that follow.
  void SetClip(const PixelRect* clip);
  // As DrawTarget's calls of the same names.
  void AddPicture(const void* owner, const Picture& picture, const Rect& rect, Color tint, float fade, float rotation,
                  float borderPixels);
  void AddFan(const Picture& picture, const Rect& rect, const std::vector<FanPoint>& points, Color tint);
  void AddGlow(const Rect& rect, Color color);
  void AddText(const TextBox& text, float x, float y, float scale, float alpha);

  // The areas of a `width` × `height` view where this frame differs from `before`, a few
  // rectangles covering the changed tiles; the whole view when the sizes differ.
  std::vector<PixelRect> ChangedAreas(const DrawList& before, int width, int height);
  // Draws the calls that reach `area` onto `target`, kept inside it; the whole view when
  // `area` is null.
  void Replay(DrawTarget& target, const PixelRect* area) const;

 private:
  enum class Kind : uint8_t { Picture, Fan, Glow, Text };
  struct Command {
    Kind kind = Kind::Picture;
    const void* owner = nullptr;  // tells drawn things apart for the target's caches; no part of the look
    const Picture* picture = nullptr;
    const TextBox* text = nullptr;
    Rect rect;  // a text: its top left in x and y
    Color color{};
    float fade = 1;  // a text: its alpha
    float rotation = 0, borderPixels = 0, scale = 1;
    int firstPoint = 0, pointCount = 0;  // a fan's, in points_
    int clip = -1;                        // in clips_; -1 for none
    PixelRect reach;                      // the pixels it may touch, inside its clip
    uint64_t look = 0;                    // a hash of all that decides its pixels
  };
  void Add(Command command, const Rect& reach);
  void HashTiles(int width, int height);

  std::vector<Command> commands_;
  std::vector<FanPoint> points_;
  std::vector<PixelRect> clips_;
  mutable std::vector<FanPoint> fan_;  // one fan's points as the target takes them
  int clip_ = -1;
  // Per tile, the looks of the calls that reach it, in order, folded into one hash.
  std::vector<uint64_t> tiles_;
  int tileColumns_ = 0, tileRows_ = 0, width_ = 0, height_ = 0;
};

}  // namespace tolvar
