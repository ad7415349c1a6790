#include "solver/generator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>

#include "board/given_levels.h"
#include "platform/split_mix.h"
#include "solver/solver.h"
#include "solver/stage_checks.h"

namespace tolvar::solver {
namespace {

using Rng = SplitMix64;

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

using Rows = std::vector<std::string>;

// How far above its target a board may start its way down.
constexpr int kDescent = 6;

char& At(Rows& rows, int r, int c) { return rows[static_cast<size_t>(r)][static_cast<size_t>(c)]; }

// The interior cells of a board holding one of `kinds`.
std::vector<std::pair<int, int>> CellsOf(const Rows& rows, const char* kinds) {
  std::vector<std::pair<int, int>> cells;
  for (int r = 1; r + 1 < static_cast<int>(rows.size()); ++r)
    for (int c = 1; c + 1 < static_cast<int>(rows[0].size()); ++c)
      if (std::string(kinds).find(rows[static_cast<size_t>(r)][static_cast<size_t>(c)]) != std::string::npos)
        cells.push_back({r, c});
  return cells;
}

std::pair<int, int> Pick(Rng& rng, const std::vector<std::pair<int, int>>& cells) {
  return cells[static_cast<size_t>(rng.Below(static_cast<int>(cells.size())))];
}

// One small change of the board: a block or a teleport end moved to an empty cell, two
// letters swapped, or a wall added or taken away. Nothing when the change cannot be made.
std::optional<Rows> Mutated(const Rows& rows, Rng& rng) {
  Rows out = rows;
  const auto empty = CellsOf(rows, ".");
  const auto blocks = CellsOf(rows, "-123456789");
  const auto ends = CellsOf(rows, "[]");
  if (empty.empty()) return std::nullopt;
  const int kind = rng.Below(20);
  if (kind < 8 || (kind >= 18 && ends.empty())) {  // move a block
    const auto [fr, fc] = Pick(rng, blocks);
    const auto [tr, tc] = Pick(rng, empty);
    std::swap(At(out, fr, fc), At(out, tr, tc));
  } else if (kind < 11) {  // swap two letters
    const auto letters = CellsOf(rows, "123456789");
    const auto [ar, ac] = Pick(rng, letters);
    const auto [br, bc] = Pick(rng, letters);
    std::swap(At(out, ar, ac), At(out, br, bc));
  } else if (kind < 18) {  // a wall added or taken away
    const auto cells = CellsOf(rows, ".x");
    const auto [r, c] = Pick(rng, cells);
    At(out, r, c) = At(out, r, c) == 'x' ? '.' : 'x';
    if (!Connected(out)) return std::nullopt;
  } else {  // move a teleport end
    const auto [fr, fc] = Pick(rng, ends);
    const auto [tr, tc] = Pick(rng, empty);
    std::swap(At(out, fr, fc), At(out, tr, tc));
  }
  if (out == rows) return std::nullopt;
  return out;
}

// A proven optimum (and a shortest solution) of a board, when it is at most `maxCost` and
// the proof stays within `maxNodes` stored states.
struct Proven {
  int optimum;
  std::vector<Move> moves;
};
std::optional<Proven> Prove(const Rows& rows, const std::string& word, int maxCost, uint64_t maxNodes) {
  const auto p = MakePuzzle(rows, word);
  if (!p || IsGoal(*p, p->start)) return std::nullopt;
  Limits limits;
  limits.maxNodes = maxNodes;
  limits.maxCost = maxCost;
  Result r = Search(*p, limits);
  if (!r.solved) return std::nullopt;
  return Proven{r.cost, std::move(r.moves)};
}

// The trick blocks and the teleport pair of a board that do not matter to its optimum (or
// that the budget cannot decide): the cells to change.
std::vector<std::pair<int, int>> IdlePieces(const Rows& rows, const std::string& word, int optimum, uint64_t maxNodes) {
  std::vector<std::pair<int, int>> idle;
  for (const Cell c : TrickCells(rows))
    if (TrickMatters(rows, word, optimum, c, maxNodes) != std::optional<bool>(true))
      idle.push_back({static_cast<int>(rows.size()) - 1 - c.row, c.col});
  const auto ends = CellsOf(rows, "[");
  if (!ends.empty() && TeleportMatters(rows, word, optimum, maxNodes) != std::optional<bool>(true))
    idle.push_back(ends[0]);
  return idle;
}

}  // namespace

Band BandOf(int group) {
  // Medians rise from about 5 drags in group 1 to 17 in group 10; the last stages of the
  // last groups reach the twenties.
  static constexpr Band kBands[11] = {{0, 0}, {3, 8}, {3, 9}, {4, 12}, {5, 13}, {6, 14},
                                      {7, 16}, {8, 18}, {9, 20}, {10, 22}, {11, 24}};
  return kBands[std::clamp(group, 0, 10)];
}

int TargetOf(int group, int position) {
  const Band b = BandOf(group);
  return b.lo + static_cast<int>(std::lround((b.hi - b.lo) * position / (StagesPerGroup() - 1.0)));
}

namespace {

// Boards with a teleport pair per group (4 in group 1, 10 to 19 later; 145 in all with
// group 0's two), and boards with trick blocks.
constexpr int kTeleportBoards[11] = {2, 4, 15, 15, 15, 16, 16, 16, 16, 15, 15};
constexpr int kTrickBoards[11] = {7, 16, 19, 19, 19, 19, 19, 19, 19, 19, 19};

// A plan's trick blocks, for its shape.
void AllowTricks(StagePlan& p) {
  const StageShape sh = ShapeOf(p.index);
  p.tricksMin = 1;
  p.tricksMax = std::min(7, std::max(1, sh.rows - 5));
  if (sh.extraNine) p.tricksMax = 2;
}

}  // namespace

std::vector<StagePlan> CataloguePlan(uint64_t masterSeed) {
  std::vector<StagePlan> plans;
  for (int group = 1; group < GroupCount(); ++group) {
    Rng rng(Mix(masterSeed, static_cast<uint64_t>(group)));
    const int n = StagesPerGroup();
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) order[static_cast<size_t>(i)] = i;
    std::vector<bool> tp(static_cast<size_t>(n), false), tricks(static_cast<size_t>(n), false);
    std::vector<bool> given(static_cast<size_t>(n), false);
    for (const auto& gl : GivenLevels())
      if (GroupOf(gl.level - 1) == group) {
        const int pos = PositionOf(gl.level - 1);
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
        flag[static_cast<size_t>(i)] = true;
        ++have;
      }
    };
    choose(tp, kTeleportBoards[group]);
    choose(tricks, kTrickBoards[group]);
    for (int pos = 0; pos < n; ++pos) {
      if (given[static_cast<size_t>(pos)]) continue;
      StagePlan p;
      p.index = group * n + pos;
      p.group = group;
      p.position = pos;
      p.target = TargetOf(group, pos);
      p.teleport = tp[static_cast<size_t>(pos)];
      if (tricks[static_cast<size_t>(pos)]) AllowTricks(p);
      p.seed = Mix(masterSeed, static_cast<uint64_t>(1000 + p.index));
      plans.push_back(p);
    }
  }
  return plans;
}

StagePlan FreePlan(int group, int position, int target, uint64_t seed) {
  Rng rng(Mix(seed, 2));
  StagePlan p;
  p.group = std::clamp(group, 1, GroupCount() - 1);
  p.position = std::clamp(position, 0, StagesPerGroup() - 1);
  // A given level's shape is its own: the next position's serves.
  const auto given = [](int index) {
    for (const auto& gl : GivenLevels())
      if (gl.level - 1 == index) return true;
    return false;
  };
  p.index = p.group * StagesPerGroup() + p.position;
  if (given(p.index)) p.index += p.position + 1 < StagesPerGroup() ? 1 : -1;
  p.target = target;
  p.teleport = rng.Below(StagesPerGroup()) < kTeleportBoards[p.group];
  if (rng.Below(StagesPerGroup()) < kTrickBoards[p.group]) AllowTricks(p);
  p.seed = Mix(seed, 3);
  return p;
}

StagePlan AttemptOf(StagePlan plan, int attempt) {
  if (attempt > 0) plan.seed = Mix(plan.seed, static_cast<uint64_t>(100 + attempt));
  return plan;
}

namespace {

// A random board of the plan's shape and pieces.
Rows RandomBoard(const StagePlan& plan, Rng& rng) {
  const StageShape sh = ShapeOf(plan.index);
  for (;;) {
    Rows rows(static_cast<size_t>(sh.rows), std::string(static_cast<size_t>(sh.cols), 'x'));
    const double density = 0.1 + 0.25 * rng.Unit();
    std::vector<std::pair<int, int>> floor;
    for (int r = 1; r < sh.rows - 1; ++r)
      for (int c = 1; c < sh.cols - 1; ++c) {
        if (rng.Unit() < density) continue;
        At(rows, r, c) = '.';
        floor.push_back({r, c});
      }
    const int tricks = plan.tricksMax > 0 ? plan.tricksMin + rng.Below(plan.tricksMax - plan.tricksMin + 1) : 0;
    const int need = sh.wordLength + tricks + (sh.extraNine ? 1 : 0) + (plan.teleport ? 2 : 0);
    if (static_cast<int>(floor.size()) < need + 3 || !Connected(rows)) continue;
    rng.Shuffle(floor);
    // Every other board starts with some letters already in their places on a line of
    // floor, which brings low optima within reach of the boards with many letters.
    std::vector<bool> placed(static_cast<size_t>(sh.wordLength), false);
    if (rng.Below(2)) {
      const double keep = 0.8 * rng.Unit();
      const auto [r0, c0] = floor[0];
      const int dr = rng.Below(2), dc = 1 - dr;
      bool fits = r0 + dr * (sh.wordLength - 1) < sh.rows && c0 + dc * (sh.wordLength - 1) < sh.cols;
      for (int i = 0; fits && i < sh.wordLength; ++i) fits = At(rows, r0 + dr * i, c0 + dc * i) == '.';
      const bool backwards = rng.Below(2);
      for (int i = 0; fits && i < sh.wordLength; ++i)
        if (rng.Unit() < keep) {
          const int at = backwards ? sh.wordLength - 1 - i : i;
          At(rows, r0 + dr * at, c0 + dc * at) = static_cast<char>('1' + i);
          placed[static_cast<size_t>(i)] = true;
        }
    }
    size_t k = 0;
    auto put = [&](char ch) {
      while (At(rows, floor[k].first, floor[k].second) != '.') ++k;
      const auto [r, c] = floor[k++];
      At(rows, r, c) = ch;
    };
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

}  // namespace

std::vector<std::string> StartingBoard(const StagePlan& plan) {
  Rng rng(Mix(plan.seed, 0));
  return RandomBoard(plan, rng);
}

std::optional<Generated> Generate(const StagePlan& plan, const GeneratorLimits& lim) {
  const std::string word = WordOf(ShapeOf(plan.index).wordLength);
  Rng rng(Mix(plan.seed, 1));
  // Above the target a search stops early: a board too hard by more than a few drags is
  // simply dropped (the climb comes down from the few).
  const int maxCost = plan.target + lim.tolerance + kDescent;
  // How far a board is from done: its optimum's distance from the target, then (at the
  // target) its pieces that do not matter.
  struct Standing {
    Rows board;
    Proven proven;
    int distance;
    std::vector<std::pair<int, int>> idle;
    bool Done() const { return distance == 0 && idle.empty(); }
    bool NoWorseThan(const Standing& o) const {
      return distance != o.distance ? distance < o.distance : idle.size() <= o.idle.size();
    }
    bool Better(const Standing& o) const { return !o.NoWorseThan(*this); }
  };
  auto stand = [&](const Rows& rows) -> std::optional<Standing> {
    if (!EntryViolations(plan.index, {word, rows}).empty()) return std::nullopt;
    auto proven = Prove(rows, word, maxCost, lim.solveNodes);
    if (!proven) return std::nullopt;
    const int distance = std::max(0, std::abs(proven->optimum - plan.target) - lim.tolerance);
    auto idle = distance == 0 ? IdlePieces(rows, word, proven->optimum, lim.checkNodes) : std::vector<std::pair<int, int>>{};
    return Standing{rows, std::move(*proven), distance, std::move(idle)};
  };

  Rows drifting = StartingBoard(plan);
  std::optional<Standing> current = stand(drifting);
  int sinceBetter = 0;  // steps since the standing last improved
  for (int step = 1; step <= lim.maxSteps; ++step) {
    // A climb stuck on a plateau starts again from another random board.
    if (++sinceBetter > lim.patience) {
      drifting = RandomBoard(plan, rng);
      current = stand(drifting);
      sinceBetter = 0;
    }
    if (current && current->Done()) {
      const auto p = MakePuzzle(current->board, word);
      return Generated{current->board, word, current->proven.optimum, SetupDrags(*p, current->proven.optimum),
                       current->proven.moves, step};
    }
    const Rows& from = current ? current->board : drifting;
    std::optional<Rows> next;
    // A trick block that does not matter may go while the plan allows fewer.
    if (current && !current->idle.empty() && rng.Below(2) == 0) {
      const auto [r, c] = current->idle[static_cast<size_t>(rng.Below(static_cast<int>(current->idle.size())))];
      if (At(next.emplace(from), r, c) == '-' && static_cast<int>(CellsOf(from, "-").size()) > plan.tricksMin)
        At(*next, r, c) = '.';
      else
        next.reset();
    }
    if (!next) next = Mutated(from, rng);
    if (!next) continue;
    auto candidate = stand(*next);
    if (!candidate) {
      if (!current) drifting = *next;  // drift until some board can be proven at all
      continue;
    }
    if (!current || candidate->Better(*current)) sinceBetter = 0;
    if (!current || candidate->NoWorseThan(*current)) current = std::move(candidate);
  }
  return std::nullopt;
}

}  // namespace tolvar::solver
