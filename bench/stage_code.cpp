// Every stage of the catalogue as if a player had made it: its share code, read back, and
// its optimum proven within the budget the game gives a stranger's board, one core.
//
//   bench_stage_code --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
//
// Counters: stages proven and refused within the budget, the median and slowest proof of
// those proven, the slowest refusal, the longest code of an 11x11 board in letters.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "board/all_levels.h"
#include "board/stage_code.h"
#include "solver/stage_proof.h"

using namespace tolvar;
using namespace tolvar::solver;

namespace {

double Millis(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void BM_MadeStages(benchmark::State& state) {
  AllLevels::BuildCatalogue();
  std::vector<double> proven;
  double slowestRefusal = 0;
  size_t longest = 0;
  for (auto _ : state) {
    proven.clear();
    slowestRefusal = 0;
    for (const LevelSettings& level : AllLevels::_levels) {
      const std::string code = StageCode({level.word, level.board});
      if (level.board.size() == 11 && level.board[0].size() == 11)
        longest = std::max(longest, code.size() - static_cast<size_t>(std::count(code.begin(), code.end(), '-')));
      const auto t0 = std::chrono::steady_clock::now();
      const StageProof proof = ProveStage(ReadStageCode(code).stage);
      const double ms = Millis(t0);
      if (proof.outcome == StageProofOutcome::kProven) proven.push_back(ms);
      else slowestRefusal = std::max(slowestRefusal, ms);
    }
  }
  std::sort(proven.begin(), proven.end());
  state.counters["proven"] = static_cast<double>(proven.size());
  state.counters["refused"] = static_cast<double>(AllLevels::_levels.size() - proven.size());
  state.counters["median_ms"] = proven.empty() ? 0 : proven[proven.size() / 2];
  state.counters["slowest_ms"] = proven.empty() ? 0 : proven.back();
  state.counters["slowest_refusal_ms"] = slowestRefusal;
  state.counters["longest_11x11_letters"] = static_cast<double>(longest);
}
BENCHMARK(BM_MadeStages)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
