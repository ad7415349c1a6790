#pragma once
// The grades a stage gets from its proven optimum alone: three stars within an expert's pace
// (reading the board, then each optimal move), two within twice it, one within 3.5 times. A
// board with few players is graded so by the backend; a stage made on a device, with no
// board, by the game.
#include <vector>

namespace tolvar {

inline constexpr float MODEL_READ_SECONDS = 4.0f;
inline constexpr float MODEL_SECONDS_PER_MOVE = 2.0f;

// Seconds at an expert's pace for a stage of `optimalMoves` drags.
float ExpertSeconds(int optimalMoves);

// Its three thresholds, in tenths of a second; none when the optimum is unknown (0 or less).
std::vector<float> ModelThresholds(int optimalMoves);

// Seconds rounded to tenths, as thresholds are kept.
float Tenths(float seconds);

}  // namespace tolvar
