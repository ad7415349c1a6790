#include "solver/solver.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <deque>

namespace tolvar::solver {
namespace {

struct Occ {
  uint64_t w[2]{};
  void Set(int i) { w[i >> 6] |= uint64_t{1} << (i & 63); }
  void Clear(int i) { w[i >> 6] &= ~(uint64_t{1} << (i & 63)); }
  bool Test(int i) const { return (w[i >> 6] >> (i & 63)) & 1; }
};

Occ OccupancyOf(const Puzzle& p, const State& s, int from, int to) {
  Occ o;
  for (int i = from; i < to; ++i) o.Set(s.pos[static_cast<size_t>(i)]);
  return o;
}

// Where a block leaving `from` in direction `d` comes to rest; `occ` holds every other
// block. Mirrors rules::Slide: teleport tested only after a cell was moved, before the next.
inline int SlideEnd(const Puzzle& p, const Occ& occ, int from, int d) {
  int cur = from;
  bool moved = false;
  for (;;) {
    if (moved && (cur == p.tpOpen || cur == p.tpClose)) {
      const int partner = cur == p.tpOpen ? p.tpClose : p.tpOpen;
      if (!occ.Test(partner)) return partner;
    }
    const int nx = p.step[static_cast<size_t>(cur * 4 + d)];
    if (nx < 0 || occ.Test(nx)) return cur;
    cur = nx;
    moved = true;
  }
}

inline void Canonicalize(const Puzzle& p, State& s) {
  std::sort(s.pos.begin() + p.nLetters, s.pos.begin() + p.nBlocks);
}

template <class F>
inline void ForEachMoveT(const Puzzle& p, const State& s, F&& f) {
  const Occ all = OccupancyOf(p, s, 0, p.nBlocks);
  for (int i = 0; i < p.nBlocks; ++i) {
    if ((p.fixedSlots >> i) & 1) continue;
    const int from = s.pos[static_cast<size_t>(i)];
    Occ occ = all;
    occ.Clear(from);
    for (int d = 0; d < 4; ++d) {
      const int end = SlideEnd(p, occ, from, d);
      if (end == from) continue;
      State c = s;
      c.pos[static_cast<size_t>(i)] = static_cast<uint8_t>(end);
      if (i >= p.nLetters) Canonicalize(p, c);
      f(Move{static_cast<uint8_t>(from), static_cast<Dir>(d)}, c);
    }
  }
}

inline uint64_t HashState(const State& s) {
  uint64_t a, b;
  static_assert(sizeof(s.pos) == 16);
  __builtin_memcpy(&a, s.pos.data(), 8);
  __builtin_memcpy(&b, s.pos.data() + 8, 8);
  uint64_t x = a * 0x9E3779B97F4A7C15ull ^ (b + 0x632BE59BD9B4E019ull + (a << 6) + (a >> 2));
  x ^= x >> 31;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 29;
  return x;
}

// Which slot moved from `s` to `c` by `m`, and to which cell.
inline void MovedSlot(const Puzzle& p, const State& s, Move m, const State& c, int& slot, int& to) {
  for (int i = 0; i < p.nLetters; ++i)
    if (s.pos[static_cast<size_t>(i)] == m.from) {
      slot = i;
      to = c.pos[static_cast<size_t>(i)];
      return;
    }
  // A non-word block: the cell in c's non-word set that is not in s's.
  slot = p.nLetters;
  for (int i = p.nLetters; i < p.nBlocks; ++i) {
    const uint8_t v = c.pos[static_cast<size_t>(i)];
    bool found = false;
    for (int j = p.nLetters; j < p.nBlocks; ++j)
      if (s.pos[static_cast<size_t>(j)] == v) found = true;
    if (!found) {
      to = v;
      return;
    }
  }
  to = m.from;
}

}  // namespace

PuzzleOptions CatalogueOptions(int levelIndex) {
  PuzzleOptions o;
  if (levelIndex == 10) o.fixedChars = "2";
  return o;
}

std::optional<Puzzle> MakePuzzle(const std::vector<std::string>& rows, const std::string& word,
                                 const PuzzleOptions& opt) {
  Puzzle p;
  std::vector<std::string> adjusted = rows;
  for (auto& line : adjusted)
    for (char& ch : line) {
      if (opt.noTeleport && (ch == '[' || ch == ']')) ch = '.';
      if (opt.noTricks && ch == '-') ch = '.';
    }
  const Grid g = Grid::FromRows(adjusted);
  p.grid0 = g;
  p.rows = g.Rows();
  p.cols = g.Columns();
  p.word = word;
  if (p.rows * p.cols > kMaxCells || word.empty()) return std::nullopt;
  const int n = p.rows * p.cols;
  p.wall.assign(static_cast<size_t>(n), 0);
  p.step.assign(static_cast<size_t>(n * 4), -1);
  p.nLetters = static_cast<int>(word.size());
  std::vector<int> letterPos(word.size(), -1);
  std::vector<std::pair<int, char>> others;
  for (int r = 0; r < p.rows; ++r)
    for (int c = 0; c < p.cols; ++c) {
      const int idx = p.CellIndex(r, c);
      const char def = g.Default(r, c);
      const char cur = g.Current(r, c);
      if (def == 'x') p.wall[static_cast<size_t>(idx)] = 1;
      if (!opt.noTeleport && def == '[') p.tpOpen = idx;
      if (!opt.noTeleport && def == ']') p.tpClose = idx;
      if (cur == 'x' || cur == '.') continue;
      if (cur == '-' && opt.noTricks) continue;
      const auto at = word.find(cur);
      if (cur != '-' && at != std::string::npos) {
        if (letterPos[at] >= 0) return std::nullopt;  // a word character twice
        letterPos[at] = idx;
      } else {
        others.push_back({idx, cur});
      }
    }
  if ((p.tpOpen < 0) != (p.tpClose < 0)) p.tpOpen = p.tpClose = -1;
  for (int pos : letterPos)
    if (pos < 0) return std::nullopt;
  p.nBlocks = p.nLetters + static_cast<int>(others.size());
  if (p.nBlocks > kMaxBlocks) return std::nullopt;
  p.start.pos.fill(kNoCell);
  for (int i = 0; i < p.nLetters; ++i) p.start.pos[static_cast<size_t>(i)] = static_cast<uint8_t>(letterPos[static_cast<size_t>(i)]);
  for (size_t k = 0; k < others.size(); ++k) {
    p.start.pos[static_cast<size_t>(p.nLetters) + k] = static_cast<uint8_t>(others[k].first);
    p.others.push_back(others[k].second);
  }
  Canonicalize(p, p.start);
  for (int i = 0; i < p.nLetters; ++i)
    if (opt.fixedChars.find(word[static_cast<size_t>(i)]) != std::string::npos) p.fixedSlots |= 1u << i;
  for (int r = 0; r < p.rows; ++r)
    for (int c = 0; c < p.cols; ++c)
      for (Dir d : kAllDirs) {
        const int rr = r + DirRow(d), cc = c + DirCol(d);
        if (rr < 0 || cc < 0 || rr >= p.rows || cc >= p.cols) continue;
        if (g.Default(rr, cc) == 'x') continue;
        p.step[static_cast<size_t>(p.CellIndex(r, c) * 4 + static_cast<int>(d))] =
            static_cast<int16_t>(p.CellIndex(rr, cc));
      }
  return p;
}

Grid ToGrid(const Puzzle& p, const State& s) {
  std::vector<std::string> rows(static_cast<size_t>(p.rows), std::string(static_cast<size_t>(p.cols), '.'));
  auto put = [&](int idx, char ch) {
    const Cell c = p.CellOf(idx);
    rows[static_cast<size_t>(p.rows - 1 - c.row)][static_cast<size_t>(c.col)] = ch;
  };
  for (int i = 0; i < p.rows * p.cols; ++i)
    if (p.wall[static_cast<size_t>(i)]) put(i, 'x');
  if (p.tpOpen >= 0) put(p.tpOpen, '[');
  if (p.tpClose >= 0) put(p.tpClose, ']');
  Grid g = Grid::FromRows(rows);
  for (int i = 0; i < p.nBlocks; ++i) {
    const Cell c = p.CellOf(s.pos[static_cast<size_t>(i)]);
    g.SetCurrent(c.row, c.col, i < p.nLetters ? p.word[static_cast<size_t>(i)] : '-');
  }
  return g;
}

bool IsGoal(const Puzzle& p, const State& s) {
  const int d = int{s.pos[1]} - int{s.pos[0]};
  if (d != 1 && d != -1 && d != p.cols && d != -p.cols) return false;
  for (int i = 2; i < p.nLetters; ++i)
    if (int{s.pos[static_cast<size_t>(i)]} - int{s.pos[static_cast<size_t>(i - 1)]} != d) return false;
  return true;
}

Tables::Tables(const Puzzle& p) : p_(&p), rd_(128 * 128, 255) {
  const int n = p.rows * p.cols;
  // Relaxed moves: from c in direction d, stop on any cell of the path; a teleport end
  // crossed after at least one cell may also carry the block to its partner.
  std::vector<std::vector<int>> rev(static_cast<size_t>(n));
  for (int c = 0; c < n; ++c) {
    if (p.wall[static_cast<size_t>(c)]) continue;
    for (int d = 0; d < 4; ++d) {
      int cur = c;
      for (;;) {
        const int nx = p.step[static_cast<size_t>(cur * 4 + d)];
        if (nx < 0) break;
        cur = nx;
        rev[static_cast<size_t>(cur)].push_back(c);
        if (cur == p.tpOpen) rev[static_cast<size_t>(p.tpClose)].push_back(c);
        if (cur == p.tpClose) rev[static_cast<size_t>(p.tpOpen)].push_back(c);
      }
    }
  }
  for (int t = 0; t < n; ++t) {
    if (p.wall[static_cast<size_t>(t)]) continue;
    uint8_t* row = &rd_[static_cast<size_t>(t * 128)];
    std::deque<int> q{t};
    row[t] = 0;
    while (!q.empty()) {
      const int c = q.front();
      q.pop_front();
      for (int pr : rev[static_cast<size_t>(c)])
        if (row[pr] == 255) {
          row[pr] = static_cast<uint8_t>(row[c] + 1);
          q.push_back(pr);
        }
    }
  }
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
        pl.mask[cur >> 6] |= uint64_t{1} << (cur & 63);
        if (((p.fixedSlots >> i) & 1) && p.start.pos[static_cast<size_t>(i)] != cur) ok = false;
      }
      if (ok) placements_.push_back(pl);
    }
  }
}

int Tables::Heuristic(const State& s) const {
  const Puzzle& p = *p_;
  const Occ other = OccupancyOf(p, s, p.nLetters, p.nBlocks);
  int best = 255;
  for (const Placement& pl : placements_) {
    int sum = std::popcount(other.w[0] & pl.mask[0]) + std::popcount(other.w[1] & pl.mask[1]);
    for (int i = 0; i < p.nLetters && sum < best; ++i)
      sum += rd_[static_cast<size_t>(pl.target[static_cast<size_t>(i)]) * 128 + s.pos[static_cast<size_t>(i)]];
    if (sum < best) best = sum;
  }
  return best;
}

int Tables::PlacementSums(const State& s, std::vector<int16_t>& sums) const {
  const Puzzle& p = *p_;
  const Occ other = OccupancyOf(p, s, p.nLetters, p.nBlocks);
  sums.resize(placements_.size());
  int best = 255;
  for (size_t k = 0; k < placements_.size(); ++k) {
    const Placement& pl = placements_[k];
    int sum = std::popcount(other.w[0] & pl.mask[0]) + std::popcount(other.w[1] & pl.mask[1]);
    for (int i = 0; i < p.nLetters; ++i)
      sum += rd_[static_cast<size_t>(pl.target[static_cast<size_t>(i)]) * 128 + s.pos[static_cast<size_t>(i)]];
    sums[k] = static_cast<int16_t>(std::min(sum, 4000));
    if (sum < best) best = sum;
  }
  return best;
}

int Tables::ChildHeuristic(const std::vector<int16_t>& sums, int slot, int from, int to) const {
  int best = 255;
  const size_t np = placements_.size();
  if (slot < p_->nLetters) {
    for (size_t k = 0; k < np; ++k) {
      const size_t t = static_cast<size_t>(placements_[k].target[static_cast<size_t>(slot)]) * 128;
      const int v = sums[k] - rd_[t + static_cast<size_t>(from)] + rd_[t + static_cast<size_t>(to)];
      if (v < best) best = v;
    }
  } else {
    for (size_t k = 0; k < np; ++k) {
      const Placement& pl = placements_[k];
      const int v = sums[k] - static_cast<int>((pl.mask[from >> 6] >> (from & 63)) & 1) +
                    static_cast<int>((pl.mask[to >> 6] >> (to & 63)) & 1);
      if (v < best) best = v;
    }
  }
  return best;
}

int Tables::GuideHeuristic(const State& s) const {
  const Puzzle& p = *p_;
  const Occ all = OccupancyOf(p, s, 0, p.nBlocks);
  const Occ other = OccupancyOf(p, s, p.nLetters, p.nBlocks);
  uint8_t dist[kMaxBlocks][kMaxCells];
  int queue[kMaxCells];
  for (int i = 0; i < p.nLetters; ++i) {
    uint8_t* d = dist[i];
    std::fill(d, d + kMaxCells, uint8_t{255});
    const int from = s.pos[static_cast<size_t>(i)];
    d[from] = 0;
    if ((p.fixedSlots >> i) & 1) continue;
    Occ occ = all;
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
    int sum = 2 * (std::popcount(other.w[0] & pl.mask[0]) + std::popcount(other.w[1] & pl.mask[1]));
    for (int i = 0; i < p.nLetters && sum < best; ++i) {
      const int t = pl.target[static_cast<size_t>(i)];
      const int v = dist[i][t];
      sum += v != 255 ? v : rd_[static_cast<size_t>(t) * 128 + s.pos[static_cast<size_t>(i)]] + 3;
    }
    if (sum < best) best = sum;
  }
  return std::min(best, 254);
}

void ForEachMove(const Puzzle& p, const State& s, const std::function<void(Move, const State&)>& f) {
  ForEachMoveT(p, s, f);
}

std::optional<State> Apply(const Puzzle& p, const State& s, Move m) {
  for (int i = 0; i < p.nBlocks; ++i) {
    if (s.pos[static_cast<size_t>(i)] != m.from) continue;
    if ((p.fixedSlots >> i) & 1) return std::nullopt;
    Occ occ = OccupancyOf(p, s, 0, p.nBlocks);
    occ.Clear(m.from);
    const int end = SlideEnd(p, occ, m.from, static_cast<int>(m.dir));
    if (end == m.from) return std::nullopt;
    State c = s;
    c.pos[static_cast<size_t>(i)] = static_cast<uint8_t>(end);
    if (i >= p.nLetters) Canonicalize(p, c);
    return c;
  }
  return std::nullopt;
}

// A* / weighted A* over a hash table of stored states (see the header).
Result Search(const Puzzle& p, const Limits& lim) {
  const auto t0 = std::chrono::steady_clock::now();
  Result res;
  const Tables tables(p);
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

  std::vector<State> states;
  std::vector<uint32_t> parent;
  std::vector<uint8_t> gval;
  std::vector<Move> via;
  size_t cap = 1 << 16;
  std::vector<uint32_t> table(cap, UINT32_MAX);
  auto rehash = [&] {
    cap *= 2;
    table.assign(cap, UINT32_MAX);
    for (uint32_t i = 0; i < states.size(); ++i) {
      size_t h = HashState(states[i]) & (cap - 1);
      while (table[h] != UINT32_MAX) h = (h + 1) & (cap - 1);
      table[h] = i;
    }
  };
  struct Entry {
    uint32_t node;
    uint32_t g;
  };
  std::vector<std::vector<Entry>> buckets;
  size_t cursor = 0;
  auto push = [&](uint32_t node, int g, int h) {
    const size_t k = static_cast<size_t>(fkey(g, h));
    if (k >= buckets.size()) buckets.resize(k + 1);
    buckets[k].push_back({node, static_cast<uint32_t>(g)});
    if (k < cursor) cursor = k;
  };
  auto reconstruct = [&](uint32_t node) {
    std::vector<Move> moves;
    while (node != 0) {
      moves.push_back(via[node]);
      node = parent[node];
    }
    std::reverse(moves.begin(), moves.end());
    return moves;
  };

  states.push_back(p.start);
  parent.push_back(0);
  gval.push_back(0);
  via.push_back({});
  table[HashState(p.start) & (cap - 1)] = 0;
  push(0, 0, h0);

  bool done = false;
  uint32_t goalNode = 0;
  std::vector<int16_t> sums;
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
    if (states.size() >= lim.maxNodes) {
      res.lowerBound = weighted ? 0 : curF;
      break;
    }
    const Entry e = buckets[cursor].back();
    buckets[cursor].pop_back();
    if (gval[e.node] != e.g) continue;  // superseded by a cheaper path
    const State s = states[e.node];
    const int g = static_cast<int>(e.g);
    if (IsGoal(p, s)) {
      goalNode = e.node;
      done = true;
      break;
    }
    ++res.expanded;
    tables.PlacementSums(s, sums);
    ForEachMoveT(p, s, [&](Move m, const State& c) {
      if (done) return;
      const int cg = g + 1;
      const bool goal = IsGoal(p, c);
      int ch = 0;
      if (!goal) {
        int slot = 0, to = 0;
        MovedSlot(p, s, m, c, slot, to);
        ch = tables.ChildHeuristic(sums, slot, m.from, to);
        if (ch < 255 && lim.staticGuide) ch = tables.GuideHeuristic(c);
      }
      if (ch >= 255) return;
      if (lim.maxCost >= 0 && cg + ch > lim.maxCost) return;
      size_t h = HashState(c) & (cap - 1);
      while (table[h] != UINT32_MAX) {
        const uint32_t o = table[h];
        if (states[o] == c) {
          if (gval[o] <= cg) return;
          gval[o] = static_cast<uint8_t>(cg);
          parent[o] = e.node;
          via[o] = m;
          push(o, cg, ch);
          return;
        }
        h = (h + 1) & (cap - 1);
      }
      const uint32_t id = static_cast<uint32_t>(states.size());
      states.push_back(c);
      parent.push_back(e.node);
      gval.push_back(static_cast<uint8_t>(cg));
      via.push_back(m);
      table[h] = id;
      if (goal && (weighted || cg <= curF)) {
        goalNode = id;
        done = true;
        return;
      }
      push(id, cg, ch);
      if (states.size() * 2 > cap) rehash();
    });
  }
  res.nodes = states.size();
  if (done) {
    res.solved = true;
    res.cost = gval[goalNode];
    res.moves = reconstruct(goalNode);
    res.optimal = !weighted;
    res.lowerBound = weighted ? 0 : res.cost;
  }
  return finish();
}

Result SolveBest(const Puzzle& p, uint64_t maxNodes) {
  const auto t0 = std::chrono::steady_clock::now();
  // Upper bound: the best of a few cheap weighted searches (the tighter it is, the fewer
  // states the proof stores, since A* keeps only states with g + h below it).
  Result ub;
  uint64_t ubNodes = 0, ubExpanded = 0;
  const int h0 = Tables(p).Heuristic(p.start);
  for (int k = 0; k < 3; ++k) {
    if (k == 1 && ub.solved) continue;  // the guided search only where the plain one failed
    Limits wl;
    wl.weight = k == 2 ? 3.0 : 1.5;
    wl.staticGuide = k == 1;
    wl.maxNodes = std::max<uint64_t>(maxNodes / 30, 50000);
    const Result r = Search(p, wl);
    ubNodes += r.nodes;
    ubExpanded += r.expanded;
    if (r.solved && (!ub.solved || r.cost < ub.cost)) ub = r;
    if (ub.solved && ub.cost <= h0) break;
  }
  Limits ol;
  ol.maxNodes = maxNodes;
  if (ub.solved) ol.maxCost = ub.cost - 1;
  Result opt = Search(p, ol);
  Result out;
  if (opt.solved) {
    out = opt;
  } else if (ub.solved) {
    out = ub;
    out.optimal = opt.exhausted;
    out.lowerBound = opt.exhausted ? ub.cost : opt.lowerBound;
    out.exhausted = opt.exhausted;
  } else {
    out = opt;
  }
  out.nodes = ubNodes + opt.nodes;
  out.expanded = ubExpanded + opt.expanded;
  out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  return out;
}

namespace {
char DirLetter(Dir d) { return "URDL"[static_cast<int>(d)]; }
std::optional<Dir> DirOfLetter(char c) {
  switch (c) {
    case 'U': return Dir::Up;
    case 'R': return Dir::Right;
    case 'D': return Dir::Down;
    case 'L': return Dir::Left;
  }
  return std::nullopt;
}
const char* kHex = "0123456789abcdef";
int HexValue(char c) {
  for (int i = 0; i < 16; ++i)
    if (kHex[i] == c) return i;
  return -1;
}
int CountOf(const Grid& g, char ch) {
  int n = 0;
  for (char c : g.CurrentCells()) n += c == ch;
  return n;
}
}  // namespace

std::string EncodeMoves(const Puzzle& p, const std::vector<Move>& moves) {
  Grid g = p.grid0;
  std::string out;
  for (const Move& m : moves) {
    const Cell c = p.CellOf(m.from);
    const char ch = g.Current(c.row, c.col);
    if (!out.empty()) out += ' ';
    if (ch == '-') {
      out += '-';
      out += kHex[c.row];
      out += kHex[c.col];
    } else {
      out += ch;
    }
    out += DirLetter(m.dir);
    Slide(g, c, m.dir);
  }
  return out;
}

std::optional<std::vector<Move>> DecodeMoves(const Puzzle& p, const std::string& text) {
  Grid g = p.grid0;
  std::vector<Move> moves;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    Cell c;
    if (text[i] == '-') {
      if (i + 3 >= text.size()) return std::nullopt;
      c.row = HexValue(text[i + 1]);
      c.col = HexValue(text[i + 2]);
      if (c.row < 0 || c.col < 0 || !InGrid(g, c) || g.Current(c.row, c.col) != '-') return std::nullopt;
      i += 3;
    } else {
      if (i + 1 >= text.size()) return std::nullopt;
      const char ch = text[i];
      if (CountOf(g, ch) != 1) return std::nullopt;
      c = *g.Find(ch);
      i += 1;
    }
    const auto d = DirOfLetter(text[i]);
    if (!d) return std::nullopt;
    ++i;
    moves.push_back({static_cast<uint8_t>(p.CellIndex(c.row, c.col)), *d});
    Slide(g, c, *d);
  }
  return moves;
}

std::optional<std::string> CheckSolution(const Puzzle& p, const std::string& text) {
  const auto moves = DecodeMoves(p, text);
  if (!moves) return "the solution text does not apply to the board";
  Grid g = p.grid0;
  if (IsSolved(g, p.word)) return "solved at the start";
  for (size_t i = 0; i < moves->size(); ++i) {
    const Move m = (*moves)[i];
    const Cell c = p.CellOf(m.from);
    const char ch = g.Current(c.row, c.col);
    const auto at = p.word.find(ch);
    if (at != std::string::npos && ((p.fixedSlots >> at) & 1)) return "drag " + std::to_string(i + 1) + " moves a fixed block";
    const SlideResult r = Slide(g, c, m.dir);
    if (r.end == c) return "drag " + std::to_string(i + 1) + " moves nothing";
    const bool solved = IsSolved(g, p.word);
    if (solved && i + 1 < moves->size()) return "solved already after drag " + std::to_string(i + 1);
    if (!solved && i + 1 == moves->size()) return "not solved after the last drag";
  }
  if (moves->empty()) return "no drags";
  return std::nullopt;
}

}  // namespace tolvar::solver
