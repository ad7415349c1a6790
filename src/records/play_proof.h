#pragma once
// What the game may add to its record reports so that a backend can believe a time: the
// start of each play, reported as it begins, and the drags of the play with its time (a
// solution's text). A backend that knows none of it ignores the keys; one that does keeps
// a report without them, only without weight (docs/backend.md).
#include <cstddef>
#include <string>
#include <string_view>

#include "records/func.h"

namespace tolvar {

inline constexpr std::string_view FUNCTION_PLAY_START = "tolvar-play-start";
inline constexpr std::string_view RECORD_DRAGS_KEY = "drags";
// A longer play sends no drags: its report stays well within what a call may carry.
inline constexpr std::size_t MAX_RECORD_DRAGS_BYTES = 8 * 1024;

// How a player proves a clear of a stage: its drags (a solution's text) and the time it
// reports, at least what those drags take.
struct StageProof {
  std::string drags;
  float seconds = 0;
};

// A play of the stage on board `ctg` (a stage's or a day's) begins.
InvokeRequest PlayStartRequest(std::string_view uid, std::string_view ctg);
// Adds the drags to a report whose payload ends with its closing brace.
void AddDrags(InvokeRequest& request, std::string_view drags);

}  // namespace tolvar
