#include "solver/solver.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>

namespace tolvar::solver {
namespace {

struct Occ {
  uint64_t w[2]{};
  void Set(int i) { w[i >> 6] |= uint64_t{1} << (i & 63); }
  void Clear(int i) { w[i >> 6] &= ~(uint64_t{1} << (i & 63)); }
  bool Test(int i) const { return (w[i >> 6] >> (i & 63)) & 1; }
};

Occ OccupancyOf(const State& s, int from, int to) {
  Occ o;
  for (int i = from; i < to; ++i) o.Set(s.pos[static_cast<size_t>(i)]);
  return o;
}

// Where a block leaving `from` in direction `d` comes to rest; `occ` holds every other
// block. Mirrors rules::Slide: teleport tested only after a cell was moved, before the next.
inline int SlideEnd(const Puzzle& p, const Occ& occ, int from, int d) {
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

template <class F>
inline void ForEachMoveT(const Puzzle& p, const State& s, F&& f) {
  const Occ all = OccupancyOf(s, 0, p.nBlocks);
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
      if (i >= p.nLetters) Canonicalize(p, c, i);
      f(Move{static_cast<uint8_t>(from), static_cast<Dir>(d)}, i, end, c);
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

}  // namespace

PuzzleOptions CatalogueOptions(int levelIndex) {
  PuzzleOptions o;
  if (levelIndex == 10) o.fixedChars.push_back('2');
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
  // The level format the search relies on: a rectangle ringed by walls, and at most one
  // end of each teleport kind (slides never leave the board; a teleport has one partner).
  int opens = 0, closes = 0;
  for (const std::string& line : adjusted) {
    if (static_cast<int>(line.size()) != p.cols) return std::nullopt;
    opens += static_cast<int>(std::count(line.begin(), line.end(), '['));
    closes += static_cast<int>(std::count(line.begin(), line.end(), ']'));
  }
  if (opens > 1 || closes > 1) return std::nullopt;
  for (int r = 0; r < p.rows; ++r)
    for (int c = 0; c < p.cols; ++c)
      if ((r == 0 || c == 0 || r == p.rows - 1 || c == p.cols - 1) && g.Default(r, c) != 'x') return std::nullopt;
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

Tables::Tables(const Puzzle& p) : p_(&p), n_(p.rows * p.cols) {
  const int n = n_;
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
        if (((p.fixedSlots >> i) & 1) && p.start.pos[static_cast<size_t>(i)] != cur) ok = false;
      }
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
  const Occ occ = OccupancyOf(s, 0, p.nBlocks);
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

int Tables::WithStoppers(const int16_t* sums, int least, const State& s) const {
  if (least >= 255) return 255;
  for (int k = 0; k < np_; ++k)
    if (sums[k] == least && !NeedsStopper(s, k)) return least;
  return least + 1;
}

int Tables::Heuristic(const State& s) const {
  std::vector<int16_t> sums;
  const int least = PlacementSums(s, sums);
  return WithStoppers(sums.data(), least, s);
}

int Tables::ChildHeuristic(const int16_t* sums, int slot, int from, int to) const {
  const size_t stride = static_cast<size_t>(stride_);
  const uint8_t* a;
  const uint8_t* b;
  if (slot < p_->nLetters) {
    a = &letterDist_[static_cast<size_t>(slot * n_ + from) * stride];
    b = &letterDist_[static_cast<size_t>(slot * n_ + to) * stride];
  } else {
    a = &covers_[static_cast<size_t>(from) * stride];
    b = &covers_[static_cast<size_t>(to) * stride];
  }
  int16_t best = 255;
  for (size_t k = 0; k < stride; ++k) {
    const int16_t v = static_cast<int16_t>(sums[k] - a[k] + b[k]);
    best = v < best ? v : best;
  }
  return best;
}

int Tables::GuideHeuristic(const State& s) const {
  const Puzzle& p = *p_;
  const Occ all = OccupancyOf(s, 0, p.nBlocks);
  const Occ other = OccupancyOf(s, p.nLetters, p.nBlocks);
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

void ForEachMove(const Puzzle& p, const State& s, const std::function<void(Move, const State&)>& f) {
  ForEachMoveT(p, s, [&](Move m, int, int, const State& c) { f(m, c); });
}

std::optional<State> Apply(const Puzzle& p, const State& s, Move m) {
  for (int i = 0; i < p.nBlocks; ++i) {
    if (s.pos[static_cast<size_t>(i)] != m.from) continue;
    if ((p.fixedSlots >> i) & 1) return std::nullopt;
    Occ occ = OccupancyOf(s, 0, p.nBlocks);
    occ.Clear(m.from);
    const int end = SlideEnd(p, occ, m.from, static_cast<int>(m.dir));
    if (end == m.from) return std::nullopt;
    State c = s;
    c.pos[static_cast<size_t>(i)] = static_cast<uint8_t>(end);
    if (i >= p.nLetters) Canonicalize(p, c, i);
    return c;
  }
  return std::nullopt;
}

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
  // The id of `s` and whether it was added now.
  std::pair<uint32_t, bool> Insert(const State& s, uint32_t parentId, uint8_t g, Move via) {
    const uint64_t h = HashState(s);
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

// A* / weighted A* over the stored states (see the header), with the tables built once.
Result SearchWith(const Puzzle& p, const Tables& tables, const Limits& lim) {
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
    bool stoppersAdded;
  };
  std::vector<std::vector<Entry>> buckets;
  size_t cursor = 0;
  auto push = [&](uint32_t node, int g, int h, bool stoppersAdded) {
    const size_t k = static_cast<size_t>(fkey(g, h));
    if (k >= buckets.size()) buckets.resize(k + 1);
    buckets[k].push_back({node, static_cast<uint16_t>(g), stoppersAdded});
    if (k < cursor) cursor = k;
  };

  store.Insert(p.start, 0, 0, {});
  push(0, 0, h0, true);

  bool done = false;
  uint32_t goalNode = 0;
  std::vector<int16_t> sums(static_cast<size_t>(tables.SumsSize()));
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
    // Children are queued under their placement sums alone; the stopper term, which
    // costs more, is added once a state comes up, and moves it back when it applies.
    const int least = tables.PlacementSums(s, sums.data());
    if (!e.stoppersAdded && !lim.staticGuide) {
      const int h = tables.WithStoppers(sums.data(), least, s);
      if (fkey(g, h) > curF) {
        if (h < 255 && (lim.maxCost < 0 || g + h <= lim.maxCost)) push(e.node, g, h, true);
        continue;
      }
    }
    ++res.expanded;
    ForEachMoveT(p, s, [&](Move m, int slot, int to, const State& c) {
      if (done) return;
      const int cg = g + 1;
      int ch = tables.ChildHeuristic(sums.data(), slot, m.from, to);
      if (ch < 255 && lim.staticGuide) ch = tables.GuideHeuristic(c);
      if (ch >= 255) return;
      if (lim.maxCost >= 0 && cg + ch > lim.maxCost) return;
      const auto [id, fresh] = store.Insert(c, e.node, static_cast<uint8_t>(cg), m);
      if (!fresh) {
        if (store.G(id) <= cg) return;
        store.G(id) = static_cast<uint8_t>(cg);
        store.parent[id] = e.node;
        store.Via(id) = m;
      }
      const bool goal = slot < p.nLetters && IsGoal(p, c);
      if (goal && (weighted || cg <= curF)) {
        goalNode = id;
        done = true;
        return;
      }
      push(id, cg, ch, false);
    });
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

}  // namespace

Result Search(const Puzzle& p, const Limits& lim) {
  const auto t0 = std::chrono::steady_clock::now();
  const Tables tables(p);
  Result r = SearchWith(p, tables, lim);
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
    const Result r = SearchWith(p, tables, round);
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
  Result first = SearchWith(p, tables, quick);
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
    ub = SearchWith(p, tables, wl);
    spend(ub);
  }
  int lowerBound = first.lowerBound;
  if (ub.solved) {
    Limits proof;
    proof.maxNodes = maxNodes;
    proof.maxCost = ub.cost - 1;
    const Result r = SearchWith(p, tables, proof);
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
