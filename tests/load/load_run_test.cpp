// The load tool's own figures: a paced run offers the rate it was asked for, and the
// figures over all calls add up to those of the functions; its proven records weigh on
// other players' boards as the game's do.
#include "load/load_run.h"

#include <ctime>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/backend_config.h"
#include "backend/sqlite_store.h"
#include "records/func.h"
#include "server/server_harness.h"
#include "wire/blocking_cloud.h"

namespace tolvar {
namespace {

// A run against the server, its players' files under the folder.
LoadOptions OptionsFor(const RunningServer& server, const TestFolder& folder, std::string runName) {
  LoadOptions options;
  options.urls = {server.url()};
  options.poolId = std::string(TEST_POOL);
  options.folder = folder.path() / "players";
  options.runName = std::move(runName);
  return options;
}

TEST(LoadRun, APacedRunOffersItsRateAndCountsEveryCall) {
  TestFolder folder;
  SqliteStore store(folder.path() / "tolvar.db");
  RunningServer server(store, store);
  LoadOptions options = OptionsFor(server, folder, "paced");
  options.players = 8;
  options.seconds = 1.5;
  options.rate = 80;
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

// Players 0 and 1 on boards of their own, lb1 and lb2, whose least times pass well
// within the run; a stranger then sees them on those boards only when they were proven.
TEST(LoadRun, ProvenRecordsWeighOnAStrangersBoardAndUnprovenOnesDoNot) {
  for (const bool proven : {true, false}) {
    SCOPED_TRACE(proven ? "proven" : "unproven");
    TestFolder folder;
    SqliteStore store(folder.path() / "tolvar.db");
    RunningServer server(store, store, GameBackendConfig("1", [] { return static_cast<std::int64_t>(std::time(nullptr)); }));
    LoadOptions options = OptionsFor(server, folder, proven ? "proven" : "unproven");
    options.players = 2;
    options.seconds = 1.5;
    options.rate = 20;
    options.mix = LoadMix::Records;
    options.ownBoard = true;
    if (proven) options.proofs = CatalogueProofs();
    const LoadReport report = RunLoad(options);
    EXPECT_EQ(report.errors, 0) << (report.sampleErrors.empty() ? "" : report.sampleErrors.front());
    ASSERT_GT(report.recordsAcknowledged, 0);
    EXPECT_EQ(report.recordsBelieved, proven ? report.recordsAcknowledged : 0);
    const LossReport loss = CheckAcknowledged(options.urls, options.poolId, report.acknowledged);
    EXPECT_EQ(loss.recordsLost, 0) << (loss.details.empty() ? "" : loss.details.front());

    BlockingCloud stranger(*CloudEndpoints::ForServer(server.url(), std::string(TEST_POOL)), folder.path() / "stranger");
    ASSERT_TRUE(stranger.Invoke(std::string(FUNCTION_USER), Func::GetUserRequest("stranger", "").payload).ok);
    const CloudAnswer board =
        stranger.Invoke(std::string(FUNCTION_LEADERBOARD), Func::GetLeaderBoardRequest("stranger", "").payload);
    ASSERT_TRUE(board.ok) << board.error;
    const nlohmann::json stages = nlohmann::json::parse(board.body)["stageList"];
    for (int stage : {0, 1}) EXPECT_EQ(stages[stage]["count"], proven ? 1 : 0) << "lb" << stage + 1;
  }
}

TEST(LoadRun, ANegativeRateIsRefused) {
  LoadOptions options;
  options.urls = {"http://127.0.0.1:1"};
  options.rate = -1;
  EXPECT_THROW(RunLoad(options), std::invalid_argument);
}

}  // namespace
}  // namespace tolvar
