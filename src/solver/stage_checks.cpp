/*
 * Tells whether a piece of a board matters by solving the board again without it, and reduces
 * boards to a common text form for comparison. The teleport and trick checks each build an altered
 * puzzle and pass it to one shared, cost-bounded search that answers yes, no or undecided. The
 * other functions run no search: they work from the grid text or the placement tables.
 */
#include "solver/stage_checks.h"

#include <algorithm>

#include "solver/lower_bound.h"
#include "solver/solver.h"

namespace tolvar::solver {
namespace {

std::optional<bool> OptimumChanges(const std::optional<Puzzle>& p, int optimum, uint64_t maxNodes) {
  if (!p) return std::nullopt;
  Limits limits;
  limits.maxNodes = maxNodes;
  // Searching up to the old optimum is enough: running dry proves that solutions are now longer or
  // gone, while a stop on the node budget proves neither.
  limits.maxCost = optimum;
  const Result r = Search(*p, limits);
  if (r.solved) return r.cost != optimum;
  if (r.exhausted) return true;
  return std::nullopt;
}

}  // namespace

std::optional<bool> TeleportMatters(const std::vector<std::string>& rows, const std::string& word, int optimum,
                                    uint64_t maxNodes) {
  PuzzleOptions o;
  o.noTeleport = true;
  return OptimumChanges(MakePuzzle(rows, word, o), optimum, maxNodes);
}

std::optional<bool> TrickMatters(const std::vector<std::string>& rows, const std::string& word, int optimum,
                                 Cell cell, uint64_t maxNodes) {
  std::vector<std::string> without = rows;
  // Rows are stored top first but cells count from the bottom, so on a board of 6 rows a cell in
  // row 0 lies in without[5].
  char& at = without[rows.size() - 1 - static_cast<size_t>(cell.row)][static_cast<size_t>(cell.col)];
  if (at != '-') return std::nullopt;
  at = '.';
  return OptimumChanges(MakePuzzle(without, word), optimum, maxNodes);
}

std::vector<Cell> TrickCells(const std::vector<std::string>& rows) {
  std::vector<Cell> cells;
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < rows[r].size(); ++c)
      if (rows[r][c] == '-') cells.push_back({static_cast<int>(rows.size() - 1 - r), static_cast<int>(c)});
  return cells;
}

// An optimum of 12 with a placement sum of 9 gives 3.
int SetupDrags(const Puzzle& p, int optimum) {
  const Tables tables(p);
  std::vector<int16_t> sums;
  return optimum - tables.PlacementSums(p.start, sums);
}

// Only the word's length enters the form, so different words of one length on the same layout
// compare equal.
std::string SymmetricForm(const std::vector<std::string>& rows, const std::string& word) {
  const int height = static_cast<int>(rows.size()), width = height ? static_cast<int>(rows[0].size()) : 0;
  const int n = static_cast<int>(word.size());
  std::string best;
  for (int transform = 0; transform < 8; ++transform) {
    const bool transpose = transform & 4;
    if (transpose && height != width) continue;  // a quarter turn changes a board's shape
    const bool flipRows = transform & 1, flipCols = transform & 2;
    for (bool backwards : {false, true}) {
      std::string text;
      for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
          int rr = transpose ? c : r, cc = transpose ? r : c;
          if (flipRows) rr = height - 1 - rr;
          if (flipCols) cc = width - 1 - cc;
          char ch = rows[static_cast<size_t>(rr)][static_cast<size_t>(cc)];
          if (ch == ']') ch = '[';  // the two ends of a pair behave alike
          const int letter = ch - '1';
          // In a three-letter word '1' and '3' trade places and '2' stays; characters outside the
          // word's digits pass unchanged.
          if (backwards && letter >= 0 && letter < n) ch = static_cast<char>('1' + (n - 1 - letter));
          text += ch;
        }
        text += '/';
      }
      if (best.empty() || text < best) best = text;
    }
  }
  return best;
}

}  // namespace tolvar::solver
