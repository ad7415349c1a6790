#pragma once
// An exact search on every core, for the boards too large for one: is there a solution of
// at most `maxCost` drags, and if so a shortest one?
//
// Breadth first, one drag at a time: a layer's states are expanded side by side, and their
// children are sorted by hash into shards, each shard a table of its own that one thread
// fills, so no two threads ever write the same table. A child is kept only when it is new
// and its drags so far plus the bound fit under `maxCost`; the first layer that holds a goal
// is the shortest solution, and a layer that comes up empty proves there is none.
#include <cstdint>
#include <functional>
#include <vector>

#include "solver/lower_bound.h"
#include "solver/puzzle.h"

namespace tolvar::solver {

struct ProofOptions {
  int threads = 1;
  uint64_t maxStates = 400'000'000;  // give up (not proven) past this many stored states
  // Called after each layer with its depth, the states stored in all and the seconds spent.
  std::function<void(int depth, uint64_t states, double seconds)> progress;
};

struct ProofResult {
  bool solved = false;     // a solution of at most maxCost drags exists: `moves`, a shortest
  bool exhausted = false;  // none exists
  std::vector<Move> moves;
  uint64_t states = 0;     // stored
  uint64_t expanded = 0;
  double seconds = 0;
};

ProofResult ProveWithin(const Puzzle& p, const Tables& tables, int maxCost, const ProofOptions& options);

}  // namespace tolvar::solver
