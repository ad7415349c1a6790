#pragma once
// The level generator: authors stages to the shape of the catalogue and proves each with the
// solver. A stage is never emitted unsolved: every candidate board is searched, and only a
// board whose optimum is proven and lies on its target is kept. Everything is driven by one
// seeded random generator of our own (SplitMix64), so a seed gives the same stage on every
// machine.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "board/level_format.h"
#include "solver/solver.h"

namespace tolvar::solver {

constexpr int kGeneratorVersion = 1;

// The target band of optimal drags of a stage group (1 to 10), and the target of a position.
struct Band {
  int lo = 0;
  int hi = 0;
};
Band BandOf(int group);
int TargetOf(int group, int position);  // position 0 to 19

// The authored plan of one stage: what the board must carry.
struct StagePlan {
  int index = 0;         // catalogue index
  int group = 0;
  int position = 0;      // 0 to 19
  int target = 0;        // optimal drags wanted
  bool teleport = false;
  int tricksMin = 0;
  int tricksMax = 0;
  uint64_t seed = 0;
};
// The plan of every catalogue index outside stage group 0 and the given levels 80 and 159,
// for a master seed.
std::vector<StagePlan> CataloguePlan(uint64_t masterSeed);

struct Generated {
  std::vector<std::string> rows;  // top row first
  std::string word;
  int attempt = 0;  // the attempt of the plan's seed that produced it
  Result result;    // its proven optimum and an optimal solution
};

struct GeneratorLimits {
  uint64_t nodeBudget = 400'000;  // per search
  int maxAttempts = 20000;
  int tolerance = 0;  // accept |optimum - target| <= tolerance
};

// The board of attempt `attempt` of a plan (deterministic), without any check.
std::vector<std::string> CandidateBoard(const StagePlan& plan, int attempt);
// Tries attempts 0, 1, 2 … until a candidate passes every check (see generator.cpp).
std::optional<Generated> Generate(const StagePlan& plan, const GeneratorLimits& lim);

// Whether the teleport pair (or the trick blocks) matter to a board of optimum `opt`:
// without them the optimum differs (proven within `budget`). Nothing when not decided.
std::optional<bool> TeleportMatters(const std::vector<std::string>& rows, const std::string& word, int opt,
                                    uint64_t budget);
std::optional<bool> TricksMatter(const std::vector<std::string>& rows, const std::string& word, int opt,
                                 uint64_t budget);

}  // namespace tolvar::solver
