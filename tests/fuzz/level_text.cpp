// The level text format: a word line, the board as rows joined by '/', and optionally a
// solution text. Whatever the board, checking it against the format, building the grid,
// sliding every block, reading the word and asking the solver either work or refuse; none
// of them crashes, and a slide never creates or destroys a block.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "board/level_format.h"
#include "board/rules.h"
#include "fuzz_support.h"
#include "solver/solver.h"

namespace tolvar::fuzz {
namespace {

std::string Line(std::string_view& text) {
  const size_t end = std::min(text.find('\n'), text.size());
  std::string line(text.substr(0, end));
  text.remove_prefix(std::min(end + 1, text.size()));
  return line;
}

std::string SortedCells(const Grid& g) {
  std::string cells = g.CurrentCells();
  std::sort(cells.begin(), cells.end());
  return cells;
}

void SlideEveryBlock(const Grid& start, const std::string& word) {
  const std::string before = SortedCells(start);
  for (int r = 0; r < start.Rows(); ++r)
    for (int c = 0; c < start.Columns(); ++c) {
      if (start.Current(r, c) == '.' || start.Current(r, c) == 'x') continue;
      for (Dir d : kAllDirs) {
        Grid g = start;
        const SlideResult slid = Slide(g, {r, c}, d);
        Check(InGrid(g, slid.end), "a slide ends outside the board");
        Check(SortedCells(g) == before, "a slide changed the set of blocks");
        (void)IsSolved(g, word);
      }
    }
}

}  // namespace
}  // namespace tolvar::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tolvar;
  if (size > 4096) return 0;  // boards are a few hundred cells at most
  std::string_view text = fuzz::AsText(data, size);
  const std::string word = fuzz::Line(text);
  const std::vector<std::string> rows = SplitRows(fuzz::Line(text));
  const std::string moves(text);

  const Grid grid = Grid::FromRows(rows);
  fuzz::Check(Grid::FromRows(grid.ToRows()).ToRows() == grid.ToRows(), "a board changes through its own text");
  fuzz::SlideEveryBlock(grid, word);
  (void)IsSolved(grid, word);

  // The solver represents every board of the level format; on those its own solutions
  // replay through the rules.
  const bool inFormat = FormatViolations(word, rows).empty();
  const std::optional<solver::Puzzle> puzzle = solver::MakePuzzle(rows, word);
  fuzz::Check(puzzle.has_value() || !inFormat, "the solver refuses a board of the level format");
  if (!puzzle) return 0;
  solver::ForEachMove(*puzzle, puzzle->start, [&](solver::Move move, const solver::State& child) {
    fuzz::Check(solver::Apply(*puzzle, puzzle->start, move).has_value(), "a listed move does not apply");
    (void)child;
  });
  (void)solver::DecodeMoves(*puzzle, moves);
  (void)solver::CheckSolution(*puzzle, moves);
  solver::Limits limits;
  limits.maxNodes = 2000;
  const solver::Result result = solver::Search(*puzzle, limits);
  if (result.solved && result.cost > 0 && inFormat)
    fuzz::Check(!solver::CheckSolution(*puzzle, solver::EncodeMoves(*puzzle, result.moves)),
                "the solver's own solution does not replay through the rules");
  return 0;
}
