#pragma once
// The searches' lower bound on the drags left, and a guide for the searches that need not
// be optimal.
//
// The bound (admissible) is a minimum over every goal placement P (a straight line of floor
// cells holding the word in one of its two orders) of the larger of two counts.
//
// The sum: over letters, the relaxed distance from the letter's cell to its cell in P, plus
// one for each non-word block standing on P (each must move at least once), plus one when
// some letter needs a stopper (below). The relaxed distance lets a block stop on any cell
// of its path and either take or pass a teleport end it crosses; every real slide is a
// relaxed move, so the sum never exceeds the real distance whatever the other blocks do. A
// letter needs a stopper when every cheapest relaxed route ends with a slide that can only
// stop on its cell against a block, on a cell off P that is empty now and that no letter
// crosses on a cheapest route of its own, and no non-word block stands on P: then the
// letter takes a longer route or a drag the sum does not count brings the stopper.
//
// The staying blocks: a letter already on its cell of P that moves at all takes two drags
// (out and back), another block off P one that the sum does not count. So either such a
// block moves, and pays that, or it stays, and is a wall to every relaxed route; the count
// takes the cheapest of the four cases (none moves, only non-word blocks, only placed
// letters, both). In each case, the letters on P's line whose only cheap route is the one
// slide along it cannot pass one another without leaving the line, which costs each one
// that leaves a drag more: at least as many as are out of their order (their count less
// the longest run already in the order of their cells in P). A teleport end on the line
// could take a block off it and back in one slide: such lines skip this term.
//
// Tests check the bound against exact breadth-first search on small boards.
#include <cstdint>
#include <utility>
#include <vector>

#include "solver/cell_mask.h"
#include "solver/puzzle.h"

namespace tolvar::solver {

class Tables {
 public:
  explicit Tables(const Puzzle& p);

  // The bound of `s`.
  int Heuristic(const State& s) const;
  // The relaxed sums per placement of `s` (into `sums`, SumsSize() entries; the ones past
  // the placements are padding above any bound); returns their least.
  int PlacementSums(const State& s, int16_t* sums) const;
  int PlacementSums(const State& s, std::vector<int16_t>& sums) const;
  // The least placement sum of the state reached from the one of `sums` by moving the
  // block in `slot` from cell `from` to cell `to` (only that block's term changes): the
  // searches' cheap bound of a child.
  int ChildHeuristic(const int16_t* sums, int slot, int from, int to) const;
  // The placement sums of that child, into `out`.
  void ChildSums(const int16_t* sums, int slot, int from, int to, int16_t* out) const;
  // The bound of `s` from its placement sums: exact when it is at most `cap`, otherwise some
  // value above `cap` (the searches only ask whether a state fits under a cost).
  int Bound(const State& s, const int16_t* sums, int cap) const;
  int SumsSize() const { return stride_; }
  int PlacementCount() const { return np_; }

  // The two counts of placement `k` on their own (Bound takes the larger, then the least
  // over placements), for tests: the sum's stopper term and the staying blocks' count.
  bool NeedsStopper(const State& s, int k) const;
  int StayingBlocksBound(const State& s, int k, int cap) const;

  // Not admissible: per placement, each letter's real slide distance with every other block
  // held in place (the relaxed distance plus a penalty where none), plus the non-word
  // blocks on the placement.
  int GuideHeuristic(const State& s) const;
  // The relaxed distance from cell `from` to cell `to` (255 when unreachable).
  int RelaxedDistance(int from, int to) const { return rd_[static_cast<size_t>(to * n_ + from)]; }

 private:
  struct Placement {
    std::array<uint8_t, kMaxBlocks> target{};
    CellMask cells;
    bool alongRow = false;   // the word reads along a row (else along a column)
    bool orderKept = false;  // no teleport end on the line
  };
  static constexpr int16_t kPadSum = 30000;
  static constexpr uint8_t kFreeArrival = 16;
  int PlacementBound(const State& s, int k, const int16_t* sums, int cap) const;
  // The rows of a block's term per placement before and after it moves from `from` to `to`.
  std::pair<const uint8_t*, const uint8_t*> TermRows(int slot, int from, int to) const;
  // The cells a straight slide from `cell` passes with `walls` closed (no teleport).
  CellMask RaysFrom(int cell, CellMask walls) const;
  // The cells of `from` and those one relaxed slide from them, through `open`.
  CellMask OneSlide(CellMask from, CellMask open) const;
  // Relaxed distances with the cells of `walls` closed, given up past `limit` (then limit + 1).
  int DistanceAvoiding(int from, int to, CellMask walls, int limit) const;
  int DistanceSearch(int from, int to, CellMask walls, int limit) const;
  // The letters' distances with `walls` closed plus the line order term; above `cap` it
  // stops counting.
  int CaseCount(const State& s, const Placement& pl, CellMask walls, int cap) const;
  int OutOfOrder(const State& s, const Placement& pl, const int* dist) const;
  const CellMask& RouteCells(int from, int to) const { return routeCells_[static_cast<size_t>(to * n_ + from)]; }

  const Puzzle* p_;
  uint64_t id_;     // unique to these tables (DistanceAvoiding's memo)
  int n_ = 0;       // cells
  int np_ = 0;      // placements
  int stride_ = 0;  // np_ rounded up for whole vector passes
  CellMask floor_;
  std::vector<uint8_t> rd_;  // [to * n_ + from]
  std::vector<Placement> placements_;
  std::vector<uint8_t> letterDist_;  // [(slot * n_ + cell) * stride_ + placement]
  std::vector<uint8_t> covers_;      // [cell * stride_ + placement]: 1 when on the placement
  // [target * n_ + from]: bit d, a cheapest route ends with a slide in direction d stopping
  // on target against a cell that is not wall; kFreeArrival, one ends without a stopper.
  std::vector<uint8_t> arrival_;
  // [to * n_ + from]: every cell a cheapest relaxed route passes (a superset): closing no
  // cell of it leaves the relaxed distance as it is.
  std::vector<CellMask> routeCells_;
};

}  // namespace tolvar::solver
