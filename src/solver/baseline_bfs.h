#pragma once
// The baseline: a plain breadth-first search over whole grids, straight on the rules
// (board/rules.h), with a set of seen grids. No encoding, no bound: what the solver is
// measured and cross-checked against.
#include <cstdint>
#include <string>
#include <vector>

namespace tolvar::solver {

struct BaselineResult {
  bool solved = false;
  bool limitHit = false;  // stopped at the state limit
  int cost = -1;          // fewest drags when solved
  uint64_t states = 0;    // grids seen
};

BaselineResult BaselineBfs(const std::vector<std::string>& rows, const std::string& word,
                           const std::string& fixedChars, uint64_t maxStates);

}  // namespace tolvar::solver
