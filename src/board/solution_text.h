#pragma once
// The text of a solution, as StageOptima keeps it: one drag per word, "<char><U|R|D|L>" for
// a block whose character is unique on the board, "-<row hex><col hex><U|R|D|L>" for a trick
// block by its cell at that moment (row 0 at the bottom). Read by playing the drags on the
// board, so each names the block where it stands then.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/rules.h"

namespace tolvar {

// One drag of a solution: the block on `from` slides in `dir`.
struct SolutionDrag {
  Cell from;
  Dir dir = Dir::Up;
  bool operator==(const SolutionDrag&) const = default;
};

// The drags of `text` played from `start`; nothing when a word names no block there (a
// character not unique, a cell without a trick block) or is malformed.
std::optional<std::vector<SolutionDrag>> ReadSolution(Grid start, std::string_view text);

// The text of `drags` played from `start`, as ReadSolution reads it.
std::string WriteSolution(Grid start, const std::vector<SolutionDrag>& drags);

}  // namespace tolvar
