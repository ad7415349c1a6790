#pragma once
// The level generator: authors stages to the shape of the catalogue and proves each with the
// solver. A stage is never emitted unproven: the generator climbs from a random board
// towards the optimum its plan asks for, one small change at a time (a block or a teleport
// end moved, a wall added or taken away), keeping a change when the proven optimum comes no
// further from the target; a board the solver cannot prove within its budget is dropped, so
// every stage kept is cheap to prove again. At the target, every teleport pair and trick
// block must matter (stage_checks.h): a trick block that does not is taken away or moved,
// and the climb goes on. Everything is driven by one seeded random generator of our own
// (SplitMix64), so a seed gives the same stage on every machine.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "board/level_format.h"
#include "solver/puzzle.h"

namespace tolvar::solver {

constexpr int kGeneratorVersion = 2;

// The optimal drags a stage of a group (1 to 10) at a position (0 to 19) is authored to:
// rising through the group from `lo` to `hi`, and from group to group.
struct Band {
  int lo = 0;
  int hi = 0;
};
Band BandOf(int group);
int TargetOf(int group, int position);

// The authored plan of one stage: what the board must carry.
struct StagePlan {
  int index = 0;  // catalogue index
  int group = 0;
  int position = 0;  // 0 to 19
  int target = 0;    // optimal drags wanted
  bool teleport = false;
  int tricksMin = 0;
  int tricksMax = 0;
  uint64_t seed = 0;
};
// The plan of every catalogue index outside stage group 0 and the given levels 80 and 159,
// for a master seed.
std::vector<StagePlan> CataloguePlan(uint64_t masterSeed);
// A plan for a stage outside the catalogue (the daily stage): the shape of position
// `position` (0 to 19) of group `group` (1 to 10), the optimum `target`, and a teleport pair
// and trick blocks drawn from `seed` as often as that group's own stages have them.
StagePlan FreePlan(int group, int position, int target, uint64_t seed);
// The same plan on a fresh seed, for its attempt number `attempt` (attempt 0 is the plan).
StagePlan AttemptOf(StagePlan plan, int attempt);

struct GeneratorLimits {
  uint64_t solveNodes = 200'000;  // stored states of the proof of one candidate
  uint64_t checkNodes = 600'000;  // ... of the check that one trick block or pair matters
  int maxSteps = 3000;            // candidate boards tried
  int patience = 400;             // steps without progress before the climb starts afresh
  int tolerance = 0;              // accept |optimum - target| <= tolerance
};

struct Generated {
  std::vector<std::string> rows;  // top row first
  std::string word;
  int optimum = 0;
  int setupDrags = 0;
  std::vector<Move> solution;  // a shortest one
  int steps = 0;               // candidate boards tried
};

// The random board the climb of a plan starts from (deterministic), without any check.
std::vector<std::string> StartingBoard(const StagePlan& plan);
// Climbs from the starting board (see above); nothing when the steps run out first.
std::optional<Generated> Generate(const StagePlan& plan, const GeneratorLimits& lim);

}  // namespace tolvar::solver
