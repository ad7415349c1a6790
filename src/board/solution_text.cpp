/*
 * Reads and writes solutions by playing them: both functions take their own copy of the board and
 * slide each drag on it before the next. A word therefore refers to the board as the earlier drags
 * left it, and the caller's grid stays unchanged.
 */
#include "board/solution_text.h"

namespace tolvar {

namespace {

constexpr std::string_view kDirLetters = "URDL";  // in Dir's order
constexpr std::string_view kHex = "0123456789abcdef";  // rows and columns of trick blocks

int Count(const Grid& g, char ch) {
  int n = 0;
  for (int r = 0; r < g.Rows(); ++r)
    for (int c = 0; c < g.Columns(); ++c) n += g.Current(r, c) == ch;
  return n;
}

}  // namespace

std::optional<std::vector<SolutionDrag>> ReadSolution(Grid start, std::string_view text) {
  std::vector<SolutionDrag> drags;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    SolutionDrag drag;
    if (text[i] == '-') {
      // A trick block's word takes four characters, such as "-1aR" for row 1, column 10, to the
      // right.
      if (i + 3 >= text.size()) return std::nullopt;
      const size_t row = kHex.find(text[i + 1]), col = kHex.find(text[i + 2]);
      if (row == std::string_view::npos || col == std::string_view::npos) return std::nullopt;
      drag.from = {static_cast<int>(row), static_cast<int>(col)};
      if (!InGrid(start, drag.from) || start.Current(drag.from.row, drag.from.col) != '-') return std::nullopt;
      i += 3;
    } else {
      // Exactly one match also guarantees that Find below returns a cell.
      if (i + 1 >= text.size() || Count(start, text[i]) != 1) return std::nullopt;
      drag.from = *start.Find(text[i]);
      i += 1;
    }
    // Both branches leave i on the direction letter, whose place in kDirLetters is the Dir value:
    // 'D' is at 2, Dir::Down.
    const size_t dir = kDirLetters.find(text[i]);
    if (dir == std::string_view::npos) return std::nullopt;
    drag.dir = static_cast<Dir>(dir);
    ++i;
    drags.push_back(drag);
    Slide(start, drag.from, drag.dir);
  }
  return drags;
}

std::string WriteSolution(Grid start, const std::vector<SolutionDrag>& drags) {
  std::string out;
  for (const SolutionDrag& drag : drags) {
    const char ch = start.Current(drag.from.row, drag.from.col);
    if (!out.empty()) out += ' ';
    if (ch == '-') {
      out += '-';
      // One hex digit holds 0 to 15, so a trick block's row and column must stay below 16.
      out += kHex[static_cast<size_t>(drag.from.row)];
      out += kHex[static_cast<size_t>(drag.from.col)];
    } else {
      out += ch;
    }
    out += kDirLetters[static_cast<size_t>(drag.dir)];
    Slide(start, drag.from, drag.dir);
  }
  return out;
}

}  // namespace tolvar
