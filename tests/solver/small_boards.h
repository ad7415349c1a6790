#pragma once
// Boards small enough for exact breadth-first search, shared by the solver's tests.
#include <iterator>
#include <vector>

#include "board/given_levels.h"

namespace tolvar::solver {

struct SmallBoard {
  const char* word;
  const char* board;
  const char* fixed;
};

// Small boards with teleports, trick blocks and extra digits, and the given levels small
// enough for exact BFS.
inline std::vector<SmallBoard> AllSmall() {
  static const SmallBoard kBoards[] = {
      {"123", "xxxxxx/x1...x/xx2..x/xxx3.x/xxxxxx", ""},
      {"123", "xxxxxx/x1[..x/x.-2.x/x3..]x/xxxxxx", ""},
      {"123", "xxxxxx/x3..1x/x.[-.x/x2.].x/xxxxxx", ""},
      {"1234", "xxxxxxx/xxxxx]x/xx432.x/xxxxxxx/xxxxxxx/x[1xxxx/xxxxxxx", "2"},
      {"1234", "xxxxxx/x1.]4x/x-...x/x2[.3x/xxxxxx", ""},
      {"123", "xxxxxx/x9.1.x/x-[.]x/x2.3.x/xxxxxx", ""},
      {"123", "xxxxxx/x]..1x/x.x..x/x2..[x/x3...x/xxxxxx", ""},
      {"123", "xxxxxx/x1.-.x/x]..3x/x.2[.x/xxxxxx", ""},
      // Letters on their line out of order, with and without a teleport along the line.
      {"123", "xxxxxxx/x.....x/x3.12.x/x..-..x/xxxxxxx", ""},
      {"123", "xxxxxxx/x[2.1]x/x..3..x/xxxxxxx", ""},
      {"123", "xxxxxxx/x.x...x/x231..x/x.....x/xxxxxxx", ""},
  };
  std::vector<SmallBoard> v(std::begin(kBoards), std::end(kBoards));
  for (const auto& gl : GivenLevels())
    if (gl.level <= 16) v.push_back({gl.word, gl.board, gl.level == 11 ? "2" : ""});
  return v;
}

}  // namespace tolvar::solver
