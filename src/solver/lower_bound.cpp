#include "solver/lower_bound.h"

#include <algorithm>
#include <array>
#include <atomic>

#include "solver/slides.h"

namespace tolvar::solver {
namespace {
uint64_t NextTablesId() {
  static std::atomic<uint64_t> next{1};
  return next++;
}
}  // namespace

Tables::Tables(const Puzzle& p) : p_(&p), id_(NextTablesId()), n_(p.rows * p.cols) {
  const int n = n_;
  for (int c = 0; c < n; ++c)
    if (!p.wall[static_cast<size_t>(c)]) floor_.Set(c);
  for (int s0 = 0; s0 < n; ++s0) {
    if (p.wall[static_cast<size_t>(s0)]) continue;
    for (int d = 0; d < 4; ++d) {
      Placement pl;
      pl.target.fill(kNoCell);
      int cur = s0;
      bool ok = true;
      for (int i = 0; i < p.nLetters; ++i) {
        if (i > 0) cur = p.step[static_cast<size_t>(cur * 4 + d)];
        if (cur < 0) {
          ok = false;
          break;
        }
        pl.target[static_cast<size_t>(i)] = static_cast<uint8_t>(cur);
        pl.cells.Set(cur);
        if (((p.fixedSlots >> i) & 1) && p.start.pos[static_cast<size_t>(i)] != cur) ok = false;
      }
      pl.alongRow = d == static_cast<int>(Dir::Left) || d == static_cast<int>(Dir::Right);
      auto onLine = [&](int cell) {
        return pl.alongRow ? cell / p.cols == s0 / p.cols : cell % p.cols == s0 % p.cols;
      };
      pl.orderKept = p.tpOpen < 0 || !(onLine(p.tpOpen) || onLine(p.tpClose));
      if (ok) placements_.push_back(pl);
    }
  }
  np_ = static_cast<int>(placements_.size());
  stride_ = (np_ + 15) & ~15;

  // Relaxed distances between all cells. Backwards BFS: the predecessors of c are the
  // cells whose straight path (in any direction) crosses c, and, when c is a teleport end,
  // those whose path crosses its partner.
  rd_.assign(static_cast<size_t>(n * n), 255);
  std::vector<int> queue(static_cast<size_t>(n));
  for (int t = 0; t < n; ++t) {
    if (p.wall[static_cast<size_t>(t)]) continue;
    uint8_t* dist = &rd_[static_cast<size_t>(t * n)];
    int head = 0, tail = 0;
    queue[static_cast<size_t>(tail++)] = t;
    dist[t] = 0;
    auto visitRaysInto = [&](int c, uint8_t next) {
      for (int d = 0; d < 4; ++d)
        for (int pr = BackStep(p, c, d); pr >= 0; pr = BackStep(p, pr, d))
          if (dist[pr] == 255) {
            dist[pr] = next;
            queue[static_cast<size_t>(tail++)] = pr;
          }
    };
    while (head < tail) {
      const int c = queue[static_cast<size_t>(head++)];
      const uint8_t next = static_cast<uint8_t>(dist[c] + 1);
      visitRaysInto(c, next);
      if (c == p.tpOpen) visitRaysInto(p.tpClose, next);
      if (c == p.tpClose) visitRaysInto(p.tpOpen, next);
    }
  }

  // How a cheapest relaxed route from c ends on a placement cell t: which directions of a
  // last slide stopping on t are cheapest, and whether a free stop (a wall behind t, or a
  // teleport landing on t) is among the cheapest.
  std::vector<uint8_t> used(static_cast<size_t>(n), 0);
  for (const Placement& pl : placements_)
    for (int i = 0; i < p.nLetters; ++i) used[pl.target[static_cast<size_t>(i)]] = 1;
  arrival_.assign(static_cast<size_t>(n * n), 0);
  const int partnerOf[2] = {p.tpClose, p.tpOpen};
  for (int t = 0; t < n; ++t) {
    if (!used[static_cast<size_t>(t)]) continue;
    for (int c = 0; c < n; ++c) {
      const int best = RelaxedDistance(c, t);
      if (best == 0 || best == 255) continue;
      uint8_t bits = 0;
      auto cheapestFromRay = [&](int end, int d) {
        int least = 255;
        for (int pr = BackStep(p, end, d); pr >= 0; pr = BackStep(p, pr, d)) least = std::min(least, RelaxedDistance(c, pr));
        return least + 1 == best;
      };
      for (int d = 0; d < 4; ++d) {
        if (!cheapestFromRay(t, d)) continue;
        bits |= p.step[static_cast<size_t>(t * 4 + d)] < 0 ? kFreeArrival : static_cast<uint8_t>(1 << d);
      }
      if (t == p.tpOpen || t == p.tpClose) {
        const int partner = partnerOf[t == p.tpClose ? 1 : 0];
        for (int d = 0; d < 4; ++d)
          if (cheapestFromRay(partner, d)) bits |= kFreeArrival;
      }
      arrival_[static_cast<size_t>(t * n + c)] = bits;
    }
  }

  const size_t stride = static_cast<size_t>(stride_);
  letterDist_.assign(static_cast<size_t>(p.nLetters * n) * stride, 0);
  covers_.assign(static_cast<size_t>(n) * stride, 0);
  for (int k = 0; k < np_; ++k) {
    const Placement& pl = placements_[static_cast<size_t>(k)];
    for (int i = 0; i < p.nLetters; ++i) {
      const int t = pl.target[static_cast<size_t>(i)];
      covers_[static_cast<size_t>(t) * stride + static_cast<size_t>(k)] = 1;
      for (int c = 0; c < n; ++c)
        letterDist_[static_cast<size_t>(i * n + c) * stride + static_cast<size_t>(k)] = rd_[static_cast<size_t>(t * n + c)];
    }
  }

  // A cell x passed on a cheapest route from `from` to `to` has rd(from, x) + rd(x, to) at
  // most rd(from, to) + 1: the ray that passes x could have stopped there, and a ray from x
  // goes on to where that slide ended.
  routeCells_.assign(static_cast<size_t>(n * n), CellMask{});
  for (int t = 0; t < n; ++t) {
    if (!used[static_cast<size_t>(t)]) continue;
    for (int from = 0; from < n; ++from) {
      const int whole = RelaxedDistance(from, t);
      if (whole == 255) continue;
      CellMask& cells = routeCells_[static_cast<size_t>(t * n + from)];
      for (int x = 0; x < n; ++x)
        if (RelaxedDistance(from, x) + RelaxedDistance(x, t) <= whole + 1) cells.Set(x);
    }
  }
}

int Tables::PlacementSums(const State& s, int16_t* sums) const {
  if (stride_ == 0) return 255;  // the word fits nowhere on this board: no placement to reach
  const Puzzle& p = *p_;
  const size_t stride = static_cast<size_t>(stride_);
  for (int k = 0; k < stride_; ++k) sums[k] = k < np_ ? 0 : kPadSum;
  for (int i = 0; i < p.nBlocks; ++i) {
    const size_t cell = s.pos[static_cast<size_t>(i)];
    const uint8_t* row = i < p.nLetters ? &letterDist_[(static_cast<size_t>(i * n_) + cell) * stride] : &covers_[cell * stride];
    for (size_t k = 0; k < stride; ++k) sums[k] = static_cast<int16_t>(sums[k] + row[k]);
  }
  int best = 255;
  for (int k = 0; k < stride_; ++k) best = std::min<int>(best, sums[k]);
  return best;
}

int Tables::PlacementSums(const State& s, std::vector<int16_t>& sums) const {
  sums.resize(static_cast<size_t>(stride_));
  return PlacementSums(s, sums.data());
}

// Placement k costs one drag more than its sum in `s` when some letter's cheapest arrival
// on its cell must stop against a block that is not there, on a cell off the placement,
// which no letter passes on a cheapest route of its own, and no non-word block has to leave
// the placement (its drag could bring it there). Then either that letter takes a longer
// route or some drag the sum does not count brings a stopper.
bool Tables::NeedsStopper(const State& s, int k) const {
  const Puzzle& p = *p_;
  const size_t stride = static_cast<size_t>(stride_);
  for (int j = p.nLetters; j < p.nBlocks; ++j)
    if (covers_[s.pos[static_cast<size_t>(j)] * stride + static_cast<size_t>(k)]) return false;
  const CellMask occ = OccupancyOf(s, 0, p.nBlocks);
  const Placement& pl = placements_[static_cast<size_t>(k)];
  for (int i = 0; i < p.nLetters; ++i) {
    const int t = pl.target[static_cast<size_t>(i)];
    const uint8_t bits = arrival_[static_cast<size_t>(t * n_) + s.pos[static_cast<size_t>(i)]];
    if (bits == 0 || (bits & kFreeArrival)) continue;
    bool needy = true;
    for (int d = 0; d < 4 && needy; ++d) {
      if (!((bits >> d) & 1)) continue;
      const int stop = p.step[static_cast<size_t>(t * 4 + d)];
      if (covers_[static_cast<size_t>(stop) * stride + static_cast<size_t>(k)] || occ.Test(stop)) {
        needy = false;
        break;
      }
      for (int j = 0; j < p.nLetters; ++j) {
        if (j == i) continue;
        const int from = s.pos[static_cast<size_t>(j)], tj = pl.target[static_cast<size_t>(j)];
        if (RelaxedDistance(from, stop) + RelaxedDistance(stop, tj) == RelaxedDistance(from, tj)) {
          needy = false;
          break;
        }
      }
    }
    if (needy) return true;
  }
  return false;
}

int Tables::Heuristic(const State& s) const {
  std::vector<int16_t> sums;
  PlacementSums(s, sums);
  return Bound(s, sums.data(), 254);
}

int Tables::Bound(const State& s, const int16_t* sums, int cap) const {
  int least = kPadSum;
  for (int k = 0; k < np_; ++k) least = std::min<int>(least, sums[k]);
  if (least > cap || least >= 255) return std::min(least, 255);
  // Placements in rising order of their sums, while one can still beat the best so far.
  int best = cap + 1;
  for (int level = least; level < best; ++level)
    for (int k = 0; k < np_ && level < best; ++k)
      if (sums[k] == level) best = std::min(best, PlacementBound(s, k, sums, best - 1));
  return best;
}

int Tables::PlacementBound(const State& s, int k, const int16_t* sums, int cap) const {
  const int sum = sums[k];
  const int staying = StayingBlocksBound(s, k, cap);
  if (staying > sum) return staying;
  return sum + (NeedsStopper(s, k) ? 1 : 0);
}

CellMask Tables::OneSlide(CellMask from, CellMask open) const {
  const Puzzle& p = *p_;
  CellMask passed;
  for (int k : {p.cols, 1, -p.cols, -1}) passed |= (from.Shifted(k) & open).RaysThrough(open, k);
  // A block may stop on any cell it passes, or take a teleport end it passes to the far
  // end (and so come back to its own cell when that is a teleport end).
  CellMask next = from | passed;
  if (p.tpOpen >= 0) {
    if (passed.Test(p.tpOpen) && open.Test(p.tpClose)) next.Set(p.tpClose);
    if (passed.Test(p.tpClose) && open.Test(p.tpOpen)) next.Set(p.tpOpen);
  }
  return next;
}

int Tables::DistanceAvoiding(int from, int to, CellMask walls, int limit) const {
  // The children of one state ask again and again with the same walls: a small memo per
  // thread answers most of them. A remembered answer past its own limit tells only that.
  // Entries carry the id of their tables: another board may stand where these stood.
  struct Memo {
    CellBits walls;
    uint64_t tables;
    uint8_t from, to, dist, limit;
  };
  static thread_local std::array<Memo, 4096> memo{};
  const uint64_t key = static_cast<uint64_t>(walls.bits) ^ static_cast<uint64_t>(walls.bits >> 64) * 0x9E3779B97F4A7C15ull;
  Memo& m = memo[(key ^ (key >> 29) ^ static_cast<uint64_t>(from * 131 + to) * 0xBF58476D1CE4E5B9ull) >> 52];
  if (m.tables == id_ && m.from == from && m.to == to && m.walls == walls.bits && (m.dist <= m.limit || limit <= m.limit))
    return m.dist <= m.limit ? m.dist : limit + 1;
  const int d = DistanceSearch(from, to, walls, limit);
  m = {walls.bits, id_, static_cast<uint8_t>(from), static_cast<uint8_t>(to), static_cast<uint8_t>(std::min(d, 255)), static_cast<uint8_t>(std::min(limit, 254))};
  return d;
}

CellMask Tables::RaysFrom(int cell, CellMask walls) const {
  CellMask out;
  for (int d = 0; d < 4; ++d) out |= RayUpTo(*p_, cell, d, walls);
  return out;
}

int Tables::DistanceSearch(int from, int to, CellMask walls, int limit) const {
  const Puzzle& p = *p_;
  const CellMask open = floor_ & ~walls;
  // The cells one slide away from `to` (a straight slide runs both ways, and a slide onto
  // the far end of a teleport lands on `to`): the search meets them one slide early.
  CellMask last = RaysFrom(to, walls);
  const int partner = to == p.tpOpen ? p.tpClose : to == p.tpClose ? p.tpOpen : -1;
  if (partner >= 0 && open.Test(partner)) last |= RaysFrom(partner, walls);
  if (last.Test(from)) return 1;
  // One slide from `from` itself, then from the whole set.
  CellMask passed = RaysFrom(from, walls);
  CellMask reached = passed | CellMask::Of(from);
  if (p.tpOpen >= 0) {
    if (passed.Test(p.tpOpen) && open.Test(p.tpClose)) reached.Set(p.tpClose);
    if (passed.Test(p.tpClose) && open.Test(p.tpOpen)) reached.Set(p.tpOpen);
  }
  for (int d = 2; d <= limit; ++d) {
    if (reached.Intersects(last)) return d;
    const CellMask next = OneSlide(reached, open);
    if (next == reached) return 255;
    reached = next;
  }
  return limit + 1;
}

int Tables::OutOfOrder(const State& s, const Placement& pl, const int* dist) const {
  if (!pl.orderKept) return 0;
  const Puzzle& p = *p_;
  const int line = pl.alongRow ? pl.target[0] / p.cols : pl.target[0] % p.cols;
  // (cell now, cell in P) of the letters bound to the line, in the order of their cells.
  std::array<std::pair<uint8_t, uint8_t>, kMaxBlocks> bound;
  int count = 0;
  for (int i = 0; i < p.nLetters; ++i) {
    const int cell = s.pos[static_cast<size_t>(i)];
    if (dist[i] == 1 && (pl.alongRow ? cell / p.cols : cell % p.cols) == line)
      bound[static_cast<size_t>(count++)] = {static_cast<uint8_t>(cell), pl.target[static_cast<size_t>(i)]};
  }
  if (count < 2) return 0;
  std::sort(bound.begin(), bound.begin() + count);
  // The longest run whose cells in P rise as their cells now do (patience sorting).
  std::array<uint8_t, kMaxBlocks> tails;
  int run = 0;
  for (int q = 0; q < count; ++q) {
    const uint8_t t = bound[static_cast<size_t>(q)].second;
    const auto at = std::lower_bound(tails.begin(), tails.begin() + run, t);
    *at = t;
    if (at == tails.begin() + run) ++run;
  }
  return count - run;
}

int Tables::CaseCount(const State& s, const Placement& pl, CellMask walls, int cap) const {
  const Puzzle& p = *p_;
  int dist[kMaxBlocks];
  int total = 0;
  for (int i = 0; i < p.nLetters; ++i) {
    const int from = s.pos[static_cast<size_t>(i)], to = pl.target[static_cast<size_t>(i)];
    const int relaxed = RelaxedDistance(from, to);
    dist[i] = from == to || !walls.Intersects(RouteCells(from, to))
                  ? relaxed
                  : DistanceAvoiding(from, to, walls, std::max(relaxed, cap - total));
    total += dist[i];
    if (total > cap) return total;
  }
  return total + OutOfOrder(s, pl, dist);
}

int Tables::StayingBlocksBound(const State& s, int k, int cap) const {
  const Puzzle& p = *p_;
  const Placement& pl = placements_[static_cast<size_t>(k)];
  CellMask placed, idle;
  int covered = 0;
  for (int j = p.nLetters; j < p.nBlocks; ++j) {
    const int cell = s.pos[static_cast<size_t>(j)];
    if (pl.cells.Test(cell)) ++covered;
    else idle.Set(cell);
  }
  for (int i = 0; i < p.nLetters; ++i)
    if (s.pos[static_cast<size_t>(i)] == pl.target[static_cast<size_t>(i)]) placed.Set(s.pos[static_cast<size_t>(i)]);
  // Every case counts at least the letters' relaxed distances with their line order.
  const int floorCount = covered + CaseCount(s, pl, CellMask{}, cap - covered);
  struct Case {
    bool possible;
    int moved;  // drags of the staying blocks that move in this case
    CellMask walls;
  };
  const Case cases[] = {{true, 0, placed | idle},
                        {!idle.Empty(), 1, placed},
                        {!placed.Empty(), 2, idle},
                        {!idle.Empty() && !placed.Empty(), 3, CellMask{}}};
  int best = cap + 1;
  for (const Case& c : cases) {
    if (!c.possible || floorCount + c.moved >= best) continue;
    best = std::min(best, covered + c.moved + CaseCount(s, pl, c.walls, best - 1 - covered - c.moved));
  }
  return best;
}

std::pair<const uint8_t*, const uint8_t*> Tables::TermRows(int slot, int from, int to) const {
  const size_t stride = static_cast<size_t>(stride_);
  if (slot < p_->nLetters)
    return {&letterDist_[static_cast<size_t>(slot * n_ + from) * stride], &letterDist_[static_cast<size_t>(slot * n_ + to) * stride]};
  return {&covers_[static_cast<size_t>(from) * stride], &covers_[static_cast<size_t>(to) * stride]};
}

int Tables::ChildHeuristic(const int16_t* sums, int slot, int from, int to) const {
  const auto [a, b] = TermRows(slot, from, to);
  int16_t best = 255;
  for (size_t k = 0; k < static_cast<size_t>(stride_); ++k) {
    const int16_t v = static_cast<int16_t>(sums[k] - a[k] + b[k]);
    best = v < best ? v : best;
  }
  return best;
}

void Tables::ChildSums(const int16_t* sums, int slot, int from, int to, int16_t* out) const {
  const auto [a, b] = TermRows(slot, from, to);
  for (size_t k = 0; k < static_cast<size_t>(stride_); ++k) out[k] = static_cast<int16_t>(sums[k] - a[k] + b[k]);
}

int Tables::GuideHeuristic(const State& s) const {
  const Puzzle& p = *p_;
  const CellMask all = OccupancyOf(s, 0, p.nBlocks);
  const CellMask other = OccupancyOf(s, p.nLetters, p.nBlocks);
  uint8_t dist[kMaxBlocks][kMaxCells];
  int queue[kMaxCells];
  for (int i = 0; i < p.nLetters; ++i) {
    uint8_t* d = dist[i];
    std::fill(d, d + kMaxCells, uint8_t{255});
    const int from = s.pos[static_cast<size_t>(i)];
    d[from] = 0;
    if ((p.fixedSlots >> i) & 1) continue;
    CellMask occ = all;
    occ.Clear(from);
    int qh = 0, qt = 0;
    queue[qt++] = from;
    while (qh < qt) {
      const int c = queue[qh++];
      for (int dir = 0; dir < 4; ++dir) {
        const int e = SlideEnd(p, occ, c, dir);
        if (d[e] == 255) {
          d[e] = static_cast<uint8_t>(d[c] + 1);
          queue[qt++] = e;
        }
      }
    }
  }
  int best = 1 << 20;
  for (const Placement& pl : placements_) {
    int sum = 0;
    for (int i = 0; i < p.nLetters; ++i) {
      const int t = pl.target[static_cast<size_t>(i)];
      if (other.Test(t)) sum += 2;
    }
    for (int i = 0; i < p.nLetters && sum < best; ++i) {
      const int t = pl.target[static_cast<size_t>(i)];
      const int v = dist[i][t];
      sum += v != 255 ? v : RelaxedDistance(s.pos[static_cast<size_t>(i)], t) + 3;
    }
    if (sum < best) best = sum;
  }
  return std::min(best, 254);
}

}  // namespace tolvar::solver
