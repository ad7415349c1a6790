/*
 * Checks the stage catalogue against its table of optima and reports what breaks the rules as
 * readable text. CheckStage handles one stage: it replays the stored solution, tries to prove that
 * nothing shorter exists, and tests the pieces of generated stages. LadderViolations then compares
 * stages and groups with each other, using RepeatsOf for duplicates and FiguresOf for medians and
 * extremes. It takes the setup drags of the whole catalogue as input, so these have to be worked
 * out first.
 */
#include "solver/stage_report.h"

#include <algorithm>
#include <chrono>

#include "board/given_levels.h"
#include "board/level_format.h"
#include "records/stages.h"
#include "solver/solver.h"
#include "solver/stage_checks.h"

namespace tolvar::solver {
namespace {

// The last group's figures: a median at least this, a hardest stage in the twenties.
constexpr double kLastGroupMedian = 16;
// The messages at the end of LadderViolations spell out 16 and 20 as text, so a change to either
// constant has to be made there too.
constexpr int kLastGroupHardest = 20;

// Indexes count from 0 and level numbers from 1, hence the + 1 for the lookup.
bool Generated(int index) { return GroupOf(index) > 0 && !FindGivenLevel(index + 1); }

// Takes a copy because it sorts. An even count averages the middle two without rounding, so 16 and
// 17 give 16.5.
double Median(std::vector<int> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

std::string CellText(Cell c) { return std::to_string(c.row) + "," + std::to_string(c.col); }

}  // namespace

// Violations pile up so that one run shows them together; only a board without a puzzle ends the
// check early, since the later steps need one.
StageReport CheckStage(int index, const LevelSettings& entry, const StageOptimum& so, const StageBudgets& budgets) {
  const auto t0 = std::chrono::steady_clock::now();
  StageReport rep;
  auto& why = rep.violations;
  auto done = [&] {
    rep.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return rep;
  };
  const auto p = MakePuzzle(entry.board, entry.word, CatalogueOptions(index));
  if (!p) {
    why.push_back("the solver cannot represent the board");
    return done();
  }
  if (so.level != index + 1) why.push_back("optima table out of order");
  // The drags are decoded and counted only once CheckSolution has found no error, because the
  // decoded result is dereferenced without a test of its own.
  if (auto err = CheckSolution(*p, so.solution)) {
    why.push_back("stored solution: " + *err);
  } else if (const auto moves = DecodeMoves(*p, so.solution); static_cast<int>(moves->size()) != so.moves) {
    why.push_back("stored solution has " + std::to_string(moves->size()) + " drags, the table says " +
                  std::to_string(so.moves));
  }
  if (!so.proven) why.push_back("optimum not proven");
  // A bound above the stored drags is wrong in either case; a proven stage also needs equality, so
  // 12 drags with a bound of 11 pass here only while unproven.
  if (so.lowerBound > so.moves || (so.proven && so.lowerBound != so.moves)) why.push_back("inconsistent lower bound");
  // Proven again: no solution shorter than the stored one. Rounds of a rising bound, so
  // that a budget too small for the whole proof still proves as much as it can.
  const Result shorter = SearchRisingBound(*p, budgets.proofNodes, so.moves - 1);
  if (shorter.solved) why.push_back("a solution of " + std::to_string(shorter.cost) + " drags beats the stored optimum");
  // Running out of nodes is not a violation, it only leaves reproven false. With 20 stored drags,
  // a search that stops in the round for 18 reports a bound of 18, while one that gets past 19
  // reports 20.
  rep.reproven = shorter.exhausted;
  rep.boundReached = shorter.exhausted ? so.moves : shorter.lowerBound;
  rep.setupDrags = SetupDrags(*p, so.moves);
  const std::vector<Cell> tricks = TrickCells(entry.board);
  rep.tricks = static_cast<int>(tricks.size());
  // Given stages still get their setup drags and trick count above, but are exempt from the rules
  // below.
  if (Generated(index)) {
    if (so.moves < 2) why.push_back("solved in fewer than two drags");
    if (budgets.checkPieces) {
      for (const Cell c : tricks) {
        const auto matters = TrickMatters(entry.board, entry.word, so.moves, c, budgets.checkNodes);
        // The answer has three states, so it is compared with a filled true first; the plain test
        // after it asks only whether there is an answer, which by then must be false.
        if (matters == std::optional<bool>(true)) ++rep.tricksMattering;
        else if (matters) why.push_back("the trick block at " + CellText(c) + " does not matter");
        else why.push_back("the budget does not decide whether the trick block at " + CellText(c) + " matters");
      }
      // Without a pair teleportMatters stays empty and nothing is reported; with one, an empty
      // answer means undecided and counts as a violation.
      if (p->tpOpen >= 0) {
        rep.teleportMatters = TeleportMatters(entry.board, entry.word, so.moves, budgets.checkNodes);
        if (!rep.teleportMatters) why.push_back("the budget does not decide whether the teleport pair matters");
        else if (!*rep.teleportMatters) why.push_back("the teleport pair does not matter");
      }
    }
  }
  return done();
}

std::vector<int> RepeatsOf(const std::vector<LevelSettings>& levels) {
  std::vector<int> repeats;
  std::map<std::string, int> first;
  for (size_t k = 0; k < levels.size(); ++k) {
    // emplace keeps the first entry for a form, so if levels 3, 7 and 9 are alike, both 7 and 9
    // point to 3. Storing numbers from 1 leaves 0 free to mean no repeat.
    const auto [at, fresh] = first.emplace(SymmetricForm(levels[k].board, levels[k].word), static_cast<int>(k) + 1);
    repeats.push_back(fresh ? 0 : at->second);
  }
  return repeats;
}

std::map<int, std::vector<std::string>> LadderViolations(const std::vector<LevelSettings>& levels,
                                                         const std::vector<StageOptimum>& optima,
                                                         const std::vector<int>& setups) {
  std::map<int, std::vector<std::string>> out;
  // The loops below index all three lists by stage, so a mismatch in size has to end the check
  // here.
  if (levels.size() != static_cast<size_t>(STAGE_COUNT) || optima.size() != levels.size() || setups.size() != levels.size()) {
    out[0].push_back("the optima table does not match the catalogue");
    return out;
  }
  // No two stages alike.
  const std::vector<int> repeats = RepeatsOf(levels);
  for (int k = 0; k < STAGE_COUNT; ++k)
    if (const int earlier = repeats[static_cast<size_t>(k)])
      out[k + 1].push_back("the same puzzle as level " + std::to_string(earlier) +
                           " up to rotation, mirror and the word's direction");
  // Each group rises from its first stage to its last, the given ones aside: the optimum
  // never falls, and between stages of one shape with equal optima the setup drags never
  // fall either.
  for (int g = 1; g < GroupCount(); ++g) {
    // Starts afresh in each group, so the first generated stage of a group is never compared with
    // the group before.
    int previous = -1;
    for (int k = g * StagesPerGroup(); k < (g + 1) * StagesPerGroup(); ++k) {
      if (!Generated(k)) continue;
      if (previous >= 0) {
        const int moves = optima[static_cast<size_t>(k)].moves, before = optima[static_cast<size_t>(previous)].moves;
        const bool sameShape = ShapeOf(previous) == ShapeOf(k);
        // At 12 drags each, 3 setup drags after 5 are reported if the shapes match and accepted if
        // they differ.
        if (moves < before || (moves == before && sameShape && setups[static_cast<size_t>(k)] < setups[static_cast<size_t>(previous)]))
          out[k + 1].push_back("easier than level " + std::to_string(previous + 1) + " before it in its group");
      }
      // Moves on even after a violation: optima of 10, 14, 12, 13 report only the third stage, as
      // 13 is compared with 12.
      previous = k;
    }
    // These medians include the given stages. Group 1 is not held against group 0, and from group
    // 2 on an equal median is a violation too.
    const double median = FiguresOf(g, optima, setups).median, before = FiguresOf(g - 1, optima, setups).median;
    if (g > 1 && median <= before)
      out[0].push_back("group " + std::to_string(g) + "'s median " + std::to_string(median) + " is not above group " +
                       std::to_string(g - 1) + "'s");
  }
  const GroupFigures last = FiguresOf(GroupCount() - 1, optima, setups);
  if (last.median < kLastGroupMedian) out[0].push_back("the last group's median is below 16 drags");
  if (last.most < kLastGroupHardest) out[0].push_back("the last group's hardest stage is below 20 drags");
  return out;
}

// The length of setups limits the range, so optima must be at least as long.
GroupFigures FiguresOf(int group, const std::vector<StageOptimum>& optima, const std::vector<int>& setups) {
  std::vector<int> moves, setupsOfGroup;
  for (int k = group * StagesPerGroup(); k < (group + 1) * StagesPerGroup() && k < static_cast<int>(setups.size()); ++k) {
    moves.push_back(optima[static_cast<size_t>(k)].moves);
    setupsOfGroup.push_back(setups[static_cast<size_t>(k)]);
  }
  GroupFigures f;
  // Leaves the figures at zero for a group without stages, and keeps the dereferences below from
  // reaching an empty list.
  if (moves.empty()) return f;
  f.median = Median(moves);
  f.least = *std::min_element(moves.begin(), moves.end());
  f.most = *std::max_element(moves.begin(), moves.end());
  f.medianSetup = Median(setupsOfGroup);
  return f;
}

}  // namespace tolvar::solver
