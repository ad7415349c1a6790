// The load tool's own figures: a paced run offers the rate it was asked for, and the
// figures over all calls add up to those of the functions.
#include "load/load_run.h"

#include <gtest/gtest.h>

#include "backend/sqlite_store.h"
#include "server/server_harness.h"

namespace tolvar {
namespace {

TEST(LoadRun, APacedRunOffersItsRateAndCountsEveryCall) {
  TestFolder folder;
  SqliteStore store(folder.path() / "tolvar.db");
  RunningServer server(store, store);
  LoadOptions options;
  options.urls = {server.url()};
  options.poolId = std::string(TEST_POOL);
  options.players = 8;
  options.seconds = 1.5;
  options.rate = 80;
  options.folder = folder.path() / "players";
  options.runName = "paced";
  const LoadReport report = RunLoad(options);

  EXPECT_EQ(report.errors, 0) << (report.sampleErrors.empty() ? "" : report.sampleErrors.front());
  // Each player keeps to its share of the rate: about rate × seconds calls, and at most
  // the two more calls of a clear begun just before the end.
  EXPECT_GE(report.calls, 80);
  EXPECT_LE(report.calls, 80 * 1.5 + 3 * options.players);
  std::int64_t byFunction = 0;
  for (const auto& [name, figures] : report.byFunction) byFunction += figures.calls;
  EXPECT_EQ(report.allCalls.calls, report.calls);
  EXPECT_EQ(byFunction, report.calls);
  EXPECT_GT(report.allCalls.p99Ms, 0);
  EXPECT_LE(report.allCalls.p50Ms, report.allCalls.p99Ms);
}

TEST(LoadRun, ANegativeRateIsRefused) {
  LoadOptions options;
  options.urls = {"http://127.0.0.1:1"};
  options.rate = -1;
  EXPECT_THROW(RunLoad(options), std::invalid_argument);
}

}  // namespace
}  // namespace tolvar
