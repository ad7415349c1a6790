// The solver over all 220 stages against a plain breadth-first search over whole grids
// (the baseline, bounded by a state limit), on the same stages, in one run.
//
//   bench_solver --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
//
// Counters: stages solved optimally, total seconds, the speed-up over the baseline on the
// stages the baseline finishes (total time ratio, the least per-stage ratio and its level,
// the stages below 50 times), and the peak resident memory of the process.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>

#include "board/all_levels.h"
#include "board/stage_optima.h"
#include "records/stages.h"
#include "solver/baseline_bfs.h"
#include "solver/solver.h"

using namespace tolvar;
using namespace tolvar::solver;

namespace {

constexpr uint64_t kBaselineStates = 400'000;
constexpr uint64_t kSolverBudget = 30'000'000;

double PeakMiB() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return static_cast<double>(ru.ru_maxrss) / 1024.0;
}

double Seconds(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

Puzzle PuzzleOf(int k) {
  const LevelSettings& ls = AllLevels::_levels[static_cast<size_t>(k)];
  return *MakePuzzle(ls.board, ls.word, CatalogueOptions(k));
}

// Every stage but level 80, solved to a proven optimum.
void BM_SolverAllStages(benchmark::State& state) {
  AllLevels::BuildCatalogue();
  int proven = 0, mismatches = 0;
  for (auto _ : state) {
    proven = mismatches = 0;
    for (int k = 0; k < STAGE_COUNT; ++k) {
      if (k == 79) continue;
      const Result r = SolveBest(PuzzleOf(k), kSolverBudget);
      proven += r.optimal;
      mismatches += r.cost != StageOptima()[static_cast<size_t>(k)].moves;
    }
  }
  state.counters["proven"] = proven;
  state.counters["mismatches"] = mismatches;
  state.counters["peak_MiB"] = PeakMiB();
}
BENCHMARK(BM_SolverAllStages)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// Level 159 alone (the hardest board proven).
void BM_Level159(benchmark::State& state) {
  AllLevels::BuildCatalogue();
  int cost = 0;
  for (auto _ : state) cost = SolveBest(PuzzleOf(158), kSolverBudget).cost;
  state.counters["moves"] = cost;
}
BENCHMARK(BM_Level159)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// Level 80: a solution (guided weighted search) and the highest lower bound proven by rounds
// of A* under a rising cost bound, each storing at most 20 million states.
void BM_Level80(benchmark::State& state) {
  AllLevels::BuildCatalogue();
  const Puzzle p = PuzzleOf(79);
  int best = -1, lb = 0;
  double solutionSeconds = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    Result ub;
    for (double w : {1.0, 1.5, 2.0, 5.0}) {
      Limits l;
      l.weight = w;
      l.staticGuide = true;
      l.maxNodes = 400'000;
      const Result r = Search(p, l);
      if (r.solved && (!ub.solved || r.cost < ub.cost)) ub = r;
    }
    solutionSeconds = Seconds(t0);
    best = ub.cost;
    lb = SearchRisingBound(p, 20'000'000, best - 1).lowerBound;
  }
  state.counters["best_moves"] = best;
  state.counters["lower_bound"] = lb;
  state.counters["solution_s"] = solutionSeconds;
  state.counters["peak_MiB"] = PeakMiB();
}
BENCHMARK(BM_Level80)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// The baseline on the same stages, and the solver's speed-up where the baseline finishes.
void BM_BaselineAllStages(benchmark::State& state) {
  AllLevels::BuildCatalogue();
  int finished = 0, leastLevel = 0, below50 = 0;
  double baseTotal = 0, solverTotal = 0, leastRatio = 1e18;
  for (auto _ : state) {
    finished = below50 = 0;
    baseTotal = solverTotal = 0;
    leastRatio = 1e18;
    for (int k = 0; k < STAGE_COUNT; ++k) {
      if (k == 79) continue;
      const LevelSettings& ls = AllLevels::_levels[static_cast<size_t>(k)];
      auto t0 = std::chrono::steady_clock::now();
      const BaselineResult b = BaselineBfs(ls.board, ls.word, k == 10 ? "2" : "", kBaselineStates);
      const double tb = Seconds(t0);
      if (!b.solved) continue;
      ++finished;
      // The solver's time on the same stage (repeated to get above the clock's grain).
      const Puzzle p = PuzzleOf(k);
      int reps = 0;
      t0 = std::chrono::steady_clock::now();
      do {
        benchmark::DoNotOptimize(SolveBest(p, kSolverBudget));
        ++reps;
      } while (Seconds(t0) < 0.002 && reps < 1000);
      const double ts = Seconds(t0) / reps;
      baseTotal += tb;
      solverTotal += ts;
      below50 += tb / ts < 50;
      if (tb / ts < leastRatio) {
        leastRatio = tb / ts;
        leastLevel = k + 1;
      }
    }
  }
  state.counters["baseline_finished"] = finished;
  state.counters["baseline_s"] = baseTotal;
  state.counters["solver_s_same_stages"] = solverTotal;
  state.counters["speedup_total"] = solverTotal > 0 ? baseTotal / solverTotal : 0;
  state.counters["speedup_least"] = leastRatio;
  state.counters["speedup_least_level"] = leastLevel;
  state.counters["stages_below_50x"] = below50;
  state.counters["peak_MiB"] = PeakMiB();
}
BENCHMARK(BM_BaselineAllStages)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
