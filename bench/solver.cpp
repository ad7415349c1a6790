// The solver over all 220 stages against a plain breadth-first search over whole grids
// (the baseline, bounded by a state limit), on the same stages, in one run; level 80 by the
// anytime search and proven on every core; the whole catalogue's verify.
//
//   bench_solver --benchmark_filter=-ProofFrom21 --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
//
// Counters: stages solved optimally, total seconds, the speed-up over the baseline on the
// stages the baseline finishes (total time ratio, the least per-stage ratio and its level,
// the stages below 50 times), and the peak resident memory of the process.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "board/all_levels.h"
#include "board/stage_optima.h"
#include "records/stages.h"
#include "solver/anytime.h"
#include "solver/baseline_bfs.h"
#include "solver/proof.h"
#include "solver/solver.h"
#include "solver/stage_report.h"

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

// Level 159 alone (the designer's hardest board).
void BM_Level159(benchmark::State& state) {
  AllLevels::BuildCatalogue();
  int cost = 0;
  for (auto _ : state) cost = SolveBest(PuzzleOf(158), kSolverBudget).cost;
  state.counters["moves"] = cost;
}
BENCHMARK(BM_Level159)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// Level 80 by the anytime search on one thread: the seconds to its first solution of at
// most 21 drags, and the best within 10 seconds.
void BM_Level80Anytime(benchmark::State& state) {
  AllLevels::BuildCatalogue();
  const Puzzle p = PuzzleOf(79);
  const Tables tables(p);
  double within21 = -1;
  size_t best = 0;
  for (auto _ : state) {
    AnytimeOptions options;
    options.seconds = 10;
    options.improved = [&](const std::vector<Move>& moves, double seconds) {
      if (moves.size() <= 21 && within21 < 0) within21 = seconds;
    };
    best = SearchAnytime(p, tables, options).moves.size();
  }
  state.counters["seconds_to_21"] = within21;
  state.counters["best_in_10s"] = static_cast<double>(best);
}
BENCHMARK(BM_Level80Anytime)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// Level 80's optimum proven on every core: no solution of 19 drags (the stored one has 20).
// The counters: states stored, seconds, threads, peak resident memory.
void ProveLevel80(benchmark::State& state, int maxCost) {
  AllLevels::BuildCatalogue();
  const Puzzle p = PuzzleOf(79);
  const Tables tables(p);
  ProofOptions options;
  options.threads = static_cast<int>(std::thread::hardware_concurrency());
  ProofResult r;
  for (auto _ : state) r = ProveWithin(p, tables, maxCost, options);
  state.counters["solved_in"] = r.solved ? static_cast<double>(r.moves.size()) : 0;
  state.counters["exhausted"] = r.exhausted;
  state.counters["states"] = static_cast<double>(r.states);
  state.counters["threads"] = options.threads;
  state.counters["peak_MiB"] = PeakMiB();
}
void BM_Level80Proof(benchmark::State& state) { ProveLevel80(state, 19); }
BENCHMARK(BM_Level80Proof)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// The same from the anytime search's 21 alone: the shortest solution within 20 drags, found
// breadth first, is the optimum (20). Minutes: run it by name.
void BM_Level80ProofFrom21(benchmark::State& state) { ProveLevel80(state, 20); }
BENCHMARK(BM_Level80ProofFrom21)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// What `tolvar-levels verify` does to every stage, on one thread: the stored solutions
// replayed, every optimum proven again (level 80's too), every piece of a generated stage
// checked.
void BM_VerifyAllStages(benchmark::State& state) {
  AllLevels::BuildCatalogue();
  int reproven = 0, violations = 0;
  for (auto _ : state) {
    reproven = violations = 0;
    for (int k = 0; k < STAGE_COUNT; ++k) {
      const StageReport r =
          CheckStage(k, AllLevels::_levels[static_cast<size_t>(k)], StageOptima()[static_cast<size_t>(k)], StageBudgets{});
      reproven += r.reproven;
      violations += static_cast<int>(r.violations.size());
    }
  }
  state.counters["reproven"] = reproven;
  state.counters["violations"] = violations;
  state.counters["peak_MiB"] = PeakMiB();
}
BENCHMARK(BM_VerifyAllStages)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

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
