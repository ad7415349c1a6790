#include "solver/solver.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "solver/slides.h"

namespace tolvar::solver {

namespace {

// The stored states of one search: open addressing over 64-bit slots holding a fingerprint
// of the state's hash beside its id, so that a probe touches the state itself only on a
// likely match. Starts small: tiny boards pay for what they store, not for a fixed table.
class StateStore {
 public:
  StateStore() : slots_(kInitialSlots, 0) {
    states.reserve(kInitialSlots / 2);
    parent.reserve(kInitialSlots / 2);
    g_.reserve(kInitialSlots / 2);
    via_.reserve(kInitialSlots / 2);
  }
  static constexpr uint32_t kNone = 0xFFFFFFFF;
  // The id of `s`, or kNone.
  // Asks the memory for the slot of a state before it is looked up.
  void Prefetch(uint64_t h) const { __builtin_prefetch(&slots_[static_cast<size_t>(h) & (slots_.size() - 1)]); }
  uint32_t Find(const State& s, uint64_t h) const {
    const uint64_t tag = h & ~uint64_t{0xFFFFFFFF};
    for (size_t at = static_cast<size_t>(h) & (slots_.size() - 1);; at = (at + 1) & (slots_.size() - 1)) {
      const uint64_t v = slots_[at];
      if (v == 0) return kNone;
      if ((v & ~uint64_t{0xFFFFFFFF}) == tag && states[static_cast<uint32_t>(v) - 1] == s) return static_cast<uint32_t>(v) - 1;
    }
  }
  // The id of `s` and whether it was added now.
  std::pair<uint32_t, bool> Insert(const State& s, uint64_t h, uint32_t parentId, uint8_t g, Move via) {
    const uint64_t tag = h & ~uint64_t{0xFFFFFFFF};
    size_t at = static_cast<size_t>(h) & (slots_.size() - 1);
    for (uint64_t v; (v = slots_[at]) != 0; at = (at + 1) & (slots_.size() - 1))
      if ((v & ~uint64_t{0xFFFFFFFF}) == tag) {
        const uint32_t id = static_cast<uint32_t>(v) - 1;
        if (states[id] == s) return {id, false};
      }
    const uint32_t id = static_cast<uint32_t>(states.size());
    states.push_back(s);
    parent.push_back(parentId);
    g_.push_back(g);
    via_.push_back(via);
    slots_[at] = tag | (id + 1);
    if (states.size() * 2 > slots_.size()) Grow();
    return {id, true};
  }
  size_t Size() const { return states.size(); }
  std::vector<State> states;
  std::vector<uint32_t> parent;
  uint8_t& G(uint32_t id) { return g_[id]; }
  Move& Via(uint32_t id) { return via_[id]; }
  std::vector<Move> PathTo(uint32_t id) const {
    std::vector<Move> moves;
    for (; id != 0; id = parent[id]) moves.push_back(via_[id]);
    std::reverse(moves.begin(), moves.end());
    return moves;
  }

 private:
  static constexpr size_t kInitialSlots = 512;
  void Grow() {
    std::vector<uint64_t> bigger(slots_.size() * 2, 0);
    for (uint32_t id = 0; id < states.size(); ++id) {
      const uint64_t h = HashState(states[id]);
      size_t at = static_cast<size_t>(h) & (bigger.size() - 1);
      while (bigger[at] != 0) at = (at + 1) & (bigger.size() - 1);
      bigger[at] = (h & ~uint64_t{0xFFFFFFFF}) | (id + 1);
    }
    slots_.swap(bigger);
  }
  std::vector<uint64_t> slots_;
  std::vector<uint8_t> g_;
  std::vector<Move> via_;
};

}  // namespace

// A* / weighted A* over the stored states (see the header), with the tables built once.
Result Search(const Puzzle& p, const Tables& tables, const Limits& lim) {
  const auto t0 = std::chrono::steady_clock::now();
  Result res;
  const bool weighted = lim.weight > 1.0;
  const int wScaled = weighted ? static_cast<int>(std::lround(lim.weight * 8)) : 1;
  const int gScale = weighted ? 8 : 1;
  auto fkey = [&](int g, int h) { return g * gScale + h * wScaled; };
  auto finish = [&] {
    res.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return res;
  };

  if (IsGoal(p, p.start)) {
    res.solved = res.optimal = true;
    res.cost = 0;
    return finish();
  }
  const int h0 = lim.staticGuide ? tables.GuideHeuristic(p.start) : tables.Heuristic(p.start);
  if (h0 >= 255 || (lim.maxCost >= 0 && h0 > lim.maxCost)) {
    res.exhausted = true;
    res.lowerBound = h0 >= 255 ? 255 : h0;
    return finish();
  }

  StateStore store;
  struct Entry {
    uint32_t node;
    uint16_t g;
    bool fullBound;
  };
  std::vector<std::vector<Entry>> buckets;
  size_t cursor = 0;
  auto push = [&](uint32_t node, int g, int h, bool fullBound) {
    const size_t k = static_cast<size_t>(fkey(g, h));
    if (k >= buckets.size()) buckets.resize(k + 1);
    buckets[k].push_back({node, static_cast<uint16_t>(g), fullBound});
    if (k < cursor) cursor = k;
  };

  store.Insert(p.start, HashState(p.start), 0, 0, {});
  push(0, 0, h0, true);

  bool done = false;
  uint32_t goalNode = 0;
  const bool eager = lim.maxCost >= 0 && !weighted;
  std::vector<Child> children;
  std::vector<int16_t> sums(static_cast<size_t>(tables.SumsSize())), childSums(sums.size());
  while (!done) {
    while (cursor < buckets.size() && buckets[cursor].empty()) ++cursor;
    if (cursor >= buckets.size()) {
      res.exhausted = true;
      res.lowerBound = lim.maxCost >= 0 ? lim.maxCost + 1 : 255;
      break;
    }
    const int curF = static_cast<int>(cursor);
    if (!weighted && lim.maxCost >= 0 && curF > lim.maxCost) {
      res.exhausted = true;
      res.lowerBound = curF;
      break;
    }
    if (store.Size() >= lim.maxNodes) {
      res.lowerBound = weighted ? 0 : curF;
      break;
    }
    const Entry e = buckets[cursor].back();
    buckets[cursor].pop_back();
    if (store.G(e.node) != e.g) continue;  // superseded by a cheaper path
    const State s = store.states[e.node];
    const int g = static_cast<int>(e.g);
    if (IsGoal(p, s)) {
      goalNode = e.node;
      done = true;
      break;
    }
    // Children are queued under their placement sums alone; the whole bound, which costs
    // more, is taken once a state comes up, and moves it back when it is higher.
    tables.PlacementSums(s, sums.data());
    if (!e.fullBound && !lim.staticGuide) {
      const int h = tables.Bound(s, sums.data(), lim.maxCost >= 0 ? lim.maxCost - g : 254);
      if (fkey(g, h) > curF) {
        if (h < 255 && (lim.maxCost < 0 || g + h <= lim.maxCost)) push(e.node, g, h, true);
        continue;
      }
    }
    ++res.expanded;
    const int cg = g + 1;
    ChildrenWithin(p, tables, s, sums.data(), cg, lim.maxCost, children, [&](uint64_t h) { store.Prefetch(h); });
    for (const Child& child : children) {
      const State& c = child.state;
      int ch = child.bound;
      if (lim.staticGuide) {
        ch = tables.GuideHeuristic(c);
        if (lim.maxCost >= 0 && cg + ch > lim.maxCost) continue;
      }
      const uint32_t known = store.Find(c, child.hash);
      if (known != StateStore::kNone && store.G(known) <= cg) continue;
      // Under a cost bound, a child is stored only when its whole bound fits.
      if (eager) {
        tables.ChildSums(sums.data(), child.slot, child.move.from, child.to, childSums.data());
        ch = tables.Bound(c, childSums.data(), lim.maxCost - cg);
        if (cg + ch > lim.maxCost) continue;
      }
      const auto [id, fresh] = store.Insert(c, child.hash, e.node, static_cast<uint8_t>(cg), child.move);
      if (!fresh) {
        store.G(id) = static_cast<uint8_t>(cg);
        store.parent[id] = e.node;
        store.Via(id) = child.move;
      }
      const bool goal = child.slot < p.nLetters && IsGoal(p, c);
      if (goal && (weighted || cg <= curF)) {
        goalNode = id;
        done = true;
        break;
      }
      push(id, cg, ch, eager);
    }
  }
  res.nodes = store.Size();
  if (done) {
    res.solved = true;
    res.cost = store.G(goalNode);
    res.moves = store.PathTo(goalNode);
    res.optimal = !weighted;
    res.lowerBound = weighted ? 0 : res.cost;
  }
  return finish();
}

Result Search(const Puzzle& p, const Limits& lim) {
  const auto t0 = std::chrono::steady_clock::now();
  const Tables tables(p);
  Result r = Search(p, tables, lim);
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  return r;
}

namespace {

// A* under a rising cost bound, from `lowerBound` (already proven) up to `maxCost`. Each
// round stores only the states whose g + h fits the bound and proves the bound + 1 when it
// runs dry; the first round that finds a solution has found an optimal one. `spent` sees
// every round.
template <class Spent>
Result RisingBound(const Puzzle& p, const Tables& tables, uint64_t maxNodes, int maxCost, int lowerBound,
                   Spent&& spent) {
  Result out;
  lowerBound = std::max(lowerBound, tables.Heuristic(p.start));
  while (lowerBound <= maxCost) {
    Limits round;
    round.maxNodes = maxNodes;
    round.maxCost = lowerBound;
    const Result r = Search(p, tables, round);
    spent(r);
    if (r.solved) return r;
    if (!r.exhausted) break;
    lowerBound = r.lowerBound;
  }
  out.lowerBound = lowerBound;
  out.exhausted = lowerBound > maxCost;
  return out;
}

}  // namespace

Result SolveBest(const Puzzle& p, uint64_t maxNodes) {
  const auto t0 = std::chrono::steady_clock::now();
  const Tables tables(p);
  uint64_t spentNodes = 0, spentExpanded = 0;
  auto spend = [&](const Result& r) {
    spentNodes += r.nodes;
    spentExpanded += r.expanded;
  };
  auto total = [&](Result r) {
    r.nodes = spentNodes;
    r.expanded = spentExpanded;
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return r;
  };
  // Most boards are proven by plain A* before a bound on the cost would pay for itself.
  Limits quick;
  quick.maxNodes = std::min<uint64_t>(maxNodes, kQuickProofNodes);
  Result first = Search(p, tables, quick);
  spend(first);
  if (first.solved || first.exhausted) return total(first);
  // An upper bound from a cheap weighted search lets the proof store only the states whose
  // g + h stays below it.
  Result ub;
  for (int k = 0; k < 2 && !ub.solved; ++k) {
    Limits wl;
    wl.weight = 1.5;
    wl.staticGuide = k == 1;
    wl.maxNodes = std::min<uint64_t>(maxNodes, kUpperBoundNodes);
    ub = Search(p, tables, wl);
    spend(ub);
  }
  int lowerBound = first.lowerBound;
  if (ub.solved) {
    Limits proof;
    proof.maxNodes = maxNodes;
    proof.maxCost = ub.cost - 1;
    const Result r = Search(p, tables, proof);
    spend(r);
    if (r.solved) return total(r);
    ub.optimal = r.exhausted;
    ub.lowerBound = r.exhausted ? ub.cost : std::max(lowerBound, r.lowerBound);
    return total(ub);
  }
  return total(RisingBound(p, tables, maxNodes, 254, first.lowerBound, spend));
}

Result SearchRisingBound(const Puzzle& p, uint64_t maxNodes, int maxCost) {
  const auto t0 = std::chrono::steady_clock::now();
  const Tables tables(p);
  uint64_t nodes = 0, expanded = 0;
  Result r = RisingBound(p, tables, maxNodes, maxCost, 0, [&](const Result& round) {
    nodes = std::max(nodes, round.nodes);
    expanded += round.expanded;
  });
  r.nodes = nodes;
  r.expanded = expanded;
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  return r;
}

}  // namespace tolvar::solver
