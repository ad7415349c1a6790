#pragma once
#include "platform/math.h"

namespace tolvar {

// The orthographic main camera: half-height in world units, the screen's aspect ratio.
struct Camera {
  float orthographicSize = 5;
  float aspect = 9.f / 16.f;
  Vec3 position{0, 0, -10};

  // Screen pixels (origin top left, y down) to world units.
  Vec3 ScreenToWorld(Vec2 screen, Vec2 screenSize) const {
    const float halfH = orthographicSize, halfW = orthographicSize * aspect;
    return {position.x + (screen.x / screenSize.x - 0.5f) * 2 * halfW,
            position.y + (0.5f - screen.y / screenSize.y) * 2 * halfH, 0};
  }
  Vec2 WorldToScreen(Vec3 world, Vec2 screenSize) const {
    const float halfH = orthographicSize, halfW = orthographicSize * aspect;
    return {((world.x - position.x) / (2 * halfW) + 0.5f) * screenSize.x,
            (0.5f - (world.y - position.y) / (2 * halfH)) * screenSize.y};
  }
};

}  // namespace tolvar
