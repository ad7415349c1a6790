#pragma once
// The compact encoding the searches work on. A state is the cell of every block, one byte
// each, in a 16-byte value: the word's letter blocks first (slot i bears word[i]), then the
// blocks that bear no word character (trick blocks and extra digits), which behave alike and
// are kept sorted, so that states differing only by a permutation of them are one state.
// Slides follow board/rules.h exactly (tests cross-check them).
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "board/rules.h"
#include "solver/cell_mask.h"

namespace tolvar::solver {

constexpr int kMaxBlocks = 16;
constexpr int kMaxCells = 128;
constexpr uint8_t kNoCell = 0xFF;

struct State {
  std::array<uint8_t, kMaxBlocks> pos{};
  bool operator==(const State&) const = default;
};

struct Move {
  uint8_t from = 0;  // cell index (row * columns + column) of the block before the drag
  Dir dir = Dir::Up;
  bool operator==(const Move&) const = default;
};

struct Puzzle {
  int rows = 0;
  int cols = 0;
  std::string word;
  std::vector<uint8_t> wall;  // per cell index, 1 for a wall
  int tpOpen = -1;            // cell of '[' or -1
  int tpClose = -1;           // cell of ']' or -1
  int nLetters = 0;           // word length; slots 0..nLetters-1
  int nBlocks = 0;            // all blocks; slots nLetters..nBlocks-1 bear no word character
  std::vector<char> others;   // characters of the non-word blocks at the start (for display)
  uint32_t fixedSlots = 0;    // bit i: slot i cannot be dragged
  State start;
  std::vector<int16_t> step;  // [cell * 4 + dir]: the neighbour cell, or -1 for a wall
  std::vector<CellMask> rays; // [cell * 4 + dir]: the cells a slide passes up to the walls
  Grid grid0;                 // the start grid under the options (real characters shown)

  int CellIndex(int r, int c) const { return r * cols + c; }
  Cell CellOf(int idx) const { return {idx / cols, idx % cols}; }
};

// Builds the puzzle of a board. `fixedChars`: letters that cannot be dragged (level 11's
// "2" in stage group 0). `noTeleport`: treat the teleport ends as plain floor. `noTricks`:
// leave out the trick blocks ('-'). Nothing for a board the solver cannot represent.
struct PuzzleOptions {
  std::string fixedChars;
  bool noTeleport = false;
  bool noTricks = false;
};
std::optional<Puzzle> MakePuzzle(const std::vector<std::string>& rows, const std::string& word,
                                 const PuzzleOptions& opt = {});
// The options the game applies to catalogue index `levelIndex` (block "2" of level 11 fixed).
PuzzleOptions CatalogueOptions(int levelIndex);

// The grid of a state (for cross-checks with the rules and for display).
Grid ToGrid(const Puzzle& p, const State& s);

bool IsGoal(const Puzzle& p, const State& s);

// Calls `f(move, child)` for every drag that moves a block. The child state is canonical.
void ForEachMove(const Puzzle& p, const State& s, const std::function<void(Move, const State&)>& f);
// Applies one drag; nothing when no block stands on `m.from` or the drag moves nothing.
std::optional<State> Apply(const Puzzle& p, const State& s, Move m);

// Moves as text, one token per drag: "<char><U|R|D|L>" for a block whose character is unique
// on the board at that moment, "-<row hex><col hex><U|R|D|L>" for a trick block by cell.
std::string EncodeMoves(const Puzzle& p, const std::vector<Move>& moves);
// Parses the text of EncodeMoves against the grid; nothing when a token does not apply.
std::optional<std::vector<Move>> DecodeMoves(const Puzzle& p, const std::string& text);

// Replays a solution text through the rules (board/rules.h, not the solver's encoding) on
// the start grid: every drag must move a block (and never a fixed one), the word must not
// read before the last drag and must read after it. Nothing when it holds, else the reason.
std::optional<std::string> CheckSolution(const Puzzle& p, const std::string& text);

}  // namespace tolvar::solver
