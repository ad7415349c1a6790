#include "platform/draw/draw_list.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tolvar {

namespace {

constexpr int kTilePixels = 64;
// Smoothing and rounding reach a pixel or so past a call's rectangle.
constexpr int kReachMargin = 2;

class Hasher {
 public:
  template <class T>
  Hasher& Add(const T& value) {
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    for (unsigned char b : bytes) hash_ = (hash_ ^ b) * 0x100000001B3ull;
    return *this;
  }
  Hasher& Add(const Rect& r) { return Add(r.x).Add(r.y).Add(r.w).Add(r.h); }
  Hasher& Add(const PixelRect& r) { return Add(r.x).Add(r.y).Add(r.w).Add(r.h); }
  Hasher& Add(const Color& c) { return Add(c.r).Add(c.g).Add(c.b).Add(c.a); }
  uint64_t hash() const { return hash_; }

 private:
  uint64_t hash_ = 0xCBF29CE484222325ull;
};

// Empty when they do not meet.
PixelRect Intersect(const PixelRect& a, const PixelRect& b) {
  const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  return x1 > x0 && y1 > y0 ? PixelRect{x0, y0, x1 - x0, y1 - y0} : PixelRect{};
}

bool Empty(const PixelRect& r) { return r.w <= 0 || r.h <= 0; }

bool operator==(const PixelRect& a, const PixelRect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

}  // namespace

void DrawList::Clear() {
  commands_.clear();
  points_.clear();
  clips_.clear();
  clip_ = -1;
}

void DrawList::SetClip(const PixelRect* clip) {
  if (!clip) {
    clip_ = -1;
    return;
  }
  clips_.push_back(*clip);
  clip_ = int(clips_.size()) - 1;
}

void DrawList::Add(Command command, const Rect& reach) {
  command.clip = clip_;
  command.reach = {int(std::floor(reach.x)) - kReachMargin, int(std::floor(reach.y)) - kReachMargin,
                   int(std::ceil(reach.x + reach.w)) - int(std::floor(reach.x)) + 2 * kReachMargin,
                   int(std::ceil(reach.y + reach.h)) - int(std::floor(reach.y)) + 2 * kReachMargin};
  Hasher look;
  look.Add(command.kind).Add(command.picture ? command.picture->serial : 0).Add(command.text ? command.text->serial : 0);
  look.Add(command.rect).Add(command.color);
  look.Add(command.fade).Add(command.rotation).Add(command.borderPixels).Add(command.scale);
  for (int i = 0; i < command.pointCount; ++i) {
    const FanPoint& p = points_[size_t(command.firstPoint + i)];
    look.Add(p.position.x).Add(p.position.y).Add(p.source.x).Add(p.source.y);
  }
  if (clip_ >= 0) {
    command.reach = Intersect(command.reach, clips_[size_t(clip_)]);
    look.Add(clips_[size_t(clip_)]);
  }
  command.look = look.hash();
  commands_.push_back(command);
}

void DrawList::AddPicture(const void* owner, const Picture& picture, const Rect& rect, Color tint, float fade,
                          float rotation, float borderPixels) {
  Command c;
  c.kind = Kind::Picture;
  c.owner = owner;
  c.picture = &picture;
  c.rect = rect;
  c.color = tint;
  c.fade = fade;
  c.rotation = rotation;
  c.borderPixels = borderPixels;
  Rect reach = rect;
  if (std::abs(rotation) > 0.01f) {  // turned about its centre: anywhere within its diagonal
    const float half = std::hypot(rect.w, rect.h) / 2;
    reach = {rect.x + rect.w / 2 - half, rect.y + rect.h / 2 - half, 2 * half, 2 * half};
  }
  Add(c, reach);
}

void DrawList::AddFan(const Picture& picture, const Rect& rect, const std::vector<FanPoint>& points, Color tint) {
  Command c;
  c.kind = Kind::Fan;
  c.picture = &picture;
  c.rect = rect;
  c.color = tint;
  c.firstPoint = int(points_.size());
  c.pointCount = int(points.size());
  points_.insert(points_.end(), points.begin(), points.end());
  Add(c, rect);
}

void DrawList::AddGlow(const Rect& rect, Color color) {
  Command c;
  c.kind = Kind::Glow;
  c.rect = rect;
  c.color = color;
  Add(c, rect);
}

void DrawList::AddText(const TextBox& text, float x, float y, float scale, float alpha) {
  Command c;
  c.kind = Kind::Text;
  c.text = &text;
  c.rect = {x, y, float(text.width) * scale, float(text.height) * scale};
  c.scale = scale;
  c.fade = alpha;
  Add(c, c.rect);
}

void DrawList::HashTiles(int width, int height) {
  width_ = width;
  height_ = height;
  tileColumns_ = (width + kTilePixels - 1) / kTilePixels;
  tileRows_ = (height + kTilePixels - 1) / kTilePixels;
  tiles_.assign(size_t(tileColumns_) * size_t(tileRows_), 0);
  const PixelRect view{0, 0, width, height};
  for (const Command& c : commands_) {
    const PixelRect r = Intersect(c.reach, view);
    if (Empty(r)) continue;
    for (int row = r.y / kTilePixels; row <= (r.y + r.h - 1) / kTilePixels; ++row)
      for (int column = r.x / kTilePixels; column <= (r.x + r.w - 1) / kTilePixels; ++column) {
        uint64_t& tile = tiles_[size_t(row) * size_t(tileColumns_) + size_t(column)];
        tile = (tile ^ c.look) * 0x9E3779B97F4A7C15ull + 1;
      }
  }
}

std::vector<PixelRect> DrawList::ChangedAreas(const DrawList& before, int width, int height) {
  HashTiles(width, height);
  if (before.width_ != width || before.height_ != height) return {{0, 0, width, height}};
  // Runs of changed tiles along each row; a run under one of the same columns extends it.
  std::vector<PixelRect> areas;
  std::vector<size_t> open, stillOpen;  // areas ending on the row above
  for (int row = 0; row < tileRows_; ++row) {
    stillOpen.clear();
    for (int column = 0; column < tileColumns_;) {
      const auto changed = [&](int c) {
        const size_t i = size_t(row) * size_t(tileColumns_) + size_t(c);
        return tiles_[i] != before.tiles_[i];
      };
      if (!changed(column)) {
        ++column;
        continue;
      }
      const int first = column;
      while (column < tileColumns_ && changed(column)) ++column;
      const PixelRect run{first * kTilePixels, row * kTilePixels, (column - first) * kTilePixels, kTilePixels};
      const auto above = std::find_if(open.begin(), open.end(), [&](size_t a) {
        return areas[a].x == run.x && areas[a].w == run.w;
      });
      if (above != open.end()) {
        areas[*above].h += kTilePixels;
        stillOpen.push_back(*above);
      } else {
        areas.push_back(run);
        stillOpen.push_back(areas.size() - 1);
      }
    }
    std::swap(open, stillOpen);
  }
  for (PixelRect& area : areas) area = Intersect(area, {0, 0, width, height});
  return areas;
}

void DrawList::Replay(DrawTarget& target, const PixelRect* area) const {
  PixelRect current{};  // the clip the target has; `clipped` false: none
  bool clipped = area != nullptr;
  if (area) {
    current = *area;
    target.SetClip(&current);
  } else {
    target.SetClip(nullptr);
  }
  for (const Command& c : commands_) {
    if (area && Empty(Intersect(c.reach, *area))) continue;
    const PixelRect* own = c.clip >= 0 ? &clips_[size_t(c.clip)] : nullptr;
    PixelRect wanted{};
    const bool wantsClip = own || area;
    if (own && area) wanted = Intersect(*own, *area);
    else if (own) wanted = *own;
    else if (area) wanted = *area;
    if (wantsClip && Empty(wanted)) continue;
    if (wantsClip != clipped || (wantsClip && !(wanted == current))) {
      clipped = wantsClip;
      current = wanted;
      target.SetClip(clipped ? &current : nullptr);
    }
    switch (c.kind) {
      case Kind::Picture:
        target.DrawPicture(c.owner, *c.picture, c.rect, c.color, c.fade, c.rotation, c.borderPixels);
        break;
      case Kind::Fan:
        fan_.assign(points_.begin() + c.firstPoint, points_.begin() + c.firstPoint + c.pointCount);
        target.DrawFan(*c.picture, c.rect, fan_, c.color);
        break;
      case Kind::Glow: target.DrawGlow(c.rect, c.color); break;
      case Kind::Text: target.DrawText(*c.text, c.rect.x, c.rect.y, c.scale, c.fade); break;
    }
  }
}

}  // namespace tolvar
