#pragma once
// The inner loop every search shares: where a slide ends on the compact encoding, the
// moves of a state, the hash of a state, and the children worth looking up. Internal to
// the solver.
#include <algorithm>
#include <cstring>

#include "solver/cell_mask.h"
#include "solver/lower_bound.h"
#include "solver/puzzle.h"

namespace tolvar::solver {

inline CellMask OccupancyOf(const State& s, int from, int to) {
  CellMask o;
  for (int i = from; i < to; ++i) o.Set(s.pos[static_cast<size_t>(i)]);
  return o;
}

// The cells a slide from `cell` in direction `d` passes before the first cell of `blocked`.
inline CellMask RayUpTo(const Puzzle& p, int cell, int d, const CellMask& blocked) {
  const CellMask ray = p.rays[static_cast<size_t>(cell * 4 + d)];
  const CellBits blockers = (ray & blocked).bits;
  if (blockers == 0) return ray;
  // Up and right run towards higher cell indices: the first blocker is the lowest.
  const bool rising = d == static_cast<int>(Dir::Up) || d == static_cast<int>(Dir::Right);
  const int first = rising ? LowestCell(blockers) : HighestCell(blockers);
  const CellBits below = (CellBits{1} << first) - 1;
  return {ray.bits & (rising ? below : ~(below | (CellBits{1} << first)))};
}

// Where a block leaving `from` in direction `d` comes to rest; `occ` holds every other
// block. Mirrors rules::Slide: teleport tested only after a cell was moved, before the next,
// so only the first teleport end passed can carry the block (were its far end taken, the
// slide would stop before reaching that far end).
inline int SlideEnd(const Puzzle& p, const CellMask& occ, int from, int d) {
  const CellBits passed = RayUpTo(p, from, d, occ).bits;
  if (passed == 0) return from;
  const bool rising = d == static_cast<int>(Dir::Up) || d == static_cast<int>(Dir::Right);
  if (p.tpOpen >= 0) {
    const CellBits ends = passed & ((CellBits{1} << p.tpOpen) | (CellBits{1} << p.tpClose));
    if (ends != 0) {
      const int end = rising ? LowestCell(ends) : HighestCell(ends);
      const int partner = end == p.tpOpen ? p.tpClose : p.tpOpen;
      if (!occ.Test(partner)) return partner;
    }
  }
  return rising ? HighestCell(passed) : LowestCell(passed);
}

// The neighbour of c against direction d (-1 for a wall): walking it lists the cells whose
// slide in direction d crosses c.
inline int BackStep(const Puzzle& p, int c, int d) { return p.step[static_cast<size_t>(c * 4 + ((d + 2) & 3))]; }

inline void Canonicalize(const Puzzle& p, State& s) {
  std::sort(s.pos.begin() + p.nLetters, s.pos.begin() + p.nBlocks);
}

// Restores the order of the non-word blocks after only the one in `moved` changed.
inline void Canonicalize(const Puzzle& p, State& s, int moved) {
  uint8_t* v = s.pos.data();
  const uint8_t x = v[moved];
  int i = moved;
  for (; i > p.nLetters && v[i - 1] > x; --i) v[i] = v[i - 1];
  for (; i + 1 < p.nBlocks && v[i + 1] < x; ++i) v[i] = v[i + 1];
  v[i] = x;
}

// Calls f(move, slot, end cell, child) for every drag of `s` that moves a block.
template <class F>
inline void ForEachMoveT(const Puzzle& p, const State& s, F&& f) {
  const CellMask all = OccupancyOf(s, 0, p.nBlocks);
  for (int i = 0; i < p.nBlocks; ++i) {
    if ((p.fixedSlots >> i) & 1) continue;
    const int from = s.pos[static_cast<size_t>(i)];
    CellMask occ = all;
    occ.Clear(from);
    for (int d = 0; d < 4; ++d) {
      const int end = SlideEnd(p, occ, from, d);
      if (end == from) continue;
      State c = s;
      c.pos[static_cast<size_t>(i)] = static_cast<uint8_t>(end);
      if (i >= p.nLetters) Canonicalize(p, c, i);
      f(Move{static_cast<uint8_t>(from), static_cast<Dir>(d)}, i, end, c);
    }
  }
}

inline uint64_t HashState(const State& s) {
  uint64_t a, b;
  static_assert(sizeof(s.pos) == 16);
  std::memcpy(&a, s.pos.data(), 8);
  std::memcpy(&b, s.pos.data() + 8, 8);
  uint64_t x = a * 0x9E3779B97F4A7C15ull ^ (b + 0x632BE59BD9B4E019ull + (a << 6) + (a >> 2));
  x ^= x >> 31;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 29;
  return x;
}

// A child of a state: the drag, the slot and cell of the block it moves, its hash and its
// cheap bound (the least placement sum).
struct Child {
  State state;
  uint64_t hash;
  Move move;
  int slot;
  int to;
  int bound;
};

// Into `out`, the children of `s` (placement sums `sums`) whose cheap bound leaves them
// within `maxCost` drags when they are `depth` deep (all when maxCost < 0); `prefetch` gets
// each hash at once, so that the waits for the searches' tables overlap.
template <class Prefetch>
void ChildrenWithin(const Puzzle& p, const Tables& tables, const State& s, const int16_t* sums, int depth, int maxCost,
                    std::vector<Child>& out, Prefetch&& prefetch) {
  out.clear();
  ForEachMoveT(p, s, [&](Move m, int slot, int to, const State& c) {
    const int bound = tables.ChildHeuristic(sums, slot, m.from, to);
    if (bound >= 255 || (maxCost >= 0 && depth + bound > maxCost)) return;
    const uint64_t hash = HashState(c);
    prefetch(hash);
    out.push_back({c, hash, m, slot, to, bound});
  });
}

}  // namespace tolvar::solver
