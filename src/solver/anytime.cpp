#include "solver/anytime.h"

#include <algorithm>
#include <chrono>
#include <queue>
#include <unordered_set>

#include "solver/slides.h"

namespace tolvar::solver {
namespace {

struct StateHash {
  size_t operator()(const State& s) const { return static_cast<size_t>(HashState(s)); }
};

struct Node {
  int parent;
  Move via;
};

// One beam of `width`; nothing when it finds no solution shorter than `shorterThan`.
std::optional<std::vector<Move>> Beam(const Puzzle& p, const Tables& tables, int width, int shorterThan) {
  struct Candidate {
    int sum;  // the least relaxed placement sum (the cheap bound)
    State state;
    int parent;
    Move via;
    int score = 0;  // twice the sum plus the guide: the guide at half the sum's weight
  };
  std::vector<Node> nodes{{-1, {}}};
  std::vector<std::pair<State, int>> layer{{p.start, 0}};
  std::unordered_set<State, StateHash> kept{p.start};
  std::vector<int16_t> sums(static_cast<size_t>(tables.SumsSize()));
  std::vector<Child> children;
  std::vector<Candidate> candidates;
  for (int g = 0; g + 1 < shorterThan && !layer.empty(); ++g) {
    candidates.clear();
    for (const auto& [s, id] : layer) {
      tables.PlacementSums(s, sums.data());
      // The children must leave room for a solution shorter than the best so far.
      ChildrenWithin(p, tables, s, sums.data(), g + 1, shorterThan - 1, children, [](uint64_t) {});
      for (const Child& c : children) {
        if (kept.count(c.state)) continue;
        if (c.bound == 0 && IsGoal(p, c.state)) {
          std::vector<Move> moves{c.move};
          for (int n = id; nodes[static_cast<size_t>(n)].parent >= 0; n = nodes[static_cast<size_t>(n)].parent)
            moves.push_back(nodes[static_cast<size_t>(n)].via);
          std::reverse(moves.begin(), moves.end());
          return moves;
        }
        candidates.push_back({c.bound, c.state, id, c.move});
      }
    }
    // The guide is never below the sum, so a candidate's score is at least three times its
    // sum: taken in rising order of sums, the guide is worked out only while a candidate
    // can still make the `width` best.
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
      return a.sum != b.sum ? a.sum < b.sum : a.state.pos < b.state.pos;
    });
    candidates.erase(std::unique(candidates.begin(), candidates.end(),
                                 [](const Candidate& a, const Candidate& b) { return a.state == b.state; }),
                     candidates.end());
    std::priority_queue<int> best;  // the `width` least scores so far, the largest on top
    size_t scored = 0;
    for (; scored < candidates.size(); ++scored) {
      Candidate& c = candidates[scored];
      if (static_cast<int>(best.size()) == width && 3 * c.sum > best.top()) break;
      c.score = 2 * c.sum + tables.GuideHeuristic(c.state);
      best.push(c.score);
      if (static_cast<int>(best.size()) > width) best.pop();
    }
    candidates.resize(scored);
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
      return a.score != b.score ? a.score < b.score : a.state.pos < b.state.pos;
    });
    layer.clear();
    for (size_t i = 0; i < candidates.size() && static_cast<int>(layer.size()) < width; ++i) {
      const Candidate& c = candidates[i];
      kept.insert(c.state);
      nodes.push_back({c.parent, c.via});
      layer.push_back({c.state, static_cast<int>(nodes.size()) - 1});
    }
  }
  return std::nullopt;
}

}  // namespace

AnytimeResult SearchAnytime(const Puzzle& p, const Tables& tables, const AnytimeOptions& options) {
  const auto t0 = std::chrono::steady_clock::now();
  const auto seconds = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(); };
  AnytimeResult res;
  if (IsGoal(p, p.start)) {
    res.solved = true;
    return res;
  }
  constexpr int kNoSolution = 255;
  for (int width = options.firstWidth; width <= options.maxWidth && seconds() < options.seconds; width *= 2) {
    res.widthReached = width;
    const int best = res.solved ? static_cast<int>(res.moves.size()) : kNoSolution;
    if (auto moves = Beam(p, tables, width, best)) {
      res.moves = std::move(*moves);
      res.solved = true;
      if (options.improved) options.improved(res.moves, seconds());
    }
  }
  res.seconds = seconds();
  return res;
}

}  // namespace tolvar::solver
