#pragma once
// The refill arithmetic of lives: whole 30-minute steps counted from the moment the current
// interval started, so time spent with the game closed counts the same as time in it.
#include <cstdint>

namespace tolvar {

struct LifeRefill {
  int64_t remaining = 0;  // seconds to the next life, before any grant (0 or less: due)
  int64_t due = 0;        // lives due on this pass (more than fit when away long)
  int life = 0;           // lives after the grant, at most the maximum
  int64_t hdt = 0;        // start of the interval after the grant
};

// One pass of the life timer for `life` lives below the maximum, an interval that started
// at `hdt`, at time `now` (Unix seconds).
LifeRefill ComputeLifeRefill(int life, int64_t hdt, int64_t now);

}  // namespace tolvar
