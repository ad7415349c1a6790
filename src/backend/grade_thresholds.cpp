#include "backend/grade_thresholds.h"

#include <algorithm>
#include <cmath>

namespace tolvar {
namespace {

constexpr int WORST_GRADE = 3;
// Between two thresholds at least this many seconds, so each grade is a real band.
constexpr float MIN_GAP_SECONDS = 0.5f;
// Three stars never ask for more than twice the expert pace, whatever the fastest did
// (bonus-phase clears record 0 seconds).
constexpr float FASTEST_SHARE_OF_MODEL = 0.5f;
constexpr float MIN_THRESHOLD_SECONDS = 1.0f;

}  // namespace

std::vector<std::int64_t> ThresholdRanks(std::int64_t playerCount) {
  std::vector<std::int64_t> ranks;
  if (playerCount < PLAYERS_FOR_PLAYER_THRESHOLDS) return ranks;
  for (const double share : PLAYER_THRESHOLD_SHARES) {
    ranks.push_back(static_cast<std::int64_t>(share * static_cast<double>(playerCount - 1)));
  }
  return ranks;
}

std::vector<float> GradeThresholds(std::optional<int> optimalMoves, std::int64_t playerCount,
                                   const std::function<float(std::int64_t rank)>& scoreAtRank) {
  const bool knowsModel = optimalMoves && *optimalMoves > 0;
  const float expert = knowsModel ? ExpertSeconds(*optimalMoves) : 0;
  if (playerCount < PLAYERS_FOR_PLAYER_THRESHOLDS) return ModelThresholds(knowsModel ? *optimalMoves : 0);
  std::vector<float> thresholds;
  float floor = std::max(MIN_THRESHOLD_SECONDS, expert * FASTEST_SHARE_OF_MODEL);
  const std::vector<std::int64_t> ranks = ThresholdRanks(playerCount);
  for (std::size_t k = 0; k < ranks.size(); ++k) {
    // The last threshold sets the time-out past it: never before the expert pace, whatever
    // the times on the board.
    if (k + 1 == ranks.size()) floor = std::max(floor, expert);
    const float threshold = Tenths(std::max(scoreAtRank(ranks[k]), floor));
    thresholds.push_back(threshold);
    floor = threshold + MIN_GAP_SECONDS;
  }
  return thresholds;
}

int GradeOf(const std::vector<float>& thresholds, float seconds) {
  const auto above = std::upper_bound(thresholds.begin(), thresholds.end(), seconds);
  return std::min(static_cast<int>(above - thresholds.begin()), WORST_GRADE);
}

}  // namespace tolvar
