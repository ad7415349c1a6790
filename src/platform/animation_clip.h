#pragma once
// An animation's keyframed clip over a few properties of an object or its children.
#include <string>
#include <utility>
#include <vector>

namespace tolvar {

struct AnimationTrack {
  std::string path;      // child path from the animated object; empty for itself
  std::string property;  // "scale", "x", "y", "rotation", "alpha", "fill"
  std::vector<std::pair<float, float>> keys;  // (time, value), ascending times
};

struct AnimationClip {
  float length = 0;
  bool loop = false;
  std::vector<AnimationTrack> tracks;
};

}  // namespace tolvar
