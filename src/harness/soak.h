#pragma once
// The soak: the headless game played through its stages by the real flow (level selection,
// ranking screen, start signal, solver-driven drags, the clear chain), with cloud failures,
// power-ups, time-outs, stages left and restarts of the game, over simulated days, all drawn
// from one seed. Invariants are checked every frame; the first one broken ends the run.
#include <cstdint>
#include <filesystem>
#include <iosfwd>

#include "records/stages.h"

namespace tolvar {

struct SoakOptions {
  std::uint32_t seed = 1;
  int stages = STAGE_COUNT;        // play until this many stages are cleared
  int days = 7;                    // simulated days the run spans
  std::filesystem::path dataDir;   // empty: a temporary folder, removed afterwards
  std::filesystem::path assetsDir = TOLVAR_ASSETS_DIR;
};

// 0 when every invariant held to the end, 1 naming the first violation. A line every 20
// stages, and a summary, go to `out`.
int RunSoak(const SoakOptions& options, std::ostream& out);

}  // namespace tolvar
