// tolvar-load: simulated players against a tolvar-server on this machine, then a check
// that nothing it acknowledged is missing. See docs/server.md.
#include <cstdio>
#include <iomanip>
#include <iostream>
#include <thread>

#include "app/backend_config.h"
#include "app/command_line.h"
#include "load/load_run.h"
#include "platform/crypto.h"
#include "records/stages.h"
#include "server/redis_rankings.h"
#include "server/server_stores.h"
#include "wire/http_cloud_client.h"

namespace {

constexpr const char* USAGE = R"(usage: tolvar-load [flags]
  --server URL          a tolvar-server on this machine (default http://127.0.0.1:8787);
                        given again, the players are dealt out over several servers of
                        one store (and one secret), and each is checked for all of it
  --pool REGION:GUID    their identity pool (default ap-northeast-2:tolvar-local)
  --players N           simulated players at once, 1 to 2000 (default 200)
  --seconds S           how long they play, at most 600 (default 10)
  --rate R              calls per second offered by all players together, each on a
                        fixed schedule; a late answer counts its wait (default 0: each
                        player calls again at once)
  --mix full|records|leaderboard
                        full: start-up, clears (play start, record, ranking report,
                        save), nickname changes, leaderboards; records: play starts and
                        ranking reports only; leaderboard: leaderboard answers only
                        (default full)
  --own-board           records: each player plays one board of its own (player i on
                        stage i mod 220 + 1), not any
  --unproven            records without their play's start and drags, at times of 3 to
                        123 s: the server keeps them for their players, without weight
                        (by default each player has cleared every stage and proves each
                        record as the game does: its start reported, then the stage's
                        stored solution as its drags, once the play has lasted the least
                        time they take, with plays on other boards under way meanwhile)
  --data-dir DIR        where the players' identities are kept (default: a new temporary folder)
  --idle N --trickle M  meanwhile keep N connections open at the first server that send
                        nothing, and M that send a request a byte a second (from
                        127.0.2.x and 127.0.3.x): the players' figures should not care
  --flood N             meanwhile one more player, from the first players' address, asks
                        for its leaderboard on N connections, each again as soon as
                        answered or refused; its calls are counted apart
  --seed-redis HOST:PORT --seed-players N
                        first put N made-up players on every board of that Redis
  --help                this text
Players come from 127.0.1.1 on, 50 to an address. A player whose call failed pauses
before the next, 50 ms doubling to a second while they keep failing. Prints a progress
line each second, then calls per second, p50 and p99 latency per function, the errors,
the calls answered and failed in each second and the record reports acknowledged and
believed; exits 1 when an acknowledged record or save is missing on any server.
)";

int Fail(const std::string& line) {
  std::cerr << "tolvar-load: " << line << "\n";
  return 2;
}

// N players with times spread over 10 to 130 seconds on each stage's board.
void Seed(const tolvar::RedisAddress& address, int players) {
  const std::vector<std::string> boards = tolvar::BoardNames();
  std::vector<std::thread> writers;
  constexpr int WRITERS = 8;
  for (int w = 0; w < WRITERS; ++w) {
    writers.emplace_back([&, w] {
      tolvar::RedisRankings rankings(address, "");
      for (int p = w; p < players; p += WRITERS) {
        const std::string uid = "seed-" + std::to_string(p);
        for (std::size_t b = 0; b < boards.size(); ++b) {
          rankings.SubmitScore(boards[b], uid, "Seed" + std::to_string(p),
                               10.0f + static_cast<float>((p * 7919 + static_cast<int>(b) * 104729) % 12000) / 100.0f);
        }
      }
    });
  }
  for (std::thread& writer : writers) writer.join();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tolvar;
  std::string error;
  const auto line = CommandLine::Parse(std::vector<std::string>(argv + 1, argv + argc),
                                       {"--server", "--pool", "--players", "--seconds", "--rate", "--mix", "--data-dir",
                                        "--seed-redis", "--seed-players", "--idle", "--trickle", "--flood"},
                                       {"--help", "--own-board", "--unproven"}, error);
  if (!line) return Fail(error);
  if (line->Has("--help")) {
    std::cout << USAGE;
    return 0;
  }
  if (!line->positional.empty()) return Fail("unexpected argument " + line->positional.front() + " (see --help)");

  LoadOptions options;
  options.urls = line->Values("--server");
  if (options.urls.empty()) options.urls = {"http://127.0.0.1:8787"};
  options.poolId = line->Value("--pool", std::string(LOCAL_POOL_ID));
  const auto players = line->Integer("--players", options.players, 1, MAX_LOAD_PLAYERS, error);
  if (!players) return Fail(error);
  options.players = static_cast<int>(*players);
  const auto seconds = line->Decimal("--seconds", options.seconds, 0.1, MAX_LOAD_SECONDS, error);
  const auto rate = line->Decimal("--rate", options.rate, 0, 1e7, error);
  const auto idle = line->Integer("--idle", 0, 0, 20000, error);
  const auto trickle = line->Integer("--trickle", 0, 0, 20000, error);
  const auto flood = line->Integer("--flood", 0, 0, 1000, error);
  if (!seconds || !rate || !idle || !trickle || !flood) return Fail(error);
  options.floodConnections = static_cast<int>(*flood);
  options.ownBoard = line->Has("--own-board");
  if (!line->Has("--unproven")) options.proofs = CatalogueProofs();
  options.idleConnections = static_cast<int>(*idle);
  options.tricklingConnections = static_cast<int>(*trickle);
  options.seconds = *seconds;
  options.rate = *rate;
  const std::string mix = line->Value("--mix", "full");
  if (mix == "full") {
    options.mix = LoadMix::Full;
  } else if (mix == "records") {
    options.mix = LoadMix::Records;
  } else if (mix == "leaderboard") {
    options.mix = LoadMix::Leaderboard;
  } else {
    return Fail("--mix " + mix + ": expected full, records or leaderboard");
  }
  options.runName = Hex(RandomBytes(4));
  options.folder = line->Has("--data-dir") ? std::filesystem::path(line->Value("--data-dir"))
                                           : std::filesystem::temp_directory_path() / ("tolvar-load-" + options.runName);
  options.progress = [](const std::string& text) { std::cerr << "\r" << text << "    " << std::flush; };

  try {
    if (line->Has("--seed-redis")) {
      const auto address = RedisAddress::Parse(line->Value("--seed-redis"));
      const auto seedPlayers = line->Integer("--seed-players", 10000, 1, 100000, error);
      if (!address || (address->host != "localhost" && address->host.rfind("127.", 0) != 0)) {
        return Fail("--seed-redis: expected a loopback HOST:PORT");
      }
      if (!seedPlayers) return Fail(error);
      std::cerr << "seeding " << *seedPlayers << " players on " << STAGE_COUNT << " boards..." << std::endl;
      Seed(*address, static_cast<int>(*seedPlayers));
    }
    const LoadReport report = RunLoad(options);
    std::cerr << "\n";
    std::cout << std::fixed << std::setprecision(1) << report.calls << " calls in " << report.seconds << " s: "
              << static_cast<double>(report.calls) / report.seconds << " per second, " << report.errors << " errors\n";
    std::cout << std::left << std::setw(26) << "function" << std::right << std::setw(10) << "calls" << std::setw(10)
              << "per s" << std::setw(10) << "p50 ms" << std::setw(10) << "p99 ms" << std::setw(8) << "errors" << "\n";
    const auto row = [&](const std::string& name, const FunctionFigures& figures) {
      std::cout << std::left << std::setw(26) << name << std::right << std::setw(10) << figures.calls << std::setw(10)
                << static_cast<double>(figures.calls) / report.seconds << std::setprecision(2) << std::setw(10)
                << figures.p50Ms << std::setw(10) << figures.p99Ms << std::setw(8) << figures.errors
                << std::setprecision(1) << "\n";
    };
    for (const auto& [name, figures] : report.byFunction) row(name, figures);
    row("all calls", report.allCalls);
    std::cout << "record reports acknowledged: " << report.recordsAcknowledged << ", believed: " << report.recordsBelieved
              << "\n";
    for (const std::string& sample : report.sampleErrors) std::cout << "error: " << sample << "\n";
    const auto perSecond = [](const std::vector<std::int64_t>& counts) {
      std::string text;
      for (const std::int64_t count : counts) text += (text.empty() ? "" : " ") + std::to_string(count);
      return text;
    };
    std::cout << "answered each second: " << perSecond(report.answeredPerSecond) << "\n";
    std::cout << "failed each second: " << perSecond(report.failedPerSecond) << "\n";
    if (options.floodConnections > 0) {
      std::cout << "flood: " << report.floodAnswered << " answered (" << static_cast<double>(report.floodAnswered) / report.seconds
                << " per second), " << report.floodRefused << " refused\n";
    }
    const LossReport loss = CheckAcknowledged(options.urls, options.poolId, report.acknowledged);
    std::cout << "acknowledged, asked of " << options.urls.size() << (options.urls.size() == 1 ? " server" : " servers")
              << ": " << loss.recordsChecked << " records, " << loss.recordsLost << " missing; " << loss.savesChecked
              << " saves, " << loss.savesLost << " missing\n";
    for (const std::string& detail : loss.details) std::cout << "missing: " << detail << "\n";
    return loss.recordsLost + loss.savesLost == 0 ? 0 : 1;
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
}
