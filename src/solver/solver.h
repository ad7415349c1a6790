#pragma once
// The optimal solver: the fewest drags that solve a board under the game's rules, no
// power-ups.
//
// The search is A* (best-first by g + h) over a hash table of seen states, with a bucket
// queue, on the compact encoding of solver/puzzle.h and the bound of solver/lower_bound.h.
// A weighted variant (g + w*h) gives upper bounds fast. When a budget stops the search, the
// least f in the open list is a proven lower bound. solver/anytime.h finds short solutions
// of the largest boards fast; solver/proof.h proves an optimum on every core.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "solver/lower_bound.h"
#include "solver/puzzle.h"

namespace tolvar::solver {

// SolveBest first tries plain A* within this many stored states.
constexpr uint64_t kQuickProofNodes = 20000;
// ... then a weighted search for an upper bound within this many.
constexpr uint64_t kUpperBoundNodes = 300000;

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
Result Search(const Puzzle& p, const Tables& tables, const Limits& lim);

// One search in slices, for a caller that must not wait on it whole (a frame of the game):
// each Step takes at most `expansions` turns of the search and says whether it has ended;
// the result is the same however it was sliced. `p` and `tables` outlive it.
class SearchRun {
 public:
  SearchRun(const Puzzle& p, const Tables& tables, const Limits& lim);
  ~SearchRun();

  bool Step(uint64_t expansions);
  uint64_t Stored() const;  // states stored so far
  const Result& result() const { return res_; }

 private:
  struct Open;
  void End();

  std::unique_ptr<Open> open_;  // the search's states, while it runs
  Result res_;
  bool ended_ = false;
  std::chrono::steady_clock::time_point t0_;
};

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

// SolveBest (or SearchRisingBound) in slices: its searches one after another, each stepped
// as SearchRun is. `p` outlives it.
class SolveBestRun {
 public:
  SolveBestRun(const Puzzle& p, uint64_t maxNodes);
  static SolveBestRun RisingBound(const Puzzle& p, uint64_t maxNodes, int maxCost);
  // Its searches hold its tables by reference: it stays where it was made.
  SolveBestRun(const SolveBestRun&) = delete;
  SolveBestRun& operator=(const SolveBestRun&) = delete;

  bool Step(uint64_t expansions);
  uint64_t Stored() const;      // states stored by every search so far
  uint64_t MostStored() const { return mostNodes_; }  // by the largest search that ended
  const Result& result() const { return out_; }       // once ended

 private:
  enum class Phase { kQuick, kUpper, kProof, kRising, kEnded };
  SolveBestRun(const Puzzle& p, uint64_t maxNodes, Phase first, int maxCost);
  void Next();
  void StartRound();
  void Finish();

  const Puzzle& p_;
  Tables tables_;
  uint64_t maxNodes_;
  int maxCost_;
  Phase phase_;
  std::optional<SearchRun> run_;
  Result upper_, out_;
  int upperTries_ = 0;
  int lowerBound_ = 0;
  uint64_t spentNodes_ = 0, mostNodes_ = 0, spentExpanded_ = 0;
  std::chrono::steady_clock::time_point t0_;
};

}  // namespace tolvar::solver
