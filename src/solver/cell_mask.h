#pragma once
// A set of cells of a board of at most 128 cells (index row * columns + column), with the
// shifts that move every cell of the set one step or a ray at once. LowestCell and
// HighestCell need a set that is not empty.
#include <cstdint>

namespace tolvar::solver {

__extension__ typedef unsigned __int128 CellBits;

inline int LowestCell(CellBits bits) {
  const auto low = static_cast<uint64_t>(bits);
  return low ? __builtin_ctzll(low) : 64 + __builtin_ctzll(static_cast<uint64_t>(bits >> 64));
}
inline int HighestCell(CellBits bits) {
  const auto high = static_cast<uint64_t>(bits >> 64);
  return high ? 127 - __builtin_clzll(high) : 63 - __builtin_clzll(static_cast<uint64_t>(bits));
}

struct CellMask {
  CellBits bits = 0;

  static CellMask Of(int cell) { return {CellBits{1} << cell}; }
  void Set(int i) { bits |= CellBits{1} << i; }
  void Clear(int i) { bits &= ~(CellBits{1} << i); }
  bool Test(int i) const { return (bits >> i) & 1; }
  bool Empty() const { return bits == 0; }
  bool Intersects(const CellMask& o) const { return (bits & o.bits) != 0; }
  bool operator==(const CellMask&) const = default;
  CellMask operator|(const CellMask& o) const { return {bits | o.bits}; }
  CellMask operator&(const CellMask& o) const { return {bits & o.bits}; }
  CellMask operator~() const { return {~bits}; }
  CellMask& operator|=(const CellMask& o) { return *this = *this | o; }
  CellMask& operator&=(const CellMask& o) { return *this = *this & o; }

  // Every cell moved by `k` indices (k > 0 towards higher indices), |k| < 128.
  CellMask Shifted(int k) const { return {k >= 0 ? bits << k : bits >> -k}; }
  // The cells of `this` and every cell a ray from them reaches in steps of `k` through
  // `open` (rays of up to 15 steps, doubling the reach each round).
  CellMask RaysThrough(CellMask open, int k) const {
    CellMask reached = *this;
    for (int step = k; step != 16 * k; step *= 2) {
      reached |= open & reached.Shifted(step);
      open &= open.Shifted(step);
    }
    return reached;
  }
};

}  // namespace tolvar::solver
