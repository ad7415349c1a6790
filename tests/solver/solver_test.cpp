// The solver against exact breadth-first search on small boards, and its lower bound
// against the exact distance of every reachable state.
#include "solver/solver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <set>
#include <unordered_map>

#include "board/given_levels.h"
#include "board/level_format.h"
#include "board/rules.h"
#include "solver/baseline_bfs.h"
#include "solver/small_boards.h"

namespace tolvar::solver {
namespace {

TEST(Solver, OptimalEqualsExactBfs) {
  for (const SmallBoard& b : AllSmall()) {
    const auto rows = SplitRows(b.board);
    PuzzleOptions o;
    o.fixedChars = b.fixed;
    auto p = MakePuzzle(rows, b.word, o);
    ASSERT_TRUE(p) << b.board;
    const BaselineResult bfs = BaselineBfs(rows, b.word, b.fixed, 2'000'000);
    ASSERT_FALSE(bfs.limitHit) << b.board;
    const Result r = Search(*p);
    EXPECT_EQ(r.solved, bfs.solved) << b.board;
    if (!bfs.solved) continue;
    EXPECT_TRUE(r.optimal) << b.board;
    EXPECT_EQ(r.cost, bfs.cost) << b.board;
    EXPECT_FALSE(CheckSolution(*p, EncodeMoves(*p, r.moves))) << b.board;
    // The pipeline and the rising bound agree; a bound below the optimum is proven as such.
    const Result best = SolveBest(*p, 2'000'000);
    EXPECT_TRUE(best.optimal) << b.board;
    EXPECT_EQ(best.cost, bfs.cost) << b.board;
    EXPECT_EQ(SearchRisingBound(*p, 2'000'000).cost, bfs.cost) << b.board;
    if (bfs.cost > 0) {
      const Result below = SearchRisingBound(*p, 2'000'000, bfs.cost - 1);
      EXPECT_FALSE(below.solved) << b.board;
      EXPECT_TRUE(below.exhausted) << b.board;
      EXPECT_EQ(below.lowerBound, bfs.cost) << b.board;
    }
    // The weighted search finds a solution, never shorter than the optimum.
    Limits w;
    w.weight = 2.0;
    const Result rw = Search(*p, w);
    EXPECT_TRUE(rw.solved);
    EXPECT_GE(rw.cost, r.cost);
  }
}

// Successors of the compact encoding equal the rules' slides on the grid.
TEST(Solver, MovesMatchTheRules) {
  for (const SmallBoard& b : AllSmall()) {
    PuzzleOptions o;
    o.fixedChars = b.fixed;
    auto p = MakePuzzle(SplitRows(b.board), b.word, o);
    ASSERT_TRUE(p);
    std::set<std::array<uint8_t, kMaxBlocks>> seen{p->start.pos};
    std::deque<State> q{p->start};
    int checked = 0;
    while (!q.empty() && checked < 3000) {
      const State s = q.front();
      q.pop_front();
      ++checked;
      std::set<std::string> viaSolver, viaRules;
      ForEachMove(*p, s, [&](Move, const State& c) {
        viaSolver.insert(ToGrid(*p, c).CurrentCells());
        if (seen.insert(c.pos).second) q.push_back(c);
      });
      const Grid g = ToGrid(*p, s);
      for (int r = 0; r < g.Rows(); ++r)
        for (int c = 0; c < g.Columns(); ++c) {
          const char ch = g.Current(r, c);
          if (ch == 'x' || ch == '.' || std::string(b.fixed).find(ch) != std::string::npos) continue;
          for (Dir d : kAllDirs) {
            Grid n = g;
            if (Slide(n, Cell{r, c}, d).end == Cell{r, c}) continue;
            viaRules.insert(n.CurrentCells());
          }
        }
      EXPECT_EQ(viaSolver, viaRules) << b.board;
      EXPECT_EQ(IsGoal(*p, s), IsSolved(g, b.word)) << b.board;
    }
  }
}

// The slot of the block that moved from `s` to `c`, and its new cell.
std::pair<int, int> MovedBlock(const Puzzle& p, const State& s, const State& c) {
  for (int i = 0; i < p.nLetters; ++i)
    if (s.pos[static_cast<size_t>(i)] != c.pos[static_cast<size_t>(i)]) return {i, c.pos[static_cast<size_t>(i)]};
  const auto first = s.pos.begin() + p.nLetters, last = s.pos.begin() + p.nBlocks;
  for (int i = p.nLetters; i < p.nBlocks; ++i)
    if (std::find(first, last, c.pos[static_cast<size_t>(i)]) == last) return {i, c.pos[static_cast<size_t>(i)]};
  return {-1, -1};
}

// h(s) <= exact distance to a goal, for every reachable state of every small board.
TEST(Solver, LowerBoundIsAdmissible) {
  int exhaustive = 0, raisedByStoppers = 0, raisedByStayingBlocks = 0;
  for (const SmallBoard& b : AllSmall()) {
    PuzzleOptions o;
    o.fixedChars = b.fixed;
    auto p = MakePuzzle(SplitRows(b.board), b.word, o);
    ASSERT_TRUE(p);
    const Tables t(*p);
    std::map<std::array<uint8_t, kMaxBlocks>, int> id;
    std::vector<State> states{p->start};
    std::vector<std::vector<int>> rev(1);
    id[p->start.pos] = 0;
    for (size_t i = 0; i < states.size() && states.size() < 200000; ++i) {
      const State s = states[i];
      ForEachMove(*p, s, [&](Move, const State& c) {
        auto [it, fresh] = id.insert({c.pos, static_cast<int>(states.size())});
        if (fresh) {
          states.push_back(c);
          rev.emplace_back();
        }
        rev[static_cast<size_t>(it->second)].push_back(static_cast<int>(i));
      });
    }
    if (states.size() >= 200000u) continue;  // too large to enumerate: checked by the others
    ++exhaustive;
    std::vector<int> dist(states.size(), -1);
    std::deque<int> q;
    for (size_t i = 0; i < states.size(); ++i)
      if (IsGoal(*p, states[i])) {
        dist[i] = 0;
        q.push_back(static_cast<int>(i));
      }
    while (!q.empty()) {
      const int v = q.front();
      q.pop_front();
      for (int u : rev[static_cast<size_t>(v)])
        if (dist[static_cast<size_t>(u)] < 0) {
          dist[static_cast<size_t>(u)] = dist[static_cast<size_t>(v)] + 1;
          q.push_back(u);
        }
    }
    std::vector<int16_t> sums, childSums;
    for (size_t i = 0; i < states.size(); ++i) {
      const int h = t.Heuristic(states[i]);
      if (dist[i] >= 0) {
        ASSERT_LE(h, dist[i]) << b.board << " state " << i;
      }
      const int least = t.PlacementSums(states[i], sums);
      // Under a cap the bound is exact up to it and above it beyond.
      EXPECT_EQ(t.Bound(states[i], sums.data(), h), h);
      if (h > 0 && h < 255) {
        EXPECT_GT(t.Bound(states[i], sums.data(), h - 1), h - 1);
      }
      for (int k = 0; k < t.PlacementCount(); ++k)
        if (sums[static_cast<size_t>(k)] == least) {
          raisedByStoppers += t.NeedsStopper(states[i], k);
          raisedByStayingBlocks += t.StayingBlocksBound(states[i], k, 254) > least;
        }
      // The search's incremental bound of every child equals the one computed afresh.
      ForEachMove(*p, states[i], [&](Move m, const State& c) {
        const auto [slot, to] = MovedBlock(*p, states[i], c);
        ASSERT_EQ(t.ChildHeuristic(sums.data(), slot, m.from, to), t.PlacementSums(c, childSums)) << b.board;
      });
    }
  }
  EXPECT_GE(exhaustive, 20);
  // Both counts are exercised, not only harmless.
  EXPECT_GT(raisedByStoppers, 0);
  EXPECT_GT(raisedByStayingBlocks, 0);
}

TEST(Solver, BudgetGivesAProvenLowerBound) {
  const auto& gl = GivenLevels();
  for (const auto& g : gl)
    if (g.level == 19) {
      auto p = MakePuzzle(SplitRows(g.board), g.word);
      Limits l;
      l.maxNodes = 2000;
      const Result r = Search(*p, l);
      EXPECT_FALSE(r.optimal);
      EXPECT_LE(r.lowerBound, 15);  // level 19's optimum
      EXPECT_GT(r.lowerBound, 0);
    }
}

TEST(Solver, MovesTextRoundTrips) {
  auto p = MakePuzzle(SplitRows("xxxxx/x-23x/x...x/x1xxx/xxxxx"), "123");
  ASSERT_TRUE(p);
  const auto mv = DecodeMoves(*p, "-31D -21R 1U");
  ASSERT_TRUE(mv);
  EXPECT_EQ(EncodeMoves(*p, *mv), "-31D -21R 1U");
  EXPECT_FALSE(CheckSolution(*p, "-31D -21R 1U"));
  EXPECT_TRUE(CheckSolution(*p, "-31D -21R"));  // not solved after the last drag
  EXPECT_FALSE(DecodeMoves(*p, "7U"));
}

}  // namespace
}  // namespace tolvar::solver
