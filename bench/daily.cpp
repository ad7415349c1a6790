// The daily stage made from its date, on one core: each weekday over the 52 dates of it in
// 2027, one generation per iteration (no cache: the backend makes a date once, so this is the
// one-time cost of a day). Counters: the slowest date's seconds, its day number, and the
// median of the optima.
//
//   bench_daily --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "records/daily.h"
#include "solver/daily_stage.h"

using namespace tolvar;

namespace {

constexpr int kWeeks = 52;

void BM_DailyStage(benchmark::State& state) {
  const int weekday = static_cast<int>(state.range(0));
  std::int64_t first = *DayOfDate("2027-01-04");  // a Monday
  while (WeekdayOf(first) != weekday) ++first;
  double slowest = 0;
  std::int64_t slowestDay = 0;
  std::vector<int> optima;
  int week = 0;
  for (auto _ : state) {
    const std::int64_t day = first + 7 * (week++ % kWeeks);
    const auto t0 = std::chrono::steady_clock::now();
    const auto made = solver::MakeDailyStage(DateOfDay(day));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (!made) state.SkipWithError("a date made no stage");
    else optima.push_back(made->drags);
    if (seconds > slowest) slowest = seconds, slowestDay = day;
  }
  std::sort(optima.begin(), optima.end());
  state.counters["slowest_s"] = slowest;
  state.counters["slowest_day"] = static_cast<double>(slowestDay);
  state.counters["optimum_median"] = optima.empty() ? 0 : optima[optima.size() / 2];
}
BENCHMARK(BM_DailyStage)->DenseRange(0, 6)->Iterations(kWeeks)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
