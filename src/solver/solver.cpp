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

// A* / weighted A* over the stored states (see the header), with the tables built once; its
// loop runs in slices so that a caller may spread one search over many frames.
struct SearchRun::Open {
  struct Entry {
    uint32_t node;
    uint16_t g;
    bool fullBound;
  };
  Open(const Puzzle& p, const Tables& tables, const Limits& lim)
      : p(p), tables(tables), lim(lim), weighted(lim.weight > 1.0),
        wScaled(weighted ? static_cast<int>(std::lround(lim.weight * 8)) : 1), gScale(weighted ? 8 : 1),
        eager(lim.maxCost >= 0 && !weighted), sums(static_cast<size_t>(tables.SumsSize())), childSums(sums.size()) {}
  int Key(int g, int h) const { return g * gScale + h * wScaled; }
  void Push(uint32_t node, int g, int h, bool fullBound) {
    const size_t k = static_cast<size_t>(Key(g, h));
    if (k >= buckets.size()) buckets.resize(k + 1);
    buckets[k].push_back({node, static_cast<uint16_t>(g), fullBound});
    if (k < cursor) cursor = k;
  }

  const Puzzle& p;
  const Tables& tables;
  const Limits lim;
  const bool weighted;
  const int wScaled, gScale;
  const bool eager;
  StateStore store;
  std::vector<std::vector<Entry>> buckets;
  size_t cursor = 0;
  uint32_t goalNode = 0;
  std::vector<Child> children;
  std::vector<int16_t> sums, childSums;
};

SearchRun::SearchRun(const Puzzle& p, const Tables& tables, const Limits& lim) : t0_(std::chrono::steady_clock::now()) {
  if (IsGoal(p, p.start)) {
    res_.solved = res_.optimal = true;
    res_.cost = 0;
    End();
    return;
  }
  const int h0 = lim.staticGuide ? tables.GuideHeuristic(p.start) : tables.Heuristic(p.start);
  if (h0 >= 255 || (lim.maxCost >= 0 && h0 > lim.maxCost)) {
    res_.exhausted = true;
    res_.lowerBound = h0 >= 255 ? 255 : h0;
    End();
    return;
  }
  open_ = std::make_unique<Open>(p, tables, lim);
  open_->store.Insert(p.start, HashState(p.start), 0, 0, {});
  open_->Push(0, 0, h0, true);
}

SearchRun::~SearchRun() = default;

uint64_t SearchRun::Stored() const { return open_ ? open_->store.Size() : res_.nodes; }

void SearchRun::End() {
  ended_ = true;
  res_.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0_).count();
  open_.reset();
}

bool SearchRun::Step(uint64_t expansions) {
  if (ended_) return true;
  t0_ = std::chrono::steady_clock::now();
  Open& o = *open_;
  const Puzzle& p = o.p;
  const Tables& tables = o.tables;
  const Limits& lim = o.lim;
  auto& store = o.store;
  auto& buckets = o.buckets;
  size_t& cursor = o.cursor;
  bool done = false;
  for (uint64_t spent = 0; !done; ) {
    while (cursor < buckets.size() && buckets[cursor].empty()) ++cursor;
    if (cursor >= buckets.size()) {
      res_.exhausted = true;
      res_.lowerBound = lim.maxCost >= 0 ? lim.maxCost + 1 : 255;
      break;
    }
    const int curF = static_cast<int>(cursor);
    if (!o.weighted && lim.maxCost >= 0 && curF > lim.maxCost) {
      res_.exhausted = true;
      res_.lowerBound = curF;
      break;
    }
    if (store.Size() >= lim.maxNodes) {
      res_.lowerBound = o.weighted ? 0 : curF;
      break;
    }
    if (spent++ == expansions) {
      res_.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0_).count();
      return false;
    }
    const Open::Entry e = buckets[cursor].back();
    buckets[cursor].pop_back();
    if (store.G(e.node) != e.g) continue;  // superseded by a cheaper path
    const State s = store.states[e.node];
    const int g = static_cast<int>(e.g);
    if (IsGoal(p, s)) {
      o.goalNode = e.node;
      done = true;
      break;
    }
    // Children are queued under their placement sums alone; the whole bound, which costs
    // more, is taken once a state comes up, and moves it back when it is higher.
    tables.PlacementSums(s, o.sums.data());
    if (!e.fullBound && !lim.staticGuide) {
      const int h = tables.Bound(s, o.sums.data(), lim.maxCost >= 0 ? lim.maxCost - g : 254);
      if (o.Key(g, h) > curF) {
        if (h < 255 && (lim.maxCost < 0 || g + h <= lim.maxCost)) o.Push(e.node, g, h, true);
        continue;
      }
    }
    ++res_.expanded;
    const int cg = g + 1;
    ChildrenWithin(p, tables, s, o.sums.data(), cg, lim.maxCost, o.children, [&](uint64_t h) { store.Prefetch(h); });
    for (const Child& child : o.children) {
      const State& c = child.state;
      int ch = child.bound;
      if (lim.staticGuide) {
        ch = tables.GuideHeuristic(c);
        if (lim.maxCost >= 0 && cg + ch > lim.maxCost) continue;
      }
      const uint32_t known = store.Find(c, child.hash);
      if (known != StateStore::kNone && store.G(known) <= cg) continue;
      // Under a cost bound, a child is stored only when its whole bound fits.
      if (o.eager) {
        tables.ChildSums(o.sums.data(), child.slot, child.move.from, child.to, o.childSums.data());
        ch = tables.Bound(c, o.childSums.data(), lim.maxCost - cg);
        if (cg + ch > lim.maxCost) continue;
      }
      const auto [id, fresh] = store.Insert(c, child.hash, e.node, static_cast<uint8_t>(cg), child.move);
      if (!fresh) {
        store.G(id) = static_cast<uint8_t>(cg);
        store.parent[id] = e.node;
        store.Via(id) = child.move;
      }
      const bool goal = child.slot < p.nLetters && IsGoal(p, c);
      if (goal && (o.weighted || cg <= curF)) {
        o.goalNode = id;
        done = true;
        break;
      }
      o.Push(id, cg, ch, o.eager);
    }
  }
  res_.nodes = store.Size();
  if (done) {
    res_.solved = true;
    res_.cost = store.G(o.goalNode);
    res_.moves = store.PathTo(o.goalNode);
    res_.optimal = !o.weighted;
    res_.lowerBound = o.weighted ? 0 : res_.cost;
  }
  End();
  return true;
}

Result Search(const Puzzle& p, const Tables& tables, const Limits& lim) {
  SearchRun run(p, tables, lim);
  while (!run.Step(UINT64_MAX)) {
  }
  return run.result();
}

Result Search(const Puzzle& p, const Limits& lim) {
  const auto t0 = std::chrono::steady_clock::now();
  const Tables tables(p);
  Result r = Search(p, tables, lim);
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  return r;
}

SolveBestRun::SolveBestRun(const Puzzle& p, uint64_t maxNodes, Phase first, int maxCost)
    : p_(p), tables_(p), maxNodes_(maxNodes), maxCost_(maxCost), phase_(first),
      t0_(std::chrono::steady_clock::now()) {
  if (phase_ == Phase::kQuick) {
    Limits quick;
    quick.maxNodes = std::min<uint64_t>(maxNodes_, kQuickProofNodes);
    run_.emplace(p_, tables_, quick);
  } else {
    lowerBound_ = tables_.Heuristic(p_.start);
    StartRound();
  }
}

SolveBestRun::SolveBestRun(const Puzzle& p, uint64_t maxNodes) : SolveBestRun(p, maxNodes, Phase::kQuick, 254) {}

SolveBestRun SolveBestRun::RisingBound(const Puzzle& p, uint64_t maxNodes, int maxCost) {
  return SolveBestRun(p, maxNodes, Phase::kRising, maxCost);
}

uint64_t SolveBestRun::Stored() const { return spentNodes_ + (run_ ? run_->Stored() : 0); }

// A* under a rising cost bound, from the bound already proven up to `maxCost_`: each round
// stores only the states whose g + h fits the bound and proves the bound + 1 when it runs
// dry; the first round that finds a solution has found an optimal one.
void SolveBestRun::StartRound() {
  if (lowerBound_ > maxCost_) {
    out_ = Result{};
    out_.lowerBound = lowerBound_;
    out_.exhausted = true;
    return Finish();
  }
  Limits round;
  round.maxNodes = maxNodes_;
  round.maxCost = lowerBound_;
  run_.emplace(p_, tables_, round);
}

void SolveBestRun::Finish() {
  run_.reset();
  phase_ = Phase::kEnded;
  out_.nodes = spentNodes_;
  out_.expanded = spentExpanded_;
  out_.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0_).count();
}

// The search under way has ended: what it found decides the next.
void SolveBestRun::Next() {
  const Result r = run_->result();
  run_.reset();
  spentNodes_ += r.nodes;
  mostNodes_ = std::max(mostNodes_, r.nodes);
  spentExpanded_ += r.expanded;
  switch (phase_) {
    case Phase::kQuick: {
      // Most boards are proven by plain A* before a bound on the cost would pay for itself.
      if (r.solved || r.exhausted) return out_ = r, Finish();
      lowerBound_ = r.lowerBound;
      phase_ = Phase::kUpper;
      break;
    }
    case Phase::kUpper:
      upper_ = r;
      ++upperTries_;
      break;
    case Phase::kProof: {
      if (r.solved) return out_ = r, Finish();
      out_ = upper_;
      out_.optimal = r.exhausted;
      out_.lowerBound = r.exhausted ? upper_.cost : std::max(lowerBound_, r.lowerBound);
      return Finish();
    }
    case Phase::kRising:
      if (r.solved) return out_ = r, Finish();
      if (r.exhausted) {
        lowerBound_ = r.lowerBound;
        return StartRound();
      }
      out_ = Result{};
      out_.lowerBound = lowerBound_;
      return Finish();
    case Phase::kEnded: return;
  }
  // An upper bound from a cheap weighted search lets the proof store only the states whose
  // g + h stays below it; without one, the bound rises from below.
  if (!upper_.solved && upperTries_ < 2) {
    Limits wl;
    wl.weight = 1.5;
    wl.staticGuide = upperTries_ == 1;
    wl.maxNodes = std::min<uint64_t>(maxNodes_, kUpperBoundNodes);
    run_.emplace(p_, tables_, wl);
  } else if (upper_.solved) {
    phase_ = Phase::kProof;
    Limits proof;
    proof.maxNodes = maxNodes_;
    proof.maxCost = upper_.cost - 1;
    run_.emplace(p_, tables_, proof);
  } else {
    phase_ = Phase::kRising;
    lowerBound_ = std::max(lowerBound_, tables_.Heuristic(p_.start));
    StartRound();
  }
}

bool SolveBestRun::Step(uint64_t expansions) {
  while (phase_ != Phase::kEnded) {
    if (!run_->Step(expansions)) return false;
    Next();
  }
  return true;
}

Result SolveBest(const Puzzle& p, uint64_t maxNodes) {
  SolveBestRun run(p, maxNodes);
  run.Step(UINT64_MAX);
  return run.result();
}

Result SearchRisingBound(const Puzzle& p, uint64_t maxNodes, int maxCost) {
  SolveBestRun run = SolveBestRun::RisingBound(p, maxNodes, maxCost);
  run.Step(UINT64_MAX);
  Result r = run.result();
  r.nodes = run.MostStored();
  return r;
}

}  // namespace tolvar::solver
