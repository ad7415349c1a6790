// The exact search on many threads and the anytime search, against exact breadth-first
// search on small boards.
#include "solver/proof.h"

#include <gtest/gtest.h>

#include "board/level_format.h"
#include "solver/anytime.h"
#include "solver/baseline_bfs.h"
#include "solver/small_boards.h"

namespace tolvar::solver {
namespace {

struct Exact {
  Puzzle puzzle;
  int optimum;  // -1: unsolvable
};

// Boards on which breadth-first search hits its limit of 2,000,000 are left out, because neither a
// cost nor unsolvability is known for them. The search and the puzzle get the same fixed
// characters, so the optimum belongs to the puzzle stored beside it.
std::vector<Exact> SolvedSmallBoards() {
  std::vector<Exact> out;
  for (const SmallBoard& b : AllSmall()) {
    PuzzleOptions o;
    o.fixedChars = b.fixed;
    const auto rows = SplitRows(b.board);
    const BaselineResult bfs = BaselineBfs(rows, b.word, b.fixed, 2'000'000);
    if (!bfs.limitHit) out.push_back({*MakePuzzle(rows, b.word, o), bfs.solved ? bfs.cost : -1});
  }
  return out;
}

TEST(Proof, FindsAShortestSolutionOrProvesThereIsNone) {
  for (const Exact& e : SolvedSmallBoards()) {
    // Skips unsolvable boards (-1) and boards already solved at the start (0), where one below the
    // optimum would be a negative bound.
    if (e.optimum <= 0) continue;
    const Tables tables(e.puzzle);
    for (int threads : {1, 3}) {
      ProofOptions options;
      options.threads = threads;
      // Two drags of slack, yet the answer must still be the shortest: with an optimum of 5 the
      // bound is 7, and a solution of 6 drags fails the test.
      const ProofResult within = ProveWithin(e.puzzle, tables, e.optimum + 2, options);
      ASSERT_TRUE(within.solved) << e.puzzle.word;
      EXPECT_EQ(static_cast<int>(within.moves.size()), e.optimum);
      EXPECT_FALSE(CheckSolution(e.puzzle, EncodeMoves(e.puzzle, within.moves)));
      // Exhausted without a solution at one drag less is what proves the optimum minimal.
      const ProofResult below = ProveWithin(e.puzzle, tables, e.optimum - 1, options);
      EXPECT_TRUE(below.exhausted);
      EXPECT_FALSE(below.solved);
    }
  }
}

TEST(Proof, TheSameSolutionOnAnyNumberOfThreadsAndAStateLimitDecidesNothing) {
  const auto* level = FindGivenLevel(19);
  const Puzzle p = *MakePuzzle(SplitRows(level->board), level->word);
  const Tables tables(p);
  ProofOptions one, many;
  many.threads = 4;
  const ProofResult a = ProveWithin(p, tables, 15, one), b = ProveWithin(p, tables, 15, many);
  ASSERT_TRUE(a.solved);
  EXPECT_EQ(a.moves, b.moves);
  // The amount of work, not only the answer, must be independent of how the threads are scheduled.
  EXPECT_EQ(a.states, b.states);
  ProofOptions tight;
  tight.maxStates = 100;
  const ProofResult cut = ProveWithin(p, tables, 15, tight);
  // A search cut short has neither found a solution nor ruled one out, so both flags stay false.
  EXPECT_FALSE(cut.solved);
  EXPECT_FALSE(cut.exhausted);
}

TEST(Anytime, SolutionsReplayAndAreNeverShorterThanTheOptimum) {
  for (const Exact& e : SolvedSmallBoards()) {
    if (e.optimum <= 0) continue;
    const Tables tables(e.puzzle);
    AnytimeOptions options;
    options.maxWidth = 256;  // the whole run, however fast the machine: the same answer each time
    options.seconds = 1e9;
    const AnytimeResult r = SearchAnytime(e.puzzle, tables, options);
    ASSERT_TRUE(r.solved) << e.puzzle.word;
    EXPECT_GE(static_cast<int>(r.moves.size()), e.optimum);
    EXPECT_FALSE(CheckSolution(e.puzzle, EncodeMoves(e.puzzle, r.moves)));
    EXPECT_EQ(SearchAnytime(e.puzzle, tables, options).moves, r.moves);
  }
}

}  // namespace
}  // namespace tolvar::solver
