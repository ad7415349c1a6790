// The embedded backend under a full table: 10,000 players with a best time on each of the
// stages' boards. Measures the whole leaderboard answer of one player and "record" submissions.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "backend/backend.h"
#include "backend/sqlite_store.h"
#include "records/func.h"
#include "records/stages.h"

namespace tolvar {
namespace {

constexpr int PLAYERS = 10000;

// Spelled out: GCC 12 warns falsely on "literal" + std::to_string(...) in optimised builds.
std::string Numbered(std::string_view prefix, int number) {
  std::string text(prefix);
  text += std::to_string(number);
  return text;
}

struct FullTable {
  std::filesystem::path folder = std::filesystem::temp_directory_path() / Numbered("tolvar-bench-backend-", ::getpid());
  std::unique_ptr<SqliteStore> store;
  NoSignIn signIn;
  std::unique_ptr<Backend> backend;
  Caller caller{"bench-device"};

  FullTable() {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    store = std::make_unique<SqliteStore>(folder / "tolvar.db");
    BackendConfig config;
    config.optimalMoves.assign(STAGE_COUNT, 8);
    backend = std::make_unique<Backend>(*store, *store, signIn, config);
    backend->Invoke(caller, FUNCTION_USER, Func::GetUserRequest("P0", "").payload);
    for (int stage = 1; stage <= STAGE_COUNT; ++stage) {
      const std::string board = BoardName(stage);
      for (int player = 0; player < PLAYERS; ++player) {
        const float seconds = 10.0f + static_cast<float>((player * 7919 + stage * 104729) % 50000) / 100.0f;
        store->SubmitScore(board, Numbered("P", player), Numbered("Player", player), seconds);
      }
    }
  }
  ~FullTable() {
    backend.reset();
    store.reset();
    std::filesystem::remove_all(folder);
  }
};

FullTable& Table() {
  static FullTable table;
  return table;
}

void BM_LeaderBoardOfOnePlayer(benchmark::State& state) {
  FullTable& table = Table();
  const InvokeRequest request = Func::GetLeaderBoardRequest("P0", "Player0");
  for (auto _ : state) {
    const Answer answer = table.backend->Invoke(table.caller, request.functionName, request.payload);
    if (!answer.ok()) state.SkipWithError(answer.errorMessage.c_str());
    benchmark::DoNotOptimize(answer.body.data());
  }
}
BENCHMARK(BM_LeaderBoardOfOnePlayer)->Unit(benchmark::kMillisecond);

// Every submission is a new best (times keep falling), so every one is written.
void BM_RecordSubmission(benchmark::State& state) {
  FullTable& table = Table();
  float seconds = 9.0f;
  int stage = 0;
  for (auto _ : state) {
    seconds = std::nextafter(seconds, 0.0f);
    const InvokeRequest request =
        Func::GetScoreToCache_Record("P0", BoardName(stage % STAGE_COUNT + 1), "Player0", Func::ScoreText(seconds));
    ++stage;
    const Answer answer = table.backend->Invoke(table.caller, request.functionName, request.payload);
    if (!answer.ok()) state.SkipWithError(answer.errorMessage.c_str());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RecordSubmission)->Unit(benchmark::kMicrosecond);

// A time that is no better than the player's best: answered without a write.
void BM_RecordSubmissionNotBetter(benchmark::State& state) {
  FullTable& table = Table();
  const InvokeRequest request = Func::GetScoreToCache_Record("P0", "lb1", "Player0", "600");
  for (auto _ : state) {
    const Answer answer = table.backend->Invoke(table.caller, request.functionName, request.payload);
    if (!answer.ok()) state.SkipWithError(answer.errorMessage.c_str());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RecordSubmissionNotBetter)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tolvar

BENCHMARK_MAIN();
