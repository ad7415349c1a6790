/*
 * Finds the fewest drags that solve a board by expanding grids layer by layer, each layer holding
 * the grids first reached after the same number of drags.
 */
#include "solver/baseline_bfs.h"

#include <unordered_set>

#include "board/rules.h"

namespace tolvar::solver {

BaselineResult BaselineBfs(const std::vector<std::string>& rows, const std::string& word,
                           const std::string& fixedChars, uint64_t maxStates) {
  BaselineResult res;
  const Grid start = Grid::FromRows(rows);
  if (IsSolved(start, word)) {
    res.solved = true;
    res.cost = 0;
    res.states = 1;
    return res;
  }
  std::unordered_set<std::string> seen{start.CurrentCells()};
  std::vector<Grid> layer{start};
  for (int depth = 1; !layer.empty(); ++depth) {
    std::vector<Grid> next;
    for (const Grid& g : layer) {
      for (int r = 0; r < g.Rows(); ++r)
        for (int c = 0; c < g.Columns(); ++c) {
          const char ch = g.Current(r, c);
          if (ch == 'x' || ch == '.' || fixedChars.find(ch) != std::string::npos) continue;
          for (Dir d : kAllDirs) {
            Grid n = g;
            const SlideResult s = Slide(n, Cell{r, c}, d);
            if (s.end == Cell{r, c}) continue;
            // An earlier arrival took no more drags, so a repeat can be dropped.
            if (!seen.insert(n.CurrentCells()).second) continue;
            // Tested as soon as a grid is made: shallower layers held no solution, so depth is the
            // minimum.
            if (IsSolved(n, word)) {
              res.solved = true;
              res.cost = depth;
              res.states = seen.size();
              return res;
            }
            // Checked after the goal test, so a solution that reaches the limit still counts.
            if (seen.size() >= maxStates) {
              res.limitHit = true;
              res.states = seen.size();
              return res;
            }
            next.push_back(std::move(n));
          }
        }
    }
    layer = std::move(next);
  }
  // No new grid was left: solved and limitHit both stay false, meaning no solution exists.
  res.states = seen.size();
  return res;
}

}  // namespace tolvar::solver
