#include "solver/generator.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "board/given_levels.h"

namespace tolvar::solver {
namespace {

// SplitMix64: small, fast, and the same on every platform.
struct Rng {
  uint64_t s;
  explicit Rng(uint64_t seed) : s(seed) {}
  uint64_t Next() {
    uint64_t z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }
  double Unit() { return static_cast<double>(Next() >> 11) / 9007199254740992.0; }
  template <class T>
  void Shuffle(std::vector<T>& v) {
    for (size_t i = v.size(); i > 1; --i) std::swap(v[i - 1], v[static_cast<size_t>(Below(static_cast<int>(i)))]);
  }
};

uint64_t Mix(uint64_t a, uint64_t b) {
  Rng r(a * 0x100000001B3ull ^ (b + 0x51ED270B27ull));
  r.Next();
  return r.Next();
}

std::string WordOf(int n) {
  std::string w;
  for (int i = 1; i <= n; ++i) w += static_cast<char>('0' + i);
  return w;
}

// The interior floor of a board is one 4-connected area.
bool Connected(const std::vector<std::string>& rows) {
  const int R = static_cast<int>(rows.size()), C = static_cast<int>(rows[0].size());
  int total = 0, sr = -1, sc = -1;
  for (int r = 0; r < R; ++r)
    for (int c = 0; c < C; ++c)
      if (rows[static_cast<size_t>(r)][static_cast<size_t>(c)] != 'x') {
        ++total;
        sr = r;
        sc = c;
      }
  if (total == 0) return false;
  std::vector<char> seen(static_cast<size_t>(R * C), 0);
  std::deque<std::pair<int, int>> q{{sr, sc}};
  seen[static_cast<size_t>(sr * C + sc)] = 1;
  int count = 0;
  while (!q.empty()) {
    auto [r, c] = q.front();
    q.pop_front();
    ++count;
    const int dr[4] = {1, -1, 0, 0}, dc[4] = {0, 0, 1, -1};
    for (int k = 0; k < 4; ++k) {
      const int rr = r + dr[k], cc = c + dc[k];
      if (rr < 0 || cc < 0 || rr >= R || cc >= C) continue;
      if (rows[static_cast<size_t>(rr)][static_cast<size_t>(cc)] == 'x' || seen[static_cast<size_t>(rr * C + cc)]) continue;
      seen[static_cast<size_t>(rr * C + cc)] = 1;
      q.push_back({rr, cc});
    }
  }
  return count == total;
}

}  // namespace

Band BandOf(int group) {
  if (group <= 2) return {3, 8};
  if (group <= 5) return {5, 12};
  return {7, 16};
}

int TargetOf(int group, int position) {
  const Band b = BandOf(group);
  return b.lo + static_cast<int>(std::lround((b.hi - b.lo) * position / 19.0));
}

std::vector<StagePlan> CataloguePlan(uint64_t masterSeed) {
  std::vector<StagePlan> plans;
  // Boards with a teleport pair per group (4 in group 1, 10 to 19 later; 145 in
  // all with group 0's two), and boards with trick blocks.
  const int teleports[11] = {2, 4, 15, 15, 15, 16, 16, 16, 16, 15, 15};
  const int trickBoards[11] = {7, 16, 19, 19, 19, 19, 19, 19, 19, 19, 19};
  for (int group = 1; group <= 10; ++group) {
    Rng rng(Mix(masterSeed, static_cast<uint64_t>(group)));
    std::vector<int> order(20);
    for (int i = 0; i < 20; ++i) order[static_cast<size_t>(i)] = i;
    std::vector<bool> tp(20, false), tricks(20, false);
    std::vector<bool> given(20, false);
    for (const auto& gl : GivenLevels())
      if ((gl.level - 1) / 20 == group) {
        const int pos = (gl.level - 1) % 20;
        given[static_cast<size_t>(pos)] = true;
        tp[static_cast<size_t>(pos)] = std::string(gl.board).find('[') != std::string::npos;
        tricks[static_cast<size_t>(pos)] = std::string(gl.board).find('-') != std::string::npos;
      }
    auto choose = [&](std::vector<bool>& flag, int want) {
      int have = static_cast<int>(std::count(flag.begin(), flag.end(), true));
      rng.Shuffle(order);
      for (int i : order) {
        if (have >= want) break;
        if (given[static_cast<size_t>(i)] || flag[static_cast<size_t>(i)]) continue;
        // Nine letters on the low band of groups 3 to 5 leave no room for a teleport that
        // matters: those boards get none.
        if (&flag == &tp && group <= 5 && ShapeOf(group * 20 + i).wordLength == 9) continue;
        flag[static_cast<size_t>(i)] = true;
        ++have;
      }
    };
    choose(tp, teleports[group]);
    choose(tricks, trickBoards[group]);
    for (int pos = 0; pos < 20; ++pos) {
      if (given[static_cast<size_t>(pos)]) continue;
      StagePlan p;
      p.index = group * 20 + pos;
      p.group = group;
      p.position = pos;
      p.target = TargetOf(group, pos);
      p.teleport = tp[static_cast<size_t>(pos)];
      const StageShape sh = ShapeOf(p.index);
      if (tricks[static_cast<size_t>(pos)]) {
        p.tricksMin = sh.rows >= 9 ? 2 : 1;
        p.tricksMax = std::min(7, std::max(1, sh.rows - 4));
        if (sh.extraNine) p.tricksMax = 3;
      }
      p.seed = Mix(masterSeed, static_cast<uint64_t>(1000 + p.index));
      plans.push_back(p);
    }
  }
  return plans;
}

std::vector<std::string> CandidateBoard(const StagePlan& plan, int attempt) {
  const StageShape sh = ShapeOf(plan.index);
  Rng rng(Mix(plan.seed, static_cast<uint64_t>(attempt)));
  for (;;) {
    std::vector<std::string> rows(static_cast<size_t>(sh.rows), std::string(static_cast<size_t>(sh.cols), 'x'));
    const double density = 0.25 * rng.Unit();
    std::vector<std::pair<int, int>> floor;
    for (int r = 1; r < sh.rows - 1; ++r)
      for (int c = 1; c < sh.cols - 1; ++c) {
        if (rng.Unit() < density) continue;
        rows[static_cast<size_t>(r)][static_cast<size_t>(c)] = '.';
        floor.push_back({r, c});
      }
    const int tricks = plan.tricksMax > 0 ? plan.tricksMin + rng.Below(plan.tricksMax - plan.tricksMin + 1) : 0;
    const int need = sh.wordLength + tricks + (sh.extraNine ? 1 : 0) + (plan.teleport ? 2 : 0);
    if (static_cast<int>(floor.size()) < need + 3 || !Connected(rows)) continue;
    rng.Shuffle(floor);
    // Odd attempts start from part of a solved line (a fraction of the letters already on
    // their cells of one goal placement), which brings low optima within reach on boards
    // with many letters.
    const double keep = (attempt % 2) ? 0.8 * rng.Unit() : 0.0;
    std::vector<std::pair<int, int>> line;
    if (keep > 0) {
      const auto [r0, c0] = floor[0];
      const int dr = rng.Below(2), dc = 1 - dr;
      for (int i = 0; i < sh.wordLength; ++i) {
        const int r = r0 + dr * i, c = c0 + dc * i;
        if (r >= sh.rows || c >= sh.cols || rows[static_cast<size_t>(r)][static_cast<size_t>(c)] != '.') {
          line.clear();
          break;
        }
        line.push_back({r, c});
      }
      if (rng.Below(2) && !line.empty()) std::reverse(line.begin(), line.end());
    }
    auto taken = [&](std::pair<int, int> rc) { return rows[static_cast<size_t>(rc.first)][static_cast<size_t>(rc.second)] != '.'; };
    size_t k = 0;
    auto put = [&](char ch) {
      while (taken(floor[k])) ++k;
      auto [r, c] = floor[k++];
      rows[static_cast<size_t>(r)][static_cast<size_t>(c)] = ch;
    };
    std::vector<bool> placed(static_cast<size_t>(sh.wordLength), false);
    if (!line.empty())
      for (int i = 0; i < sh.wordLength; ++i)
        if (rng.Unit() < keep) {
          rows[static_cast<size_t>(line[static_cast<size_t>(i)].first)][static_cast<size_t>(line[static_cast<size_t>(i)].second)] =
              static_cast<char>('1' + i);
          placed[static_cast<size_t>(i)] = true;
        }
    if (plan.teleport) {
      put('[');
      put(']');
    }
    for (int i = 1; i <= sh.wordLength; ++i)
      if (!placed[static_cast<size_t>(i - 1)]) put(static_cast<char>('0' + i));
    for (int i = 0; i < tricks; ++i) put('-');
    if (sh.extraNine) put('9');
    return rows;
  }
}

namespace {
std::optional<bool> Matters(const std::vector<std::string>& rows, const std::string& word, int opt, uint64_t budget,
                            PuzzleOptions o) {
  auto p = MakePuzzle(rows, word, o);
  if (!p) return std::nullopt;
  Limits l;
  l.maxNodes = budget;
  l.maxCost = opt;
  const Result r = Search(*p, l);
  if (r.solved) return r.cost != opt;
  if (r.exhausted) return true;
  return std::nullopt;
}
}  // namespace

std::optional<bool> TeleportMatters(const std::vector<std::string>& rows, const std::string& word, int opt,
                                    uint64_t budget) {
  PuzzleOptions o;
  o.noTeleport = true;
  return Matters(rows, word, opt, budget, o);
}

std::optional<bool> TricksMatter(const std::vector<std::string>& rows, const std::string& word, int opt,
                                 uint64_t budget) {
  PuzzleOptions o;
  o.noTricks = true;
  return Matters(rows, word, opt, budget, o);
}

// A candidate passes when: it is not solved at the start; its optimum is proven and equals
// the target (within the tolerance); its teleport pair and its trick blocks matter (the
// optimum without them differs, proven).
std::optional<Generated> Generate(const StagePlan& plan, const GeneratorLimits& lim) {
  const std::string word = WordOf(ShapeOf(plan.index).wordLength);
  const Band band = BandOf(plan.group);
  const int lo = std::max(band.lo, plan.target - lim.tolerance);
  const int hi = std::min(band.hi, plan.target + lim.tolerance);
  for (int attempt = 0; attempt < lim.maxAttempts; ++attempt) {
    auto rows = CandidateBoard(plan, attempt);
    if (!EntryViolations(plan.index, {word, rows}).empty()) continue;
    auto p = MakePuzzle(rows, word);
    if (!p || IsGoal(*p, p->start)) continue;
    Limits wl;
    wl.weight = 2.0;
    wl.maxNodes = lim.nodeBudget / 4;
    const Result ub = Search(*p, wl);
    if (!ub.solved || ub.cost < lo) continue;
    Limits ol;
    ol.maxNodes = lim.nodeBudget;
    ol.maxCost = std::min(ub.cost, hi);
    Result r = Search(*p, ol);
    if (!r.solved || r.cost < lo || r.cost > hi) continue;
    if (plan.teleport) {
      auto m = TeleportMatters(rows, word, r.cost, lim.nodeBudget);
      if (!m || !*m) continue;
    }
    if (plan.tricksMax > 0) {
      auto m = TricksMatter(rows, word, r.cost, lim.nodeBudget);
      if (!m || !*m) continue;
    }
    return Generated{rows, word, attempt, r};
  }
  return std::nullopt;
}

}  // namespace tolvar::solver
