#pragma once
// The optimal solver: the fewest drags that solve a board under the game's rules
//, no power-ups.
//
// Design. A state is the cell of every block, one byte each, in a 16-byte value: the word's
// letter blocks first (slot i bears word[i]), then the blocks that bear no word character
// (trick blocks and extra digits), which behave alike and are kept sorted, so that states
// differing only by a permutation of them are one state. Slides are simulated on a 128-bit
// occupancy mask with the exact teleport rule. The search is A* (best-first by g + h) over
// a hash table of seen states, with a bucket queue; a weighted variant (g + w*h) gives
// upper bounds fast on the hardest boards. When a budget stops the search, the least f in
// the open list is a proven lower bound.
//
// The lower bound h (admissible): over every goal placement P (a straight line of floor
// cells holding the word in one of its two orders),
//   sum over letters of relaxed distance(letter's cell -> its cell in P)
//   + number of non-word blocks standing on a cell of P (each must move at least once)
//   + 1 when some letter needs a stopper (below),
// minimised over P. The relaxed distance lets a block stop on any cell of its path and
// either take or pass a teleport end it crosses; every real slide is a relaxed move, so the
// sum never exceeds the real distance whatever the other blocks do. A letter needs a
// stopper when every cheapest relaxed route ends with a slide that can only stop on its
// cell against a block, on a cell off P that is empty now and that no letter crosses on a
// cheapest route of its own, and no non-word block stands on P: then the letter takes a
// longer route or a drag the sum does not count brings the stopper. The search adds that
// term only when a state comes up (children are queued under the sum), so that it is paid
// once per expanded state. Tests check h against exact BFS on small boards.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "board/level_settings.h"
#include "board/rules.h"

namespace tolvar::solver {

constexpr int kMaxBlocks = 16;
constexpr int kMaxCells = 128;
constexpr uint8_t kNoCell = 0xFF;
// SolveBest first tries plain A* within this many stored states.
constexpr uint64_t kQuickProofNodes = 20000;
// ... then a weighted search for an upper bound within this many.
constexpr uint64_t kUpperBoundNodes = 300000;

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

// Precomputed tables for the search: relaxed distances and goal placements, laid out
// placement by placement so that a child's bound is one pass over short byte rows. Sized
// to the board: distances only towards cells some placement uses.
class Tables {
 public:
  explicit Tables(const Puzzle& p);
  int Heuristic(const State& s) const;
  // The bound per placement of `s` (into `sums`, SumsSize() entries; the ones past the
  // placements are padding above any bound); returns their least.
  int PlacementSums(const State& s, int16_t* sums) const;
  int PlacementSums(const State& s, std::vector<int16_t>& sums) const;
  // The least placement sum of the state reached from the one of `sums` by moving the
  // block in `slot` from cell `from` to cell `to` (only that block's term changes).
  int ChildHeuristic(const int16_t* sums, int slot, int from, int to) const;
  // The bound of `s` from its placement sums (PlacementSums, least `least`): the least,
  // plus one when every placement attaining it still needs a stopper.
  int WithStoppers(const int16_t* sums, int least, const State& s) const;
  int SumsSize() const { return stride_; }
  // Not admissible: per placement, each letter's real slide distance with every other block
  // held in place (the relaxed distance plus a penalty where none), plus the non-word
  // blocks on the placement.
  int GuideHeuristic(const State& s) const;
  // The relaxed distance from cell `from` to cell `to` (255 when unreachable).
  int RelaxedDistance(int from, int to) const { return rd_[static_cast<size_t>(to * n_ + from)]; }

 private:
  struct Placement {
    std::array<uint8_t, kMaxBlocks> target{};
  };
  static constexpr int16_t kPadSum = 30000;
  static constexpr uint8_t kFreeArrival = 16;
  bool NeedsStopper(const State& s, int placement) const;
  const Puzzle* p_;
  int n_ = 0;       // cells
  int np_ = 0;      // placements
  int stride_ = 0;  // np_ rounded up for whole vector passes
  std::vector<uint8_t> rd_;  // [to * n_ + from]
  std::vector<Placement> placements_;
  std::vector<uint8_t> letterDist_;  // [(slot * n_ + cell) * stride_ + placement]
  std::vector<uint8_t> covers_;      // [cell * stride_ + placement]: 1 when on the placement
  // [target * n_ + from]: bit d, a cheapest route ends with a slide in direction d stopping
  // on target against a cell that is not wall; kFreeArrival, one ends without a stopper.
  std::vector<uint8_t> arrival_;
};

// Calls `f(move, child)` for every drag that moves a block. The child state is canonical.
void ForEachMove(const Puzzle& p, const State& s, const std::function<void(Move, const State&)>& f);
// Applies one drag; nothing when no block stands on `m.from` or the drag moves nothing.
std::optional<State> Apply(const Puzzle& p, const State& s, Move m);

struct Limits {
  uint64_t maxNodes = 30'000'000;  // stored states
  int maxCost = -1;                // >= 0: give up on solutions costing more than this
  double weight = 1.0;             // > 1: weighted search (fast, not optimal)
  // Weighted search only: guide by the real slide distance of each letter with the other
  // blocks held in place (not admissible; finds solutions on the most open boards).
  bool staticGuide = false;
};

struct Result {
  bool solved = false;     // a solution was found (optimal when `optimal`)
  bool optimal = false;    // proven optimal
  bool exhausted = false;  // search space (within maxCost) exhausted: no better solution
  int cost = -1;           // moves of the solution found
  int lowerBound = 0;      // proven: no solution with fewer moves
  std::vector<Move> moves;
  uint64_t nodes = 0;      // states stored
  uint64_t expanded = 0;
  double seconds = 0;
};

Result Search(const Puzzle& p, const Limits& lim = {});

// A* under a rising cost bound, from the start's bound up to `maxCost`: each round that runs
// dry proves one more drag, so the rounds store far fewer states than one search with a
// distant bound. Stops at a solution (optimal), past `maxCost` (`exhausted`), or when a
// round would store more than `maxNodes` states; `lowerBound` is the highest proven and
// `nodes` the most any round stored.
Result SearchRisingBound(const Puzzle& p, uint64_t maxNodes, int maxCost = 254);

// Best effort on one board: plain A* within a small budget; failing that, a weighted
// search for an upper bound and A* below it; without an upper bound, A* under a rising
// cost bound. Optimal whenever the budget suffices.
Result SolveBest(const Puzzle& p, uint64_t maxNodes);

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
