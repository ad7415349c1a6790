#include "records/grade_model.h"

#include <cmath>

namespace tolvar {
namespace {

// Good play beats the expert pace; steady play within twice it; any finish within 3.5 times.
constexpr float MODEL_FACTORS[] = {1.0f, 2.0f, 3.5f};

}  // namespace

float ExpertSeconds(int optimalMoves) {
  return MODEL_READ_SECONDS + MODEL_SECONDS_PER_MOVE * static_cast<float>(optimalMoves);
}

std::vector<float> ModelThresholds(int optimalMoves) {
  std::vector<float> thresholds;
  if (optimalMoves <= 0) return thresholds;
  for (const float factor : MODEL_FACTORS) thresholds.push_back(Tenths(ExpertSeconds(optimalMoves) * factor));
  return thresholds;
}

float Tenths(float seconds) { return std::round(seconds * 10.0f) / 10.0f; }

}  // namespace tolvar
