#pragma once
// The grade thresholds `std` of a board (see docs/backend.md for the model): from the
// stage's optimal move count while the board has few players, from the players' best
// times once it has enough. Only player-derived boards get the fourth threshold that
// makes a stage time out.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "records/grade_model.h"

namespace tolvar {

inline constexpr std::int64_t PLAYERS_FOR_PLAYER_THRESHOLDS = 20;

// The shares of players (best first) whose best times set thresholds 0 to 3.
inline constexpr double PLAYER_THRESHOLD_SHARES[] = {0.10, 0.35, 0.70, 0.95};

// The ranks (from 0, best first) whose best times set the thresholds of a board with
// `playerCount` players; none while it has too few.
std::vector<std::int64_t> ThresholdRanks(std::int64_t playerCount);

// `optimalMoves`: the stage's optimal move count, nothing when unknown. `scoreAtRank`
// answers the best time at a rank from 0 of the board's `playerCount` players.
std::vector<float> GradeThresholds(std::optional<int> optimalMoves, std::int64_t playerCount,
                                   const std::function<float(std::int64_t rank)>& scoreAtRank);

// Index of the first threshold above `seconds`, at most 3; 0 without thresholds.
int GradeOf(const std::vector<float>& thresholds, float seconds);

}  // namespace tolvar
