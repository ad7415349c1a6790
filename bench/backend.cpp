// The embedded backend under a full table: 10,000 players with a best time on each of the
// stages' boards. Measures the whole leaderboard answer of one player and "record" submissions,
// with the drags and the start that let the backend believe them and without.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "app/backend_config.h"
#include "backend/backend.h"
#include "backend/sqlite_store.h"
#include "board/stage_optima.h"
#include "records/entity_json.h"
#include "records/func.h"
#include "records/play_proof.h"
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
  std::int64_t clock = 1'800'000'000;

  FullTable() {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    store = std::make_unique<SqliteStore>(folder / "tolvar.db");
    // The game's rules; every play started long enough ago for any time.
    BackendConfig config = GameBackendConfig("bench", [this] { return clock += 1000; });
    backend = std::make_unique<Backend>(*store, *store, signIn, config);
    const Answer user = backend->Invoke(caller, FUNCTION_USER, Func::GetUserRequest("P0", "").payload);
    Entity::Info info = Entity::UserToInfo(*FromJson<Entity::User>(user.body).value);
    info.pgs = STAGE_COUNT;  // every board within reach
    backend->PutItem(caller, ToJson(info));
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

// Every submission is a new best (times keep falling), so every one is written. proven:1,
// with a start and the stage's solution, on the board's ranking; proven:0, without them, as
// an older game or another peer sends it, kept for the player alone.
void BM_RecordSubmission(benchmark::State& state) {
  FullTable& table = Table();
  const bool proven = state.range(0) == 1;
  float seconds = 9.0f;
  int stage = 0;
  for (auto _ : state) {
    seconds = std::nextafter(seconds, 0.0f);
    const std::string board = BoardName(stage % STAGE_COUNT + 1);
    InvokeRequest request = Func::GetScoreToCache_Record("P0", board, "Player0", Func::ScoreText(seconds));
    if (proven) {
      const InvokeRequest start = PlayStartRequest("P0", board);
      table.backend->Invoke(table.caller, start.functionName, start.payload);
      AddDrags(request, StageOptima()[static_cast<std::size_t>(stage % STAGE_COUNT)].solution);
    }
    ++stage;
    const Answer answer = table.backend->Invoke(table.caller, request.functionName, request.payload);
    const bool believed = answer.body.find("\"believed\":true") != std::string::npos;
    if (!answer.ok() || believed != proven) state.SkipWithError("believed otherwise than proven");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RecordSubmission)->ArgName("proven")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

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
