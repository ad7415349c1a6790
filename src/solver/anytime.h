#pragma once
// Short solutions of the largest boards fast, without a proof: beam searches of doubling
// width, each keeping per drag the states that look closest to a solution (the bound plus a
// share of the guide, solver/lower_bound.h), and each cut off where the bound shows it
// cannot beat the best solution found so far. Deterministic: the same board gives the same
// solutions in the same order on every machine.
#include <functional>
#include <vector>

#include "solver/lower_bound.h"
#include "solver/puzzle.h"

namespace tolvar::solver {

struct AnytimeOptions {
  double seconds = 10;  // stop starting new beams after this long
  int firstWidth = 128;
  int maxWidth = 1 << 16;
  // Called with each better solution and the seconds it took.
  std::function<void(const std::vector<Move>&, double seconds)> improved;
};

struct AnytimeResult {
  std::vector<Move> moves;  // the shortest solution found (empty when none)
  bool solved = false;
  int widthReached = 0;  // the widest beam run
  double seconds = 0;
};

AnytimeResult SearchAnytime(const Puzzle& p, const Tables& tables, const AnytimeOptions& options);

}  // namespace tolvar::solver
