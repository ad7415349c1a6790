#pragma once
// The companion table of the catalogue: per stage the optimal number of drags (or, where
// the solver has not proven it, the best known count and the proven lower bound) and a
// solution, as text of moves (solver::EncodeMoves: "<char><U|R|D|L>" for a block whose
// character is unique on the board, "-<row hex><col hex><U|R|D|L>" for a trick block by its
// cell at that moment, row 0 at the bottom). Generated with the catalogue.
#include <vector>

namespace tolvar {

struct StageOptimum {
  int level = 0;         // 1-based level number
  bool proven = false;   // `moves` is the proven optimum
  int moves = 0;         // optimal drags, or the best known when not proven
  int lowerBound = 0;    // proven: no solution with fewer drags
  const char* solution;  // a solution with `moves` drags
};

// All 220 entries in level order.
const std::vector<StageOptimum>& StageOptima();

}  // namespace tolvar
