#pragma once
// The inner loop every search shares: where a slide ends on the compact encoding, the
// moves of a state, and the hash of a state. Internal to the solver.
#include <algorithm>
#include <cstring>

#include "solver/cell_mask.h"
#include "solver/puzzle.h"

namespace tolvar::solver {

inline CellMask OccupancyOf(const State& s, int from, int to) {
  CellMask o;
  for (int i = from; i < to; ++i) o.Set(s.pos[static_cast<size_t>(i)]);
  return o;
}

// Where a block leaving `from` in direction `d` comes to rest; `occ` holds every other
// block. Mirrors rules::Slide: teleport tested only after a cell was moved, before the next.
inline int SlideEnd(const Puzzle& p, const CellMask& occ, int from, int d) {
  int cur = p.step[static_cast<size_t>(from * 4 + d)];
  if (cur < 0 || occ.Test(cur)) return from;
  for (;;) {
    if (cur == p.tpOpen || cur == p.tpClose) {
      const int partner = cur == p.tpOpen ? p.tpClose : p.tpOpen;
      if (!occ.Test(partner)) return partner;
    }
    const int nx = p.step[static_cast<size_t>(cur * 4 + d)];
    if (nx < 0 || occ.Test(nx)) return cur;
    cur = nx;
  }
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

}  // namespace tolvar::solver
